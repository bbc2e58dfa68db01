#ifndef MFRENDERERJOB_H
#define MFRENDERERJOB_H

#include "MFJob.h"

#include <QSharedPointer>

class MFDisplayModel;
class MFMapDataStore;
class MFRenderThemeFuture;

/**
 * One tile to render with everything needed to render it: the map data, the
 * render theme (through its future), the display model, the text scale, and
 * whether to draw transparently or only the labels.
 *
 * A job is immutable but for setRetrieveLabelsOnly(); its hash is fixed at
 * construction. The data store, theme future and display model are shared
 * with the caller and compared by identity.
 */
class MFRendererJob : public MFJob
{
public:
    /**
     * Warns "mapFile must not be null" for a null @p mapDataStore, otherwise
     * "invalid textScale: <value>" for a @p textScale that is not positive;
     * the job is built in every case.
     */
    MFRendererJob(const MFTile &tile, const QSharedPointer<MFMapDataStore> &mapDataStore,
                  const QSharedPointer<MFRenderThemeFuture> &renderThemeFuture,
                  const QSharedPointer<MFDisplayModel> &displayModel, float textScale, bool hasAlpha,
                  bool labelsOnly);

    using MFJob::equals;
    using MFJob::operator==;

    /**
     * Same object, or equal tile and transparency flag, the same data store,
     * theme future and display model, the same text scale bit for bit and the
     * same labels-only flag.
     */
    bool equals(const MFRendererJob &other) const;
    bool operator==(const MFRendererJob &other) const;
    /** Tile, data store, text scale and theme future; the display model and the flags are not part of it. */
    int hashCode() const override;

    /** A new job for @p tile with all the other parameters of this one. */
    QSharedPointer<MFRendererJob> otherTile(const MFTile &tile) const;
    /** Makes the job render nothing but the labels. */
    void setRetrieveLabelsOnly();

    const QSharedPointer<MFDisplayModel> &getDisplayModel() const { return m_displayModel; }
    bool isLabelsOnly() const { return m_labelsOnly; }
    const QSharedPointer<MFMapDataStore> &getMapDataStore() const { return m_mapDataStore; }
    const QSharedPointer<MFRenderThemeFuture> &getRenderThemeFuture() const { return m_renderThemeFuture; }
    /** The factor for all text sizes. */
    float getTextScale() const { return m_textScale; }

private:
    int calculateHashCode() const;

    QSharedPointer<MFDisplayModel> m_displayModel;
    bool m_labelsOnly;
    QSharedPointer<MFMapDataStore> m_mapDataStore;
    QSharedPointer<MFRenderThemeFuture> m_renderThemeFuture;
    float m_textScale;
    int m_hashCodeValue;
};

#endif // MFRENDERERJOB_H
