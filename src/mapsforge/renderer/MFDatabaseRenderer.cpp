/*
 * Renders a tile job into a bitmap: it reads the map data into a render context, draws background
 * and ways, chooses and draws labels, and finally paints over the area outside the map. Labels
 * crossing tile borders are coordinated through the tile dependencies, which remember what each
 * tile has drawn into its neighbours. A tile is marked as in progress during label selection and
 * stays so until removeTileInProgress() is called. Where no bitmap was made, a plain background
 * tile is tried instead.
 */
#include "MFDatabaseRenderer.h"

#include "MFBoundingBox.h"
#include "MFCanvasRasterer.h"
#include "MFDisplayModel.h"
#include "MFGraphicFactory.h"
#include "MFLayerUtil.h"
#include "MFMapDataStore.h"
#include "MFMapElementContainer.h"
#include "MFRenderContextUtils.h"
#include "MFRenderTheme.h"
#include "MFRendererJob.h"
#include "MFTileBitmap.h"
#include "MFTileDependencies.h"

#include <QDateTime>
#include <QtDebug>

#include <algorithm>

// The base class is told to handle labels if they are to be drawn or cached, but the dependencies
// exist only for drawing. With cacheLabels alone, executeJob() therefore uses
// collisionFreeLabels(), which ignores neighbouring tiles.
MFDatabaseRenderer::MFDatabaseRenderer(const QSharedPointer<MFMapDataStore> &mapDataStore,
                                       const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                       const QSharedPointer<MFTileCache> &tileCache, bool renderLabels,
                                       bool cacheLabels)
    : MFStandardRenderer(mapDataStore, graphicFactory, renderLabels || cacheLabels)
    , tileCache(tileCache)
    , rasterer(new MFCanvasRasterer(graphicFactory))
{
    if (renderLabels)
        tileDependencies.reset(new MFTileDependencies);
}

MFDatabaseRenderer::~MFDatabaseRenderer() = default;

QSharedPointer<MFTileBitmap> MFDatabaseRenderer::executeJob(const QSharedPointer<MFRendererJob> &job)
{
    const MFTile &tile = job->getTile();
    const QSharedPointer<MFRenderContext> renderContext = MFRenderContextUtils::create(job, rasterer);
    const QSharedPointer<MFRenderTheme> &theme = renderContext->renderTheme;
    // Without a theme there are no colours to draw with, so the job gives a null bitmap rather
    // than a background tile.
    if (!theme) {
        qWarning() << "tile not rendered without a render theme:" << job->getKey();
        return QSharedPointer<MFTileBitmap>();
    }

    QSharedPointer<MFTileBitmap> bitmap;
    if (renderBitmap(renderContext)) {
        if (mapDatabase)
            processReadMapData(renderContext, mapDatabase->readMapData(tile));

        if (!job->isLabelsOnly()) {
            bitmap = graphicFactory->createTileBitmap(tile.tileSize, job->hasAlpha());
            if (bitmap) {
                bitmap->setTimestamp(mapDatabase ? mapDatabase->getDataTimestamp(tile)
                                                 : QDateTime::currentMSecsSinceEpoch());
                rasterer->setCanvasBitmap(bitmap);
                if (!job->hasAlpha()) {
                    const QSharedPointer<MFDisplayModel> &displayModel = job->getDisplayModel();
                    // A new opaque tile starts in the display model's background colour;
                    // the theme's map background is painted over it when the two differ.
                    if (displayModel && displayModel->getBackgroundColor() == theme->getMapBackground())
                        bitmap->setBackgroundColor(displayModel->getBackgroundColor());
                    else
                        rasterer->fill(theme->getMapBackground());
                }
                // Ways go first so that labels lie on top of them.
                rasterer->drawWays(renderContext);
            }
        }

        if (renderLabels) {
            const QSet<QSharedPointer<MFMapElementContainer>> labels =
                tileDependencies ? processLabels(renderContext) : collisionFreeLabels(renderContext);
            // A labels-only job has no bitmap to draw on: its labels only need placing and remembering.
            if (bitmap)
                rasterer->drawMapElements(labels, tile);
        }

        // Comes last, so that ways and labels reaching beyond the map's bounding box are covered
        // too.
        if (bitmap && theme->hasMapBackgroundOutside() && mapDatabase) {
            const MFRectangle insideArea = mapDatabase->boundingBox().getPositionRelativeToTile(tile);
            if (job->hasAlpha())
                rasterer->fillOutsideAreas(MFColor::TRANSPARENT, insideArea);
            else
                rasterer->fillOutsideAreas(theme->getMapBackgroundOutside(), insideArea);
        }
    }

    // Reached without a bitmap when renderBitmap() declined, when the job is labels-only, or when
    // creating the bitmap failed. The second attempt can fail as well, so the result may still be
    // null.
    if (!bitmap)
        bitmap = createBackgroundBitmap(renderContext);
    MFRenderContextUtils::destroy(*renderContext);
    return bitmap;
}

