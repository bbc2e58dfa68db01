#ifndef MFJOB_H
#define MFJOB_H

#include "MFTile.h"

#include <QString>

/** A job on one tile: a value identified by its tile and whether it is drawn with transparency. */
class MFJob
{
public:
    /** Warns "tile must not be null" for an invalid tile and goes on. */
    MFJob(const MFTile &tile, bool hasAlpha);
    virtual ~MFJob() = default;

    /** "<zoom>/<x>/<y>", joined with the platform's directory separator. */
    static QString composeKey(int zoomLevel, qint64 tileX, qint64 tileY);

    /** Same object, or equal tiles and transparency flags. */
    virtual bool equals(const MFJob &other) const;
    /** The tile's hash; the transparency flag is not part of it. */
    virtual int hashCode() const;
    virtual bool operator==(const MFJob &other) const;

    /** The tile key (composeKey() of the tile). */
    const QString &getKey() const { return m_key; }
    const MFTile &getTile() const { return m_tile; }
    /** Whether the tile is rendered onto a transparent bitmap. */
    bool hasAlpha() const { return m_hasAlpha; }

private:
    bool m_hasAlpha;
    MFTile m_tile;
    QString m_key;
};

uint qHash(const MFJob &job);
uint qHash(const MFJob *job);

#endif // MFJOB_H
