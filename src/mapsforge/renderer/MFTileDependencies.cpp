/*
 * Keeps nested hashes from a drawn tile to its neighbour to a set of labels, grouped by zoom
 * level, beside the tiles in progress. Those are held twice, in a set for quick lookup and in a
 * list for their age, and both must change together. Adding creates missing entries, while queries
 * and removals look them up first and so leave no empty ones behind.
 */
#include "MFTileDependencies.h"

#include "MFMapElementContainer.h"

#include <algorithm>

MFTileDependencies::MFTileDependencies(int maxTilesPerZoom)
    : maxTilesPerZoom(std::max(1, maxTilesPerZoom))
{
}

void MFTileDependencies::addOverlappingElement(const MFTile &from, const MFTile &to,
                                               const QSharedPointer<MFMapElementContainer> &element)
{
    // The brackets create the missing levels of the hash; adding the same label pointer twice
    // leaves one entry.
    zoomLevels[from.zoomLevel].overlapData[from][to].insert(element);
}

QSet<QSharedPointer<MFMapElementContainer>> MFTileDependencies::getOverlappingElements(const MFTile &from,
                                                                                        const MFTile &to) const
{
    const auto zoomLevel = zoomLevels.constFind(from.zoomLevel);
    if (zoomLevel == zoomLevels.cend())
        return {};
    const auto overlaps = zoomLevel->overlapData.constFind(from);
    if (overlaps == zoomLevel->overlapData.cend())
        return {};
    return overlaps->value(to);
}

void MFTileDependencies::removeTileData(const MFTile &from)
{
    const auto zoomLevel = zoomLevels.find(from.zoomLevel);
    if (zoomLevel != zoomLevels.end())
        zoomLevel->overlapData.remove(from);
}

void MFTileDependencies::removeTileData(const MFTile &from, const MFTile &to)
{
    const auto zoomLevel = zoomLevels.find(from.zoomLevel);
    if (zoomLevel == zoomLevels.end())
        return;
    const auto overlaps = zoomLevel->overlapData.find(from);
    if (overlaps != zoomLevel->overlapData.end())
        overlaps->remove(to);
}

void MFTileDependencies::addTileInProgress(const MFTile &tile)
{
    ZoomLevelData &data = zoomLevels[tile.zoomLevel];
    if (data.tilesInProgress.contains(tile)) {
        // A redrawn tile moves to the young end and keeps its recorded labels.
        data.drawingOrder.removeOne(tile);
        data.drawingOrder.append(tile);
        return;
    }
    data.tilesInProgress.insert(tile);
    data.drawingOrder.append(tile);
    // With a cap of 2, drawing A, B, A and then C leaves A and C: the second A made B the oldest.
    while (data.drawingOrder.size() > maxTilesPerZoom) {
        const MFTile oldest = data.drawingOrder.takeFirst();
        data.tilesInProgress.remove(oldest);
        data.overlapData.remove(oldest);
    }
}

void MFTileDependencies::removeTileInProgress(const MFTile &tile)
{
    const auto zoomLevel = zoomLevels.find(tile.zoomLevel);
    // The list is searched only if the set held the tile. Recorded labels stay until
    // removeTileData.
    if (zoomLevel != zoomLevels.end() && zoomLevel->tilesInProgress.remove(tile))
        zoomLevel->drawingOrder.removeOne(tile);
}

bool MFTileDependencies::isTileInProgress(const MFTile &tile) const
{
    const auto zoomLevel = zoomLevels.constFind(tile.zoomLevel);
    return zoomLevel != zoomLevels.cend() && zoomLevel->tilesInProgress.contains(tile);
}

int MFTileDependencies::tilesInProgressCount(int zoomLevel) const
{
    return zoomLevels.value(zoomLevel).tilesInProgress.size();
}

void MFTileDependencies::clear()
{
    zoomLevels.clear();
}
