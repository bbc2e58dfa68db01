/*
 * Keeps a pen, a brush and a font in step with the drawing attributes set on it, and measures text
 * with that font. Colour goes to both pen and brush, while a bitmap shader goes to the one that
 * the style selects. Order matters: setStyle() comes before the dash pattern and the shader, and
 * the stroke width before a stroke's shader, which is sized by it. Text measures are cached until
 * the font changes.
 */
#include "QMFPaint.h"

#include "MFPixelUtils.h"
#include "MFPoint.h"
#include "QMFGraphicFactory.h"
#include "QMFImageLoader.h"

#include <QFontMetrics>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

/** The number of text widths a paint keeps. */
constexpr int MAX_MEASURED_TEXTS = 4096;

/**
 * Qt measures a pen's dash pattern in units of the pen width, a width below
 * one counting as one.
 */
qreal dashUnit(const QPen &pen)
{
    return qMax(pen.widthF(), qreal(1));
}

} // namespace

QMFPaint::QMFPaint()
    : brush(Qt::black, Qt::SolidPattern)
    , pen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
{
}

// A negative textHeight means not measured yet. The height belongs to the font, so one value
// serves every text.
int QMFPaint::getTextHeight(const QString &text) const
{
    Q_UNUSED(text)
    if (textHeight < 0)
        textHeight = QFontMetrics(font).height();
    return textHeight;
}

// A text not in the table is measured and stored. Once 4096 texts are held, the next new one
// empties the whole table first; texts lost that way are simply measured again.
int QMFPaint::getTextWidth(const QString &text) const
{
    const auto known = textWidths.constFind(text);
    if (known != textWidths.cend())
        return *known;
    // A bound on the memory of a paint that labels a whole country.
    if (textWidths.size() >= MAX_MEASURED_TEXTS)
        textWidths.clear();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    textWidths.insert(text, width);
    return width;
}

// Has to run with each change to the font, or the getters would go on answering with the sizes of
// the old one.
void QMFPaint::fontChanged()
{
    textWidths.clear();
    textHeight = -1;
}

// Right after setBitmapShader() this is false, whatever colour was set before, because the shader
// puts an opaque white into the pen or the brush.
bool QMFPaint::isTransparent() const
{
    return brush.color().alpha() == 0 && pen.color().alpha() == 0;
}

void QMFPaint::setBitmapShader(const QSharedPointer<MFBitmap> &bitmap)
{
    const QImage *image = QMFImageLoader::imageOf(bitmap.data());
    if (!image) {
        qWarning() << "setBitmapShader(): bitmap is not of type QMFBitmap";
        return;
    }
    if (style == MFStyle::STROKE) {
        // The pattern is fitted into a square as wide as the stroke: a 40 × 20 image on a stroke
        // of width 10 becomes 10 × 5. A later setStrokeWidth() does not resize it.
        const int side = qBound(0, MFPixelUtils::truncate(pen.widthF()), QMFImageLoader::maxImageSide);
        QBrush patternBrush(Qt::white);
        patternBrush.setTextureImage(image->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pen.setBrush(patternBrush);
    } else {
        brush.setColor(Qt::white);
        brush.setTextureImage(*image);
    }
}

// Starts the pattern at minus the origin, reduced by the texture size because the pattern repeats:
// x = 300.7 with a texture 256 wide gives -44. The shift replaces an earlier one rather than
// adding to it, and without a texture nothing happens.
void QMFPaint::setBitmapShaderShift(const MFPoint &origin)
{
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y))
        return;
    QBrush shifted = style == MFStyle::STROKE ? pen.brush() : brush;
    const QImage texture = shifted.textureImage();
    if (texture.isNull())
        return;
    // std::fmod keeps the sign of the dividend, like the pattern origin needs.
    const qreal dx = std::fmod(-std::trunc(origin.x), qreal(texture.width()));
    const qreal dy = std::fmod(-std::trunc(origin.y), qreal(texture.height()));
    shifted.setTransform(QTransform::fromTranslate(dx, dy));
    if (style == MFStyle::STROKE)
        pen.setBrush(shifted);
    else
        brush = shifted;
}

void QMFPaint::setColor(MFColor::Color color)
{
    setColor(QMFGraphicFactory::getColor(color));
}

void QMFPaint::setColor(int argb)
{
    const QColor color = QColor::fromRgba(QRgb(argb));
    brush.setColor(color);
    // QPen::setColor() swaps in a plain brush, so a stroke's bitmap pattern is lost here and the
    // shader has to be set after the colour.
    pen.setColor(color);
}

int QMFPaint::getColor() const
{
    return int(brush.color().rgba());
}

void QMFPaint::setDashPathEffect(const QVector<double> &intervals)
{
    // NaN fails the first test, since it compares false with everything. At least one length must
    // be positive, as a pattern of zeros alone would never advance along the line.
    const bool usable = !intervals.isEmpty()
        && std::all_of(intervals.cbegin(), intervals.cend(), [](double length) { return length >= 0.0 && std::isfinite(length); })
        && std::any_of(intervals.cbegin(), intervals.cend(), [](double length) { return length > 0.0; });
    if (!usable) {
        qWarning() << "setDashPathEffect(): ignoring unusable dash pattern" << intervals;
        return;
    }
    // Qt multiplies the pattern by the pen width when drawing, so a dash of 20 pixels on a pen of
    // width 4 is stored as 5.
    const qreal unit = dashUnit(pen);
    QVector<qreal> pattern;
    pattern.reserve(intervals.size());
    for (const double length : intervals)
        pattern.append(length / unit);
    pen.setDashPattern(pattern);
}

