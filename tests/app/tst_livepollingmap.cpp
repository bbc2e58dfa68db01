// The map elements of polled users on a QML Map (Qt's "itemsoverlay"
// plugin, under Xvfb): a user drawn as a circle and one drawn as an image
// that the loopback server serves, each with its line; the screenshot is
// kept in the test output. Stopping the service takes both off the map. A
// user whose image is refused or does not load keeps the circle, and its
// marker shows the user's name when pressed.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "LoopbackHttpServer.h"
#include "QuickClicks.h"
#include "WarningRecorder.h"

#include <AbstractLivePollingService.h>
#include <LivePollingServiceUser.h>
#include <OmbrelinQmlResources.h>
#include <OnlineLivePollingService.h>
#include <QQmlObjectListModel.h>
#include <QmlTypeRegistration.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char windowQml[] = R"(
import QtQuick 2.12
import QtQuick.Window 2.12
import QtLocation 5.12
import QtPositioning 5.12

Window {
    width: 400
    height: 300
    visible: true
    color: "white"
    Map {
        id: map
        objectName: "map"
        anchors.fill: parent
        plugin: Plugin { name: "itemsoverlay" }
        color: "white"
        copyrightsVisible: false
        center: QtPositioning.coordinate(48.2, 16.37)
        zoomLevel: 14
    }
    Component {
        id: trackComponent
        LivePollingTrack {}
    }
    Connections {
        target: GlobalMapHandler
        function onAddNewLivePollingUser(user) { trackComponent.createObject(map, {map: map, user: user}) }
    }
}
)";

/// The pixels of @p image within a small distance of @p colour.
int pixelsNear(const QImage &image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                    + qAbs(pixel.blue() - colour.blue()) < 40)
                ++count;
        }
    }
    return count;
}

QByteArray markerPng()
{
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(QColor(255, 140, 0));
    QPainter painter(&image);
    painter.fillRect(10, 10, 10, 10, Qt::black);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

class TestLivePollingMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void twoUsersOnTheMap();
    void aUserWithoutItsImageKeepsTheCircle_data();
    void aUserWithoutItsImageKeepsTheCircle();

private:
    QImage grab(QQuickItem *item);
    /// Shows the test window of @p app; its map, drawn, or null.
    QQuickItem *showMap(MapHandlerFixture &app);
    /// Starts the polling service of @p app against @p path of the loopback server.
    OnlineLivePollingService *startPolling(MapHandlerFixture &app, const QString &path);

    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
};

void TestLivePollingMap::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    initOmbrelinQmlResources();
    registerOmbrelinQmlTypes();
}

QImage TestLivePollingMap::grab(QQuickItem *item)
{
    QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result)
        return {};
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait(BusyMachine::TimeoutMs))
        return {};
    return result->image().convertToFormat(QImage::Format_RGB32);
}

QQuickItem *TestLivePollingMap::showMap(MapHandlerFixture &app)
{
    app.engine.rootContext()->setContextProperty(QStringLiteral("GlobalSettings"), GlobalSettings::getInstance());
    app.engine.rootContext()->setContextProperty(QStringLiteral("GlobalMapHandler"), &app.handler);
    app.engine.loadData(windowQml, QUrl(QStringLiteral("qrc:/qml/livepolling_test.qml")));
    if (app.engine.rootObjects().size() != 1)
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(app.engine.rootObjects().first());
    if (!window || !QTest::qWaitForWindowExposed(window, BusyMachine::TimeoutMs))
        return nullptr;
    auto *map = window->findChild<QQuickItem *>(QStringLiteral("map"));
    if (!map || !QTest::qWaitFor([map] { return map->property("mapReady").toBool(); }, BusyMachine::TimeoutMs))
        return nullptr;
    return map;
}

OnlineLivePollingService *TestLivePollingMap::startPolling(MapHandlerFixture &app, const QString &path)
{
    app.handler.uiIsInitialized();
    auto *polling = qobject_cast<OnlineLivePollingService *>(app.handler.getLivePollingServices()->toList().first());
    polling->set_url(m_server.url().toString() + path + QStringLiteral("?tf={tf}"));
    polling->startService();
    return polling;
}

