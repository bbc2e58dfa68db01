/*
 * Holds the text state that captions and path texts build on. A subclass passes attributes to
 * extractTextAttribute, then calls completeText once, and later calls scaleTextPaints for each
 * zoom level. The font size is put on the paints in that last step, so a level has to be prepared
 * before its text is drawn.
 */
#include "MFTextInstruction.h"

#include "MFPaint.h"
#include "MFTextKey.h"
#include "MFXmlUtils.h"

MFTextInstruction::MFTextInstruction(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                     const QSharedPointer<MFDisplayModel> &displayModel)
    : MFXmlRenderInstruction(graphicFactory, displayModel)
    , fill(createPaint(MFColor::BLACK, MFStyle::FILL))
    , stroke(createPaint(MFColor::BLACK, MFStyle::STROKE))
{
}

bool MFTextInstruction::extractTextAttribute(const QStringRef &name, const QString &value)
{
    // The key may come back null when the value is refused; completeText and textOf both allow for
    // that.
    if (name == K)
        textKey = MFTextKey::getInstance(value);
    else if (name == DISPLAY)
        display = MFDisplay::fromString(value);
    else if (name == DY)
        dy = scaledLength(DY, value);
    else if (name == FONT_FAMILY)
        fontFamily = MFFontFamily::fromString(value);
    else if (name == FONT_STYLE)
        fontStyle = MFFontStyle::fromString(value);
    else if (name == FONT_SIZE)
        fontSize = scaledNonNegativeLength(FONT_SIZE, value);
    else if (name == FILL)
        fill->setColor(color(value));
    else if (name == PRIORITY)
        priority = value.toInt(nullptr, 10);
    else if (name == STROKE)
        stroke->setColor(color(value));
    else if (name == STROKE_WIDTH)
        stroke->setStrokeWidth(scaledNonNegativeLength(STROKE_WIDTH, value));
    else
        return extractCategory(name, value);
    return true;
}

void MFTextInstruction::completeText(const QString &elementName)
{
    // Family and style are separate attributes in any order, but the paint takes them together, so
    // they are collected first.
    fill->setTypeface(fontFamily, fontStyle);
    stroke->setTypeface(fontFamily, fontStyle);
    const QString present; // stands for the key when there is one
    MFXmlUtils::checkMandatoryAttribute(elementName, K, textKey ? &present : nullptr);
}

void MFTextInstruction::scaleTextPaints(float scaleFactor, int zoomLevel)
{
    // Sizes go on copies, leaving the base paints unchanged for the next level. Font size 12 with
    // factor 1.5 gives 18 for letters and halo alike, which keeps them aligned.
    const QSharedPointer<MFPaint> zoomFill = copyPaint(fill);
    zoomFill->setTextSize(fontSize * scaleFactor);
    fills.insert(zoomLevel, zoomFill);
    const QSharedPointer<MFPaint> zoomStroke = copyPaint(stroke);
    zoomStroke->setTextSize(fontSize * scaleFactor);
    strokes.insert(zoomLevel, zoomStroke);
}

QSharedPointer<MFPaint> MFTextInstruction::getFillPaint(int zoomLevel) const
{
    return paintOfZoom(fills, zoomLevel, fill);
}

QSharedPointer<MFPaint> MFTextInstruction::getStrokePaint(int zoomLevel) const
{
    return paintOfZoom(strokes, zoomLevel, stroke);
}

QString MFTextInstruction::textOf(const QList<MFTag> &tags) const
{
    // Without a valid key the result is a null string, which path texts take as nothing to draw.
    return textKey ? textKey->getValue(tags) : QString();
}
