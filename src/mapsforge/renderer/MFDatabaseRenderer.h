#ifndef MFDATABASERENDERER_H
#define MFDATABASERENDERER_H

#include "MFStandardRenderer.h"

#include <QSet>

class MFCanvasRasterer;
class MFMapElementContainer;
class MFRendererJob;
class MFTile;
class MFTileBitmap;
class MFTileCache;
class MFTileDependencies;

/**
 * Renders map tiles from a map data store: reads a tile's points of interest
 * and ways, matches them against the render theme, paints the ways by layer
 * and level, places the labels so that they continue across tile borders,
 * blanks the area outside the map and returns the tile bitmap.
 *
 * The renderer remembers which labels of drawn tiles reach into their
 * neighbours (MFTileDependencies); clearTileDependencyCache() forgets that
 * when the map or the style changes. One thread uses a renderer at a time.
 */
class MFDatabaseRenderer : public MFStandardRenderer
{
public:
    /**
     * Labels are made when @p renderLabels or @p cacheLabels is set; they are
     * remembered across tiles when @p renderLabels is set. @p tileCache is
     * kept and released but never consulted.
     */
    MFDatabaseRenderer(const QSharedPointer<MFMapDataStore> &mapDataStore,
                       const QSharedPointer<MFGraphicFactory> &graphicFactory,
                       const QSharedPointer<MFTileCache> &tileCache, bool renderLabels, bool cacheLabels);
    ~MFDatabaseRenderer() override;

    /**
     * The finished tile of @p job: rendered from map data, or, for a tile the
     * map does not cover or a labels-only job, a plain background tile (the
     * labels of a labels-only job are still placed and remembered). Null when
     * the job's theme cannot be had or no bitmap can be made.
     */
    QSharedPointer<MFTileBitmap> executeJob(const QSharedPointer<MFRendererJob> &job);
    /**
     * The labels to draw on the context's tile: the labels of drawn
     * neighbours that reach into it, and its own labels that show on it,
     * clash with none of those, do not reach into a drawn neighbour and
     * survive the collision-free selection. Records for each neighbour not
     * drawn yet the labels that reach into it.
     */
    QSet<QSharedPointer<MFMapElementContainer>> processLabels(const QSharedPointer<MFRenderContext> &renderContext);
    /** A tile in the map background outside the map (transparent with hasAlpha), attached to the context's rasterer. */
    QSharedPointer<MFTileBitmap> createBackgroundBitmap(const QSharedPointer<MFRenderContext> &renderContext);
    /** Makes @p tile count as not drawn for its neighbours. */
    void removeTileInProgress(const MFTile &tile);
    /** Forgets every drawn tile and every label recorded across tile borders. */
    void clearTileDependencyCache();

private:
    /** The context's labels chosen without any memory of neighbouring tiles. */
    static QSet<QSharedPointer<MFMapElementContainer>>
    collisionFreeLabels(const QSharedPointer<MFRenderContext> &renderContext);

    QSharedPointer<MFTileCache> tileCache;
    QSharedPointer<MFTileDependencies> tileDependencies;
    /** Paints job after job, so that its canvas keeps what it has laid out (label outlines) across tiles. */
    QSharedPointer<MFCanvasRasterer> rasterer;
};

#endif // MFDATABASERENDERER_H
