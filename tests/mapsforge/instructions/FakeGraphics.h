/*
 * Replaces the graphics layer in the instruction tests, so that drawing settings can be checked
 * without painting anything. The factory hands out paints and bitmaps that keep plain values in
 * public fields, and a test casts the shared pointers back to the fake types to read them.
 * Requests for a canvas, matrix, path, text container or tile bitmap give null pointers, so the
 * code under test must get by without those.
 */
#ifndef FAKEGRAPHICS_H
#define FAKEGRAPHICS_H

#include "MFBitmap.h"
#include "MFGraphicFactory.h"
#include "MFPaint.h"
#include "MFPoint.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

/** A bitmap of a given size that counts the references given back. */
class FakeBitmap : public MFBitmap
{
public:
    FakeBitmap(int width, int height)
        : width(width)
        , height(height)
    {
    }

    bool compress(QIODevice *) const override { return false; }
    // Counts the calls and frees nothing. Since incrementRefCount counts nothing, the number is
    // not a balance, and a test can demand exactly one.
    void decrementRefCount() override { ++decrements; }
    int getHeight() const override { return height; }
    int getWidth() const override { return width; }
    void incrementRefCount() override {}
    void scaleTo(int, int) override {}
    void setBackgroundColor(int) override {}
    int hashCode() const override { return 0; }
    bool isDestroyed() const override { return false; }

    int width;
    int height;
    int decrements = 0;
};

/** A paint that only remembers what was set on it. */
class FakePaint : public MFPaint
{
public:
    int getTextHeight(const QString &) const override { return 10; }
    int getTextWidth(const QString &text) const override { return 6 * text.size(); }
    // Shifting a negative int still leaves nonzero bits, so the result is true just for an alpha
    // of 0: 0x80ff0000 is not transparent, 0x00ffffff is.
    bool isTransparent() const override { return (color >> 24) == 0; }
    void setBitmapShader(const QSharedPointer<MFBitmap> &bitmap) override { shader = bitmap; }
    void setBitmapShaderShift(const MFPoint &origin) override
    {
        shaderShift = origin;
        // Counted even when no shader is set, so a test can see that the shift is still sent for a
        // pattern that failed to load.
        ++shaderShifts;
    }
    void setColor(MFColor::Color color) override
    {
        // Indexed by the enumerator's value, so the entries must stay in the order of
        // MFColor::Color.
        static const int argb[] = {int(0xff000000u), int(0xff0000ffu), int(0xff00ff00u),
                                   int(0xffff0000u), 0,                int(0xffffffffu)};
        this->color = argb[color];
    }
    void setColor(int argb) override { color = argb; }
    int getColor() const override { return color; }
    void setDashPathEffect(const QVector<double> &intervals) override { dashes = intervals; }
    void setStrokeCap(MFCap::Cap cap) override { this->cap = cap; }
    void setStrokeJoin(MFJoin::Join join) override { this->join = join; }
    void setStrokeWidth(float width) override { strokeWidth = width; }
    void setStyle(MFStyle::Style style) override { this->style = style; }
    void setTextAlign(MFAlign::Align align) override { this->align = align; }
    void setTextSize(float size) override { textSize = size; }
    void setTypeface(MFFontFamily::FontFamily family, MFFontStyle::FontStyle style) override
    {
        fontFamily = family;
        fontStyle = style;
    }

    /** "#aarrggbb w<stroke width> t<text size>", with " d<dashes>" when dashed. */
    QString describe() const
    {
        // The cast to uint keeps a minus sign out of the hex digits, and the padding keeps leading
        // zeros, so a colour of 0 reads #00000000. Colour 0x80ff0000 with width 2.25 and text size
        // 0 gives "#80ff0000 w2.25 t0".
        QString text = QStringLiteral("#%1 w%2 t%3")
                               .arg(uint(color), 8, 16, QLatin1Char('0'))
                               .arg(double(strokeWidth))
                               .arg(double(textSize));
        // Undashed paints end at the text size, while dashes of 4.5 and 1.5 add " d4.5,1.5".
        if (!dashes.isEmpty()) {
            QStringList parts;
            for (double dash : dashes)
                parts.append(QString::number(dash));
            text += QStringLiteral(" d") + parts.join(QLatin1Char(','));
        }
        return text;
    }

