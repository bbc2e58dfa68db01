/*
 * Paints one tile through a canvas that setCanvasBitmap() must first point at a bitmap. Ways come
 * from the render context as drawing orders, each dispatched by its shape type to the path or the
 * circle drawing; labels are sorted and then draw themselves. The path and the symbol matrix are
 * shared by successive draws, so calls on one rasterer must not overlap.
 */
#include "MFCanvasRasterer.h"

#include "MFCanvas.h"
#include "MFCircleContainer.h"
#include "MFGraphicFactory.h"
#include "MFGraphicUtils.h"
#include "MFMapElementContainer.h"
#include "MFMatrix.h"
#include "MFPath.h"
#include "MFPixelUtils.h"
#include "MFPolylineContainer.h"
#include "MFRectangle.h"
#include "MFRenderContext.h"
#include "MFRendererUtils.h"
#include "MFShapePaintContainer.h"
#include "MFTile.h"

#include <algorithm>
#include <cmath>

MFCanvasRasterer::MFCanvasRasterer(const QSharedPointer<MFGraphicFactory> &graphicFactory)
    : canvas(graphicFactory->createCanvas())
    , symbolMatrix(graphicFactory->createMatrix())
{
    path = graphicFactory->createPath();
}

void MFCanvasRasterer::setCanvasBitmap(const QSharedPointer<MFTileBitmap> &bitmap)
{
    canvas->setBitmap(bitmap);
}

void MFCanvasRasterer::fill(int color)
{
    if (MFGraphicUtils::getAlpha(color) > 0)
        canvas->fillColor(color);
}

void MFCanvasRasterer::fillOutsideAreas(int color, const MFRectangle &insideArea)
{
    // Unlike fill(), this passes on a colour with alpha 0 as well, which lets a caller request a
    // transparent surround.
    fillOutside(insideArea, [this, color] { canvas->fillColor(color); });
}

void MFCanvasRasterer::fillOutsideAreas(MFColor::Color color, const MFRectangle &insideArea)
{
    fillOutside(insideArea, [this, color] { canvas->fillColor(color); });
}

// Excludes the inside area from the clip, so that a fill of the whole canvas reaches only the
// surroundings. An area starting at 10.7 with width 100.9 is excluded from pixel 10 over 100
// pixels.
void MFCanvasRasterer::fillOutside(const MFRectangle &insideArea, const std::function<void()> &fillColor)
{
    canvas->setClipDifference(MFPixelUtils::truncate(insideArea.left), MFPixelUtils::truncate(insideArea.top),
                              MFPixelUtils::truncate(insideArea.getWidth()),
                              MFPixelUtils::truncate(insideArea.getHeight()));
    fillColor();
    // Without the reset, later drawing would stay shut out of the inside area.
    canvas->resetClip();
}

void MFCanvasRasterer::drawWays(const QSharedPointer<MFRenderContext> &renderContext)
{
    const QList<MFRenderContext::Layer> &ways = renderContext->ways;
    if (ways.isEmpty())
        return;
    // The first layer sets the number of levels for all layers; the second loop condition guards
    // against a layer that has fewer.
    const int levels = ways.first().size();
    for (const MFRenderContext::Layer &layer : ways) {
        for (int level = 0; level < levels && level < layer.size(); ++level) {
            const MFRenderContext::Level &orders = layer.at(level);
            for (int index = orders.size() - 1; index >= 0; --index)
                drawShapePaintContainer(orders.at(index));
        }
    }
}

void MFCanvasRasterer::drawShapePaintContainer(const QSharedPointer<MFShapePaintContainer> &container)
{
    // The shape type alone justifies the casts, so getShapeType() must agree with the container's
    // real class.
    switch (container->shapeContainer->getShapeType()) {
    case MFShapeType::POLYLINE: {
        auto *polyline = static_cast<MFPolylineContainer *>(container->shapeContainer.data());
        drawPath(container, polyline->getCoordinatesRelativeToOrigin(), container->dy);
        break;
    }
    case MFShapeType::CIRCLE:
        drawCircleContainer(container);
        break;
    }
}

void MFCanvasRasterer::drawCircleContainer(const QSharedPointer<MFShapePaintContainer> &container)
{
    const auto *circle = static_cast<const MFCircleContainer *>(container->shapeContainer.data());
    // The centre is rounded down and the radius truncated: a centre at 12.7 with radius 3.9
    // becomes 12 and 3, and a centre at -0.3 becomes -1.
    canvas->drawCircle(MFPixelUtils::floor(circle->point.x), MFPixelUtils::floor(circle->point.y),
                       MFPixelUtils::truncate(double(circle->radius)), container->paint);
}

void MFCanvasRasterer::drawPath(const QSharedPointer<MFShapePaintContainer> &container,
                                const QVector<QVector<MFPoint>> &coordinates, float dy)
{
    // The path still holds the previous polyline.
    path->clear();
    for (const QVector<MFPoint> &list : coordinates) {
        // A single point has no segment to draw, and an empty list would break first() below.
        if (list.size() < 2)
            continue;
        const QVector<MFPoint> points = dy != 0 ? MFRendererUtils::parallelPath(list, dy) : list;
        path->moveTo(float(points.first().x), float(points.first().y));
        // Rounding goes down, not towards zero: 20.9 becomes 20 and -0.5 becomes -1.
        for (int index = 1; index < points.size(); ++index)
            path->lineTo(float(std::floor(points.at(index).x)), float(std::floor(points.at(index).y)));
    }
    canvas->drawPath(path, container->paint);
}

void MFCanvasRasterer::drawMapElements(const QSet<QSharedPointer<MFMapElementContainer>> &elements,
                                       const MFTile &tile)
{
    // A set has no dependable order, so the elements are sorted before drawing to make overlaps
    // come out the same each time.
    QList<QSharedPointer<MFMapElementContainer>> ordered = elements.values();
    std::sort(ordered.begin(), ordered.end(), MFMapElementContainer::compare_drawing_order);
    for (const QSharedPointer<MFMapElementContainer> &element : qAsConst(ordered))
        element->draw(canvas, tile.getOrigin(), symbolMatrix, MFFilter::NONE);
}

void MFCanvasRasterer::destroy()
{
    canvas->destroy();
}
