#pragma once

#include "BusyMachine.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

namespace QuickScene {

/**
 * Makes the window of the QML text @p scene (a Window shown at once) in
 * @p engine into @p window, lets @p watch install what watches the window's
 * events (an event filter sees them in the order of installation) and waits
 * until the window shows. A scene that does not load, or a window that does
 * not show, fails the running test: the caller calls it through CHECKED().
 */
inline void show(QQmlEngine *engine, const char *scene, std::unique_ptr<QQuickWindow> *window,
                 const std::function<void(QQuickWindow *)> &watch)
{
    QQmlComponent component(engine);
    component.setData(scene, QUrl());
    window->reset(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(*window, qPrintable(component.errorString()));
    watch(window->get());
    QVERIFY(QTest::qWaitForWindowExposed(window->get(), BusyMachine::TimeoutMs));
}

} // namespace QuickScene
