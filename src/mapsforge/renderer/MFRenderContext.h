#ifndef MFRENDERCONTEXT_H
#define MFRENDERCONTEXT_H

#include <QList>
#include <QSharedPointer>

class MFCanvasRasterer;
class MFMapElementContainer;
class MFRenderTheme;
class MFRendererJob;
class MFShapePaintContainer;

/**
 * The working state of one tile while it is rendered: its job, the theme,
 * the drawing orders of the ways by layer and level, the labels, and the
 * rasterer that paints them.
 *
 * Matching and drawing pass the context along; the rules and instructions
 * read only the job's tile (for the zoom level), and the rasterer reads the
 * ways and labels directly. A context belongs to the thread that renders its
 * tile.
 */
class MFRenderContext
{
public:
    /** The drawing orders of one level, in the order added. */
    using Level = QList<QSharedPointer<MFShapePaintContainer>>;
    /** The levels of one layer, as many as the theme has. */
    using Layer = QList<Level>;

    /** Number of layers: a way's or point's layer value is clamped to 0 … LAYERS − 1. */
    static constexpr int LAYERS = 11;

    QSharedPointer<MFRenderTheme> renderTheme;
    QSharedPointer<MFRendererJob> rendererJob;
    QSharedPointer<MFCanvasRasterer> canvasRasterer;
    /** The labels made for this tile, in the order made. */
    QList<QSharedPointer<MFMapElementContainer>> labels;
    /** LAYERS layers of drawing orders. */
    QList<Layer> ways;
    /** The layer of ways that drawing orders go to now; points into ways. */
    Layer *drawingLayer = nullptr;
};

#endif // MFRENDERCONTEXT_H
