// Runs the QML tests in qml/ on the menu panel of the interface, with the
// module's types and the settings and colour style that the panel reads.

#include "SettingsTestSupport.h"

#include <GlobalSettings.h>
#include <OmbrelinQmlResources.h>
#include <QmlTypeRegistration.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        // The offscreen platform has no OpenGL; the software renderer suffices.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        if (!isolateUserFolders(m_home))
            qFatal("cannot set up the test");
        initOmbrelinQmlResources();
        registerOmbrelinQmlTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        GlobalSettings *settings = GlobalSettings::getInstance();
        engine->rootContext()->setContextProperty(QStringLiteral("GlobalSettings"), settings);
        engine->rootContext()->setContextProperty(QStringLiteral("GlobalAppStyle"), settings->getPtrGlobalAppStyle());
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_menupanel_qml, Setup)

#include "tst_menupanel_qml.moc"
