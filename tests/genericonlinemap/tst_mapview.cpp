// A QML Map on the plugin, on screen under Xvfb: the served tiles appear in
// place, come back from disk with the server gone, turn inverse in night
// mode, and keep coming while resets from pool jobs cross pans and switches.

#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainThreadNetworkManager.h"
#include "MapInitializedEvent.h"
#include "MapViewTestSupport.h"
#include "QGeoTiledMappingManagerEngineGenericOnlineMap.h"
#include "TestTiles.h"

#include "GlobalSettings.h"
#include "MapFileObject.h"

#include <QGeoCoordinate>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtPlugin>
#include <QtTest>

#include <memory>

// Two tests share one loopback server, one application-wide event filter and the settings
// singleton. Each opens a window through openMapWindow, which also yields the engine, drives that
// engine with switchMap, and polls grabbed images until four probe pixels have the expected tile
// colours. What the engine stored is then checked from outside, by running the sqlite3 program on
// the cache files after the window is closed and the thread pool is idle.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MapViewTestSupport;
using namespace PluginTestSupport;

namespace {

// The centres of the four zoom-1 tiles in the 512-pixel view, with their tiles.
struct Probe
{
    QPoint point;
    int x;
    int y;
};
// At zoom 1 the world is 2 × 2 tiles of 256 pixels, so it fills the view exactly when centred on
// (0, 0). Tile (1, 0) then covers x 256 to 511 and y 0 to 255, which puts its centre at (384,
// 128).
const Probe probes[] = {{{128, 128}, 0, 0}, {{384, 128}, 1, 0}, {{128, 384}, 0, 1}, {{384, 384}, 1, 1}};

QColor inverted(const QColor &colour)
{
    return QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue(), colour.alpha());
}