void QMFPaint::setStrokeCap(MFCap::Cap cap)
{
    switch (cap) {
    case MFCap::BUTT:
        pen.setCapStyle(Qt::FlatCap);
        return;
    case MFCap::ROUND:
        pen.setCapStyle(Qt::RoundCap);
        return;
    case MFCap::SQUARE:
        pen.setCapStyle(Qt::SquareCap);
        return;
    // INVALID, like a value outside the enum, ends at the warning below and leaves the pen's cap
    // as it was.
    case MFCap::INVALID:
        break;
    }
    qWarning().nospace() << "unknown cap: " << int(cap);
}

void QMFPaint::setStrokeJoin(MFJoin::Join join)
{
    switch (join) {
    case MFJoin::BEVEL:
        pen.setJoinStyle(Qt::BevelJoin);
        return;
    case MFJoin::MITER:
        pen.setJoinStyle(Qt::MiterJoin);
        return;
    case MFJoin::ROUND:
        pen.setJoinStyle(Qt::RoundJoin);
        return;
    case MFJoin::INVALID:
        break;
    }
    qWarning().nospace() << "unknown join: " << int(join);
}

void QMFPaint::setStrokeWidth(float width)
{
    if (!std::isfinite(width)) {
        qWarning() << "setStrokeWidth(): ignoring a width that is no finite number:" << width;
        return;
    }
    width = qMin(width, MAX_STROKE_WIDTH);
    // Rescale an existing dash pattern so that its dashes keep their length
    // in pixels under the new width.
    const qreal oldUnit = dashUnit(pen);
    pen.setWidthF(qreal(width));
    // setDashPattern() would turn a solid or absent pen into a dashed one, so only a pen that
    // already has a custom pattern goes on.
    if (pen.style() != Qt::CustomDashLine)
        return;
    // From width 2 to 8 the factor is 0.25: a dash of 20 pixels, stored as 10, becomes 2.5, and
    // 2.5 × 8 is 20 again.
    const qreal factor = oldUnit / dashUnit(pen);
    QVector<qreal> pattern = pen.dashPattern();
    for (qreal &length : pattern)
        length *= factor;
    pen.setDashPattern(pattern);
}

// Setting these styles drops a custom dash pattern from the pen and a texture from the brush,
// while colours and stroke width stay.
void QMFPaint::setStyle(MFStyle::Style style)
{
    this->style = style;
    switch (style) {
    case MFStyle::STROKE:
        pen.setStyle(Qt::SolidLine);
        brush.setStyle(Qt::NoBrush);
        break;
    case MFStyle::FILL:
        pen.setStyle(Qt::NoPen);
        brush.setStyle(Qt::SolidPattern);
        break;
    }
}

void QMFPaint::setTextAlign(MFAlign::Align align)
{
    textAlign = align;
}

void QMFPaint::setTextSize(float textSize)
{
    if (!std::isfinite(textSize)) {
        qWarning() << "setTextSize(): ignoring a size that is no finite number:" << textSize;
        return;
    }
    // Bounding comes before the cast, so a huge float cannot overflow the int. Fractions are cut
    // off: 12.9 gives 12.
    font.setPixelSize(int(qBound(0.0f, textSize, float(MAX_TEXT_SIZE))));
    fontChanged();
}

void QMFPaint::setTypeface(MFFontFamily::FontFamily fontFamily, MFFontStyle::FontStyle fontStyle)
{
    switch (fontStyle) {
    case MFFontStyle::BOLD:
        font.setWeight(QFont::Bold);
        break;
    case MFFontStyle::BOLD_ITALIC:
        font.setItalic(true);
        font.setWeight(QFont::Bold);
        break;
    case MFFontStyle::ITALIC:
        font.setItalic(true);
        break;
    case MFFontStyle::NORMAL:
        font.setItalic(false);
        font.setWeight(QFont::Normal);
        break;
    default:
        qWarning().nospace() << "unknown font style: " << int(fontStyle);
        break;
    }

    // Done ahead of the switch because its cases return early; nothing measures text before the
    // style hint is set.
    fontChanged();
    switch (fontFamily) {
    case MFFontFamily::DEFAULT:
        font.setStyleHint(QFont::AnyStyle, QFont::PreferAntialias);
        return;
    case MFFontFamily::MONOSPACE:
        font.setStyleHint(QFont::Monospace, QFont::PreferAntialias);
        return;
    case MFFontFamily::SANS_SERIF:
        font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
        return;
    case MFFontFamily::SERIF:
        font.setStyleHint(QFont::Serif, QFont::PreferAntialias);
        return;
    case MFFontFamily::INVALID:
        break;
    }
    qWarning().nospace() << "unknown font family: " << int(fontFamily);
}
