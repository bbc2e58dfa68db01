/*
 * Turns the map data of one tile into shapes and labels, with control going out to the render
 * theme and coming back. The matching methods hand points of interest and ways to the theme
 * together with this object as the callback; the methods that take paints, texts or bitmaps
 * receive the theme's instructions. Shapes are filed in the context's current drawing layer, so
 * each matching method sets that layer before it calls the theme. Labels bypass the layers and go
 * to the context's label list, positioned in absolute map pixels. Without a theme nothing is
 * matched and the context gets no orders or labels from here.
 */
#include "MFStandardRenderer.h"

#include "MFCircleContainer.h"
#include "MFGraphicFactory.h"
#include "MFMapDataStore.h"
#include "MFMapReadResult.h"
#include "MFMercatorProjection.h"
#include "MFPointOfInterest.h"
#include "MFPointTextContainer.h"
#include "MFPolylineContainer.h"
#include "MFRenderContextUtils.h"
#include "MFRenderTheme.h"
#include "MFRendererJob.h"
#include "MFShapePaintContainer.h"
#include "MFSymbolContainer.h"
#include "MFWayDecorator.h"

const MFTag MFStandardRenderer::TAG_NATURAL_WATER(QStringLiteral("natural"), QStringLiteral("water"));

namespace {

// Dereferences the context and its job unchecked, so both must be set before any method that asks
// for the tile.
const MFTile &tileOf(const QSharedPointer<MFRenderContext> &renderContext)
{
    return renderContext->rendererJob->getTile();
}

} // namespace

// The store may be null, since the methods that use it test for that. The graphic factory is
// dereferenced without a test whenever a caption is made, so it must be set if renderLabels is
// true.
MFStandardRenderer::MFStandardRenderer(const QSharedPointer<MFMapDataStore> &mapDatabase,
                                       const QSharedPointer<MFGraphicFactory> &graphicFactory, bool renderLabels)
    : graphicFactory(graphicFactory)
    , mapDatabase(mapDatabase)
    , renderLabels(renderLabels)
{
}

MFLatLong MFStandardRenderer::getStartPosition() const
{
    return mapDatabase ? mapDatabase->startPosition() : MFLatLong();
}

int MFStandardRenderer::getStartZoomLevel() const
{
    // A start zoom of 0 or less counts as not set: a store that reports 8 gives 8, one that
    // reports 0 falls through to the default.
    if (mapDatabase && mapDatabase->startZoomLevel() > 0)
        return mapDatabase->startZoomLevel();
    return 12;
}

int MFStandardRenderer::getZoomLevelMax() const
{
    return 22;
}

void MFStandardRenderer::processReadMapData(const QSharedPointer<MFRenderContext> &renderContext,
                                            const QSharedPointer<MFMapReadResult> &mapReadResult)
{
    if (!mapReadResult)
        return;
    for (const QSharedPointer<MFPointOfInterest> &poi : qAsConst(mapReadResult->pois))
        renderPointOfInterest(renderContext, poi);
    const MFTile &tile = tileOf(renderContext);
    // The job's one tile is passed for both tile arguments. The new container is held by a shared
    // pointer, so the orders filed for it keep it alive after this loop has moved on.
    for (const QSharedPointer<MFWay> &way : qAsConst(mapReadResult->ways))
        renderWay(renderContext, QSharedPointer<MFPolylineContainer>(new MFPolylineContainer(way, tile, tile)));
    // Orders of a level are painted last added first, so matching the water after the ways puts it
    // beneath anything they filed at the same layer and level.
    if (mapReadResult->isWater)
        renderWaterBackground(renderContext);
}

void MFStandardRenderer::renderPointOfInterest(const QSharedPointer<MFRenderContext> &renderContext,
                                               const QSharedPointer<MFPointOfInterest> &poi)
{
    // Must come before the match: the theme's instructions arrive through the callback without a
    // layer, and addShape files them in whichever layer is current. Otherwise the shapes would
    // land in the layer of the element matched before.
    MFRenderContextUtils::setDrawingLayers(*renderContext, poi->layer);
    if (renderContext->renderTheme)
        renderContext->renderTheme->matchNode(this, renderContext, poi);
}

// Matching side of the two overloads: it picks the theme's rules for a way, while the overload
// with a stroke paint receives the resulting line instruction. The water background does not pass
// through here but calls the theme itself.
void MFStandardRenderer::renderWay(const QSharedPointer<MFRenderContext> &renderContext,
                                   const QSharedPointer<MFPolylineContainer> &way)
{
    MFRenderContextUtils::setDrawingLayers(*renderContext, way->getLayer());
    if (!renderContext->renderTheme)
        return;
    // Closed and open ways go to separate theme entry points, so whether a way is closed decides
    // which of the two matches it.
    if (way->isClosedWay())
        renderContext->renderTheme->matchClosedWay(this, renderContext, way);
    else
        renderContext->renderTheme->matchLinearWay(this, renderContext, way);
}

