/*
 * Strokes a way with a paint chosen by zoom level. The constructor puts colour, cap, join and
 * dashes on a base stroke, and scaleStrokeWidth derives one copy per zoom level from it. The
 * stroke width reaches a paint there, so a level has to be prepared before its ways are drawn.
 * renderWay picks the level's paint, adds the bitmap pattern if there is one, and passes it on
 * with the level's offset.
 */
#include "MFLine.h"

#include "MFPaint.h"
#include "MFPolylineContainer.h"
#include "MFRenderCallback.h"
#include "MFXmlUtils.h"

#include <QStringList>

MFLine::MFLine(const QSharedPointer<MFGraphicFactory> &graphicFactory,
               const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
               const QXmlStreamReader *reader, int level, const QString &relativePathPrefix)
    : MFXmlRenderInstruction(graphicFactory, displayModel)
    , level(level)
    , relativePathPrefix(relativePathPrefix)
    , stroke(createPaint(MFColor::TRANSPARENT, MFStyle::STROKE))
{
    // Round caps and joins are the defaults, so they have to be set before the attributes are
    // read; afterwards they would overwrite the theme's own values.
    stroke->setStrokeCap(MFCap::ROUND);
    stroke->setStrokeJoin(MFJoin::ROUND);
    extractValues(elementName, reader,
                  [this](const QStringRef &name, const QString &value) { return extractAttribute(name, value); });
}

bool MFLine::extractAttribute(const QStringRef &name, const QString &value)
{
    if (name == SRC) {
        src = value;
    } else if (name == DY) {
        dy = scaledLength(DY, value);
    } else if (name == STROKE) {
        stroke->setColor(color(value));
    } else if (name == SCALE) {
        scale = scaleFromValue(value);
    } else if (name == STROKE_WIDTH) {
        strokeWidth = scaledNonNegativeLength(STROKE_WIDTH, value);
    } else if (name == STROKE_DASHARRAY) {
        strokeDashArray = parseFloatArray(STROKE_DASHARRAY, value);
        // The list is kept display-scaled, so scaleStrokeWidth multiplies it by the zoom factor
        // alone. At display scale 2, "10,5" becomes 20 and 10.
        for (double &interval : strokeDashArray)
            interval *= double(displayScale());
        stroke->setDashPathEffect(strokeDashArray);
    } else if (name == STROKE_LINECAP) {
        stroke->setStrokeCap(MFCap::fromString(value));
    } else if (name == STROKE_LINEJOIN) {
        stroke->setStrokeJoin(MFJoin::fromString(value));
    } else {
        return extractCategory(name, value) || extractBitmapSize(name, value);
    }
    return true;
}

QVector<double> MFLine::parseFloatArray(const QString &name, const QString &value)
{
    // Splitting keeps empty parts, so the later entries hold their places: "10,,5" gives 10, 0, 5.
    const QStringList parts = value.split(QLatin1Char(','));
    QVector<double> intervals;
    intervals.reserve(parts.size());
    for (const QString &part : parts)
        intervals.append(double(MFXmlUtils::limitedFloat(name, MFXmlUtils::parseNonNegativeFloat(name, part), 0)));
    return intervals;
}

QSharedPointer<MFPaint> MFLine::getStrokePaint(int zoomLevel) const
{
    return paintOfZoom(strokes, zoomLevel, stroke);
}

void MFLine::renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                       const QSharedPointer<MFPolylineContainer> &way)
{
    // The pattern is loaded when the first way is drawn, not while the theme is read. If no bitmap
    // results, the way is still drawn, with the paint as it is.
    const QSharedPointer<MFBitmap> &bitmap =
            shaderBitmap.get([this] { return createBitmap(relativePathPrefix, src); });
    const int zoom = zoomLevel(renderContext);
    const QSharedPointer<MFPaint> paint = getStrokePaint(zoom);
    if (bitmap) {
        // Set on every call: the paint is shared by the tiles of its zoom level.
        paint->setBitmapShader(bitmap);
        paint->setBitmapShaderShift(way->getUpperLeft().getOrigin());
    }
    renderCallback->renderWay(renderContext, paint, dyByZoom.value(zoom, dy), level, way);
}

void MFLine::scaleStrokeWidth(float scaleFactor, int zoomLevel)
{
    const float factor = strokeFactor(scale, scaleFactor);
    const QSharedPointer<MFPaint> paint = copyPaint(stroke);
    paint->setStrokeWidth(strokeWidth * factor);
    // With width 2, dashes 20 and 10, and factor 1.5, scale "all" gives width 3 and dashes 30 and
    // 15. With the default scale the width is also 3, but the dashes stay as copied from the base
    // stroke.
    if (scale == MFScale::ALL && !strokeDashArray.isEmpty()) {
        QVector<double> intervals = strokeDashArray;
        for (double &interval : intervals)
            interval *= double(factor);
        paint->setDashPathEffect(intervals);
    }
    strokes.insert(zoomLevel, paint);
    dyByZoom.insert(zoomLevel, dy * factor);
}
