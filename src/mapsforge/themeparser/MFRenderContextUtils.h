#ifndef MFRENDERCONTEXTUTILS_H
#define MFRENDERCONTEXTUTILS_H

#include "MFRenderContext.h"

class MFTile;

/**
 * The operations of a tile's render context: building it from a renderer
 * job, which parses the job's theme on first use and scales it for the
 * tile's zoom level, and filing drawing orders into its layers and levels.
 */
class MFRenderContextUtils
{
public:
    MFRenderContextUtils() = default;

    /**
     * The context of @p rendererJob's tile: the job's theme with its text
     * sizes scaled by the job's text scale and its stroke widths by
     * strokeScale() of the tile's zoom level, and LAYERS empty layers of as
     * many levels as the theme has.
     *
     * When the job's theme cannot be had the context holds none, and its
     * layers hold no levels; a warning says so.
     */
    static QSharedPointer<MFRenderContext> create(const QSharedPointer<MFRendererJob> &rendererJob,
                                                  const QSharedPointer<MFCanvasRasterer> &canvasRasterer);

    /** MFRenderContext::LAYERS layers, each of @p levels empty levels. */
    static QList<MFRenderContext::Layer> createWayLists(int levels);
    /** The stroke scale of @p zoomLevel: 1.5 to the power of the levels above 12, 1 up to 12. */
    static float strokeScale(int zoomLevel);
    /**
     * Scales the context's theme by strokeScale() of @p zoomLevel, for the
     * zoom level of the context's own tile.
     */
    static void setScaleStrokeWidth(MFRenderContext &renderContext, int zoomLevel);
    /** Makes layer @p layer, limited to 0 … LAYERS − 1, the one that drawing orders go to. */
    static void setDrawingLayers(MFRenderContext &renderContext, int layer);
    /**
     * Appends @p shapePaintContainer to @p level of the current drawing layer.
     * Without a current layer or with a level outside the theme's, the order
     * is dropped with a warning.
     */
    static void addToCurrentDrawingLayer(MFRenderContext &renderContext, int level,
                                         const QSharedPointer<MFShapePaintContainer> &shapePaintContainer);
    /** Ends the tile's drawing: the canvas lets go of the tile bitmap. */
    static void destroy(MFRenderContext &renderContext);
    /** A job for @p tile with all other parameters of the context's job. */
    static QSharedPointer<MFRendererJob> otherTile(const MFRenderContext &renderContext, const MFTile &tile);
};

#endif // MFRENDERCONTEXTUTILS_H
