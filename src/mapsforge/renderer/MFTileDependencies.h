#ifndef MFTILEDEPENDENCIES_H
#define MFTILEDEPENDENCIES_H

#include "MFTile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSharedPointer>

class MFMapElementContainer;

/**
 * The renderer's memory of labels across tile borders: which tiles have been
 * drawn ("in progress"), and which labels drawn on a tile reach into each of
 * its neighbours, so that a neighbour rendered later draws the same labels
 * and the labels continue across the border.
 *
 * Tiles of different zoom levels never share labels, so the memory is kept
 * per zoom level. Each zoom level remembers at most maxTilesPerZoom drawn
 * tiles; beyond that the tile drawn least recently is forgotten with the
 * labels it recorded, so a long session does not grow without bound. A
 * forgotten tile counts as not drawn when its neighbours are rendered.
 *
 * Tiles are compared by number, zoom level and size, labels by identity.
 */
class MFTileDependencies
{
public:
    /** How many drawn tiles a zoom level remembers unless told otherwise: a few screens of tiles. */
    static constexpr int DEFAULT_MAX_TILES_PER_ZOOM = 4096;

    explicit MFTileDependencies(int maxTilesPerZoom = DEFAULT_MAX_TILES_PER_ZOOM);

    /** Records that @p element, drawn on @p from, reaches into @p to. */
    void addOverlappingElement(const MFTile &from, const MFTile &to,
                               const QSharedPointer<MFMapElementContainer> &element);
    /** The labels drawn on @p from that reach into @p to; empty when none were recorded. */
    QSet<QSharedPointer<MFMapElementContainer>> getOverlappingElements(const MFTile &from, const MFTile &to) const;
    /** Forgets every label recorded for @p from. */
    void removeTileData(const MFTile &from);
    /** Forgets the labels recorded for @p from that reach into @p to. */
    void removeTileData(const MFTile &from, const MFTile &to);

    /** Marks @p tile as drawn (again), forgetting the least recently drawn tile of its zoom level beyond the cap. */
    void addTileInProgress(const MFTile &tile);
    void removeTileInProgress(const MFTile &tile);
    bool isTileInProgress(const MFTile &tile) const;
    /** The number of drawn tiles remembered at @p zoomLevel. */
    int tilesInProgressCount(int zoomLevel) const;

    /** Forgets everything: after another map or style no label recorded before is valid. */
    void clear();

private:
    using Overlaps = QHash<MFTile, QSet<QSharedPointer<MFMapElementContainer>>>;

    /** What one zoom level remembers. */
    struct ZoomLevelData
    {
        QHash<MFTile, Overlaps> overlapData;
        QSet<MFTile> tilesInProgress;
        /** The tiles in progress, least recently drawn first. */
        QList<MFTile> drawingOrder;
    };

    QHash<int, ZoomLevelData> zoomLevels;
    int maxTilesPerZoom;
};

#endif // MFTILEDEPENDENCIES_H
