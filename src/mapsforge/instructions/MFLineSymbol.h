#ifndef MFLINESYMBOL_H
#define MFLINESYMBOL_H

#include "MFLazyBitmap.h"
#include "MFXmlRenderInstruction.h"

/**
 * Element "lineSymbol": an icon placed along a way, once or repeated,
 * optionally turned with the way (one-way arrows, lifts).
 *
 * Only dy follows the zoom level's stroke factor (not with scale "none");
 * the icon, the repeat gap and the repeat start stay display-scaled.
 */
class MFLineSymbol : public MFXmlRenderInstruction
{
public:
    /** The default distance between repeated icons, in pixels before display scaling. */
    static constexpr float DEFAULT_REPEAT_GAP = 200;
    /** The default distance from the way's start to the first icon, in pixels before display scaling. */
    static constexpr float DEFAULT_REPEAT_START = 30;

    /**
     * Reads the element that @p reader stands on. A repeat gap below one
     * pixel or a negative repeat start is reported and raised to 1 or 0, so
     * that walking the way always moves forward.
     *
     * @param relativePathPrefix the theme folder, against which "src" is resolved
     */
    MFLineSymbol(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                 const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
                 const QXmlStreamReader *reader, const QString &relativePathPrefix);

    /** Gives the icon's reference back. */
    void destroy() override;
    void renderNode(MFRenderCallback *, const QSharedPointer<MFRenderContext> &,
                    const QSharedPointer<MFPointOfInterest> &) override {}
    void renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                   const QSharedPointer<MFPolylineContainer> &way) override;
    void scaleStrokeWidth(float scaleFactor, int zoomLevel) override;
    void scaleTextSize(float, int) override {}

private:
    bool extractAttribute(const QStringRef &name, const QString &value);
    /** Keeps the repeat gap at 1 or more and the start at 0 or more. */
    void limitRepeat(const QString &elementName);

    bool alignCenter = false;
    MFLazyBitmap bitmap;
    MFDisplay::Display display = MFDisplay::IFSPACE;
    float dy = 0;
    ValuesByZoom dyByZoom;
    int priority = 0;
    QString relativePathPrefix;
    bool repeat = false;
    float repeatGap;
    float repeatStart;
    bool rotate = true;
    QString src;
    MFScale::Scale scale = MFScale::STROKE;
};

#endif // MFLINESYMBOL_H
