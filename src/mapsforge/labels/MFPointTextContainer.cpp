/*
 * Measures a caption once when it is built and decides whether it clashes with or equals another
 * label. The base class settles area, anchor and priority first, and the text is then compared on
 * top of that; drawing and the boundary are left to a subclass.
 */
#include "MFPointTextContainer.h"

#include "MFPaint.h"
#include "MFSymbolContainer.h"
#include "MFUtils.h"

MFPointTextContainer::MFPointTextContainer(const MFPoint &xy, MFDisplay::Display display, int priority,
                                           const QString &text, const QSharedPointer<MFPaint> &paintFront,
                                           const QSharedPointer<MFPaint> &paintBack,
                                           const QSharedPointer<MFSymbolContainer> &symbolContainer,
                                           MFPosition::Position position, int maxTextWidth)
    : MFMapElementContainer(xy, display, priority)
    , maxTextWidth(maxTextWidth)
    , paintBack(paintBack)
    , paintFront(paintFront)
    , position(position)
    , symbolContainer(symbolContainer)
    , text(text)
{
    // The front paint must not be null, as its transparency is read below even when the halo does
    // the measuring; the halo may be null.
    const QSharedPointer<MFPaint> &measure = paintBack ? paintBack : paintFront;
    textWidth = measure->getTextWidth(text);
    textHeight = measure->getTextHeight(text);
    visible = !paintFront->isTransparent() || (paintBack && !paintBack->isTransparent());
}

bool MFPointTextContainer::clashesWith(const QSharedPointer<MFMapElementContainer> &other)
{
    if (MFMapElementContainer::clashesWith(other))
        return true;
    // Reached also when the base reports no clash because of ALWAYS. Labels of other kinds fail
    // the cast and do not clash here. The limit is exclusive: equal texts 199 pixels apart clash,
    // at exactly 200 they do not.
    const auto *caption = dynamic_cast<const MFPointTextContainer *>(other.data());
    return caption && caption->text == text && xy.distance(caption->xy) < MIN_SAME_TEXT_DISTANCE;
}

bool MFPointTextContainer::equals(const MFMapElementContainer *other) const
{
    if (!MFMapElementContainer::equals(other))
        return false;
    const auto *caption = dynamic_cast<const MFPointTextContainer *>(other);
    return caption && caption->text == text;
}

int MFPointTextContainer::hashCode() const
{
    // Adds the text because equals() compares it, which also spreads out different captions at one
    // anchor.
    return MFUtils::hashStep(MFMapElementContainer::hashCode(), MFUtils::hashString(text));
}
