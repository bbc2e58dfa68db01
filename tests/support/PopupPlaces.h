#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QVector>

/**
 * Where a pop-up (a menu, a list box's list) shows, frame by frame, from the
 * making of the watch until the watch goes: each place read once the frame
 * is laid out, as the frame shows it, while the pop-up is visible. A pop-up
 * that never moves under the pointer shows in its first place only.
 * Made after the window's own watchers of its frames, it reads each frame
 * after them.
 */
class PopupPlaces : public QObject
{
public:
    PopupPlaces(QQuickWindow *window, QObject *popup)
        : m_popup(popup)
        , m_places{areaOf(popup)}
    {
        connect(window, &QQuickWindow::afterAnimating, this, [this] {
            if (m_popup && m_popup->property("visible").toBool())
                m_places.append(areaOf(m_popup));
        });
    }

    /// The places it showed in, the first where it was when the watch began.
    const QVector<QRectF> &places() const { return m_places; }

    /// Whether it showed anywhere but in its first place.
    bool moved() const
    {
        for (const QRectF &place : m_places) {
            if (place != m_places.first())
                return true;
        }
        return false;
    }

    /// Where @p popup shows in its window: the item that shows it, in the window's scene.
    static QRectF areaOf(QObject *popup)
    {
        const auto *content = popup->property("contentItem").value<QQuickItem *>();
        const QQuickItem *shown = content ? content->parentItem() : nullptr;
        return shown ? shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())) : QRectF();
    }

private:
    QPointer<QObject> m_popup;
    QVector<QRectF> m_places;
};
