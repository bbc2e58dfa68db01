#ifndef MFCANVASRASTERER_H
#define MFCANVASRASTERER_H

#include "MFGraphicEnums.h"
#include "MFPoint.h"

#include <QSet>
#include <QSharedPointer>
#include <QVector>

#include <functional>

class MFCanvas;
class MFGraphicFactory;
class MFMapElementContainer;
class MFMatrix;
class MFPath;
class MFRectangle;
class MFRenderContext;
class MFShapePaintContainer;
class MFTile;
class MFTileBitmap;

/**
 * The painting step of one tile job: background, ways in layer and level
 * order, labels in priority order and the blanking outside the map, through
 * the graphics interfaces only.
 *
 * One rasterer serves one job at a time on one thread; its path is reused
 * for every polyline, and its canvas may be reused for job after job.
 */
class MFCanvasRasterer
{
public:
    explicit MFCanvasRasterer(const QSharedPointer<MFGraphicFactory> &graphicFactory);

    /** From now on everything is drawn into @p bitmap. */
    void setCanvasBitmap(const QSharedPointer<MFTileBitmap> &bitmap);
    /** Fills the tile with @p color (0xAARRGGBB) unless its alpha is 0. */
    void fill(int color);
    /** Paints @p color over everything outside @p insideArea (tile pixels, truncated to whole pixels). */
    void fillOutsideAreas(int color, const MFRectangle &insideArea);
    void fillOutsideAreas(MFColor::Color color, const MFRectangle &insideArea);
    /**
     * Paints the drawing orders of @p renderContext layer by layer, level by
     * level, each level from its last order to its first.
     */
    void drawWays(const QSharedPointer<MFRenderContext> &renderContext);
    /** Draws one order: a polyline or a circle; any other shape draws nothing. */
    void drawShapePaintContainer(const QSharedPointer<MFShapePaintContainer> &container);
    void drawCircleContainer(const QSharedPointer<MFShapePaintContainer> &container);
    /**
     * Draws all @p coordinates lists (tile pixels) as one path, each moved
     * sideways by @p dy; lists of fewer than two points are skipped. The
     * first point is taken as it is, the others rounded down to whole pixels,
     * so that a way crossing a tile border lines up on both tiles.
     */
    void drawPath(const QSharedPointer<MFShapePaintContainer> &container,
                  const QVector<QVector<MFPoint>> &coordinates, float dy);
    /**
     * Draws @p elements on @p tile, lower priorities first so that the more
     * important labels lie on top; equal priorities in a fixed order.
     */
    void drawMapElements(const QSet<QSharedPointer<MFMapElementContainer>> &elements, const MFTile &tile);
    /** Lets the canvas release its bitmap. */
    void destroy();

private:
    void fillOutside(const MFRectangle &insideArea, const std::function<void()> &fillColor);

    QSharedPointer<MFCanvas> canvas;
    QSharedPointer<MFPath> path;
    QSharedPointer<MFMatrix> symbolMatrix;
};

#endif // MFCANVASRASTERER_H