// Chooses the labels for this tile so that they fit those already drawn on adjacent tiles. Labels
// recorded by neighbours in progress are taken over unconditionally; the tile's own labels must
// then avoid those neighbours, touch this tile and clash with nothing chosen before. The final
// choice is recorded for the remaining neighbours. The context's label list is reduced along the
// way.
QSet<QSharedPointer<MFMapElementContainer>>
MFDatabaseRenderer::processLabels(const QSharedPointer<MFRenderContext> &renderContext)
{
    if (!tileDependencies)
        return collisionFreeLabels(renderContext);

    const MFTile &tile = renderContext->rendererJob->getTile();
    QSet<QSharedPointer<MFMapElementContainer>> labelsToDraw;
    QSet<MFTile> neighbours = tile.getNeighbours();
    // The single tile of zoom level 0 wraps around onto itself; as its own
    // neighbour it would count as drawn and drop every label it reaches.
    neighbours.remove(tile);
    QSet<QSharedPointer<MFMapElementContainer>> undrawable;

    // The mark is not removed here: removeTileInProgress() has to follow once the tile is
    // finished.
    tileDependencies->addTileInProgress(tile);
    for (auto neighbour = neighbours.begin(); neighbour != neighbours.end();) {
        // A neighbour not in progress is free to adapt to this tile, so its old records are
        // dropped and it stays in the set to receive new ones.
        if (!tileDependencies->isTileInProgress(*neighbour)) {
            tileDependencies->removeTileData(*neighbour);
            ++neighbour;
            continue;
        }
        // The neighbour has already settled these labels, so their parts on this tile must be
        // drawn whatever their priority; otherwise they would be cut at the border.
        labelsToDraw.unite(tileDependencies->getOverlappingElements(*neighbour, tile));
        const MFRectangle neighbourArea = neighbour->getBoundaryAbsolute();
        // An own label reaching into a neighbour in progress can no longer be added there, and
        // would show only its half on this tile.
        for (const QSharedPointer<MFMapElementContainer> &label : qAsConst(renderContext->labels)) {
            if (label->intersects(neighbourArea))
                undrawable.insert(label);
        }
        // erase() already returns the next iterator, which is why the loop header does not
        // advance. The set ends up with only the neighbours that are not in progress.
        neighbour = neighbours.erase(neighbour);
    }

    // The map data of a tile holds ways far beyond it; their labels are
    // placed by the tiles they show on, not here.
    const MFRectangle tileArea = tile.getBoundaryAbsolute();
    renderContext->labels.erase(std::remove_if(renderContext->labels.begin(), renderContext->labels.end(),
                                               [&](const QSharedPointer<MFMapElementContainer> &label) {
                                                   return undrawable.contains(label) || !label->intersects(tileArea);
                                               }),
                                renderContext->labels.end());

    // Settles collisions among the tile's own labels first; the step after it compares the
    // survivors with the labels taken over, which win even over a higher priority.
    QList<QSharedPointer<MFMapElementContainer>> current =
        MFLayerUtil::collisionFreeOrdered(renderContext->labels);
    current.erase(std::remove_if(current.begin(), current.end(),
                                 [&labelsToDraw](const QSharedPointer<MFMapElementContainer> &label) {
                                     return std::any_of(labelsToDraw.cbegin(), labelsToDraw.cend(),
                                                        [&label](const QSharedPointer<MFMapElementContainer> &drawn) {
                                                            return drawn->clashesWith(label);
                                                        });
                                 }),
                  current.end());
    for (const QSharedPointer<MFMapElementContainer> &label : qAsConst(current))
        labelsToDraw.insert(label);

    for (const MFTile &neighbour : qAsConst(neighbours)) {
        // Clears what an earlier rendering of this tile recorded for the neighbour, so that labels
        // no longer chosen do not linger.
        tileDependencies->removeTileData(tile, neighbour);
        const MFRectangle neighbourArea = neighbour.getBoundaryAbsolute();
        // Labels taken over are passed on too: near a corner, one that came from the left
        // neighbour may also reach the tile below, which must then draw its part.
        for (const QSharedPointer<MFMapElementContainer> &label : qAsConst(labelsToDraw)) {
            if (label->intersects(neighbourArea))
                tileDependencies->addOverlappingElement(tile, neighbour, label);
        }
    }
    return labelsToDraw;
}

// Resolves collisions within this tile only. The set loses the order of the list, which does no
// harm because drawMapElements() sorts again.
QSet<QSharedPointer<MFMapElementContainer>>
MFDatabaseRenderer::collisionFreeLabels(const QSharedPointer<MFRenderContext> &renderContext)
{
    const QList<QSharedPointer<MFMapElementContainer>> chosen =
        MFLayerUtil::collisionFreeOrdered(renderContext->labels);
    return QSet<QSharedPointer<MFMapElementContainer>>(chosen.cbegin(), chosen.cend());
}

// Makes a tile without map content. An opaque one is filled with the theme's colour for the area
// outside the map, if there is a theme; one with alpha is left as created. Returns null when no
// bitmap can be created.
QSharedPointer<MFTileBitmap> MFDatabaseRenderer::createBackgroundBitmap(
    const QSharedPointer<MFRenderContext> &renderContext)
{
    const QSharedPointer<MFRendererJob> &job = renderContext->rendererJob;
    const QSharedPointer<MFTileBitmap> bitmap =
        graphicFactory->createTileBitmap(job->getTile().tileSize, job->hasAlpha());
    if (!bitmap)
        return bitmap;
    renderContext->canvasRasterer->setCanvasBitmap(bitmap);
    if (!job->hasAlpha() && renderContext->renderTheme)
        renderContext->canvasRasterer->fill(renderContext->renderTheme->getMapBackgroundOutside());
    return bitmap;
}

// Must follow each job whose labels went through processLabels(), also when its bitmap is not
// used. A tile left marked would make its neighbours keep dropping their own labels that reach
// into it.
void MFDatabaseRenderer::removeTileInProgress(const MFTile &tile)
{
    if (tileDependencies)
        tileDependencies->removeTileInProgress(tile);
}

// Does nothing in a renderer built without label drawing, which has no dependencies.
void MFDatabaseRenderer::clearTileDependencyCache()
{
    if (tileDependencies)
        tileDependencies->clear();
}
