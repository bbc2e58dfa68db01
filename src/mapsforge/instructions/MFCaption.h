#ifndef MFCAPTION_H
#define MFCAPTION_H

#include "MFTextInstruction.h"

class MFSymbol;

/**
 * Element "caption": writes one tag value of a point of interest, or of a way
 * at its label point, as a label: centred on the anchor, or beside the icon
 * of the symbol named by "symbol-id", offset by half the icon plus a gap.
 *
 * Its text size and dy follow the zoom level's text factor.
 */
class MFCaption : public MFTextInstruction
{
public:
    /** The distance between icon and text in pixels, before display scaling. */
    static constexpr float DEFAULT_GAP = 5;

    /**
     * Reads the element that @p reader stands on.
     *
     * @param symbols the symbols with an id met so far in the theme; the one
     *        named by "symbol-id" lends its icon (loaded now). A caption
     *        without "symbol-id", or with an empty one, names no symbol.
     */
    MFCaption(const QSharedPointer<MFGraphicFactory> &graphicFactory,
              const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
              const QXmlStreamReader *reader, const QHash<QString, QSharedPointer<MFSymbol>> &symbols);

    /** The horizontal offset beside the icon: half its width plus the gap, towards the position. */
    float computeHorizontalOffset() const;
    /** The vertical offset beside the icon at @p zoomLevel: dy plus or minus half its height and the gap. */
    float computeVerticalOffset(int zoomLevel) const;
    /** Where the text sits relative to its anchor, AUTO resolved. */
    MFPosition::Position getPosition() const { return position; }

    void destroy() override {}
    void renderNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                    const QSharedPointer<MFPointOfInterest> &poi) override;
    void renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                   const QSharedPointer<MFPolylineContainer> &way) override;
    void scaleStrokeWidth(float, int) override {}
    void scaleTextSize(float scaleFactor, int zoomLevel) override;

private:
    bool extractAttribute(const QStringRef &name, const QString &value);
    /** Resolves AUTO and aligns the text of both paints to the position. */
    void applyPosition();
    /** Calls @p render with the text of @p tags and the offsets of the render context's zoom level. */
    template<typename Render>
    void renderText(const QList<MFTag> &tags, const QSharedPointer<MFRenderContext> &renderContext, Render render);

    QSharedPointer<MFBitmap> bitmap;
    MFPosition::Position position = MFPosition::AUTO;
    QString symbolId;
    float gap;
    int maxTextWidth;
};

#endif // MFCAPTION_H
