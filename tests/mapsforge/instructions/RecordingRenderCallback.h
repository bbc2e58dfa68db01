/*
 * Turns the drawing requests of an instruction into text kept in call order in one public list. A
 * test compares the list as a whole, so an extra, missing or reordered call shows up as a
 * difference. The render methods share three private helpers that describe paints, bitmaps and
 * captions. The context and the way or point of interest are left out of the text, so an effect of
 * zoom or tags is visible just through the sizes, paints and captions that are passed on.
 */
#ifndef RECORDINGRENDERCALLBACK_H
#define RECORDINGRENDERCALLBACK_H

#include "FakeGraphics.h"
#include "MFRenderCallback.h"

#include <QStringList>

/**
 * A render callback that writes each call as one line of text, paints and
 * bitmaps described by their settings, so that a test can compare the exact
 * calls an instruction made.
 */
class RecordingRenderCallback : public MFRenderCallback
{
public:
    void renderArea(const QSharedPointer<MFRenderContext> &, const QSharedPointer<MFPaint> &fill,
                    const QSharedPointer<MFPaint> &stroke, int level,
                    const QSharedPointer<MFPolylineContainer> &) override
    {
        // The two-string form of arg fills %1 and %2 in one pass, then the level takes the lowest
        // marker left, %3. The paints are described at once, so a later change to a shared paint
        // does not alter the entry.
        calls << QStringLiteral("area fill=%1 stroke=%2 level=%3").arg(paint(fill), paint(stroke)).arg(level);
    }
    void renderAreaCaption(const QSharedPointer<MFRenderContext> &, MFDisplay::Display display, int priority,
                           const QString &caption, float horizontalOffset, float verticalOffset,
                           const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                           MFPosition::Position position, int maxTextWidth,
                           const QSharedPointer<MFPolylineContainer> &) override
    {
        // Differs from the caption of a point of interest in its first word alone, so a test can
        // expect the same tail of text for both.
        calls << QStringLiteral("areaCaption ") + describeCaption(display, priority, caption, horizontalOffset,
                                                            verticalOffset, fill, stroke, position, maxTextWidth);
    }
    void renderAreaSymbol(const QSharedPointer<MFRenderContext> &, MFDisplay::Display display, int priority,
                          const QSharedPointer<MFBitmap> &symbol, const QSharedPointer<MFPolylineContainer> &) override
    {
        // The display is written as the integer of its enumerator, so expected entries hold
        // numbers and depend on the order of MFDisplay::Display.
        calls << QStringLiteral("areaSymbol %1 display=%2 priority=%3").arg(bitmap(symbol)).arg(display).arg(priority);
    }
    void renderPointOfInterestCaption(const QSharedPointer<MFRenderContext> &, MFDisplay::Display display,
                                      int priority, const QString &caption, float horizontalOffset,
                                      float verticalOffset, const QSharedPointer<MFPaint> &fill,
                                      const QSharedPointer<MFPaint> &stroke, MFPosition::Position position,
                                      int maxTextWidth, const QSharedPointer<MFPointOfInterest> &) override
    {
        calls << QStringLiteral("poiCaption ") + describeCaption(display, priority, caption, horizontalOffset,
                                                             verticalOffset, fill, stroke, position, maxTextWidth);
    }
    void renderPointOfInterestCircle(const QSharedPointer<MFRenderContext> &, float radius,
                                     const QSharedPointer<MFPaint> &fill, const QSharedPointer<MFPaint> &stroke,
                                     int level, const QSharedPointer<MFPointOfInterest> &) override
    {
        // Both paints are written even when transparent, so a circle without an outline still
        // shows "stroke=#00000000 w0 t0".
        calls << QStringLiteral("circle r=%1 fill=%2 stroke=%3 level=%4")
                         .arg(double(radius))
                         .arg(paint(fill), paint(stroke))
                         .arg(level);
    }
    void renderPointOfInterestSymbol(const QSharedPointer<MFRenderContext> &, MFDisplay::Display display,
                                     int priority, const QSharedPointer<MFBitmap> &symbol,
                                     const QSharedPointer<MFPointOfInterest> &) override
    {
        calls << QStringLiteral("poiSymbol %1 display=%2 priority=%3").arg(bitmap(symbol)).arg(display).arg(priority);
    }
    void renderWay(const QSharedPointer<MFRenderContext> &, const QSharedPointer<MFPaint> &stroke, float dy,
                   int level, const QSharedPointer<MFPolylineContainer> &) override
    {
        // The value of dy is taken as the instruction hands it over, with its scaling already
        // applied: a dy of 1 at a factor of 1.5 appears as 1.5.
        calls << QStringLiteral("way stroke=%1 dy=%2 level=%3").arg(paint(stroke)).arg(double(dy)).arg(level);
    }
    void renderWaySymbol(const QSharedPointer<MFRenderContext> &, MFDisplay::Display display, int priority,
                         const QSharedPointer<MFBitmap> &symbol, float dy, bool alignCenter, bool repeat,
                         float repeatGap, float repeatStart, bool rotate,
                         const QSharedPointer<MFPolylineContainer> &) override
    {
        // The bool arguments come out as 0 or 1, so expected entries read align=0 or rotate=1.
        // Each arg call fills the lowest marker left, so the calls must follow the numbering in
        // the text.
        calls << QStringLiteral("waySymbol %1 display=%2 priority=%3 dy=%4 align=%5 repeat=%6 gap=%7 start=%8 "
                                "rotate=%9")
                         .arg(bitmap(symbol))
                         .arg(display)
                         .arg(priority)
                         .arg(double(dy))
                         .arg(alignCenter)
                         .arg(repeat)
                         .arg(double(repeatGap))
                         .arg(double(repeatStart))
                         .arg(rotate);
    }
    void renderWayText(const QSharedPointer<MFRenderContext> &, MFDisplay::Display display, int priority,
                       const QString &text, float dy, const QSharedPointer<MFPaint> &fill,
                       const QSharedPointer<MFPaint> &stroke, bool repeat, float repeatGap, float repeatStart,
                       bool rotate, const QSharedPointer<MFPolylineContainer> &) override
    {
        // Qt reads %10 as marker ten, not as marker one and a zero, so the first arg call leaves
        // it for the last. The text goes in first and later calls search the whole result, so test
        // texts must not hold percent markers of their own.
        calls << QStringLiteral("wayText '%1' display=%2 priority=%3 dy=%4 fill=%5 stroke=%6 repeat=%7 gap=%8 "
                                "start=%9 rotate=%10")
                         .arg(text)
                         .arg(display)
                         .arg(priority)
                         .arg(double(dy))
                         .arg(paint(fill), paint(stroke))
                         .arg(repeat)
                         .arg(double(repeatGap))
                         .arg(double(repeatStart))
                         .arg(rotate);
    }