void TestLivePollingMap::twoUsersOnTheMap()
{
    const QString image = m_server.url(QStringLiteral("/marker.png")).toString();
    m_server.route(QStringLiteral("/marker.png"), LoopbackHttpServer::Response::withBody("image/png", markerPng()));
    const QByteArray reply = QStringLiteral(R"([
        {"uid":1,"name":"Anna","color":"#0000ff","type":"circle",
         "pois":[{"lat":48.197,"lon":16.36},{"lat":48.199,"lon":16.362},{"lat":48.201,"lon":16.361}]},
        {"uid":2,"name":"<b>Ben</b>","color":"#00b000","type":"image","image":"%1",
         "pois":[{"lat":48.203,"lon":16.375},{"lat":48.2,"lon":16.378},{"lat":48.198,"lon":16.382}]}])")
                                 .arg(image)
                                 .toUtf8();
    m_server.route(QStringLiteral("/poll"), LoopbackHttpServer::Response::withBody("application/json", reply));

    MapHandlerFixture app;
    QQuickItem *map = showMap(app);
    QVERIFY(map);
    OnlineLivePollingService *polling = startPolling(app, QStringLiteral("/poll"));
    QTRY_COMPARE(polling->users().size(), 2);
    // The image arrives from the server after the users.
    QVERIFY(m_server.waitForRequests(2));
    QTRY_VERIFY_WITH_TIMEOUT(pixelsNear(grab(map), QColor(255, 140, 0)) > 300, BusyMachine::TimeoutMs);

    const QImage shot = grab(map);
    QVERIFY(!shot.isNull());
    QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
    QVERIFY(shot.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/live-polling-users.png")));
    // The circle and the blue line, the image (orange and black) and the green line.
    QVERIFY2(pixelsNear(shot, QColor(0, 0, 255)) > 400, "no circle and line of the first user");
    QVERIFY2(pixelsNear(shot, QColor(255, 140, 0)) > 300, "no image marker of the second user");
    QVERIFY2(pixelsNear(shot, QColor(0, 176, 0)) > 100, "no line of the second user");

    // Stopped, both users leave the map.
    polling->stopService();
    QTRY_COMPARE(pixelsNear(grab(map), QColor(0, 0, 255)), 0);
    QTRY_COMPARE(pixelsNear(grab(map), QColor(255, 140, 0)), 0);
}

void TestLivePollingMap::aUserWithoutItsImageKeepsTheCircle_data()
{
    QTest::addColumn<QString>("image");
    // The warning the image prints when it fails to load; empty when it is never asked for.
    QTest::addColumn<QString>("loadWarning");

    const QString markerFile = m_home.filePath(QStringLiteral("marker.png"));
    QFile file(markerFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(markerPng()) > 0);
    file.close();
    m_server.route(QStringLiteral("/notanimage.png"), LoopbackHttpServer::Response::withBody("text/html", "<html></html>"));

    QTest::newRow("a resource of the program") << QStringLiteral("qrc:/caticons/undefined.png") << QString();
    QTest::newRow("a file on this machine") << QUrl::fromLocalFile(markerFile).toString() << QString();
    QTest::newRow("an image the server does not have")
        << m_server.url(QStringLiteral("/missing.png")).toString() << QStringLiteral("Not Found");
    QTest::newRow("no image at the address")
        << m_server.url(QStringLiteral("/notanimage.png")).toString() << QStringLiteral("Error decoding");
}

void TestLivePollingMap::aUserWithoutItsImageKeepsTheCircle()
{
    QFETCH(QString, image);
    QFETCH(QString, loadWarning);
    const QString reply = QStringLiteral(R"([{"uid":3,"name":"Carla <i>K</i>","color":"#0000ff","type":"image",
                                             "image":"%1","pois":[{"lat":48.2,"lon":16.37}]}])")
                              .arg(image);
    m_server.route(QStringLiteral("/pollimage"),
                   LoopbackHttpServer::Response::withBody("application/json", reply.toUtf8()));
    m_server.clearRequests();

    WarningRecorder warnings;
    MapHandlerFixture app;
    QQuickItem *map = showMap(app);
    QVERIFY(map);
    OnlineLivePollingService *polling = startPolling(app, QStringLiteral("/pollimage"));
    QTRY_COMPARE(polling->users().size(), 1);
    QCOMPARE(polling->users().begin().value()->shapeType(), LivePollingServiceUser::ShapeType_Image);
    if (!loadWarning.isEmpty())
        QTRY_VERIFY(!warnings.warnings().filter(loadWarning).isEmpty());

    // The circle in the user's colour, where the user is; nothing of the file's image.
    QTRY_VERIFY_WITH_TIMEOUT(pixelsNear(grab(map), QColor(0, 0, 255)) > 400, BusyMachine::TimeoutMs);
    const QImage shot = grab(map);
    QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
    QVERIFY(shot.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/live-polling-default-marker-%1.png")
                          .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))));
    const QPoint centre(map->width() / 2, map->height() / 2);
    QCOMPARE(shot.pixelColor(centre), QColor(0, 0, 255));
    QCOMPARE(pixelsNear(shot, QColor(255, 140, 0)), 0);

    // Pressed, it names the user as the reply wrote it.
    QSignalSpy messages(&app.handler, &GlobalMapHandler::showGlobalMessageBox);
    CHECKED(QuickClicks::clickAt(map, centre));
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages.first().at(0).toString(), QStringLiteral("Carla <i>K</i>"));
    QCOMPARE(messages.first().at(1).toString(), QStringLiteral("Details"));
    polling->stopService();
    QTRY_COMPARE(pixelsNear(grab(map), QColor(0, 0, 255)), 0);
    // The only warning is the one of the image that did not load.
    for (const QString &warning : warnings.warnings())
        QVERIFY2(!loadWarning.isEmpty() && warning.contains(loadWarning), qPrintable(warning));
}

QTEST_MAIN(TestLivePollingMap)
#include "tst_livepollingmap.moc"
