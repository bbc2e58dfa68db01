/*
 * Holds the rules shared by map labels: when two are equal, when they clash, and in which order
 * they are sorted. Equality and hash rest on anchor point and priority, and subclasses extend both
 * with their own content. Clash and intersection tests go through the absolute boundary, so a
 * subclass must set either that or the relative boundary before the first test.
 */
#include "MFMapElementContainer.h"

#include "MFUtils.h"

MFMapElementContainer::MFMapElementContainer(const MFPoint &xy, MFDisplay::Display display, int priority)
    : display(display)
    , priority(priority)
    , xy(xy)
{
}

int MFMapElementContainer::compareTo(const MFMapElementContainer *other) const
{
    // Compared rather than subtracted, because the difference of two extreme priorities could
    // overflow an int. A result of 0 means equal priority only, not equal labels.
    if (priority < other->priority)
        return -1;
    if (priority > other->priority)
        return 1;
    return 0;
}

bool MFMapElementContainer::equals(const MFMapElementContainer *other) const
{
    if (this == other)
        return true;
    return other && priority == other->priority && xy.equals(other->xy);
}

bool MFMapElementContainer::intersects(const MFRectangle &rectangle)
{
    return getBoundaryAbsolute().intersects(rectangle);
}

bool MFMapElementContainer::clashesWith(const QSharedPointer<MFMapElementContainer> &other)
{
    if (display == MFDisplay::ALWAYS || other->display == MFDisplay::ALWAYS)
        return false;
    return getBoundaryAbsolute().intersects(other->getBoundaryAbsolute());
}

int MFMapElementContainer::hashCode() const
{
    // Uses the same two fields as equals(), so that equal labels get equal hashes; the display
    // mode is left out of both. Change them together.
    int result = 7;
    result = MFUtils::hashStep(result, xy.hashCode());
    result = MFUtils::hashStep(result, priority);
    return result;
}

MFPoint MFMapElementContainer::getPoint() const
{
    return xy;
}

int MFMapElementContainer::getPriority() const
{
    return priority;
}

const MFRectangle &MFMapElementContainer::getBoundaryAbsolute()
{
    // The way text sets its absolute boundary itself and leaves the relative one invalid.
    if (!boundaryAbsolute.equals(MFRectangle()))
        return boundaryAbsolute;
    // A default rectangle marks "not computed yet", and the result is kept, so later changes to
    // the relative boundary have no effect. Example: (-8, -8, 8, 8) at anchor (100, 50) becomes
    // (92, 42, 108, 58).
    boundaryAbsolute = boundary.shift(xy);
    return boundaryAbsolute;
}

bool MFMapElementContainer::compare_priority_asc(const QSharedPointer<MFMapElementContainer> &a,
                                                 const QSharedPointer<MFMapElementContainer> &b)
{
    return a->getPriority() < b->getPriority();
}

bool MFMapElementContainer::compare_priority_dsc(const QSharedPointer<MFMapElementContainer> &a,
                                                 const QSharedPointer<MFMapElementContainer> &b)
{
    return a->getPriority() > b->getPriority();
}

bool MFMapElementContainer::compare_drawing_order(const QSharedPointer<MFMapElementContainer> &a,
                                                  const QSharedPointer<MFMapElementContainer> &b)
{
    if (a->getPriority() != b->getPriority())
        return a->getPriority() < b->getPriority();
    const int byPoint = a->getPoint().compareTo(b->getPoint());
    if (byPoint != 0)
        return byPoint < 0;
    // Labels with equal hashes compare false both ways, so a sort treats them as equivalent.
    return a->hashCode() < b->hashCode();
}

uint qHash(const MFMapElementContainer &container)
{
    return uint(container.hashCode());
}

uint qHash(const MFMapElementContainer *container)
{
    return uint(container->hashCode());
}
