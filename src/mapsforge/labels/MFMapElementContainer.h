#ifndef MFMAPELEMENTCONTAINER_H
#define MFMAPELEMENTCONTAINER_H

#include "MFGraphicEnums.h"
#include "MFPoint.h"
#include "MFRectangle.h"

#include <QSharedPointer>

class MFCanvas;
class MFMatrix;

/**
 * A label of the map — a caption, a symbol or a name along a way — waiting to
 * be placed and drawn.
 *
 * Labels are not drawn when a render instruction meets them: the label
 * placement collects them for a tile and its neighbours, keeps the ones of
 * higher priority where they clash, and asks the survivors to draw
 * themselves. Positions are absolute map pixels at the tile's zoom level, so
 * the same label can be drawn on every tile it reaches.
 *
 * A container is immutable but for its absolute boundary, which is computed
 * on first use without locking.
 */
class MFMapElementContainer
{
public:
    MFMapElementContainer(const MFPoint &xy, MFDisplay::Display display, int priority);
    virtual ~MFMapElementContainer() = default;

    /** −1, 0 or 1 as this label's priority is lower than, equal to or higher than @p other's. */
    virtual int compareTo(const MFMapElementContainer *other) const;
    /** Same object, or equal priority and the same anchor point bit for bit. */
    virtual bool equals(const MFMapElementContainer *other) const;
    /** Draws the label on the tile whose upper-left corner is @p origin, in absolute map pixels. */
    virtual void draw(const QSharedPointer<MFCanvas> &canvas, const MFPoint &origin,
                      const QSharedPointer<MFMatrix> &matrix, MFFilter::Filter filter) = 0;
    /** Whether the label's area meets @p rectangle (absolute map pixels); touching counts. */
    virtual bool intersects(const MFRectangle &rectangle);
    /**
     * Whether this label and @p other cannot both be drawn: never when either
     * is shown ALWAYS, otherwise when their areas meet (touching counts).
     */
    virtual bool clashesWith(const QSharedPointer<MFMapElementContainer> &other);
    virtual int hashCode() const;
    virtual MFPoint getPoint() const;
    virtual int getPriority() const;

    bool operator<(const MFMapElementContainer &other) const { return compareTo(&other) < 0; }
    bool operator==(const MFMapElementContainer &other) const { return equals(&other); }

    /** The label's area in absolute map pixels; computed from the boundary on first need and kept. */
    const MFRectangle &getBoundaryAbsolute();
    /** The label's area relative to its anchor point; invalid until the concrete label sets it. */
    const MFRectangle &getBoundary() const { return boundary; }
    MFDisplay::Display getDisplay() const { return display; }

    /** Sorting comparator: lower priority first. */
    static bool compare_priority_asc(const QSharedPointer<MFMapElementContainer> &a,
                                     const QSharedPointer<MFMapElementContainer> &b);
    /** Sorting comparator: higher priority first. */
    static bool compare_priority_dsc(const QSharedPointer<MFMapElementContainer> &a,
                                     const QSharedPointer<MFMapElementContainer> &b);
    /**
     * A total drawing order: lower priority first, then by anchor point (x,
     * then y), then by hash. Labels of equal priority are thereby painted in
     * the same order in every run, whatever order a set hands them out in.
     */
    static bool compare_drawing_order(const QSharedPointer<MFMapElementContainer> &a,
                                      const QSharedPointer<MFMapElementContainer> &b);

protected:
    MFRectangle boundary;
    MFRectangle boundaryAbsolute;
    MFDisplay::Display display;
    int priority;
    MFPoint xy;
};

uint qHash(const MFMapElementContainer &container);
uint qHash(const MFMapElementContainer *container);

#endif // MFMAPELEMENTCONTAINER_H
