/*
 * Test doubles for the drawing interfaces turn what is drawn into strings that can be compared. A
 * path and a matrix collect their own operations, while the canvas appends one line per call to
 * its list, in call order. A path's points are copied into that list at the moment it is drawn, so
 * clearing or extending the path afterwards does not alter the log. The bitmap and the paint log
 * nothing; they answer size queries with simple predictable numbers, so layout can be checked
 * without real fonts or images.
 */
#ifndef RECORDINGGRAPHICS_H
#define RECORDINGGRAPHICS_H

#include "MFBitmap.h"
#include "MFCanvas.h"
#include "MFMatrix.h"
#include "MFPaint.h"
#include "MFPath.h"

#include <QString>
#include <QStringList>

/** A canvas that writes down every drawing call as a line of text. */
class RecordingCanvas : public MFCanvas
{
public:
    void drawBitmap(const QSharedPointer<MFBitmap> &, int left, int top, MFFilter::Filter) override
    {
        calls << QStringLiteral("bitmap %1 %2").arg(left).arg(top);
    }
    // Logs only the size of the bitmap, which must not be null. The matrix leaves no trace here,
    // so a test of the placement has to read the operations of the matrix itself.
    void drawBitmap(const QSharedPointer<MFBitmap> &bitmap, const QSharedPointer<MFMatrix> &, MFFilter::Filter) override
    {
        calls << QStringLiteral("bitmap %1x%2").arg(bitmap->getWidth()).arg(bitmap->getHeight());
    }
    void drawCircle(int x, int y, int radius, const QSharedPointer<MFPaint> &paint) override
    {
        // The cast to uint prints the colour as unsigned hex: int(0xff000000) becomes #ff000000.
        // Nothing is padded, so 0x000000ff comes out as #ff.
        calls << QStringLiteral("circle %1 %2 %3 #%4").arg(x).arg(y).arg(radius).arg(uint(paint->getColor()), 0, 16);
    }
    void drawLine(int, int, int, int, const QSharedPointer<MFPaint> &) override { calls << QStringLiteral("line"); }
    void drawPath(const QSharedPointer<MFPath> &path, const QSharedPointer<MFPaint> &paint) override;
    void drawText(const QString &text, int x, int y, const QSharedPointer<MFPaint> &paint) override
    {
        calls << QStringLiteral("text %1 %2 %3 #%4").arg(text).arg(x).arg(y).arg(uint(paint->getColor()), 0, 16);
    }
    void drawTextRotated(const QString &text, int x1, int y1, int x2, int y2,
                         const QSharedPointer<MFPaint> &paint) override
    {
        calls << QStringLiteral("rotated %1 %2 %3 %4 %5 #%6")
                     .arg(text).arg(x1).arg(y1).arg(x2).arg(y2).arg(uint(paint->getColor()), 0, 16);
    }
    // Logs the enumerator's number in decimal after the word "color", which keeps it apart from
    // the hex form of the ARGB overload.
    void fillColor(MFColor::Color color) override { calls << QStringLiteral("fill color %1").arg(int(color)); }
    void fillColor(int argb) override { calls << QStringLiteral("fill #%1").arg(uint(argb), 0, 16); }
    void resetClip() override { calls << QStringLiteral("reset clip"); }
    void setClip(int left, int top, int width, int height) override
    {
        calls << QStringLiteral("clip %1 %2 %3 %4").arg(left).arg(top).arg(width).arg(height);
    }
    void setClipDifference(int left, int top, int width, int height) override
    {
        calls << QStringLiteral("clip difference %1 %2 %3 %4").arg(left).arg(top).arg(width).arg(height);
    }
    void destroy() override { calls << QStringLiteral("destroy"); }
    // Must agree with getHeight() and getWidth(). The size is constant: setBitmap() only logs and
    // does not change it.
    MFDimension getDimension() const override { return MFDimension(256, 256); }
    int getHeight() const override { return 256; }
    int getWidth() const override { return 256; }
    void setBitmap(const QSharedPointer<MFTileBitmap> &) override { calls << QStringLiteral("bitmap set"); }

    QStringList calls;
};

