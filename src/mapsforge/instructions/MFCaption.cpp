/*
 * Places a text at a point of interest or on an area, beside a symbol's icon if it has one. The
 * constructor reads the attributes, looks up the icon and then settles position and alignment.
 * Nodes and ways share renderText(), which chooses the text and its offsets and leaves the actual
 * callback to a lambda. scaleTextSize() prepares the paints and vertical offsets of a zoom level
 * beforehand.
 */
#include "MFCaption.h"

#include "MFBitmap.h"
#include "MFDisplayModel.h"
#include "MFPaint.h"
#include "MFPointOfInterest.h"
#include "MFPolylineContainer.h"
#include "MFRenderCallback.h"
#include "MFSymbol.h"

#include <QtDebug>

MFCaption::MFCaption(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                     const QSharedPointer<MFDisplayModel> &displayModel, const QString &elementName,
                     const QXmlStreamReader *reader, const QHash<QString, QSharedPointer<MFSymbol>> &symbols)
    : MFTextInstruction(graphicFactory, displayModel)
    , gap(DEFAULT_GAP * displayScale())
    , maxTextWidth(displayModel->getMaxTextWidth())
{
    extractValues(elementName, reader,
                  [this](const QStringRef &name, const QString &value) { return extractAttribute(name, value); });
    completeText(elementName);
    // A null id and an empty one are equal as hash keys: without this test a
    // caption without "symbol-id" would take the icon of a symbol whose id is "".
    if (!symbolId.isEmpty()) {
        // An unknown id yields a null pointer, and the caption is then placed as one without an
        // icon.
        if (const QSharedPointer<MFSymbol> symbol = symbols.value(symbolId))
            bitmap = symbol->getBitmap();
    }
    // Has to follow the icon lookup, since AUTO is resolved by whether there is a bitmap.
    applyPosition();
}

bool MFCaption::extractAttribute(const QStringRef &name, const QString &value)
{
    if (name == POSITION)
        position = MFPosition::fromString(value);
    else if (name == SYMBOL_ID)
        symbolId = value;
    else
        return extractTextAttribute(name, value);
    return true;
}

// The alignment is opposite to the side: a caption on the left is right-aligned, so that its end
// lies next to the icon and longer texts grow away from it.
void MFCaption::applyPosition()
{
    MFAlign::Align align;
    switch (position) {
    case MFPosition::BELOW_LEFT:
    case MFPosition::ABOVE_LEFT:
    case MFPosition::LEFT:
        align = MFAlign::RIGHT;
        break;
    case MFPosition::BELOW_RIGHT:
    case MFPosition::ABOVE_RIGHT:
    case MFPosition::RIGHT:
        align = MFAlign::LEFT;
        break;
    case MFPosition::CENTER:
    case MFPosition::BELOW:
    case MFPosition::ABOVE:
        align = MFAlign::CENTER;
        break;
    case MFPosition::AUTO:
        // AUTO is replaced for good here, so the offset methods and the callbacks see BELOW or
        // CENTER instead.
        position = bitmap ? MFPosition::BELOW : MFPosition::CENTER;
        align = MFAlign::CENTER;
        break;
    default:
        // The paints keep the alignment they had, and the offset methods add nothing for such a
        // position.
        qWarning().noquote() << QStringLiteral("Position invalid ") + QString::number(int(position));
        return;
    }
    fill->setTextAlign(align);
    stroke->setTextAlign(align);
}

// Needs a bitmap. Half the icon's width plus the gap clears its edge: 32 wide with a gap of 5
// gives 21, so -21 on the left, 21 on the right and 0 for centred positions.
float MFCaption::computeHorizontalOffset() const
{
    const float offset = float(bitmap->getWidth()) * 0.5f + gap;
    switch (position) {
    case MFPosition::BELOW_LEFT:
    case MFPosition::ABOVE_LEFT:
    case MFPosition::LEFT:
        return -offset;
    case MFPosition::BELOW_RIGHT:
    case MFPosition::ABOVE_RIGHT:
    case MFPosition::RIGHT:
        return offset;
    default:
        return 0;
    }
}

// Needs a bitmap. As y grows downwards, below adds and above subtracts: an icon 20 high, a gap of
// 5 and a dy of 3 give 18 below and -12 above. LEFT, RIGHT and CENTER keep the plain dy.
float MFCaption::computeVerticalOffset(int zoomLevel) const
{
    const float offset = float(bitmap->getHeight()) * 0.5f + gap;
    switch (position) {
    case MFPosition::BELOW:
    case MFPosition::BELOW_LEFT:
    case MFPosition::BELOW_RIGHT:
        return dyOfZoom(zoomLevel) + offset;
    case MFPosition::ABOVE:
    case MFPosition::ABOVE_LEFT:
    case MFPosition::ABOVE_RIGHT:
        return dyOfZoom(zoomLevel) - offset;
    default:
        return dyOfZoom(zoomLevel);
    }
}

// Calls render at most once and before returning, so the lambdas can capture their caller's
// arguments by reference.
template<typename Render>
void MFCaption::renderText(const QList<MFTag> &tags, const QSharedPointer<MFRenderContext> &renderContext,
                           Render render)
{
    if (display == MFDisplay::NEVER)
        return;
    // Only a null text ends the drawing; an empty one that is not null would still be passed on.
    const QString text = textOf(tags);
    if (text.isNull())
        return;
    const int zoom = zoomLevel(renderContext);
    // This test is what lets both offset methods use the bitmap unchecked; without an icon the gap
    // is not applied either.
    if (bitmap)
        render(text, computeHorizontalOffset(), computeVerticalOffset(zoom), zoom);
    else
        render(text, 0.0f, dyOfZoom(zoom), zoom);
}

void MFCaption::renderNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                           const QSharedPointer<MFPointOfInterest> &poi)
{
    renderText(poi->tags, renderContext, [&](const QString &text, float dx, float dy, int zoom) {
        renderCallback->renderPointOfInterestCaption(renderContext, display, priority, text, dx, dy,
                                                     getFillPaint(zoom), getStrokePaint(zoom), position,
                                                     maxTextWidth, poi);
    });
}

void MFCaption::renderWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                          const QSharedPointer<MFPolylineContainer> &way)
{
    renderText(way->getTags(), renderContext, [&](const QString &text, float dx, float dy, int zoom) {
        renderCallback->renderAreaCaption(renderContext, display, priority, text, dx, dy, getFillPaint(zoom),
                                          getStrokePaint(zoom), position, maxTextWidth, way);
    });
}

void MFCaption::scaleTextSize(float scaleFactor, int zoomLevel)
{
    scaleTextPaints(scaleFactor, zoomLevel);
    // Scaled from the unchanged dy, so each level stands alone: a dy of 10 with factor 1.5 is
    // stored as 15.
    dyByZoom.insert(zoomLevel, dy * scaleFactor);
}
