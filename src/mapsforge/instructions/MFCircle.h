#ifndef MFCIRCLE_H
#define MFCIRCLE_H

#include "MFXmlRenderInstruction.h"

/**
 * Element "circle": a filled and outlined circle at a point of interest.
 *
 * With "scale-radius" the radius and the outline width follow the zoom
 * level's stroke factor; without it both stay display-scaled only.
 */
class MFCircle : public MFXmlRenderInstruction
{
public:
    /**
     * Reads the element that @p reader stands on; "radius" (or "r") is
     * mandatory and reported when missing.
     *
     * @param level the drawing level the parser gives the circle
     */
    MFCircle(const QSharedPointer<MFGraphicFactory> &graphicFactory,
             const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
             const QXmlStreamReader *reader, int level);

    /** The fill, the same at every zoom level. */
    QSharedPointer<MFPaint> getFillPaint(int zoomLevel) const;
    /** The outline of @p zoomLevel, or the base outline when that level was not prepared. */
    QSharedPointer<MFPaint> getStrokePaint(int zoomLevel) const;
    /** The radius of @p zoomLevel when it was prepared and is not 0, else the fixed radius. */
    float getRenderRadius(int zoomLevel) const;

    void destroy() override {}
    void renderNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                    const QSharedPointer<MFPointOfInterest> &poi) override;
    void renderWay(MFRenderCallback *, const QSharedPointer<MFRenderContext> &,
                   const QSharedPointer<MFPolylineContainer> &) override {}
    void scaleStrokeWidth(float scaleFactor, int zoomLevel) override;
    void scaleTextSize(float, int) override {}

private:
    bool extractAttribute(const QStringRef &name, const QString &value);

    QSharedPointer<MFPaint> fill;
    int level;
    float radius = 0;
    /** Whether "radius" or "r" was given. */
    bool hasRadius = false;
    float renderRadius = 0;
    ValuesByZoom radii;
    bool scaleRadius = false;
    QSharedPointer<MFPaint> stroke;
    PaintsByZoom strokes;
    float strokeWidth = 0;
};

#endif // MFCIRCLE_H
