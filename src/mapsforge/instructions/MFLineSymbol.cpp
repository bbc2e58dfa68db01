/*
 * Places an icon along a way, passing its spacing, rotation and offset to the render callback,
 * which does the placing. The constructor reads the attributes and then forces the repeat
 * distances into a range that lets the walk along the way end. The icon is loaded by the first
 * renderWay call that needs it, and destroy gives its reference back. Zoom preparation touches
 * nothing but the offset.
 */
#include "MFLineSymbol.h"

#include "MFRenderCallback.h"
#include "MFXmlUtils.h"

#include <QtDebug>

// The repeat defaults depend on the display scale held by the base class, so they are set here and
// not in the class body. At display scale 2 they start as 400 and 60.
MFLineSymbol::MFLineSymbol(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                           const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
                           const QXmlStreamReader *reader, const QString &relativePathPrefix)
    : MFXmlRenderInstruction(graphicFactory, displayModel)
    , relativePathPrefix(relativePathPrefix)
    , repeatGap(DEFAULT_REPEAT_GAP * displayScale())
    , repeatStart(DEFAULT_REPEAT_START * displayScale())
{
    extractValues(elementName, reader,
                  [this](const QStringRef &name, const QString &value) { return extractAttribute(name, value); });
    // Has to follow the reading of attributes, since these can replace the defaults with values
    // out of range.
    limitRepeat(elementName);
}

bool MFLineSymbol::extractAttribute(const QStringRef &name, const QString &value)
{
    // A priority that is not a whole number becomes 0, because toInt returns 0 on failure.
    if (name == SRC)
        src = value;
    else if (name == DISPLAY)
        display = MFDisplay::fromString(value);
    else if (name == DY)
        dy = scaledLength(DY, value);
    else if (name == ALIGN_CENTER)
        alignCenter = MFXmlUtils::parseBoolean(value);
    else if (name == PRIORITY)
        priority = value.toInt(nullptr, 10);
    else if (name == REPEAT)
        repeat = MFXmlUtils::parseBoolean(value);
    else if (name == REPEAT_GAP)
        repeatGap = scaledLength(REPEAT_GAP, value, DEFAULT_REPEAT_GAP);
    else if (name == REPEAT_START)
        repeatStart = scaledLength(REPEAT_START, value, DEFAULT_REPEAT_START);
    else if (name == ROTATE)
        rotate = MFXmlUtils::parseBoolean(value);
    else if (name == SCALE)
        scale = scaleFromValue(value);
    else
        return extractCategory(name, value) || extractBitmapSize(name, value);
    return true;
}

void MFLineSymbol::limitRepeat(const QString &elementName)
{
    // The icons are placed by walking the way in steps of the gap truncated to
    // whole pixels, starting at the truncated start: a step of 0 or less would
    // never end.
    const auto raise = [&elementName](const QString &name, float &length, float minimum) {
        // Testing for "large enough" also catches a NaN, which fails every comparison and is
        // therefore raised to the minimum.
        if (length >= minimum)
            return;
        qWarning().noquote() << QStringLiteral("Attribute '%1' of element '%2' is out of range, using %3: %4")
                                        .arg(name, elementName)
                                        .arg(double(minimum))
                                        .arg(double(length));
        length = minimum;
    };
    // A gap of 0.4 would truncate to a step of 0, so it becomes 1.
    raise(REPEAT_GAP, repeatGap, 1.0f);
    raise(REPEAT_START, repeatStart, 0.0f);
}

void MFLineSymbol::destroy()
{
    // Does nothing when no icon was loaded. The pointer is kept afterwards, so a second call would
    // give back a second reference.
    bitmap.release();
}

void MFLineSymbol::renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                             const QSharedPointer<MFPolylineContainer> &way)
{
    // Tested before the load, so an icon that is not to be shown is not loaded from here.
    if (display == MFDisplay::NEVER)
        return;
    const QSharedPointer<MFBitmap> &icon = bitmap.get([this] { return createBitmap(relativePathPrefix, src); });
    if (!icon)
        return;
    renderCallback->renderWaySymbol(renderContext, display, priority, icon,
                                    dyByZoom.value(zoomLevel(renderContext), dy), alignCenter, repeat, repeatGap,
                                    repeatStart, rotate, way);
}

void MFLineSymbol::scaleStrokeWidth(float scaleFactor, int zoomLevel)
{
    dyByZoom.insert(zoomLevel, dy * strokeFactor(scale, scaleFactor));
}
