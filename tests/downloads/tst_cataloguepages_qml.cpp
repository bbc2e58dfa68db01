// Runs the QML tests of the catalogue pages in qml/: the real pages from the
// program's resources over real catalogues, whose lists come from the
// loopback server and whose products go into a real download queue.

#include "BusyMachine.h"
#include "QmlWarningGuard.h"
#include "CatalogueTestSupport.h"
#include "LoopbackHttpServer.h"
#include "QueueImports.h"
#include "QuickTestWaits.h"
#include "TestTiles.h"
#include "SettingsTestSupport.h"

#include <BackgroundDownloadItem.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <MapInfoDownloader.h>
#include <MapStyleDownloader.h>
#include <OmbrelinQmlResources.h>
#include <OverlayInfoDownloader.h>
#include <QtBackgroundDownloader.h>

#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtQuickTest>

/// What the QML tests ask of the test's own side: catalogues, replies and the queue.
class CatalogueFixture : public QObject
{
    Q_OBJECT

public:
    CatalogueFixture(LoopbackHttpServer *server, AbstractBackgroundDownloader *queue)
        : m_server(server)
        , m_queue(queue)
    {
    }

    /// A map catalogue (or an overlay one) owned by the fixture, as the map handler would make it.
    Q_INVOKABLE QObject *createProductCatalogue(bool overlays)
    {
        GlobalSettings *settings = GlobalSettings::getInstance();
        if (overlays)
            return new OverlayInfoDownloader(settings, m_queue, this);
        return new MapInfoDownloader(settings, m_queue, this);
    }
    Q_INVOKABLE QObject *createStyleDownloader()
    {
        return new MapStyleDownloader(GlobalSettings::getInstance()->defaultMapStylesPath(), this);
    }
    /// Answers list requests with @p products (a JSON array), after @p delayMs.
    Q_INVOKABLE void serveList(const QVariantList &products, int delayMs = 0)
    {
        LoopbackHttpServer::Response response = LoopbackHttpServer::Response::withBody(
            "application/json", CatalogueTestSupport::listReply(QJsonArray::fromVariantList(products)));
        response.delayMs = delayMs;
        m_server->route(QStringLiteral("/iap/getProducts"), response);
    }
    /// Queues the map at @p path on the server, paused: of the catalogue's type, or else as one the user added.
    Q_INVOKABLE QObject *queuePausedMap(const QString &path, const QString &name, bool custom = false)
    {
        auto *entry = new BackgroundDownloadItem(
            m_server->url(path).toString(), GlobalSettings::getInstance()->offlineMapsPath() + '/' + name, -1, 0,
            BackgroundDownloadItem::State_Idle,
            custom ? BackgroundDownloadItem::Type_MapCustom : BackgroundDownloadItem::Type_Map);
        m_queue->addDownload(entry);
        m_queue->pauseDownload(entry);
        return entry;
    }
    /// The address of the server's beacon, which nothing may fetch.
    Q_INVOKABLE QString beaconUrl() { return m_server->beacon().toString(); }
    Q_INVOKABLE int beaconHits() const { return m_server->beaconHits(); }
    /// How many requests reached the paths beginning with @p path.
    Q_INVOKABLE int requestsTo(const QString &path) const { return m_server->requests(path).size(); }
    /// Cancels @p entry: a custom one leaves the queue and is deleted, as after its import.
    Q_INVOKABLE void cancelEntry(QObject *entry)
    {
        m_queue->cancelDownload(qobject_cast<BackgroundDownloadItem *>(entry));
    }

private:
    LoopbackHttpServer *m_server;
    AbstractBackgroundDownloader *m_queue;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        initOmbrelinQmlResources();
        m_server.reset(new LoopbackHttpServer);
        if (!isolateUserFolders(m_home) || !m_server->start())
            qFatal("cannot set up the test");
        qputenv("OMBRELIN_OWN_SERVER", m_server->url().toString().toUtf8());
        LoopbackHttpServer::FileRoute held;
        held.content = QByteArray(1024, 'm');
        // Longer than any wait of the tests: only a cancel ends what it holds.
        held.shape.delayMs = 4 * BusyMachine::TimeoutMs;
        m_server->route(QStringLiteral("/held/"), LoopbackHttpServer::fileHandler(held));
        m_server->route(QStringLiteral("/maps/mapsforge/held.map"), LoopbackHttpServer::fileHandler(held));
        // The flag of every map's region, as the catalogue's server has them.
        m_server->route(QStringLiteral("/images/flags/"),
                        LoopbackHttpServer::Response::withBody("image/png", TestTiles::png(0, 0, 0, 16)));
        qmlRegisterUncreatableType<BackgroundDownloadItem>("eu.ombrelin", 1, 0, "BackgroundDownloadItem",
                                                           QString());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlWarningGuard::watch(engine);
        QuickTestWaits::publish(engine);
        m_database.reset(new DatabaseManager(m_databaseFolder.path()));
        m_queue.reset(new QtBackgroundDownloader(m_database.data()));
        DownloadTestSupport::importEveryArrival(*m_queue);
        m_fixture.reset(new CatalogueFixture(m_server.data(), m_queue.data()));
        QQmlContext *context = engine->rootContext();
        // What every page reads, as the window publishes it.
        context->setContextProperty(QStringLiteral("GlobalSettings"), GlobalSettings::getInstance());
        context->setContextProperty(QStringLiteral("GlobalAppStyle"), GlobalSettings::getInstance()->getPtrGlobalAppStyle());
        context->setContextProperty(QStringLiteral("fixture"), m_fixture.data());
        context->setContextProperty(QStringLiteral("serverUrl"), m_server->url().toString());
    }

    void cleanupTestCase()
    {
        m_fixture.reset();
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
    QScopedPointer<CatalogueFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_cataloguepages_qml, Setup)

#include "tst_cataloguepages_qml.moc"
