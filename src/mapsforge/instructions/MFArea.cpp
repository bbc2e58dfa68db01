/*
 * Turns the attributes of an area element into a fill and an outline paint and passes both to the
 * render callback with each way. The outline's width is applied only to the copies that
 * scaleStrokeWidth() makes per zoom level, so that must run before a level is rendered. The
 * pattern bitmap is created at the first renderWay(), not while parsing.
 */
#include "MFArea.h"

#include "MFPaint.h"
#include "MFPolylineContainer.h"
#include "MFRenderCallback.h"

MFArea::MFArea(const QSharedPointer<MFGraphicFactory> &graphicFactory,
               const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
               const QXmlStreamReader *reader, int level, const QString &relativePathPrefix)
    : MFXmlRenderInstruction(graphicFactory, displayModel)
    , fill(createPaint(MFColor::TRANSPARENT, MFStyle::FILL))
    , level(level)
    , relativePathPrefix(relativePathPrefix)
    , stroke(createPaint(MFColor::TRANSPARENT, MFStyle::STROKE))
{
    fill->setStrokeCap(MFCap::ROUND);
    stroke->setStrokeCap(MFCap::ROUND);
    extractValues(elementName, reader,
                  [this](const QStringRef &name, const QString &value) { return extractAttribute(name, value); });
}

bool MFArea::extractAttribute(const QStringRef &name, const QString &value)
{
    // Width and scale are only stored here and combined later, so their order in the element does
    // not matter. A false result means that no reader took the name.
    if (name == SRC)
        src = value;
    else if (name == FILL)
        fill->setColor(color(value));
    else if (name == SCALE)
        scale = scaleFromValue(value);
    else if (name == STROKE)
        stroke->setColor(color(value));
    else if (name == STROKE_WIDTH)
        strokeWidth = scaledNonNegativeLength(STROKE_WIDTH, value);
    else
        return extractCategory(name, value) || extractBitmapSize(name, value);
    return true;
}

QSharedPointer<MFPaint> MFArea::getStrokePaint(int zoomLevel) const
{
    return paintOfZoom(strokes, zoomLevel, stroke);
}

void MFArea::renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                       const QSharedPointer<MFPolylineContainer> &way)
{
    // Later ways skip this block, so the reference is given up once and not once per way.
    if (!shaderBitmap.isRequested()) {
        // The fill paint keeps the pattern; the area needs no reference of its own.
        const QSharedPointer<MFBitmap> &bitmap =
                shaderBitmap.get([this] { return createBitmap(relativePathPrefix, src); });
        if (bitmap) {
            fill->setBitmapShader(bitmap);
            bitmap->decrementRefCount();
        }
    }
    // All ways share the one fill paint, so the shift is set anew before each callback.
    fill->setBitmapShaderShift(way->getUpperLeft().getOrigin());
    renderCallback->renderArea(renderContext, fill, getStrokePaint(zoomLevel(renderContext)), level, way);
}

void MFArea::scaleStrokeWidth(float scaleFactor, int zoomLevel)
{
    // Works on a copy and from the unscaled width, so repeated calls do not multiply their
    // factors.
    const QSharedPointer<MFPaint> paint = copyPaint(stroke);
    paint->setStrokeWidth(strokeWidth * strokeFactor(scale, scaleFactor));
    strokes.insert(zoomLevel, paint);
}
