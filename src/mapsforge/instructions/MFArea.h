#ifndef MFAREA_H
#define MFAREA_H

#include "MFLazyBitmap.h"
#include "MFXmlRenderInstruction.h"

/**
 * Element "area": fills a closed way with a colour or a bitmap pattern and
 * outlines it. Only the outline's width follows the zoom level; the fill is
 * the same at every zoom level.
 */
class MFArea : public MFXmlRenderInstruction
{
public:
    /**
     * Reads the element that @p reader stands on.
     *
     * @param level the drawing level the parser gives the area
     * @param relativePathPrefix the theme folder, against which "src" is resolved
     */
    MFArea(const QSharedPointer<MFGraphicFactory> &graphicFactory, const QSharedPointer<MFDisplayModel> &displayModel,
           const QString &elementName, const QXmlStreamReader *reader, int level, const QString &relativePathPrefix);

    QSharedPointer<MFPaint> getFillPaint() const { return fill; }
    /** The outline of @p zoomLevel, or the base outline when that level was not prepared. */
    QSharedPointer<MFPaint> getStrokePaint(int zoomLevel) const;

    void destroy() override {}
    void renderNode(MFRenderCallback *, const QSharedPointer<MFRenderContext> &,
                    const QSharedPointer<MFPointOfInterest> &) override {}
    void renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                   const QSharedPointer<MFPolylineContainer> &way) override;
    void scaleStrokeWidth(float scaleFactor, int zoomLevel) override;
    void scaleTextSize(float, int) override {}

private:
    bool extractAttribute(const QStringRef &name, const QString &value);

    MFLazyBitmap shaderBitmap;
    QSharedPointer<MFPaint> fill;
    int level;
    QString relativePathPrefix;
    QString src;
    QSharedPointer<MFPaint> stroke;
    PaintsByZoom strokes;
    float strokeWidth = 0;
    MFScale::Scale scale = MFScale::STROKE;
};

#endif // MFAREA_H
