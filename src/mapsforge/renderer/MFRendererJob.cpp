/*
 * Extends the tile job with the data and settings needed for rendering, and defines when two such
 * jobs count as the same. The hash is computed in the constructor and returned from then on; it
 * covers fewer fields than equality does, so unequal jobs may share one.
 */
#include "MFRendererJob.h"

#include "MFUtils.h"

#include <QDebug>

#include <cmath>

MFRendererJob::MFRendererJob(const MFTile &tile, const QSharedPointer<MFMapDataStore> &mapDataStore,
                             const QSharedPointer<MFRenderThemeFuture> &renderThemeFuture,
                             const QSharedPointer<MFDisplayModel> &displayModel, float textScale, bool hasAlpha,
                             bool labelsOnly)
    : MFJob(tile, hasAlpha)
    , m_displayModel(displayModel)
    , m_labelsOnly(labelsOnly)
    , m_mapDataStore(mapDataStore)
    , m_renderThemeFuture(renderThemeFuture)
    , m_textScale(textScale)
{
    if (!mapDataStore)
        qWarning("mapFile must not be null");
    else if (textScale <= 0 || std::isnan(textScale))
        qWarning().nospace() << "invalid textScale: " << textScale;
    m_hashCodeValue = calculateHashCode();
}

bool MFRendererJob::equals(const MFRendererJob &other) const
{
    return this == &other
            || (MFJob::equals(other) && m_mapDataStore == other.m_mapDataStore
                && MFUtils::floatToIntBits(m_textScale) == MFUtils::floatToIntBits(other.m_textScale)
                && m_renderThemeFuture == other.m_renderThemeFuture && m_labelsOnly == other.m_labelsOnly
                && m_displayModel == other.m_displayModel);
}

bool MFRendererJob::operator==(const MFRendererJob &other) const
{
    return equals(other);
}

int MFRendererJob::hashCode() const
{
    return m_hashCodeValue;
}

QSharedPointer<MFRendererJob> MFRendererJob::otherTile(const MFTile &tile) const
{
    // Goes through the constructor so that the new tile gets its own key and hash.
    return QSharedPointer<MFRendererJob>(new MFRendererJob(tile, m_mapDataStore, m_renderThemeFuture,
                                                           m_displayModel, m_textScale, hasAlpha(), m_labelsOnly));
}

void MFRendererJob::setRetrieveLabelsOnly()
{
    // The stored hash stays valid because this flag is not part of it, but a job whose flag was
    // unset stops being equal to its earlier copies.
    m_labelsOnly = true;
}

int MFRendererJob::calculateHashCode() const
{
    // The qualified call takes the tile's hash from the base; an unqualified one would reach the
    // override and return m_hashCodeValue before it is set.
    int result = MFJob::hashCode();
    result = MFUtils::hashStep(result, MFUtils::hashPointer(m_mapDataStore.data()));
    result = MFUtils::hashStep(result, MFUtils::floatToIntBits(m_textScale));
    // A null future adds no step, so such a job hashes by tile, store and scale alone.
    if (m_renderThemeFuture)
        result = MFUtils::hashStep(result, MFUtils::hashPointer(m_renderThemeFuture.data()));
    return result;
}
