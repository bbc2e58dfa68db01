#ifndef MFMAPDATASTORE_H
#define MFMAPDATASTORE_H

#include "MFBoundingBox.h"
#include "MFLatLong.h"
#include "MFMapReadResult.h"
#include "MFTag.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class MFTile;

/**
 * A source of map data for the renderer: one map file or several read as one.
 *
 * Reads return a shared MFMapReadResult, or null when the request failed and
 * nothing was read. Names in the data may hold several languages; the store
 * picks the one of its preferred language (see extract()).
 */
class MFMapDataStore
{
public:
    /** A store without preferred language: names come in the map's default language. */
    MFMapDataStore() = default;
    explicit MFMapDataStore(const QString &preferredLanguage);
    virtual ~MFMapDataStore();

    /** The area the store holds data for. */
    virtual MFBoundingBox boundingBox() = 0;
    /** Releases the underlying files; later reads yield no result. */
    virtual void close() = 0;
    /** The time stamp of the data of @p tile, in milliseconds since 1970. */
    virtual qint64 getDataTimestamp(const MFTile &tile) = 0;
    /** The data of @p tile needed for labels; by default all of it (readMapData()). */
    virtual QSharedPointer<MFMapReadResult> readLabels(const MFTile &tile);
    /** The label data of the tile rectangle, read tile by tile. */
    virtual QSharedPointer<MFMapReadResult> readLabels(const MFTile &upperLeft, const MFTile &lowerRight);
    /** All data of @p tile. */
    virtual QSharedPointer<MFMapReadResult> readMapData(const MFTile &tile) = 0;
    /** All data of the tile rectangle, read tile by tile. */
    virtual QSharedPointer<MFMapReadResult> readMapData(const MFTile &upperLeft, const MFTile &lowerRight);
    /** The points of interest of @p tile. */
    virtual QSharedPointer<MFMapReadResult> readPoiData(const MFTile &tile) = 0;
    /** The points of interest of the tile rectangle, read tile by tile. */
    virtual QSharedPointer<MFMapReadResult> readPoiData(const MFTile &upperLeft, const MFTile &lowerRight);
    /** Where a map view of this store starts. */
    virtual MFLatLong startPosition() = 0;
    /** The zoom level a map view of this store starts at. */
    virtual int startZoomLevel() = 0;
    /** Whether the store may hold data for @p tile. */
    virtual bool supportsTile(const MFTile &tile) = 0;
    /** Whether a way without name, house number or ref can still carry a label; false here. */
    virtual bool wayAsLabelTagFilter(const QList<MFTag> &tags);

    /** The name of the preferred language out of a multilingual @p name. */
    QString extractLocalized(const QString &name) const;

    /**
     * The name in @p language out of a multilingual @p name: entries separated by
     * U+000D, the first in the map's default language, each further one a language
     * code, U+0008 and the name. An exact code (ignoring case) wins; a regional
     * language such as "de_CH" falls back to its base language "de"; otherwise the
     * default name. A blank name gives a null string.
     */
    static QString extract(const QString &name, const QString &language);

protected:
    /** A single-tile read of a store, as a rectangle read performs it for each tile. */
    using TileRead = QSharedPointer<MFMapReadResult> (MFMapDataStore::*)(const MFTile &);

    /**
     * Reads the rectangle tile by tile with @p read and merges the results, keeping
     * duplicates; warns and gives null when the corners are inverted.
     */
    QSharedPointer<MFMapReadResult> readTileByTile(TileRead read, const MFTile &upperLeft, const MFTile &lowerRight);

private:
    QString preferredLanguage;
};

#endif // MFMAPDATASTORE_H