// Builds an artificial way and lets the theme style it like any other closed way, so the look of
// the water comes from the theme and not from a colour set here.
void MFStandardRenderer::renderWaterBackground(const QSharedPointer<MFRenderContext> &renderContext)
{
    MFRenderContextUtils::setDrawingLayers(*renderContext, 0);
    const MFTile &tile = tileOf(renderContext);
    const MFPoint &origin = tile.getOrigin();
    QVector<MFPoint> ring = getTilePixelCoordinates(tile.tileSize);
    // The ring starts in tile pixels and is shifted to absolute map pixels by the tile's origin.
    // With a tile size of 256 and an origin of (512, 256), the corner (256, 256) becomes (768,
    // 512). The loop variable is a reference, so the ring itself is changed.
    for (MFPoint &point : ring)
        point = point.offset(origin.x, origin.y);
    // This way has no source in the map data, so its single tag is all the theme has to match it
    // by.
    const QSharedPointer<MFPolylineContainer> water(
        new MFPolylineContainer(ring, tile, tile, QList<MFTag>{TAG_NATURAL_WATER}));
    if (renderContext->renderTheme)
        renderContext->renderTheme->matchClosedWay(this, renderContext, water);
}

// The first corner is repeated at the end to close the ring, so a size of 256 gives five points:
// (0, 0), (256, 0), (256, 256), (0, 256) and (0, 0) again.
QVector<MFPoint> MFStandardRenderer::getTilePixelCoordinates(int tileSize)
{
    return {MFPoint(0, 0), MFPoint(tileSize, 0), MFPoint(tileSize, tileSize), MFPoint(0, tileSize), MFPoint(0, 0)};
}

bool MFStandardRenderer::renderBitmap(const QSharedPointer<MFRenderContext> &renderContext) const
{
    // A missing theme is treated like one without an outside colour: the answer is true and the
    // store is not asked.
    if (!renderContext->renderTheme || !renderContext->renderTheme->hasMapBackgroundOutside())
        return true;
    // With an outside colour in the theme, a renderer without a store answers false for each tile.
    return mapDatabase && mapDatabase->supportsTile(tileOf(renderContext));
}

// Every shape order passes through here. The level is relative to the current drawing layer, so
// the result depends on the last setDrawingLayers call on this context. Each call makes a new
// order, but the shape and paint are shared with the caller.
void MFStandardRenderer::addShape(const QSharedPointer<MFRenderContext> &renderContext, int level,
                                  const QSharedPointer<MFShapeContainer> &shape, const QSharedPointer<MFPaint> &paint,
                                  float dy)
{
    MFRenderContextUtils::addToCurrentDrawingLayer(
        *renderContext, level, QSharedPointer<MFShapePaintContainer>(new MFShapePaintContainer(shape, paint, dy)));
}

// Both orders refer to the same way container and differ only in their paint. The offset is 0
// because an area's outline stays on its edge.
void MFStandardRenderer::renderArea(const QSharedPointer<MFRenderContext> &renderContext,
                                    const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                                    int level, const QSharedPointer<MFPolylineContainer> &way)
{
    // Orders of a level are painted last added first: the fill goes under the outline.
    addShape(renderContext, level, way, stroke, 0);
    addShape(renderContext, level, way, fill, 0);
}

void MFStandardRenderer::addCaption(const QSharedPointer<MFRenderContext> &renderContext, const MFPoint &anchor,
                                    MFDisplay::Display display, int priority, const QString &caption,
                                    float horizontalOffset, float verticalOffset,
                                    const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                                    MFPosition::Position position, int maxTextWidth)
{
    // The offsets are added to the anchor before the label is made, so an anchor of (100, 50) with
    // offsets 0 and -10 puts the caption at (100, 40). The empty pointer means that the caption is
    // tied to no symbol.
    const QSharedPointer<MFPointTextContainer> label = graphicFactory->createPointTextContainer(
        anchor.offset(horizontalOffset, verticalOffset), display, priority, caption, fill, stroke,
        QSharedPointer<MFSymbolContainer>(), position, maxTextWidth);
    // The factory's result is tested so that a null label does not enter the list.
    if (label)
        renderContext->labels.append(label);
}

// Anchors the caption at the centre of the way in absolute pixels; the offsets are left to
// addCaption.
void MFStandardRenderer::renderAreaCaption(const QSharedPointer<MFRenderContext> &renderContext,
                                           MFDisplay::Display display, int priority, const QString &caption,
                                           float horizontalOffset, float verticalOffset,
                                           const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                                           MFPosition::Position position, int maxTextWidth,
                                           const QSharedPointer<MFPolylineContainer> &way)
{
    if (renderLabels)
        addCaption(renderContext, way->getCenterAbsolute(), display, priority, caption, horizontalOffset,
                   verticalOffset, fill, stroke, position, maxTextWidth);
}