    int color = int(0xff000000u);
    MFStyle::Style style = MFStyle::FILL;
    MFCap::Cap cap = MFCap::ROUND;
    MFJoin::Join join = MFJoin::ROUND;
    float strokeWidth = 0;
    float textSize = 0;
    QVector<double> dashes;
    MFAlign::Align align = MFAlign::LEFT;
    MFFontFamily::FontFamily fontFamily = MFFontFamily::DEFAULT;
    MFFontStyle::FontStyle fontStyle = MFFontStyle::NORMAL;
    QSharedPointer<MFBitmap> shader;
    MFPoint shaderShift;
    int shaderShifts = 0;
};

/**
 * A graphic factory of fake paints and bitmaps. SVG sources become fake
 * bitmaps of the requested size (20 × 20 when none is given), counted in
 * svgLoads; the device is read, so a source must exist to load.
 */
class FakeGraphicFactory : public MFGraphicFactory
{
public:
    QSharedPointer<MFBitmap> createBitmap(int width, int height, bool) override
    {
        return QSharedPointer<MFBitmap>(new FakeBitmap(width, height));
    }
    QSharedPointer<MFCanvas> createCanvas() override { return QSharedPointer<MFCanvas>(); }
    int createColor(MFColor::Color color) override
    {
        // Goes through a temporary paint so that named colours come from the one table in
        // setColor.
        FakePaint paint;
        paint.setColor(color);
        return paint.color;
    }
    int createColor(int alpha, int red, int green, int blue) override
    {
        // Packs without clamping, so the parts must lie in 0 to 255, or they spill into their
        // neighbours. The parts 255, 17, 34, 51 give 0xff112233.
        return int((uint(alpha) << 24) | (uint(red) << 16) | (uint(green) << 8) | uint(blue));
    }
    QSharedPointer<MFMatrix> createMatrix() override { return QSharedPointer<MFMatrix>(); }
    QSharedPointer<MFPaint> createPaint() override { return QSharedPointer<MFPaint>(new FakePaint); }
    QSharedPointer<MFPaint> createPaint(const QSharedPointer<MFPaint> &paint) override
    {
        // Copies all fields, the shader pointer and the shift count included, so both paints share
        // one shader bitmap. The cast is unchecked: the paint must be a FakePaint and not null.
        return QSharedPointer<MFPaint>(new FakePaint(*static_cast<FakePaint *>(paint.data())));
    }
    QSharedPointer<MFPath> createPath() override { return QSharedPointer<MFPath>(); }
    QSharedPointer<MFPointTextContainer> createPointTextContainer(const MFPoint &, MFDisplay::Display, int,
                                                                  const QString &, const QSharedPointer<MFPaint> &,
                                                                  const QSharedPointer<MFPaint> &,
                                                                  const QSharedPointer<MFSymbolContainer> &,
                                                                  MFPosition::Position, int) override
    {
        return QSharedPointer<MFPointTextContainer>();
    }
    QSharedPointer<MFBitmap> createResourceBitmap(QIODevice *, unsigned int) override
    {
        // Leaves svgLoads alone, so a test that counts loads must use an SVG source.
        return QSharedPointer<MFBitmap>(new FakeBitmap(20, 20));
    }
    QSharedPointer<MFTileBitmap> createTileBitmap(QIODevice *, int, bool) override
    {
        return QSharedPointer<MFTileBitmap>();
    }
    QSharedPointer<MFTileBitmap> createTileBitmap(int, bool) override { return QSharedPointer<MFTileBitmap>(); }
    QIODevice *platformSpecificSources(const QString &, const QString &) override { return nullptr; }
    QSharedPointer<MFBitmap> renderSvg(QIODevice *input, float, int width, int height, int, unsigned int) override
    {
        input->readAll();
        ++svgLoads;
        // Width and height fall back to 20 separately, and just for 0: 16 and 0 give 16 × 20,
        // while a height of -7 is kept and shows what the instruction asked for.
        return QSharedPointer<MFBitmap>(new FakeBitmap(width ? width : 20, height ? height : 20));
    }

    int svgLoads = 0;
};

#endif // FAKEGRAPHICS_H
