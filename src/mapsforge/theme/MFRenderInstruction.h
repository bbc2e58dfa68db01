#ifndef MFRENDERINSTRUCTION_H
#define MFRENDERINSTRUCTION_H

#include <QSharedPointer>

class MFPointOfInterest;
class MFPolylineContainer;
class MFRenderCallback;
class MFRenderContext;

/**
 * A drawing instruction of a render theme (area, caption, circle, line, line
 * symbol, path text, symbol), held by the rule that it belongs to.
 *
 * When its rule accepts a map element, the instruction turns its settings
 * into one call on the render callback. Before the tiles of a zoom level are
 * drawn, it prepares its zoom-dependent sizes.
 */
class MFRenderInstruction
{
public:
    virtual ~MFRenderInstruction() = default;

    /** Gives back resources that outlive the instruction's own memory. */
    virtual void destroy() = 0;
    /** Draws for a point of interest that its rule accepted. */
    virtual void renderNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                            const QSharedPointer<MFPointOfInterest> &poi) = 0;
    /** Draws for a way that its rule accepted. */
    virtual void renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                           const QSharedPointer<MFPolylineContainer> &way) = 0;
    /** Prepares the stroke-dependent sizes of @p zoomLevel for @p scaleFactor. */
    virtual void scaleStrokeWidth(float scaleFactor, int zoomLevel) = 0;
    /** Prepares the text-dependent sizes of @p zoomLevel for @p scaleFactor. */
    virtual void scaleTextSize(float scaleFactor, int zoomLevel) = 0;
};

#endif // MFRENDERINSTRUCTION_H
