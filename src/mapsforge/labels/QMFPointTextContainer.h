#ifndef QMFPOINTTEXTCONTAINER_H
#define QMFPOINTTEXTCONTAINER_H

#include "MFPointTextContainer.h"

class QRectF;

/**
 * The caption of the Qt back end. Its box is the measured text, or, for text
 * wider than the maximum text width, the text word-wrapped to that width
 * with Qt font metrics; the box sits around the anchor as the caption
 * position says. It draws the halo first, then the letters.
 */
class QMFPointTextContainer : public MFPointTextContainer
{
public:
    QMFPointTextContainer(const MFPoint &xy, MFDisplay::Display display, int priority, const QString &text,
                          const QSharedPointer<MFPaint> &paintFront, const QSharedPointer<MFPaint> &paintBack,
                          const QSharedPointer<MFSymbolContainer> &symbolContainer, MFPosition::Position position,
                          int maxTextWidth);

    /**
     * Draws the caption on the tile whose upper-left corner is @p origin.
     * A single line has its baseline on the bottom edge of the boundary; a
     * wrapped caption is drawn centred in the boundary and needs a Qt canvas.
     * With a @p filter other than NONE each paint's colour is filtered for its
     * drawing and restored afterwards. @p matrix is not used.
     */
    void draw(const QSharedPointer<MFCanvas> &canvas, const MFPoint &origin, const QSharedPointer<MFMatrix> &matrix,
              MFFilter::Filter filter) override;

private:
    /** The text drawn with @p paint, in one line at (@p x, @p y) or wrapped into @p box. */
    void drawWith(const QSharedPointer<MFCanvas> &canvas, const QSharedPointer<MFPaint> &paint, int x, int y,
                  const QRectF &box, MFFilter::Filter filter) const;
    bool isWrapped() const { return textWidth > maxTextWidth; }
};

#endif // QMFPOINTTEXTCONTAINER_H
