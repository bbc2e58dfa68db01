// Runs the QML tests in qml/ against a real download queue: the download
// manager on a database in isolated user folders, files from the loopback
// server.

#include "QmlWarningGuard.h"
#include "LoopbackHttpServer.h"
#include "QueueImports.h"
#include "QuickTestWaits.h"
#include "SettingsTestSupport.h"

#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <QmlFileDownloaderHelper.h>
#include <QtBackgroundDownloader.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopedPointer>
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
        // Made with the application, which the set-up object outlives.
        m_server.reset(new LoopbackHttpServer);
        if (!isolateUserFolders(m_home) || !m_server->start())
            qFatal("cannot set up the test");
        LoopbackHttpServer::FileRoute slow;
        slow.content = QByteArray(256 * 1024, 'm');
        // Named, so that a paused download is continued.
        slow.etag = "\"s1\"";
        slow.shape.chunkSize = 8 * 1024;
        slow.shape.chunkDelayMs = 30;
        m_server->route(QStringLiteral("/slow.map"), LoopbackHttpServer::fileHandler(slow));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlWarningGuard::watch(engine);
        QuickTestWaits::publish(engine);
        m_database.reset(new DatabaseManager(m_databaseFolder.path()));
        m_queue.reset(new QtBackgroundDownloader(m_database.data()));
        DownloadTestSupport::importEveryArrival(*m_queue);
        m_downloads.reset(new QmlFileDownloaderHelper(GlobalSettings::getInstance(), m_queue.data()));
        engine->rootContext()->setContextProperty(QStringLiteral("fileDownloads"), m_downloads.data());
        engine->rootContext()->setContextProperty(QStringLiteral("serverUrl"), m_server->url().toString());
    }

    void cleanupTestCase()
    {
        m_downloads.reset();
        m_queue.reset();
        m_database.reset();
        m_server.reset();
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_databaseFolder;
    QScopedPointer<LoopbackHttpServer> m_server;
    QScopedPointer<DatabaseManager> m_database;
    QScopedPointer<QtBackgroundDownloader> m_queue;
    QScopedPointer<QmlFileDownloaderHelper> m_downloads;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_downloadqueue_qml, Setup)

#include "tst_downloadqueue_qml.moc"
