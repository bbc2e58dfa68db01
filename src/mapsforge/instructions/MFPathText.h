#ifndef MFPATHTEXT_H
#define MFPATHTEXT_H

#include "MFTextInstruction.h"

/**
 * Element "pathText": writes a tag value of a way along the way's line,
 * repeated at intervals.
 *
 * Its text size follows the zoom level's text factor, its dy the stroke
 * factor (not with scale "none"); the repeat gap and start stay
 * display-scaled.
 */
class MFPathText : public MFTextInstruction
{
public:
    /** The default distance between repetitions, in pixels before display scaling. */
    static constexpr float DEFAULT_REPEAT_GAP = 50;
    /** The default distance from the way's start to the first text, in pixels before display scaling. */
    static constexpr float DEFAULT_REPEAT_START = 10;

    /** Reads the element that @p reader stands on. */
    MFPathText(const QSharedPointer<MFGraphicFactory> &graphicFactory,
               const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
               const QXmlStreamReader *reader);

    void destroy() override {}
    void renderNode(MFRenderCallback *, const QSharedPointer<MFRenderContext> &,
                    const QSharedPointer<MFPointOfInterest> &) override {}
    void renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                   const QSharedPointer<MFPolylineContainer> &way) override;
    void scaleStrokeWidth(float scaleFactor, int zoomLevel) override;
    void scaleTextSize(float scaleFactor, int zoomLevel) override;

private:
    bool extractAttribute(const QStringRef &name, const QString &value);

    bool repeat = true;
    float repeatGap;
    float repeatStart;
    bool rotate = true;
    MFScale::Scale scale = MFScale::STROKE;
};

#endif // MFPATHTEXT_H
