#ifndef MFPOINTTEXTCONTAINER_H
#define MFPOINTTEXTCONTAINER_H

#include "MFMapElementContainer.h"

#include <QString>

class MFPaint;
class MFSymbolContainer;

/**
 * A caption at a point: a name, house number or elevation.
 *
 * The text is measured at construction with the halo paint when there is one,
 * else with the text paint. The boundary and the drawing depend on the
 * toolkit's text layout, so captions are made only by
 * MFGraphicFactory::createPointTextContainer().
 */
class MFPointTextContainer : public MFMapElementContainer
{
public:
    /**
     * Besides the base clash rule, a caption clashes with another caption of
     * the same text (case-sensitive) whose anchor lies less than 200 pixels
     * away, whatever their display modes, so that a name is not repeated
     * close by.
     */
    bool clashesWith(const QSharedPointer<MFMapElementContainer> &other) override;
    /** The base equality and the same text. */
    bool equals(const MFMapElementContainer *other) const override;
    int hashCode() const override;

    const QString &getText() const { return text; }
    /** Whether either paint leaves a visible mark. */
    bool isVisible() const { return visible; }

    /** Captions of the same text closer than this many pixels clash. */
    static constexpr double MIN_SAME_TEXT_DISTANCE = 200;

protected:
    MFPointTextContainer(const MFPoint &xy, MFDisplay::Display display, int priority, const QString &text,
                         const QSharedPointer<MFPaint> &paintFront, const QSharedPointer<MFPaint> &paintBack,
                         const QSharedPointer<MFSymbolContainer> &symbolContainer, MFPosition::Position position,
                         int maxTextWidth);

    bool visible;
    int maxTextWidth;
    QSharedPointer<MFPaint> paintBack;
    QSharedPointer<MFPaint> paintFront;
    MFPosition::Position position;
    QSharedPointer<MFSymbolContainer> symbolContainer;
    QString text;
    int textHeight;
    int textWidth;
};

#endif // MFPOINTTEXTCONTAINER_H
