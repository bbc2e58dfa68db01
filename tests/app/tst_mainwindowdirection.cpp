// The direction marker of the main window while a track records, under Xvfb:
// positions with a course come in over the program's position server on
// loopback, and pixel probes of the window find the blue arrow centred on
// the position, its tip on the side of the course (0° up, 90° right, 180°
// down, 270° left). Screenshots stay in the test output folder.

#include "AppTestSupport.h"
#include "MainWindowTestSupport.h"

#include <LocationManager.h>

#include <QDir>
#include <QGeoCoordinate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtMath>
#include <QtPlugin>

#include <cmath>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// The colour of the built-in direction marker's arrow.
const QColor arrowColour(30, 100, 200);

bool isArrow(QRgb pixel)
{
    return qAbs(qRed(pixel) - arrowColour.red()) <= 12 && qAbs(qGreen(pixel) - arrowColour.green()) <= 12
        && qAbs(qBlue(pixel) - arrowColour.blue()) <= 12;
}

/// The middle of the arrow pixels of @p shot within @p reach pixels of @p centre, from @p centre; their number in @p count.
QPointF arrowMiddle(const QImage &shot, const QPointF &centre, int reach, int *count)
{
    QPointF sum;
    *count = 0;
    for (int y = qRound(centre.y()) - reach; y <= qRound(centre.y()) + reach; ++y) {
        for (int x = qRound(centre.x()) - reach; x <= qRound(centre.x()) + reach; ++x) {
            if (shot.valid(x, y) && isArrow(shot.pixel(x, y))) {
                sum += QPointF(x + 0.5, y + 0.5) - centre;
                ++*count;
            }
        }
    }
    return *count > 0 ? sum / *count : QPointF();
}

/// Whether the pixel of @p shot @p distance pixels from @p centre towards the course @p course is the arrow's.
bool arrowTowards(const QImage &shot, const QPointF &centre, int course, double distance)
{
    const double radians = qDegreesToRadians(double(course));
    const QPointF probe = centre + distance * QPointF(std::sin(radians), -std::cos(radians));
    const QPoint pixel(int(std::floor(probe.x())), int(std::floor(probe.y())));
    return shot.valid(pixel) && isArrow(shot.pixel(pixel));
}

} // namespace

