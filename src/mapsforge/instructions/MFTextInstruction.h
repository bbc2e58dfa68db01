#ifndef MFTEXTINSTRUCTION_H
#define MFTEXTINSTRUCTION_H

#include "MFXmlRenderInstruction.h"

class MFTag;
class MFTextKey;

/**
 * What the two text instructions (caption and path text) share: the tag they
 * write, the letter and halo paints with their per-zoom text sizes, the
 * offset, the display mode and the priority.
 *
 * Text sizes always follow the zoom level's text factor; the halo's stroke
 * width stays display-scaled at every zoom level.
 */
class MFTextInstruction : public MFXmlRenderInstruction
{
public:
    /** The letter paint of @p zoomLevel, or the base paint when that level was not prepared. */
    QSharedPointer<MFPaint> getFillPaint(int zoomLevel) const;
    /** The halo paint of @p zoomLevel, or the base paint when that level was not prepared. */
    QSharedPointer<MFPaint> getStrokePaint(int zoomLevel) const;

protected:
    /** Makes the paints: black letters, black halo. */
    MFTextInstruction(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                      const QSharedPointer<MFDisplayModel> &displayModel);

    /**
     * Takes the attributes both text elements accept: "k", "cat", "display",
     * "dy", "font-family", "font-style", "font-size", "fill", "priority",
     * "stroke" and "stroke-width"; false for any other attribute.
     */
    bool extractTextAttribute(const QStringRef &name, const QString &value);
    /** Puts the collected typeface on both paints and reports a missing or refused "k". */
    void completeText(const QString &elementName);
    /** Stores copies of both paints with the font size times @p scaleFactor for @p zoomLevel. */
    void scaleTextPaints(float scaleFactor, int zoomLevel);

    /** The text to write for @p tags; null when there is none or no valid key. */
    QString textOf(const QList<MFTag> &tags) const;
    /** The offset of @p zoomLevel, or the unscaled offset when that level was not prepared. */
    float dyOfZoom(int zoomLevel) const { return dyByZoom.value(zoomLevel, dy); }

    MFDisplay::Display display = MFDisplay::IFSPACE;
    float dy = 0;
    ValuesByZoom dyByZoom;
    QSharedPointer<MFPaint> fill;
    float fontSize = 0;
    int priority = 0;
    QSharedPointer<MFPaint> stroke;

private:
    PaintsByZoom fills;
    MFFontFamily::FontFamily fontFamily = MFFontFamily::DEFAULT;
    MFFontStyle::FontStyle fontStyle = MFFontStyle::NORMAL;
    PaintsByZoom strokes;
    QSharedPointer<MFTextKey> textKey;
};

#endif // MFTEXTINSTRUCTION_H
