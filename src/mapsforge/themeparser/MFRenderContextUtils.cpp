/*
 * Assembles the state that one tile is drawn with and routes drawing orders into it. create()
 * takes the theme from the job's future, scales that theme object in place and sizes the way lists
 * by its levels. After that, setDrawingLayers() has to pick a layer before
 * addToCurrentDrawingLayer() can file an order there.
 */
#include "MFRenderContextUtils.h"

#include "MFCanvasRasterer.h"
#include "MFRenderTheme.h"
#include "MFRenderThemeFuture.h"
#include "MFRendererJob.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>

QSharedPointer<MFRenderContext> MFRenderContextUtils::create(const QSharedPointer<MFRendererJob> &rendererJob,
                                                             const QSharedPointer<MFCanvasRasterer> &canvasRasterer)
{
    QSharedPointer<MFRenderContext> renderContext(new MFRenderContext);
    renderContext->rendererJob = rendererJob;
    renderContext->canvasRasterer = canvasRasterer;
    if (const QSharedPointer<MFRenderThemeFuture> &future = rendererJob->getRenderThemeFuture())
        renderContext->renderTheme = future->get();
    // Reached both for a job without a future and for a future that yields no theme. With zero
    // levels in each layer, later orders fail the range check of addToCurrentDrawingLayer()
    // instead of indexing an empty layer.
    if (!renderContext->renderTheme) {
        qWarning() << "no render theme for tile" << rendererJob->getKey();
        renderContext->ways = createWayLists(0);
        return renderContext;
    }

    const int zoomLevel = rendererJob->getTile().zoomLevel;
    renderContext->renderTheme->scaleTextSize(rendererJob->getTextScale(), zoomLevel);
    renderContext->ways = createWayLists(renderContext->renderTheme->getLevels());
    setScaleStrokeWidth(*renderContext, zoomLevel);
    return renderContext;
}

QList<MFRenderContext::Layer> MFRenderContextUtils::createWayLists(int levels)
{
    MFRenderContext::Layer layer;
    layer.reserve(levels);
    for (int level = 0; level < levels; ++level)
        layer.append(MFRenderContext::Level());
    QList<MFRenderContext::Layer> ways;
    ways.reserve(MFRenderContext::LAYERS);
    // Each append copies the empty template, so orders filed in one layer do not show up in
    // another.
    for (int index = 0; index < MFRenderContext::LAYERS; ++index)
        ways.append(layer);
    return ways;
}

float MFRenderContextUtils::strokeScale(int zoomLevel)
{
    // Zoom level 14 gives 1.5 to the power of 2, that is 2.25; level 9 is raised to an exponent of
    // 0 and gives 1, so low levels never thin the strokes.
    return float(std::pow(1.5, double(std::max(0, zoomLevel - 12))));
}

void MFRenderContextUtils::setScaleStrokeWidth(MFRenderContext &renderContext, int zoomLevel)
{
    if (renderContext.renderTheme)
        renderContext.renderTheme->scaleStrokeWidth(strokeScale(zoomLevel),
                                                    renderContext.rendererJob->getTile().zoomLevel);
}

void MFRenderContextUtils::setDrawingLayers(MFRenderContext &renderContext, int layer)
{
    // The pointer refers into the context's own list, so replacing or resizing the ways means
    // calling this again before filing more orders.
    renderContext.drawingLayer = &renderContext.ways[qBound(0, layer, MFRenderContext::LAYERS - 1)];
}

void MFRenderContextUtils::addToCurrentDrawingLayer(MFRenderContext &renderContext, int level,
                                                    const QSharedPointer<MFShapePaintContainer> &shapePaintContainer)
{
    MFRenderContext::Layer *layer = renderContext.drawingLayer;
    if (!layer || level < 0 || level >= layer->size()) {
        qWarning() << "drawing order outside the theme's levels dropped: level" << level;
        return;
    }
    (*layer)[level].append(shapePaintContainer);
}

void MFRenderContextUtils::destroy(MFRenderContext &renderContext)
{
    if (renderContext.canvasRasterer)
        renderContext.canvasRasterer->destroy();
}

QSharedPointer<MFRendererJob> MFRenderContextUtils::otherTile(const MFRenderContext &renderContext,
                                                              const MFTile &tile)
{
    return renderContext.rendererJob->otherTile(tile);
}
