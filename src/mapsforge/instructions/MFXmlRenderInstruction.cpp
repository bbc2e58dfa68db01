/*
 * Turns the XML attributes of a drawing instruction into scaled values, and supplies the paints,
 * bitmaps and zoom lookups used when it is rendered. Parsing passes each attribute through a
 * callback, which can try the category and bitmap-size readers in turn; both store what they
 * accept in protected fields. Creating a bitmap reads those fields, so it has to follow the
 * parsing. Colours, paints and bitmaps are all obtained through the one graphic factory, and
 * lengths take their scale from the one display model, so neither pointer may be null by then.
 */
#include "MFXmlRenderInstruction.h"

#include "MFDisplayModel.h"
#include "MFGraphicFactory.h"
#include "MFPaint.h"
#include "MFPixelUtils.h"
#include "MFRenderContext.h"
#include "MFRendererJob.h"
#include "MFXmlUtils.h"

#include <QXmlStreamReader>

// The list mixes attribute names with attribute values: "cat" and the "symbol-" entries are
// compared with names below, "all" and "none" with values in scaleFromValue(). The comparisons are
// case-sensitive.
const QString MFXmlRenderInstruction::ALIGN_CENTER = QStringLiteral("align-center");
const QString MFXmlRenderInstruction::ALL = QStringLiteral("all");
const QString MFXmlRenderInstruction::CAT = QStringLiteral("cat");
const QString MFXmlRenderInstruction::DISPLAY = QStringLiteral("display");
const QString MFXmlRenderInstruction::DY = QStringLiteral("dy");
const QString MFXmlRenderInstruction::FILL = QStringLiteral("fill");
const QString MFXmlRenderInstruction::FONT_FAMILY = QStringLiteral("font-family");
const QString MFXmlRenderInstruction::FONT_SIZE = QStringLiteral("font-size");
const QString MFXmlRenderInstruction::FONT_STYLE = QStringLiteral("font-style");
const QString MFXmlRenderInstruction::ID = QStringLiteral("id");
const QString MFXmlRenderInstruction::K = QStringLiteral("k");
const QString MFXmlRenderInstruction::NONE = QStringLiteral("none");
const QString MFXmlRenderInstruction::POSITION = QStringLiteral("position");
const QString MFXmlRenderInstruction::PRIORITY = QStringLiteral("priority");
const QString MFXmlRenderInstruction::R = QStringLiteral("r");
const QString MFXmlRenderInstruction::RADIUS = QStringLiteral("radius");
const QString MFXmlRenderInstruction::REPEAT = QStringLiteral("repeat");
const QString MFXmlRenderInstruction::REPEAT_GAP = QStringLiteral("repeat-gap");
const QString MFXmlRenderInstruction::REPEAT_START = QStringLiteral("repeat-start");
const QString MFXmlRenderInstruction::ROTATE = QStringLiteral("rotate");
const QString MFXmlRenderInstruction::SCALE = QStringLiteral("scale");
const QString MFXmlRenderInstruction::SCALE_RADIUS = QStringLiteral("scale-radius");
const QString MFXmlRenderInstruction::SRC = QStringLiteral("src");
const QString MFXmlRenderInstruction::STROKE = QStringLiteral("stroke");
const QString MFXmlRenderInstruction::STROKE_DASHARRAY = QStringLiteral("stroke-dasharray");
const QString MFXmlRenderInstruction::STROKE_LINECAP = QStringLiteral("stroke-linecap");
const QString MFXmlRenderInstruction::STROKE_LINEJOIN = QStringLiteral("stroke-linejoin");
const QString MFXmlRenderInstruction::STROKE_WIDTH = QStringLiteral("stroke-width");
const QString MFXmlRenderInstruction::SYMBOL_HEIGHT = QStringLiteral("symbol-height");
const QString MFXmlRenderInstruction::SYMBOL_ID = QStringLiteral("symbol-id");
const QString MFXmlRenderInstruction::SYMBOL_PERCENT = QStringLiteral("symbol-percent");
const QString MFXmlRenderInstruction::SYMBOL_SCALING = QStringLiteral("symbol-scaling");
const QString MFXmlRenderInstruction::SYMBOL_WIDTH = QStringLiteral("symbol-width");

MFXmlRenderInstruction::MFXmlRenderInstruction(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                               const QSharedPointer<MFDisplayModel> &displayModel)
    : displayModel(displayModel)
    , graphicFactory(graphicFactory)
{
}

MFScale::Scale MFXmlRenderInstruction::scaleFromValue(const QString &value)
{
    if (value == ALL)
        return MFScale::ALL;
    if (value == NONE)
        return MFScale::NONE;
    // A misspelt value, or "ALL" in capitals, also ends here, without a warning.
    return MFScale::STROKE;
}

void MFXmlRenderInstruction::extractValues(const QString &elementName, const QXmlStreamReader *reader,
                                           const AttributeReader &readAttribute)
{
    // The reader must stand on a start element, since only there does it have attributes to give.
    // Names are passed on as QStringRef, which does not own its text, so a callback that keeps a
    // name must copy it.
    const QXmlStreamAttributes attributes = reader->attributes();
    for (int index = 0; index < attributes.size(); ++index) {
        const QXmlStreamAttribute &attribute = attributes.at(index);
        const QString value = attribute.value().toString();
        // False means "not mine", so a callback must return true even for an attribute it accepts
        // and ignores, or it is reported here. The loop then goes on with the next attribute.
        if (!readAttribute(attribute.name(), value))
            MFXmlUtils::createXmlPullParserException(elementName, attribute.name().toString(), value, index);
    }
}

