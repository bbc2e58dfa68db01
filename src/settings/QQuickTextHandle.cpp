/*
 * Paints a text drag handle from its type, colour and scale factor. Each setter ignores an
 * unchanged value; otherwise it stores the new one, schedules a repaint and then emits its signal.
 * paint() draws shadow, bulb and stem in that order, relying on the painter transform that
 * paintBulb() leaves behind.
 */
#include "QQuickTextHandle.h"

#include <QPainter>
#include <QPainterPath>

QQuickTextHandle::QQuickTextHandle(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QQuickTextHandle::~QQuickTextHandle() = default;

void QQuickTextHandle::setType(TextHandleType type)
{
    if (m_type == type)
        return;
    m_type = type;
    update();
    Q_EMIT typeChanged();
}

void QQuickTextHandle::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void QQuickTextHandle::setScaleFactor(double scaleFactor)
{
    if (m_scaleFactor == scaleFactor)
        return;
    m_scaleFactor = scaleFactor;
    // A factor of 2 gives an implicit size of 56 by 68.
    setImplicitWidth(qRound(28 * m_scaleFactor));
    setImplicitHeight(qRound(34 * m_scaleFactor));
    update();
    Q_EMIT scaleFactorChanged();
}

void QQuickTextHandle::paint(QPainter *painter)
{
    // Without the save and restore, the second paintBulb() would scale and shift on top of the
    // shadow's transform.
    painter->save();
    paintBulb(painter, QColor(0, 0, 0, 38), true);
    painter->restore();

    // The stem is drawn in the bulb's coordinates, over the bulb's corner.
    paintBulb(painter, m_color, false);
    // The selection bulb is shifted by 16, so its stem covers 26 to 28, the right edge of the 28
    // units.
    const int stemX = m_type == SelectionHandle ? 10 : 1;
    painter->fillRect(QRect(stemX, 0, 2, 23), m_color);
}

void QQuickTextHandle::paintBulb(QPainter *painter, const QColor &color, bool shadow)
{
    // Scaling comes first, so that the translations below count in drawing units, not pixels.
    painter->scale(m_scaleFactor, m_scaleFactor);
    const qreal dy = shadow ? 2 : 0;
    QPainterPath path;
    if (m_type == SelectionHandle) {
        painter->translate(16, dy);
        path.moveTo(10.242, 28.457);
        path.cubicTo(7.898, 30.799, 4.099, 30.799, 1.756, 28.457);
        path.cubicTo(-0.586, 26.115, -0.586, 22.314, 1.756, 19.973);
        path.cubicTo(4.748, 16.981, 11.869, 18.344, 11.869, 18.344);
        path.cubicTo(11.869, 18.344, 13.244, 25.455, 10.242, 28.457);
    } else {
        painter->translate(0, dy);
        path.moveTo(2.757, 28.457);
        path.cubicTo(5.101, 30.799, 8.899, 30.799, 11.243, 28.457);
        path.cubicTo(13.585, 26.115, 13.585, 22.314, 11.243, 19.973);
        path.cubicTo(8.251, 16.98, 1.13, 18.344, 1.13, 18.344);
        path.cubicTo(1.13, 18.344, -0.245, 25.455, 2.757, 28.457);
    }
    path.closeSubpath();
    painter->fillPath(path, QBrush(color));
}
