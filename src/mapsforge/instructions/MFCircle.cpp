/*
 * Collects a circle's colours and lengths from its attributes, then hands a radius, a fill and an
 * outline to the render callback for a point of interest. Sizes that do not scale are fixed once
 * at the end of the constructor. Scaling ones are worked out per zoom level by scaleStrokeWidth,
 * which has to run for a level before renderNode draws at it. Both ways meet in the lookups, which
 * try the zoom level's entry first and then the fixed value.
 */
#include "MFCircle.h"

#include "MFPaint.h"
#include "MFRenderCallback.h"
#include "MFXmlUtils.h"

MFCircle::MFCircle(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                   const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
                   const QXmlStreamReader *reader, int level)
    : MFXmlRenderInstruction(graphicFactory, displayModel)
    , fill(createPaint(MFColor::TRANSPARENT, MFStyle::FILL))
    , level(level)
    , stroke(createPaint(MFColor::TRANSPARENT, MFStyle::STROKE))
{
    extractValues(elementName, reader,
                  [this](const QStringRef &name, const QString &value) { return extractAttribute(name, value); });

    if (!hasRadius)
        MFXmlUtils::checkMandatoryAttribute(elementName, RADIUS, nullptr);
    // Decided after all attributes are read, because "scale-radius" may come before or after the
    // lengths it governs. With scaling on, renderRadius stays 0.
    if (!scaleRadius) {
        renderRadius = radius;
        stroke->setStrokeWidth(strokeWidth);
    }
}

bool MFCircle::extractAttribute(const QStringRef &name, const QString &value)
{
    if (name == RADIUS || name == R) {
        radius = scaledNonNegativeLength(name.toString(), value);
        hasRadius = true;
    } else if (name == SCALE_RADIUS) {
        scaleRadius = MFXmlUtils::parseBoolean(value);
    } else if (name == FILL) {
        fill->setColor(color(value));
    } else if (name == STROKE) {
        stroke->setColor(color(value));
    } else if (name == STROKE_WIDTH) {
        strokeWidth = scaledNonNegativeLength(STROKE_WIDTH, value);
    } else {
        return extractCategory(name, value);
    }
    return true;
}

QSharedPointer<MFPaint> MFCircle::getFillPaint(int) const
{
    return fill;
}

QSharedPointer<MFPaint> MFCircle::getStrokePaint(int zoomLevel) const
{
    return paintOfZoom(strokes, zoomLevel, stroke);
}

float MFCircle::getRenderRadius(int zoomLevel) const
{
    // A missing level reads as 0 and so falls back on renderRadius. A radius of 4 prepared with
    // factor 1.5 gives 6.
    const float zoomRadius = radii.value(zoomLevel, 0.0f);
    return zoomRadius != 0.0f ? zoomRadius : renderRadius;
}

void MFCircle::renderNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                          const QSharedPointer<MFPointOfInterest> &poi)
{
    const int zoom = zoomLevel(renderContext);
    renderCallback->renderPointOfInterestCircle(renderContext, getRenderRadius(zoom), getFillPaint(zoom),
                                                getStrokePaint(zoom), level, poi);
}

void MFCircle::scaleStrokeWidth(float scaleFactor, int zoomLevel)
{
    if (!scaleRadius)
        return;
    // Computed from the unscaled radius, so preparing a level again does not pile up factors.
    radii.insert(zoomLevel, radius * scaleFactor);
    const QSharedPointer<MFPaint> paint = copyPaint(stroke);
    paint->setStrokeWidth(strokeWidth * scaleFactor);
    strokes.insert(zoomLevel, paint);
}
