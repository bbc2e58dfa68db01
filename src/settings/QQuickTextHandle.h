#pragma once

#include <QColor>
#include <QQuickPaintedItem>

class QPainter;

/**
 * The drag handle drawn under the text cursor and at the ends of a text
 * selection, registered with QML as "TextHandle".
 *
 * The item only paints: a drop-shaped bulb with a stem running up to the
 * text, over a translucent shadow of the bulb. The text controls position it
 * and do the dragging. Drawing coordinates are in units of 1/scaleFactor
 * pixel; the implicit size is 28 × 34 units.
 */
class QQuickTextHandle : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(TextHandleType type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY scaleFactorChanged)

public:
    // A fixed underlying type: QML may hand in any int, and other values draw as a cursor handle.
    enum TextHandleType : int {
        CursorHandle = 0,   ///< stem at the left edge, bulb to the right
        SelectionHandle = 1 ///< stem at the right edge, bulb to the left
    };
    Q_ENUM(TextHandleType)

    explicit QQuickTextHandle(QQuickItem *parent = nullptr);
    ~QQuickTextHandle() override;

    TextHandleType type() const { return m_type; }
    void setType(TextHandleType type);

    /// Fill colour of the bulb and the stem; invalid until assigned.
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    /// Factor on every drawing coordinate and on the implicit size. It
    /// starts at 0, so that the first assignment always sets the implicit
    /// size, also of 1.
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double scaleFactor);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void typeChanged();
    void colorChanged();
    void scaleFactorChanged();

private:
    /// Draws the bulb in @p color, 2 units lower for the shadow; leaves its
    /// scale and translation on @p painter.
    void paintBulb(QPainter *painter, const QColor &color, bool shadow);

    TextHandleType m_type = CursorHandle;
    QColor m_color;
    double m_scaleFactor = 0;
};