class TestMainWindowDirection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    GlobalSettings *m_settings = nullptr;
    std::unique_ptr<MainAppObject> m_app;
    QQuickWindow *m_window = nullptr;
    GlobalMapHandler *m_handler = nullptr;
    LocationManager *m_location = nullptr;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }

    /// Sends one position with the course @p course to the program's position server; its answer.
    QByteArray sendPosition(double latitude, double longitude, qint64 seconds, int course)
    {
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/?lat=%2&lon=%3&ts=%4&hacc=5&dir=%5")
                           .arg(m_port)
                           .arg(latitude, 0, 'f', 6)
                           .arg(longitude, 0, 'f', 6)
                           .arg(seconds)
                           .arg(course));
        std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(5000))
            return QByteArray();
        return reply->readAll();
    }

    /// Where the map draws @p coordinate in the window.
    QPointF onScreen(const QGeoCoordinate &coordinate) const
    {
        QQuickItem *map = item("mapNormal");
        QPointF point;
        QMetaObject::invokeMethod(map, "fromCoordinate", Q_RETURN_ARG(QPointF, point),
                                  Q_ARG(QGeoCoordinate, coordinate), Q_ARG(bool, false));
        return map->mapToScene(point);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        qApp->setQuitOnLastWindowClosed(false);
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            m_port = probe.serverPort();
        }
        m_settings = GlobalSettings::getInstance();
        m_settings->set_lastMapId(-1);
        m_settings->set_gpsSource(QStringLiteral("webserver_source"));
        m_settings->set_gpsCOMPort(QString::number(m_port));
        // Only the first position of the recording is kept: the ring that
        // marks the last recorded point stays there, away from the positions
        // the arrow is probed at.
        m_settings->set_minGpsDistance(1000000);
        m_settings->set_minGpsInterval(0);
        m_settings->set_showMetadataPageOnCreateNewTrack(false);
        QVERIFY(m_settings->showDirectionMarkerIcon());
        m_window = start(m_app);
        QVERIFY(m_window);
        QVERIFY(waitForMapLayers(m_window));
        m_handler = handlerOf(m_window);
        m_location = m_handler->getLocationManager();
        item("mapNormal")->setProperty("zoomLevel", 14);
    }

    void cleanupTestCase() { m_app.reset(); }

    void theMarkerSitsOnThePositionAndPointsAlongTheCourse_data()
    {
        QTest::addColumn<int>("course");
        QTest::newRow("north") << 0;
        QTest::newRow("east") << 90;
        QTest::newRow("south") << 180;
        QTest::newRow("west") << 270;
    }

    void theMarkerSitsOnThePositionAndPointsAlongTheCourse()
    {
        QFETCH(int, course);
        static qint64 seconds = 1700000000;
        if (!m_location->isRecording()) {
            // The record button, as a user starts a new track.
            click(item("recordButton"));
            QTRY_VERIFY(m_location->isRecording());
            QCOMPARE(sendPosition(48.0, 16.0, ++seconds, 0), QByteArray("{\"result\":\"ok\"}"));
            QTRY_COMPARE(m_location->getLastPosition(), QGeoCoordinate(48.0, 16.0));
        }
        const QGeoCoordinate position(48.2081 + course * 0.0001, 16.3738);
        QCOMPARE(sendPosition(position.latitude(), position.longitude(), ++seconds, course),
                 QByteArray("{\"result\":\"ok\"}"));
        QTRY_COMPARE(m_location->heading(), course);
        QTRY_COMPARE(m_location->lastPosition(), position);
        QQuickItem *marker = item("directionMarker");
        QTRY_VERIFY(marker->isVisible());
        QVERIFY(waitUntilSettled(marker));

        const QImage shot = grabWhenSettled(m_window);
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        shot.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/direction-marker-%1.png").arg(course));
        const QPointF centre = onScreen(position);
        const double size = m_settings->directionMarkerIconSize();
        // The arrow points up in its picture, its tip half its size above the
        // middle; behind the middle it is cut in, and it is narrow near the
        // tip. Probes a third of its size from the position's centre find it
        // towards the course only.
        QStringList probes;
        QStringList arrowAt;
        for (const int towards : {0, 90, 180, 270}) {
            const bool arrow = arrowTowards(shot, centre, towards, size * 0.3);
            probes << QStringLiteral("%1°: %2").arg(towards).arg(arrow ? "arrow" : "no arrow");
            if (arrow)
                arrowAt << QString::number(towards);
        }
        int pixels = 0;
        // Far enough around the position to see an arrow drawn beside it.
        const QPointF middle = arrowMiddle(shot, centre, qRound(2 * size), &pixels);
        const QByteArray found = QStringLiteral("position at %1,%2; at the centre: %3; probes %4; %5 arrow pixels, "
                                                "their middle at %6,%7 from the position")
                                     .arg(centre.x()).arg(centre.y())
                                     .arg(arrowTowards(shot, centre, 0, 0) ? "arrow" : "no arrow")
                                     .arg(probes.join(QStringLiteral(", "))).arg(pixels)
                                     .arg(middle.x(), 0, 'f', 1).arg(middle.y(), 0, 'f', 1)
                                     .toUtf8();
        QVERIFY2(pixels > size * size / 8, found.constData());
        // Centred: on the position's centre, its middle within a tenth of its size of it.
        QVERIFY2(arrowTowards(shot, centre, 0, 0), found.constData());
        QVERIFY2(std::hypot(middle.x(), middle.y()) <= size / 10, found.constData());
        // The tip on the course's side.
        QVERIFY2(arrowAt == QStringList{QString::number(course)}, found.constData());
    }
};

QTEST_MAIN(TestMainWindowDirection)
#include "tst_mainwindowdirection.moc"