    // Grows with each render call until a test clears it.
    QStringList calls;

private:
    static QString paint(const QSharedPointer<MFPaint> &paint)
    {
        // The cast is unchecked and holds because the tests' paints come from FakeGraphicFactory;
        // a paint of another class must not get here. A null pointer is allowed and gives the word
        // null.
        return paint ? static_cast<const FakePaint *>(paint.data())->describe() : QStringLiteral("null");
    }
    static QString bitmap(const QSharedPointer<MFBitmap> &bitmap)
    {
        // A bitmap is told apart by its size alone, so a test asks for a distinct one such as
        // 16x8. The pointer must not be null.
        return QStringLiteral("%1x%2").arg(bitmap->getWidth()).arg(bitmap->getHeight());
    }
    static QString describeCaption(MFDisplay::Display display, int priority, const QString &text, float horizontalOffset,
                           float verticalOffset, const QSharedPointer<MFPaint> &fill,
                           const QSharedPointer<MFPaint> &stroke, MFPosition::Position position, int maxTextWidth)
    {
        // The offsets stand before the paints and the position after them, so a test that varies
        // the placement has to fill in two separate spots.
        return QStringLiteral("'%1' display=%2 priority=%3 dx=%4 dy=%5 fill=%6 stroke=%7 position=%8 width=%9")
                .arg(text)
                .arg(display)
                .arg(priority)
                .arg(double(horizontalOffset))
                .arg(double(verticalOffset))
                .arg(paint(fill), paint(stroke))
                .arg(position)
                .arg(maxTextWidth);
    }
};

#endif // RECORDINGRENDERCALLBACK_H