/** A path that writes down its points. */
class RecordingPath : public MFPath
{
public:
    void clear() override { points.clear(); }
    void close() override { points << QStringLiteral("close"); }
    // A lone close() also adds an entry, so the path then no longer counts as empty.
    bool isEmpty() const override { return points.isEmpty(); }
    // Numbers use the default format with six significant digits: lineTo(10.5, 3) gives "L10.5,3".
    void lineTo(float x, float y) override { points << QStringLiteral("L%1,%2").arg(double(x)).arg(double(y)); }
    void moveTo(float x, float y) override { points << QStringLiteral("M%1,%2").arg(double(x)).arg(double(y)); }
    void setFillRule(MFFillRule::FillRule) override {}

    QStringList points;
};

// Defined after RecordingPath because the cast needs the complete type, and inline because the
// header may be included in several sources. The cast is unchecked: the path must be a
// RecordingPath.
inline void RecordingCanvas::drawPath(const QSharedPointer<MFPath> &path, const QSharedPointer<MFPaint> &paint)
{
    calls << QStringLiteral("path %1 #%2")
                 .arg(static_cast<RecordingPath *>(path.data())->points.join(QLatin1Char(' ')))
                 .arg(uint(paint->getColor()), 0, 16);
}

/** A matrix that writes down its operations. */
class RecordingMatrix : public MFMatrix
{
public:
    void reset() override { operations.clear(); }
    void rotate(float theta) override { operations << QStringLiteral("rotate %1").arg(double(theta)); }
    void rotate(float theta, float px, float py) override
    {
        operations << QStringLiteral("rotate %1 about %2,%3").arg(double(theta)).arg(double(px)).arg(double(py));
    }
    // Scaling is not recorded, so an expected operations list must leave it out.
    void scale(float, float) override {}
    void scale(float, float, float, float) override {}
    void translate(float x, float y) override
    {
        operations << QStringLiteral("translate %1,%2").arg(double(x)).arg(double(y));
    }

    QStringList operations;
};

/** A bitmap of a given size and nothing else. */
class SizedBitmap : public MFBitmap
{
public:
    SizedBitmap(int width, int height)
        : width(width)
        , height(height)
    {
    }
    bool compress(QIODevice *) const override { return false; }
    void decrementRefCount() override {}
    int getHeight() const override { return height; }
    int getWidth() const override { return width; }
    // Counts the requests ever made, not the current holders, since decrementRefCount() does
    // nothing.
    void incrementRefCount() override { ++references; }
    void scaleTo(int, int) override {}
    void setBackgroundColor(int) override {}
    // Derived from the address: stable for the life of the object, but different from run to run,
    // so it must not appear in expected results.
    int hashCode() const override { return int(reinterpret_cast<quintptr>(this)); }
    bool isDestroyed() const override { return false; }

    int width;
    int height;
    int references = 0;
};

/** A paint of a colour whose texts are 6 pixels per letter wide and 10 pixels high. */
class FixedPaint : public MFPaint
{
public:
    explicit FixedPaint(int color = int(0xff000000), int letterWidth = 6)
        : color(color)
        , letterWidth(letterWidth)
    {
    }
    int getTextHeight(const QString &) const override { return 10; }
    // Counts UTF-16 units: "Berg" is 4 * 6 = 24 wide at the default letter width, and a character
    // outside the basic plane counts twice.
    int getTextWidth(const QString &text) const override { return letterWidth * text.size(); }
    // Only the alpha byte decides: 0x00ffffff is transparent, 0x01000000 is not.
    bool isTransparent() const override { return (quint32(color) >> 24) == 0; }
    void setBitmapShader(const QSharedPointer<MFBitmap> &) override {}
    void setBitmapShaderShift(const MFPoint &) override {}
    // Leaves the colour as it was; only the int overload below stores one.
    void setColor(MFColor::Color) override {}
    void setColor(int argb) override { color = argb; }
    int getColor() const override { return color; }
    void setDashPathEffect(const QVector<double> &) override {}
    void setStrokeCap(MFCap::Cap) override {}
    void setStrokeJoin(MFJoin::Join) override {}
    void setStrokeWidth(float) override {}
    void setStyle(MFStyle::Style) override {}
    void setTextAlign(MFAlign::Align) override {}
    void setTextSize(float) override {}
    void setTypeface(MFFontFamily::FontFamily, MFFontStyle::FontStyle) override {}

    int color;
    int letterWidth;
};

#endif // RECORDINGGRAPHICS_H