// Runs as a separate process, so it sees what is in the file and not what the plugin holds in
// memory. If the program cannot start, the result is an empty string, which fails the comparisons
// made with it.
QString runSqlite3(const QString &path, const QString &command)
{
    QProcess process;
    process.start(QStringLiteral(SQLITE3_PROGRAM), {path, command});
    process.waitForFinished(BusyMachine::TimeoutMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestMapView : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    EngineCatcher m_catcher;
    GlobalSettings *m_settings = nullptr;

    /// Whether the four tiles show in place, in their colours or inverted.
    bool showsTiles(QQuickView &view, const QString &name, bool invert = false)
    {
        // A null grab counts as "not yet", so the polling callers simply try again.
        const QImage image = grabMap(view, name);
        if (image.isNull())
            return false;
        for (const Probe &probe : probes) {
            const QColor expected = TestTiles::colour(1, probe.x, probe.y);
            // The match is exact, with no tolerance; rgb() leaves alpha out of the comparison.
            if (image.pixelColor(probe.point).rgb() != (invert ? inverted(expected) : expected).rgb())
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(plantQtLocationSentinel());
        m_settings = GlobalSettings::getInstance();
        QVERIFY(m_server.start());
        m_server.route(QStringLiteral("/tiles/"), TestTiles::handler(QStringLiteral("/tiles/")));
        // Installed on the application before any window opens, because openMapWindow relies on
        // the catcher.
        qApp->installEventFilter(&m_catcher);
    }

    void cleanupTestCase()
    {
        qApp->removeEventFilter(&m_catcher);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(qtLocationSentinelSurvived());
    }

    void showsServedTilesThenTheDiskCopyOfflineAndInNightMode()
    {
        const QString file = QStringLiteral("mapview-online.sqlite");
        // Starts from no cache file, so that the rows counted later can only come from this test's
        // requests.
        removeCacheFile(file);
        std::unique_ptr<MapFileObject> map(onlineMap(1, tileTemplate(m_server.url()), file));

        {
            Engine *engine = nullptr;
            std::unique_ptr<QQuickView> view = openMapWindow(m_catcher, &engine);
            QVERIFY(view);
            engine->switchMap(map.get(), nullptr, {});
            QTRY_VERIFY_WITH_TIMEOUT(showsTiles(*view, QStringLiteral("mapview-online")), BusyMachine::TimeoutMs);
            QTest::qWait(500); // let late prefetches arrive, so that a repeated request would show
        }
        // The block above has destroyed the window. Pool jobs it left behind must end before the
        // requests are counted and another process reads the file, or the two counts could
        // disagree.
        QThreadPool::globalInstance()->waitForDone();

        QStringList requested;
        for (const LoopbackHttpServer::Request &request : m_server.requests(QStringLiteral("/tiles/")))
            requested << request.path;
        QVERIFY(requested.contains(QStringLiteral("/tiles/1/0/0.png")));
        // The set drops duplicates, so equal sizes mean that no path was requested twice. The row
        // count below relies on this: one row for each request.
        QCOMPARE(QSet<QString>(requested.cbegin(), requested.cend()).size(), requested.size());

        const QString path = cacheFilePath(file);
        QCOMPARE(runSqlite3(path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        QCOMPARE(runSqlite3(path, QStringLiteral(".schema")), cacheFileSchema());
        QCOMPARE(runSqlite3(path, QStringLiteral("SELECT COUNT(*) FROM TILES;")), QString::number(requested.size()));
        // Counts the tiles that do not begin with the eight-byte PNG signature.
        QCOMPARE(runSqlite3(path, QStringLiteral("SELECT COUNT(*) FROM TILES WHERE "
                                              "substr(tile_data, 1, 8) != X'89504E470D0A1A0A';")),
                 QStringLiteral("0"));

        // A new window with the server gone: everything from disk, not one request.
        m_server.stop();
        int networkReplies = 0;
        QNetworkAccessManager *network = MainThreadNetworkManager::getInstance();
        // A failed request emits finished too, so even an attempt refused by the stopped server
        // would be counted.
        const QMetaObject::Connection counting =
            connect(network, &QNetworkAccessManager::finished, this, [&networkReplies] { ++networkReplies; });
        Engine *engine = nullptr;
        std::unique_ptr<QQuickView> view = openMapWindow(m_catcher, &engine);
        QVERIFY(view);
        engine->switchMap(map.get(), nullptr, {});
        QTRY_VERIFY_WITH_TIMEOUT(showsTiles(*view, QStringLiteral("mapview-offline")), BusyMachine::TimeoutMs);

        m_settings->set_nightModeEnabled(true);
        // Switching to the map already shown still raises the tile version, so tiles are asked for
        // again under the changed setting.
        engine->switchMap(map.get(), nullptr, {});
        QTRY_VERIFY_WITH_TIMEOUT(showsTiles(*view, QStringLiteral("mapview-night"), true), BusyMachine::TimeoutMs);
        m_settings->set_nightModeEnabled(false);
        engine->switchMap(map.get(), nullptr, {});
        QTRY_VERIFY_WITH_TIMEOUT(showsTiles(*view, QStringLiteral("mapview-day")), BusyMachine::TimeoutMs);
        // Time for a request that must not go out.
        QTest::qWait(300);
        // The lambda holds a reference to a local variable, while the network manager outlives
        // this function.
        disconnect(counting);
        QCOMPARE(networkReplies, 0);
        // Slots run in declaration order, and the next test needs the server.
        QVERIFY(m_server.restart());
    }

    void resetsFromPoolJobsCrossPansAndSwitches()
    {
        const QString fileA = QStringLiteral("mapview-stress-a.sqlite");
        const QString fileB = QStringLiteral("mapview-stress-b.sqlite");
        removeCacheFile(fileA);
        removeCacheFile(fileB);
        std::unique_ptr<MapFileObject> mapA(onlineMap(11, tileTemplate(m_server.url()), fileA));
        std::unique_ptr<MapFileObject> mapB(onlineMap(12, tileTemplate(m_server.url()) + QStringLiteral("?b"), fileB));

        Engine *engine = nullptr;
        std::unique_ptr<QQuickView> view = openMapWindow(m_catcher, &engine);
        QVERIFY(view);
        QQuickItem *map = mapItem(*view);
        QList<int> versions;
        // With this as context the lambda runs in the test's own thread, even when a pool job
        // emits the signal, so the list needs no lock.
        connect(engine, &Engine::tileVersionChanged, this, [&] { versions.append(engine->tileVersion()); });

        engine->switchMap(mapA.get(), nullptr, {});
        // Read after the first switch, which is therefore not part of operations.
        const int start = engine->tileVersion();
        int operations = 0;
        QList<QFuture<void>> jobs;
        for (int round = 0; round < 24; ++round) {
            map->setProperty("center", QVariant::fromValue(QGeoCoordinate(-30.0 + 2.5 * round, -60.0 + 5.0 * round)));
            map->setProperty("zoomLevel", 1 + round % 4);
            if (round % 2 == 0) {
                // Both resets run beside the switch below, in no fixed order. They are counted
                // when started, which is enough because the total is compared only after they have
                // finished.
                jobs.append(QtConcurrent::run([engine] { engine->resetMap(); }));
                jobs.append(QtConcurrent::run([engine] { engine->resetStyle(); }));
                operations += 2;
            }
            engine->switchMap(round % 3 == 0 ? mapB.get() : mapA.get(), nullptr, {});
            ++operations;
            // Lets the view draw between the switches; the result does not depend on it.
            QTest::qWait(40);
        }
        for (QFuture<void> &job : jobs)
            job.waitForFinished();
        // Delivers what the finished jobs queued for this thread, before the last switch and the
        // count.
        QCoreApplication::processEvents();

        engine->switchMap(mapA.get(), nullptr, {});
        ++operations;
        // The 12 even rounds give 24 resets, the 24 rounds give 24 switches, and the last switch
        // makes 49. A lost or doubled increment breaks the equality.
        QCOMPARE(engine->tileVersion(), start + operations);
        for (int i = 1; i < versions.size(); ++i)
            QVERIFY2(versions.at(i) > versions.at(i - 1), qPrintable(QString::number(versions.at(i))));

        // The last round left the map at (27.5, 55) and zoom 4, where the probe points would not
        // meet their tiles.
        map->setProperty("center", QVariant::fromValue(QGeoCoordinate(0, 0)));
        map->setProperty("zoomLevel", 1);
        QTRY_VERIFY_WITH_TIMEOUT(showsTiles(*view, QStringLiteral("mapview-after-resets")), BusyMachine::TimeoutMs);
        view.reset();
        QThreadPool::globalInstance()->waitForDone();
        for (const QString &file : {fileA, fileB})
            QCOMPARE(runSqlite3(cacheFilePath(file), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestMapView)
#include "tst_mapview.moc"
