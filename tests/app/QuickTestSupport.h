#pragma once

#include "QmlWarningGuard.h"
#include "QuickTestWaits.h"
#include "SettingsTestSupport.h"

#include <GlobalSettings.h>
#include <OmbrelinQmlResources.h>
#include <QmlTypeRegistration.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

/// What the Qt Quick tests of the interface's pages and components share.
namespace QuickTestSupport {

/**
 * Once the application exists: the software renderer (the offscreen
 * platform has no OpenGL), user folders isolated in @p home, the
 * interface's resources and the module's types.
 */
inline void prepareInterface(QTemporaryDir &home)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    if (!isolateUserFolders(home))
        qFatal("cannot set up the test");
    initOmbrelinQmlResources();
    registerOmbrelinQmlTypes();
}

/**
 * The settings and the colour style, which every component reads, published
 * to @p engine, whose QML warnings fail the running test (QmlWarningGuard).
 */
inline void prepareEngine(QQmlEngine *engine)
{
    QmlWarningGuard::watch(engine);
    QuickTestWaits::publish(engine);
    QQmlContext *context = engine->rootContext();
    GlobalSettings *settings = GlobalSettings::getInstance();
    context->setContextProperty(QStringLiteral("GlobalSettings"), settings);
    context->setContextProperty(QStringLiteral("GlobalAppStyle"), settings->getPtrGlobalAppStyle());
}

/// The setup of a Qt Quick test that needs no more than the interface and its settings.
class InterfaceSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { prepareInterface(m_home); }
    void qmlEngineAvailable(QQmlEngine *engine) { prepareEngine(engine); }

private:
    QTemporaryDir m_home;
};

} // namespace QuickTestSupport
