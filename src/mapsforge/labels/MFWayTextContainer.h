#ifndef MFWAYTEXTCONTAINER_H
#define MFWAYTEXTCONTAINER_H

#include "MFMapElementContainer.h"

#include <QString>

class MFPaint;

/** A name written along a straight piece of a way, from the anchor point to a second end. */
class MFWayTextContainer : public MFMapElementContainer
{
public:
    /**
     * The text from @p point1 to @p point2; its area is the box of the two
     * points grown by half of @p textHeight above and below. @p paintBack,
     * the halo, may be null.
     */
    MFWayTextContainer(const MFPoint &point1, const MFPoint &point2, MFDisplay::Display display, int priority,
                       const QString &text, const QSharedPointer<MFPaint> &paintFront,
                       const QSharedPointer<MFPaint> &paintBack, double textHeight);

    /** Draws the halo, then the text, along the line; @p matrix is not used. */
    void draw(const QSharedPointer<MFCanvas> &canvas, const MFPoint &origin, const QSharedPointer<MFMatrix> &matrix,
              MFFilter::Filter filter) override;

    const QString &getText() const { return text; }
    const MFPoint &getEnd() const { return end; }

private:
    MFPoint end;
    QSharedPointer<MFPaint> paintBack;
    QSharedPointer<MFPaint> paintFront;
    QString text;
};

#endif // MFWAYTEXTCONTAINER_H
