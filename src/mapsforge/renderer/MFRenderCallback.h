#ifndef MFRENDERCALLBACK_H
#define MFRENDERCALLBACK_H

#include "MFGraphicEnums.h"

#include <QSharedPointer>
#include <QString>

class MFBitmap;
class MFPaint;
class MFPointOfInterest;
class MFPolylineContainer;
class MFRenderContext;

/**
 * What the drawing instructions of a render theme call to have something
 * drawn: each operation files drawing orders or labels into the render
 * context of the tile, on the thread that renders it.
 */
class MFRenderCallback
{
public:
    virtual ~MFRenderCallback() = default;

    /** Fills and outlines @p way at drawing @p level. */
    virtual void renderArea(const QSharedPointer<MFRenderContext> &renderContext, const QSharedPointer<MFPaint> &fill,
                            const QSharedPointer<MFPaint> &stroke, int level,
                            const QSharedPointer<MFPolylineContainer> &way) = 0;
    /** Labels an area with @p caption. */
    virtual void renderAreaCaption(const QSharedPointer<MFRenderContext> &renderContext, MFDisplay::Display display,
                                   int priority, const QString &caption, float horizontalOffset,
                                   float verticalOffset, const QSharedPointer<MFPaint> &fill,
                                   const QSharedPointer<MFPaint> &stroke, MFPosition::Position position,
                                   int maxTextWidth, const QSharedPointer<MFPolylineContainer> &way) = 0;
    /** Marks an area with @p symbol. */
    virtual void renderAreaSymbol(const QSharedPointer<MFRenderContext> &renderContext, MFDisplay::Display display,
                                  int priority, const QSharedPointer<MFBitmap> &symbol,
                                  const QSharedPointer<MFPolylineContainer> &way) = 0;
    /** Labels a point of interest with @p caption. */
    virtual void renderPointOfInterestCaption(const QSharedPointer<MFRenderContext> &renderContext,
                                              MFDisplay::Display display, int priority, const QString &caption,
                                              float horizontalOffset, float verticalOffset,
                                              const QSharedPointer<MFPaint> &fill,
                                              const QSharedPointer<MFPaint> &stroke, MFPosition::Position position,
                                              int maxTextWidth, const QSharedPointer<MFPointOfInterest> &poi) = 0;
    /** Draws a circle of @p radius around a point of interest at drawing @p level. */
    virtual void renderPointOfInterestCircle(const QSharedPointer<MFRenderContext> &renderContext, float radius,
                                             const QSharedPointer<MFPaint> &fill,
                                             const QSharedPointer<MFPaint> &stroke, int level,
                                             const QSharedPointer<MFPointOfInterest> &poi) = 0;
    /** Marks a point of interest with @p symbol. */
    virtual void renderPointOfInterestSymbol(const QSharedPointer<MFRenderContext> &renderContext,
                                             MFDisplay::Display display, int priority,
                                             const QSharedPointer<MFBitmap> &symbol,
                                             const QSharedPointer<MFPointOfInterest> &poi) = 0;
    /** Strokes @p way, moved sideways by @p dy pixels, at drawing @p level. */
    virtual void renderWay(const QSharedPointer<MFRenderContext> &renderContext, const QSharedPointer<MFPaint> &stroke,
                           float dy, int level, const QSharedPointer<MFPolylineContainer> &way) = 0;
    /** Places @p symbol along @p way, once or repeated. */
    virtual void renderWaySymbol(const QSharedPointer<MFRenderContext> &renderContext, MFDisplay::Display display,
                                 int priority, const QSharedPointer<MFBitmap> &symbol, float dy, bool alignCenter,
                                 bool repeat, float repeatGap, float repeatStart, bool rotate,
                                 const QSharedPointer<MFPolylineContainer> &way) = 0;
    /** Writes @p text along @p way, once or repeated. */
    virtual void renderWayText(const QSharedPointer<MFRenderContext> &renderContext, MFDisplay::Display display,
                               int priority, const QString &text, float dy, const QSharedPointer<MFPaint> &fill,
                               const QSharedPointer<MFPaint> &stroke, bool repeat, float repeatGap,
                               float repeatStart, bool rotate, const QSharedPointer<MFPolylineContainer> &way) = 0;
};

#endif // MFRENDERCALLBACK_H