void MFStandardRenderer::renderAreaSymbol(const QSharedPointer<MFRenderContext> &renderContext,
                                          MFDisplay::Display display, int priority,
                                          const QSharedPointer<MFBitmap> &symbol,
                                          const QSharedPointer<MFPolylineContainer> &way)
{
    // The last two arguments are the rotation and the centring flag: an area symbol is not rotated
    // and is centred on its point.
    if (renderLabels)
        renderContext->labels.append(QSharedPointer<MFMapElementContainer>(
            new MFSymbolContainer(way->getCenterAbsolute(), display, priority, symbol, 0, true)));
}

void MFStandardRenderer::renderPointOfInterestCaption(
    const QSharedPointer<MFRenderContext> &renderContext, MFDisplay::Display display, int priority,
    const QString &caption, float horizontalOffset, float verticalOffset, const QSharedPointer<MFPaint> &fill,
    const QSharedPointer<MFPaint> &stroke, MFPosition::Position position, int maxTextWidth,
    const QSharedPointer<MFPointOfInterest> &poi)
{
    // The map size of the job's tile fixes the scale of the projection, so the anchor is in the
    // same absolute pixels as the other labels of this zoom level.
    if (renderLabels)
        addCaption(renderContext, MFMercatorProjection::getPixelAbsolute(poi->position, tileOf(renderContext).mapSize),
                   display, priority, caption, horizontalOffset, verticalOffset, fill, stroke, position,
                   maxTextWidth);
}

void MFStandardRenderer::renderPointOfInterestCircle(const QSharedPointer<MFRenderContext> &renderContext,
                                                     float radius, const QSharedPointer<MFPaint> &fill,
                                                     const QSharedPointer<MFPaint> &stroke, int level,
                                                     const QSharedPointer<MFPointOfInterest> &poi)
{
    // Circles are shapes, so their centre is relative to the tile, unlike the captions and symbols
    // of the same point, which use absolute pixels. Mixing the two would displace the circle by
    // the tile's origin.
    const MFPoint center = MFMercatorProjection::getPixelRelativeToTile(poi->position, tileOf(renderContext));
    // As in renderArea, the outline is filed before the fill so that it is painted on top.
    addShape(renderContext, level, QSharedPointer<MFShapeContainer>(new MFCircleContainer(center, radius)), stroke, 0);
    addShape(renderContext, level, QSharedPointer<MFShapeContainer>(new MFCircleContainer(center, radius)), fill, 0);
}

void MFStandardRenderer::renderPointOfInterestSymbol(const QSharedPointer<MFRenderContext> &renderContext,
                                                     MFDisplay::Display display, int priority,
                                                     const QSharedPointer<MFBitmap> &symbol,
                                                     const QSharedPointer<MFPointOfInterest> &poi)
{
    // Uses the absolute position without an offset, and like the area symbol it is centred and not
    // rotated.
    if (renderLabels)
        renderContext->labels.append(QSharedPointer<MFMapElementContainer>(new MFSymbolContainer(
            MFMercatorProjection::getPixelAbsolute(poi->position, tileOf(renderContext).mapSize), display, priority,
            symbol, 0, true)));
}

// Callback side of the two overloads. The offset is only recorded in the order; the way's points
// are not moved here.
void MFStandardRenderer::renderWay(const QSharedPointer<MFRenderContext> &renderContext,
                                   const QSharedPointer<MFPaint> &stroke, float dy, int level,
                                   const QSharedPointer<MFPolylineContainer> &way)
{
    addShape(renderContext, level, way, stroke, dy);
}

void MFStandardRenderer::renderWaySymbol(const QSharedPointer<MFRenderContext> &renderContext,
                                         MFDisplay::Display display, int priority,
                                         const QSharedPointer<MFBitmap> &symbol, float dy, bool alignCenter,
                                         bool repeat, float repeatGap, float repeatStart, bool rotate,
                                         const QSharedPointer<MFPolylineContainer> &way)
{
    // The decorator appends straight to the context's label list and may add none, one or several
    // symbols, depending on the length of the way and the repeat settings.
    if (renderLabels)
        MFWayDecorator::renderSymbol(symbol, display, priority, dy, alignCenter, repeat, repeatGap, repeatStart,
                                     rotate, way->getCoordinatesAbsolute(), renderContext->labels);
}

void MFStandardRenderer::renderWayText(const QSharedPointer<MFRenderContext> &renderContext,
                                       MFDisplay::Display display, int priority, const QString &text, float dy,
                                       const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                                       bool repeat, float repeatGap, float repeatStart, bool rotate,
                                       const QSharedPointer<MFPolylineContainer> &way)
{
    // The two corner tiles of the way bound the area in which a name may lie; the decorator clips
    // to them in absolute pixels, which is why the absolute coordinates are passed.
    if (renderLabels)
        MFWayDecorator::renderText(way->getUpperLeft(), way->getLowerRight(), text, display, priority, dy, fill,
                                   stroke, repeat, repeatGap, repeatStart, rotate, way->getCoordinatesAbsolute(),
                                   renderContext->labels);
}
