/*
 * Pairs a tile with a transparency flag and builds the tile's text key at construction. Equality
 * weighs both, while the hash takes the tile alone, so two jobs differing only in transparency
 * share a hash.
 */
#include "MFJob.h"

#include <QDebug>
#include <QDir>

MFJob::MFJob(const MFTile &tile, bool hasAlpha)
    : m_hasAlpha(hasAlpha)
    , m_tile(tile)
    , m_key(composeKey(tile.zoomLevel, tile.tileX, tile.tileY))
{
    if (!tile.isValid())
        qWarning("tile must not be null");
}

QString MFJob::composeKey(int zoomLevel, qint64 tileX, qint64 tileY)
{
    return QString::number(zoomLevel) + QDir::separator() + QString::number(tileX) + QDir::separator()
            + QString::number(tileY);
}

bool MFJob::equals(const MFJob &other) const
{
    return this == &other || (m_hasAlpha == other.m_hasAlpha && m_tile.equals(other.m_tile));
}

int MFJob::hashCode() const
{
    return m_tile.hashCode();
}

bool MFJob::operator==(const MFJob &other) const
{
    return equals(other);
}

uint qHash(const MFJob &job)
{
    // The call is virtual, so a derived job's own hash is used here.
    return uint(job.hashCode());
}

uint qHash(const MFJob *job)
{
    return uint(job->hashCode());
}
