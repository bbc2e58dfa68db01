#ifndef MFLINE_H
#define MFLINE_H

#include "MFLazyBitmap.h"
#include "MFXmlRenderInstruction.h"

#include <QVector>

/**
 * Element "line": strokes a way, optionally moved sideways (dy), dashed or
 * painted with a bitmap pattern.
 *
 * The stroke width and dy follow the zoom level's stroke factor; the dash
 * pattern does too with scale "all", and nothing does with scale "none".
 */
class MFLine : public MFXmlRenderInstruction
{
public:
    /**
     * Reads the element that @p reader stands on.
     *
     * @param level the drawing level the parser gives the line
     * @param relativePathPrefix the theme folder, against which "src" is resolved
     */
    MFLine(const QSharedPointer<MFGraphicFactory> &graphicFactory, const QSharedPointer<MFDisplayModel> &displayModel,
           const QString &elementName, const QXmlStreamReader *reader, int level, const QString &relativePathPrefix);

    /**
     * The dash list of a "stroke-dasharray" value: one entry per
     * comma-separated part, empty parts included, 0 for a part that is no
     * number; a negative entry is reported and kept, one that is no finite
     * number or beyond MFXmlUtils::MAX_LENGTH is limited. Not display-scaled.
     */
    static QVector<double> parseFloatArray(const QString &name, const QString &value);

    /** The stroke of @p zoomLevel, or the base stroke when that level was not prepared. */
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
    float dy = 0;
    ValuesByZoom dyByZoom;
    int level;
    QString relativePathPrefix;
    QString src;
    QSharedPointer<MFPaint> stroke;
    PaintsByZoom strokes;
    float strokeWidth = 0;
    MFScale::Scale scale = MFScale::STROKE;
    QVector<double> strokeDashArray;
};

#endif // MFLINE_H
