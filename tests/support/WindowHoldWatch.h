#pragma once

#include "HoldWatch.h"

#include <QQuickWindow>

/**
 * A watch of the GUI thread that asks the window for a frame at each turn: a
 * held GUI thread draws none of its own and takes no input (frames alone would
 * not tell: the render thread goes on drawing running animations meanwhile).
 * While the GUI thread waits for a frame's synchronisation it waits for Qt
 * Quick's render thread, and that one for the threads of the software OpenGL
 * driver: their waits for a processor then are the busy machine's.
 */
class WindowHoldWatch : public HoldWatch
{
public:
    explicit WindowHoldWatch(QQuickWindow *window)
        : HoldWatch([window] { window->update(); }, {"QSGRenderThread", "llvmpipe-"})
    {
        // The synchronisation is announced on the render thread while the GUI thread waits.
        QObject::connect(window, &QQuickWindow::afterAnimating, &m_connections, [this] { helpersAtWork(); },
                         Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterSynchronizing, &m_connections, [this] { helpersDone(); },
                         Qt::DirectConnection);
    }

private:
    QObject m_connections;
};