bool MFXmlRenderInstruction::extractCategory(const QStringRef &name, const QString &value)
{
    // Refusal leaves the stored category alone, so the caller can offer the same attribute to
    // another reader.
    if (name != CAT)
        return false;
    category = value;
    return true;
}

bool MFXmlRenderInstruction::extractBitmapSize(const QStringRef &name, const QString &value)
{
    // The limit is applied before the display scale: "20" at a factor of 1.5 gives 30, and a value
    // cut to the limit ends above it when the factor exceeds 1. The default of 0 is never used,
    // because an integer converted to float is finite.
    const auto size = [this](const QString &name, const QString &value) {
        const float pixels = float(MFXmlUtils::parseNonNegativeInteger(name, value));
        return MFXmlUtils::limitedFloat(name, pixels, 0) * displayScale();
    };
    // The percentage is a ratio, not a length, so it alone is stored without display scaling.
    if (name == SYMBOL_HEIGHT)
        height = size(SYMBOL_HEIGHT, value);
    else if (name == SYMBOL_PERCENT)
        percent = MFXmlUtils::parseNonNegativeInteger(SYMBOL_PERCENT, value);
    else if (name == SYMBOL_WIDTH)
        width = size(SYMBOL_WIDTH, value);
    else
        return name == SYMBOL_SCALING; // accepted for compatibility, without effect
    return true;
}

QSharedPointer<MFBitmap> MFXmlRenderInstruction::createBitmap(const QString &relativePathPrefix,
                                                              const QString &src) const
{
    // An empty source counts as "no bitmap" and returns before the loader or the cache is
    // involved.
    if (src.isEmpty())
        return QSharedPointer<MFBitmap>();
    // Width and height already contain the display scale from extractBitmapSize() and must not be
    // scaled again. The cache is lent as a raw pointer, null if none was set, while this object
    // keeps its shared ownership.
    return MFXmlUtils::createBitmap(graphicFactory, displayModel, relativePathPrefix, src,
                                   MFPixelUtils::truncate(double(width)), MFPixelUtils::truncate(double(height)),
                                   percent, bitmapCache.data());
}

float MFXmlRenderInstruction::displayScale() const
{
    // Read afresh on each call, whereas lengths already parsed keep the factor that applied when
    // they were read.
    return displayModel->getScaleFactor();
}

float MFXmlRenderInstruction::scaledLength(const QString &name, const QString &value, float defaultValue) const
{
    // toFloat() accepts "nan" and "inf" as numbers, so the result has to pass the limiter before
    // it is used. It rejects text with a unit, so "12px" becomes 0. The default is scaled too:
    // "nan" with a default of 1 at a factor of 2 gives 2.
    return MFXmlUtils::limitedFloat(name, value.toFloat(), defaultValue) * displayScale();
}

float MFXmlRenderInstruction::scaledNonNegativeLength(const QString &name, const QString &value,
                                                      float defaultValue) const
{
    // The sign survives both steps: "-3" at a factor of 2 is reported and comes back as -6, so a
    // caller that cannot work with a negative length must check for it.
    return MFXmlUtils::limitedFloat(name, MFXmlUtils::parseNonNegativeFloat(name, value), defaultValue)
        * displayScale();
}

int MFXmlRenderInstruction::color(const QString &value) const
{
    return MFXmlUtils::getColor(graphicFactory, value);
}

QSharedPointer<MFPaint> MFXmlRenderInstruction::createPaint(MFColor::Color color, MFStyle::Style style) const
{
    const QSharedPointer<MFPaint> paint = graphicFactory->createPaint();
    paint->setColor(color);
    paint->setStyle(style);
    return paint;
}

QSharedPointer<MFPaint> MFXmlRenderInstruction::copyPaint(const QSharedPointer<MFPaint> &paint) const
{
    // Scaling a shared paint for one zoom level would change it for the base and the other levels
    // as well, hence a separate copy.
    return graphicFactory->createPaint(paint);
}

float MFXmlRenderInstruction::strokeFactor(MFScale::Scale scale, float factor)
{
    // STROKE and ALL are treated alike: with a factor of 1.5 both give 1.5, and NONE gives 1.
    return scale == MFScale::NONE ? 1.0f : factor;
}

int MFXmlRenderInstruction::zoomLevel(const QSharedPointer<MFRenderContext> &renderContext)
{
    return renderContext->rendererJob->getTile().zoomLevel;
}

QSharedPointer<MFPaint> MFXmlRenderInstruction::paintOfZoom(const PaintsByZoom &paints, int zoomLevel,
                                                            const QSharedPointer<MFPaint> &base)
{
    // value() yields a null pointer for a missing level and, unlike operator[], inserts nothing,
    // so lookups leave the table unchanged. A null stored for a level falls back to the base as
    // well.
    const QSharedPointer<MFPaint> paint = paints.value(zoomLevel);
    return paint ? paint : base;
}
