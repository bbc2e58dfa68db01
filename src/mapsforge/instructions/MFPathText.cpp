/*
 * Writes a way's tag value along its line. Reading attributes, fonts and paints is mostly left to
 * the base class; this class adds repetition, rotation and the scale mode. Two preparations are
 * kept apart: scaleStrokeWidth sets a level's offset and scaleTextSize its text paints. Both
 * should run for a level before renderWay looks up its values.
 */
#include "MFPathText.h"

#include "MFPaint.h"
#include "MFPolylineContainer.h"
#include "MFRenderCallback.h"
#include "MFXmlUtils.h"

MFPathText::MFPathText(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                       const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
                       const QXmlStreamReader *reader)
    : MFTextInstruction(graphicFactory, displayModel)
    , repeatGap(DEFAULT_REPEAT_GAP * displayScale())
    , repeatStart(DEFAULT_REPEAT_START * displayScale())
{
    // Set on the base paints, so that the copies made for each zoom level are centred too.
    fill->setTextAlign(MFAlign::CENTER);
    stroke->setTextAlign(MFAlign::CENTER);
    extractValues(elementName, reader,
                  [this](const QStringRef &name, const QString &value) { return extractAttribute(name, value); });
    // Runs last because it needs the final font family, font style and key.
    completeText(elementName);
}

bool MFPathText::extractAttribute(const QStringRef &name, const QString &value)
{
    if (name == SCALE)
        scale = scaleFromValue(value);
    else if (name == REPEAT)
        repeat = MFXmlUtils::parseBoolean(value);
    else if (name == REPEAT_GAP)
        repeatGap = scaledLength(REPEAT_GAP, value, DEFAULT_REPEAT_GAP);
    else if (name == REPEAT_START)
        repeatStart = scaledLength(REPEAT_START, value, DEFAULT_REPEAT_START);
    else if (name == ROTATE)
        rotate = MFXmlUtils::parseBoolean(value);
    else
        return extractTextAttribute(name, value);
    return true;
}

void MFPathText::renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                           const QSharedPointer<MFPolylineContainer> &way)
{
    if (display == MFDisplay::NEVER)
        return;
    const QString text = textOf(way->getTags());
    // Tests for null, not for empty: an empty tag value would still be passed on.
    if (text.isNull())
        return;
    const int zoom = zoomLevel(renderContext);
    renderCallback->renderWayText(renderContext, display, priority, text, dyOfZoom(zoom), getFillPaint(zoom),
                                  getStrokePaint(zoom), repeat, repeatGap, repeatStart, rotate, way);
}

void MFPathText::scaleStrokeWidth(float scaleFactor, int zoomLevel)
{
    // The scale mode governs the offset alone. With dy 10 and factor 2 the offset is 20, or 10
    // with scale "none", while the text size grows either way.
    dyByZoom.insert(zoomLevel, dy * strokeFactor(scale, scaleFactor));
}

void MFPathText::scaleTextSize(float scaleFactor, int zoomLevel)
{
    scaleTextPaints(scaleFactor, zoomLevel);
}
