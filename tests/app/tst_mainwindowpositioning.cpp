// The position in the main window of the real start-up under Xvfb, fed by
// the HTTP position server on loopback: the tracking button and the view that
// follows the position, measuring from the position to the map centre, the
// trip computer and its settings, the GPS settings with their icon picker,
// and the direction marker while a track records, found with pixel probes.

#include "BusyMachine.h"
#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "MainWindowTestSupport.h"
#include "NearestViewTestSupport.h"
#include "PtyPair.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <GlobalLanguageHandler.h>
#include <LocationManager.h>
#include <SerialPositionSource.h>
#include <TripComputerField.h>
#include <TripComputerObject.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtMath>
#include <QtPlugin>

#include <cmath>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// Whether @p pixel has the colour of the built-in direction marker's arrow.
bool isArrow(QRgb pixel)
{
    return qAbs(qRed(pixel) - 30) <= 12 && qAbs(qGreen(pixel) - 100) <= 12 && qAbs(qBlue(pixel) - 200) <= 12;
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

class TestMainWindowPositioning : public MainWindowTest
{
    Q_OBJECT

    GlobalSettings *m_settings = nullptr;
    LocationManager *m_location = nullptr;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QObject *root() const { return m_window; }
    QQuickItem *currentPage() const
    {
        return item("pageStack")->property("currentItem").value<QQuickItem *>();
    }
    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }
    QGeoCoordinate mapCenter() const { return item("mapNormal")->property("center").value<QGeoCoordinate>(); }

    /// Sends one position to the program's position server, with a course unless @p course is negative; its answer.
    QByteArray sendPosition(double latitude, double longitude, qint64 seconds, double accuracy = 5, int course = -1)
    {
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/?lat=%2&lon=%3&ts=%4&hacc=%5")
                           .arg(m_port)
                           .arg(latitude, 0, 'f', 6)
                           .arg(longitude, 0, 'f', 6)
                           .arg(seconds)
                           .arg(accuracy)
                       + (course < 0 ? QString() : QStringLiteral("&dir=%1").arg(course)));
        std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(BusyMachine::TimeoutMs))
            return QByteArray();
        return reply->readAll();
    }

    /// Empty when the view stands at @p zoom as near to @p place as that zoom allows.
    QString nearestViewProblem(const QGeoCoordinate &place, double zoom) const
    {
        return NearestViewTestSupport::nearestViewProblem(item("mapNormal"), place, zoom);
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

    void openSettingsView(const QString &label)
    {
        QVariant page;
        QMetaObject::invokeMethod(root(), "openPage", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/SettingsPage.qml")), Q_ARG(QVariant, false));
        QTRY_VERIFY(pagesAt(2));
        auto *model = currentPage()->property("menuModel").value<BaseMenuItemListModel *>();
        QVERIFY(model);
        int row = -1;
        for (int index = 0; index < model->count(); ++index) {
            if (model->at(index)->label() == label)
                row = index;
        }
        QVERIFY2(row >= 0, qPrintable(label));
        QMetaObject::invokeMethod(currentPage(), "selectEntry", Q_ARG(QVariant, row));
        QTRY_COMPARE(currentPage()->property("title").toString(), label);
    }

    /// Keeps the window's picture as @p name in the test output.
    void saveScreenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

    void closePage()
    {
        QMetaObject::invokeMethod(currentPage(), "close");
        QTRY_VERIFY(pagesAt(1));
    }

    /// The trip computer's cells as "header=value", while the panel shows.
    QStringList tripCells() const
    {
        QStringList cells;
        QQuickItem *panel = item("tripComputerPanel");
        if (!panel)
            return cells;
        QList<QQuickItem *> pending = {panel};
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            if (candidate->objectName() == QLatin1String("tripComputerCell") && candidate->isVisible()) {
                cells << item("tripComputerHeader", candidate)->property("text").toString() + QLatin1Char('=')
                        + item("tripComputerValue", candidate)->property("text").toString();
            }
            pending += candidate->childItems();
        }
        return cells;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        m_port = freePositionPort();
        QVERIFY(m_port);
        m_settings = GlobalSettings::getInstance();
        m_settings->set_lastMapId(-1);
        // The program starts with the position server on a free port.
        takePositionsFromServer(m_settings, m_port);
        QVERIFY(startMainWindow());
        m_location = locationManagerOf(m_window);
        QVERIFY(m_location);
        item("mapNormal")->setProperty("zoomLevel", 14);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void trackingFollowsThePositionUntilSwitchedOff()
    {
        QQuickItem *button = item("trackingButton");
        QVERIFY(button->isVisible());
        QVERIFY(!button->property("checked").toBool());
        // Without a position neither measuring is offered.
        QVERIFY(!item("toolbarMeasure")->isVisible());

        CHECKED(click(button));
        QTRY_VERIFY(m_location->isTracking());
        QVERIFY(button->property("checked").toBool());
        QCOMPARE(sendPosition(48.2081, 16.3738, 1700000000, 30), QByteArray("{\"result\":\"ok\"}"));
        QTRY_VERIFY(m_location->lastPosition().isValid());
        QTRY_VERIFY(mapCenter().distanceTo(QGeoCoordinate(48.2081, 16.3738)) < 1);
        QQuickItem *circle = item("positionCircle");
        QVERIFY(circle->isVisible());
        QCOMPARE(circle->property("radius").toDouble(), 30.0);
        QVERIFY(circle->property("center").value<QGeoCoordinate>().distanceTo(QGeoCoordinate(48.2081, 16.3738)) < 1);

        // The view follows the next position; an accuracy below 10 m still draws 10 m.
        QCOMPARE(sendPosition(48.2090, 16.3750, 1700000001, 3), QByteArray("{\"result\":\"ok\"}"));
        QTRY_VERIFY(mapCenter().distanceTo(QGeoCoordinate(48.2090, 16.3750)) < 1);
        QTRY_COMPARE(circle->property("radius").toDouble(), 10.0);

        // Switched off, the server no longer listens and the view stays.
        CHECKED(click(button));
        QTRY_VERIFY(!m_location->isTracking());
        QVERIFY(!button->property("checked").toBool());
        item("mapNormal")->setProperty("center", QVariant::fromValue(QGeoCoordinate(48.0, 16.0)));
        QCOMPARE(sendPosition(48.3, 16.5, 1700000002), QByteArray());
        QCOMPARE(mapCenter(), QGeoCoordinate(48.0, 16.0));

        // Checking it again centres the map on the last position at once.
        CHECKED(click(button));
        QTRY_VERIFY(m_location->isTracking());
        QTRY_VERIFY(mapCenter().distanceTo(QGeoCoordinate(48.2090, 16.3750)) < 1);
        CHECKED(click(button));
        QTRY_VERIFY(!m_location->isTracking());
    }

    void followingKeepsTheZoom_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::newRow("86 degrees north") << 86.0;
        QTest::newRow("89.99 degrees north") << 89.99;
        QTest::newRow("89.99 degrees south") << -89.99;
    }

    /// A position that cannot be the middle of the view at the zoom in force, the one the tracking button
    /// starts from or a followed one, takes the view as near as that zoom allows; the zoom stays, and the
    /// next position is the middle at that zoom.
    void followingKeepsTheZoom()
    {
        QFETCH(double, latitude);
        QQuickItem *map = item("mapNormal");
        QQuickItem *button = item("trackingButton");
        const double zoomBefore = map->property("zoomLevel").toDouble();
        const auto stop = qScopeGuard([&] {
            if (m_location->isTracking())
                CHECKED(click(button));
            QTRY_VERIFY(!m_location->isTracking());
            map->setProperty("zoomLevel", zoomBefore);
        });
        map->setProperty("zoomLevel", 5);
        QTRY_COMPARE(map->property("zoomLevel").toDouble(), 5.0);
        static qint64 seconds = 1700001000;
        const QGeoCoordinate polar(latitude, 15.6267);
        const QGeoCoordinate town(59.9139, 10.7522);
        QString problem;
        // The last position lies near the pole, taken while tracking, which then stops; the view looks elsewhere.
        CHECKED(click(button));
        QTRY_VERIFY(m_location->isTracking());
        QCOMPARE(sendPosition(polar.latitude(), polar.longitude(), ++seconds), QByteArray("{\"result\":\"ok\"}"));
        QTRY_VERIFY(m_location->lastPosition().distanceTo(polar) < 1);
        CHECKED(click(button));
        QTRY_VERIFY(!m_location->isTracking());
        map->setProperty("center", QVariant::fromValue(town));
        QTRY_VERIFY(mapCenter().distanceTo(town) < 1);
        QCOMPARE(map->property("zoomLevel").toDouble(), 5.0);
        // The button starts from that position: the view goes as near as zoom 5 allows.
        CHECKED(click(button));
        QTRY_VERIFY(m_location->isTracking());
        QTRY_VERIFY2((problem = nearestViewProblem(polar, 5)).isEmpty(),
                     qPrintable(QStringLiteral("the tracking button pressed near the pole: ") + problem));

        // Followed from an ordinary position to the pole.
        QCOMPARE(sendPosition(town.latitude(), town.longitude(), ++seconds), QByteArray("{\"result\":\"ok\"}"));
        QTRY_VERIFY2((problem = nearestViewProblem(town, 5)).isEmpty() && mapCenter().distanceTo(town) < 1,
                     qPrintable(problem));
        QCOMPARE(sendPosition(polar.latitude(), polar.longitude(), ++seconds), QByteArray("{\"result\":\"ok\"}"));
        QTRY_VERIFY(m_location->lastPosition().distanceTo(polar) < 1);
        QTRY_VERIFY2((problem = nearestViewProblem(polar, 5)).isEmpty(), qPrintable(problem));
        // The scale bar tells kilometres, as at zoom 5 it does.
        QVERIFY2(item("scaleBarText")->property("text").toString().endsWith(QLatin1String("km")),
                 qPrintable(item("scaleBarText")->property("text").toString()));
        CHECKED(saveScreenshot(QStringLiteral("following-near-the-pole-%1").arg(latitude > 0 ? QStringLiteral("north")
                                                                                             : QStringLiteral("south"))));

        QCOMPARE(sendPosition(town.latitude(), town.longitude(), ++seconds), QByteArray("{\"result\":\"ok\"}"));
        QTRY_VERIFY2((problem = nearestViewProblem(town, 5)).isEmpty() && mapCenter().distanceTo(town) < 1,
                     qPrintable(problem));
    }

    void measuringShowsTheDistanceFromThePositionToTheCentre()
    {
        QVERIFY(m_location->lastPosition().isValid());
        m_settings->set_showCenterCross(false);
        QQuickItem *button = item("toolbarMeasure");
        QTRY_VERIFY(button->isVisible());
        QVERIFY(!item("centerCross")->isVisible());
        QVERIFY(!item("distanceLabel")->isVisible());

        CHECKED(click(button));
        QTRY_VERIFY(root()->property("measuring").toBool());
        QVERIFY(button->property("checked").toBool());
        QVERIFY(item("centerCross")->isVisible());
        QQuickItem *label = item("distanceLabel");
        QVERIFY(label->isVisible());
        // The label sits just above the cross.
        QCOMPARE(label->y() + label->height(), item("centerCross")->y());

        const QGeoCoordinate position = m_location->lastPosition();
        auto *units = qmlEngine(m_window)->rootContext()->contextProperty(QStringLiteral("MapUnitsHandler")).value<MapUnitsHandler *>();
        QVERIFY(units);
        for (double metresNorth : {1500.0, 250.0}) {
            const QGeoCoordinate centre = position.atDistanceAndAzimuth(metresNorth, 0);
            item("mapNormal")->setProperty("center", QVariant::fromValue(centre));
            const int metres = int(position.distanceTo(mapCenter()));
            QTRY_COMPARE(label->property("text").toString(), units->getStringForDistance(metres));
        }
        const QString nearText = label->property("text").toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^2[45]\\d m$")).match(nearText).hasMatch(), qPrintable(nearText));

        // The right menu's entry says what it does now, and stops it.
        CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Stop measure")));
        QTRY_VERIFY(!root()->property("measuring").toBool());
        QVERIFY(!item("centerCross")->isVisible());
        QVERIFY(!item("distanceLabel")->isVisible());
        QVERIFY(!button->property("checked").toBool());

        // Started again from the menu, the label shows the distance at once.
        CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Measure distance")));
        QTRY_VERIFY(root()->property("measuring").toBool());
        QCOMPARE(label->property("text").toString(), nearText);
        CHECKED(click(button));
        QTRY_VERIFY(!root()->property("measuring").toBool());
    }

    void tripComputerShowsTheFiguresAndFollowsItsSettings()
    {
        QVERIFY(!m_settings->tripComputerVisible());
        QVERIFY(!item("tripComputerPanel"));
        CHECKED(click(item("tripComputerButton")));
        QVERIFY(m_settings->tripComputerVisible());
        QTRY_VERIFY(item("tripComputerPanel") && item("tripComputerPanel")->isVisible());
        // The default cells, in order, without a track.
        QTRY_COMPARE(tripCells(), (QStringList{QStringLiteral("Duration=00:00:00"), QStringLiteral("Distance (km)=0"),
                                               QStringLiteral("Altitude (m)=0"), QStringLiteral("Speed (km/h)=0"),
                                               QStringLiteral("Direction (°)=0"), QStringLiteral("Heart rate (BPM)=0")}));

        // The settings choose the figure of a cell; the panel follows at once.
        CHECKED(openSettingsView(QStringLiteral("Trip computer")));
        QQuickItem *thirdBox = nullptr;
        QTRY_VERIFY([&] {
            int seen = 0;
            QList<QQuickItem *> pending = {currentPage()};
            while (!pending.isEmpty()) {
                QQuickItem *candidate = pending.takeFirst();
                if (candidate->objectName() == QLatin1String("tripComputerFieldBox") && seen++ == 2)
                    thirdBox = candidate;
                pending += candidate->childItems();
            }
            return thirdBox != nullptr;
        }());
        QCOMPARE(thirdBox->property("currentIndex").toInt(), 2);
        QCOMPARE(thirdBox->property("count").toInt(), 7);
        thirdBox->setProperty("currentIndex", 6);
        QMetaObject::invokeMethod(thirdBox, "activated", Q_ARG(int, 6));
        QCOMPARE(m_settings->tripComputerValues.value(2), 6);
        CHECKED(closePage());
        QTRY_COMPARE(tripCells().value(2), QStringLiteral("Cadence (RPM)=0"));

        CHECKED(click(item("tripComputerButton")));
        QVERIFY(!m_settings->tripComputerVisible());
        QTRY_VERIFY(!item("tripComputerPanel"));
    }

    void gpsSettingsChooseTheSourceAndItsRemoteAccess()
    {
        CHECKED(openSettingsView(QStringLiteral("GPS settings")));
        QQuickItem *remote = nullptr;
        QTRY_VERIFY((remote = item("gpsWebserverAllowRemoteSwitch")));
        QQuickItem *port = item("gpsPortField");
        QQuickItem *sourceBox = item("gpsSourceBox");
        // The position server's port, and beside it whether other devices may send.
        QCOMPARE(sourceBox->property("currentText").toString(), QStringLiteral("Positions sent over HTTP"));
        QVERIFY(remote->isVisible());
        QVERIFY(port->isVisible());
        QCOMPARE(port->property("text").toString(), QString::number(m_port));
        QVERIFY(!remote->property("checked").toBool());
        QVERIFY(!item("gpsBaudRateBox")->isVisible());

        // The serial receiver has a port and a baud rate, but no network.
        const QStringList sources = item("gpsSettings")->property("sources").toStringList();
        sourceBox->setProperty("currentIndex", sources.indexOf(QStringLiteral("serial_device")));
        QVERIFY(!remote->isVisible());
        QVERIFY(port->isVisible());
        QVERIFY(item("gpsBaudRateBox")->isVisible());
        sourceBox->setProperty("currentIndex", sources.indexOf(QStringLiteral("default")));
        QVERIFY(!port->isVisible());
        sourceBox->setProperty("currentIndex", sources.indexOf(QStringLiteral("webserver_source")));

        // Using the source while the position is followed stores the choice,
        // and the new server answers on the new port at once.
        const quint16 newPort = freePositionPort();
        QVERIFY(newPort);
        m_location->startTracking();
        QCOMPARE(sendPosition(47.5, 15.5, 1700000050), QByteArray("{\"result\":\"ok\"}"));
        port->setProperty("text", QString::number(newPort));
        CHECKED(click(remote));
        QVERIFY(remote->property("checked").toBool());
        QVERIFY(!m_settings->gpsWebserverAllowRemote()); // only when the source is used
        CHECKED(click(item("gpsApplySourceButton")));
        QVERIFY(m_settings->gpsWebserverAllowRemote());
        QCOMPARE(m_settings->gpsCOMPort(), QString::number(newPort));
        QCOMPARE(m_settings->gpsSource(), QStringLiteral("webserver_source"));
        QVERIFY(m_location->isTracking());
        m_port = newPort;
        QCOMPARE(sendPosition(47.0, 15.0, 1700000100), QByteArray("{\"result\":\"ok\"}"));
        QTRY_COMPARE(m_location->lastPosition(), QGeoCoordinate(47.0, 15.0));
        m_location->stopTracking();

        // An unusable port is the position manager's message, shown by the window.
        port->setProperty("text", QStringLiteral("70000"));
        CHECKED(click(item("gpsApplySourceButton")));
        QQuickItem *message = item("messageDialog");
        QTRY_VERIFY(message->isVisible());
        QVERIFY(message->property("text").toString().contains(QStringLiteral("70000")));
        QMetaObject::invokeMethod(message, "reject");
        QTRY_VERIFY(!message->isVisible());
    }

    void gpsSettingsPickTheDirectionMarkerIcon()
    {
        CHECKED(openSettingsView(QStringLiteral("GPS settings")));
        QCOMPARE(m_settings->directionMarkerIcon(), QStringLiteral("qrc:/caticons/location_dir_marker.png"));
        QQuickItem *button = item("directionMarkerIconButton");
        QVERIFY(button->isVisible());
        CHECKED(click(button));
        QQuickItem *picker = nullptr;
        QTRY_VERIFY((picker = item("iconPicker")) && picker->isVisible());
        QQuickItem *list = item("iconList", picker);
        QTRY_VERIFY(list->property("count").toInt() >= 6);

        // A click on the row of the second built-in marker, among the categories' icons, chooses it.
        const QString marker = QStringLiteral("qrc:/caticons/location_dir_marker_2.png");
        auto *icons = list->property("model").value<QAbstractItemModel *>();
        QVERIFY(icons);
        const int pathRole = icons->roleNames().key("path");
        int index = -1;
        for (int entry = 0; entry < icons->rowCount(); ++entry) {
            if (icons->index(entry, 0).data(pathRole).toString() == marker)
                index = entry;
        }
        QVERIFY(index >= 0);
        // Scrolled into view, then clicked right of the check box.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
        QQuickItem *row = nullptr;
        QTRY_VERIFY([&] {
            QList<QQuickItem *> pending = {list};
            while (!pending.isEmpty() && !row) {
                QQuickItem *candidate = pending.takeFirst();
                if (candidate->property("source").toString() == marker)
                    row = candidate->parentItem()->parentItem();
                pending += candidate->childItems();
            }
            return row && row->height() > 0;
        }());
        CHECKED(clickAt(row, QPointF(row->width() - 20, row->height() / 2)));
        QTRY_COMPARE(m_settings->directionMarkerIcon(), marker);
        QTRY_VERIFY(!item("iconPicker"));
        QCOMPARE(item("directionMarkerImage")->property("source").toUrl(),
                 QUrl(QStringLiteral("qrc:/caticons/location_dir_marker_2.png")));
        closePage();
    }

    void gpsSettingsNameTheSourcesAndKeepEachPortToItsSource()
    {
        // A serial receiver's port, as choosing the receiver before left it.
        m_settings->set_gpsCOMPort(QStringLiteral("/dev/pts/0"));
        CHECKED(openSettingsView(QStringLiteral("GPS settings")));
        QQuickItem *sourceBox = nullptr;
        QTRY_VERIFY((sourceBox = item("gpsSourceBox")));
        QQuickItem *port = item("gpsPortField");
        const QStringList sources = item("gpsSettings")->property("sources").toStringList();
        QCOMPARE(sources.mid(sources.size() - 2), (QStringList{"serial_device", "webserver_source"}));
        // The server's port is no device path.
        QCOMPARE(sourceBox->property("currentIndex").toInt(), sources.indexOf(QStringLiteral("webserver_source")));
        QVERIFY(port->isVisible());
        QCOMPARE(port->property("text").toString(), QString());

        const QList<QPair<QString, QString>> titles = {
            {"default", "The system's position service"},
            {"serial_device", "GPS receiver on a serial port (NMEA)"},
            {"webserver_source", "Positions sent over HTTP"},
        };
        for (const auto &title : titles) {
            sourceBox->setProperty("currentIndex", sources.indexOf(title.first));
            QCOMPARE(sourceBox->property("displayText").toString(), title.second);
        }
        sourceBox->setProperty("currentIndex", sources.indexOf(QStringLiteral("serial_device")));
        QCOMPARE(port->property("text").toString(), QStringLiteral("/dev/pts/0"));
        closePage();
    }

    void gpsSourceCannotChangeUnderARecording()
    {
        m_settings->set_showMetadataPageOnCreateNewTrack(false);
        QQuickItem *record = item("recordButton");
        // The server again, after the unusable port and the device path tried above.
        m_settings->set_gpsCOMPort(QString::number(m_port));
        QVERIFY(m_location->setGeoSource(QStringLiteral("webserver_source")));
        CHECKED(click(record));
        QTRY_VERIFY(m_location->isRecording());
        CHECKED(openSettingsView(QStringLiteral("GPS settings")));
        QQuickItem *apply = nullptr;
        QTRY_VERIFY((apply = item("gpsApplySourceButton")));
        QVERIFY(apply->isVisible());
        QVERIFY(!apply->isEnabled());
        QVERIFY(item("gpsSourceLockedLabel")->isVisible());
        const QGeoPositionInfoSource *source = m_location->findChildren<QGeoPositionInfoSource *>().last();
        CHECKED(QuickClicks::mouseAt(QTest::MouseClick, apply, QPointF(apply->width() / 2, apply->height() / 2), Qt::LeftButton,
                                     Qt::NoModifier, QuickClicks::Reach::InViewAtRestEvenDisabled));
        QCOMPARE(m_location->findChildren<QGeoPositionInfoSource *>().last(), source);
        QVERIFY(m_location->isRecording());
        CHECKED(saveScreenshot(QStringLiteral("gps-settings-while-recording")));
        CHECKED(closePage());

        CHECKED(click(record));
        QTRY_VERIFY(!m_location->isRecording());
        CHECKED(openSettingsView(QStringLiteral("GPS settings")));
        QTRY_VERIFY((apply = item("gpsApplySourceButton")));
        QVERIFY(apply->isEnabled());
        QVERIFY(!item("gpsSourceLockedLabel")->isVisible());
        closePage();
    }

    void aSourceChoiceThatFailsLeavesTheWorkingOneInForce()
    {
        PtyPair receiver;
        QVERIFY(receiver.isReady());
        // What the settings file on disk holds under @p key.
        const QString settingsFile = QSettings().fileName();
        const auto stored = [&settingsFile](const QString &key) {
            QFile file(settingsFile);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                return QStringLiteral("(no file)");
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (line.startsWith(key.toUtf8() + '='))
                    return QString::fromUtf8(line.mid(key.size() + 1));
            }
            return QStringLiteral("(no key)");
        };
        const auto sourceInForce = [this]() -> QGeoPositionInfoSource * {
            const QList<QGeoPositionInfoSource *> sources = m_location->findChildren<QGeoPositionInfoSource *>();
            return sources.size() == 1 ? sources.first() : nullptr;
        };

        // The receiver on its serial port, chosen on the page, works.
        CHECKED(openSettingsView(QStringLiteral("GPS settings")));
        QQuickItem *sourceBox = nullptr;
        QTRY_VERIFY((sourceBox = item("gpsSourceBox")));
        QQuickItem *port = item("gpsPortField");
        const QStringList sources = item("gpsSettings")->property("sources").toStringList();
        sourceBox->setProperty("currentIndex", sources.indexOf(QStringLiteral("serial_device")));
        port->setProperty("text", receiver.sourcePath());
        CHECKED(click(item("gpsApplySourceButton")));
        QTRY_VERIFY(qobject_cast<SerialPositionSource *>(sourceInForce()));
        QCOMPARE(stored(QStringLiteral("gpsSource")), QStringLiteral("serial_device"));
        QCOMPARE(stored(QStringLiteral("gpsCOMPort")), receiver.sourcePath());

        // The position server without a port fails, and says so.
        sourceBox->setProperty("currentIndex", sources.indexOf(QStringLiteral("webserver_source")));
        port->setProperty("text", QString());
        CHECKED(click(item("gpsApplySourceButton")));
        QQuickItem *message = item("messageDialog");
        QTRY_VERIFY(message->isVisible());
        QVERIFY2(message->property("text").toString().startsWith(QLatin1String("Error while starting position webserver.")),
                 qPrintable(message->property("text").toString()));
        CHECKED(saveScreenshot(QStringLiteral("gps-settings-failed-choice")));
        QMetaObject::invokeMethod(message, "reject");
        QTRY_VERIFY(!message->isVisible());

        // Stored, in force and shown: the receiver and its port, as before.
        QCOMPARE(stored(QStringLiteral("gpsSource")), QStringLiteral("serial_device"));
        QCOMPARE(stored(QStringLiteral("gpsCOMPort")), receiver.sourcePath());
        QCOMPARE(m_settings->gpsSource(), QStringLiteral("serial_device"));
        QCOMPARE(m_settings->gpsCOMPort(), receiver.sourcePath());
        QTRY_VERIFY(qobject_cast<SerialPositionSource *>(sourceInForce()));
        QVERIFY(qobject_cast<SerialPositionSource *>(sourceInForce())->isValid());
        QCOMPARE(sourceBox->property("currentIndex").toInt(), sources.indexOf(QStringLiteral("serial_device")));
        QCOMPARE(sourceBox->property("displayText").toString(), QStringLiteral("GPS receiver on a serial port (NMEA)"));
        QCOMPARE(port->property("text").toString(), receiver.sourcePath());
        CHECKED(saveScreenshot(QStringLiteral("gps-settings-after-failed-choice")));

        // The server again for whatever follows; the receiver goes with this test.
        m_settings->set_gpsCOMPort(QString::number(m_port));
        m_settings->set_gpsSource(QStringLiteral("webserver_source"));
        QVERIFY(m_location->setGeoSource(QStringLiteral("webserver_source")));
        closePage();
    }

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
        static qint64 seconds = 1700001000;
        if (!m_location->isRecording()) {
            // Only the first position of the recording is kept: the ring that
            // marks the last recorded point stays there, away from the
            // positions the arrow is probed at.
            m_settings->set_minGpsDistance(1000000);
            m_settings->set_showMetadataPageOnCreateNewTrack(false);
            // The built-in arrow, whose colour the probes know.
            m_settings->set_directionMarkerIcon(QStringLiteral("qrc:/caticons/location_dir_marker.png"));
            QVERIFY(m_settings->showDirectionMarkerIcon());
            // The record button, as a user starts a new track; the track recorded before is the current one.
            CHECKED(click(item("recordButton")));
            QQuickItem *options = m_window->findChild<QQuickItem *>(QStringLiteral("recordingOptionsDialog"));
            QTRY_VERIFY(options->isVisible());
            CHECKED(click(item("newTrackButton", options)));
            QTRY_VERIFY(m_location->isRecording());
            QCOMPARE(sendPosition(48.0, 16.0, ++seconds, 5, 0), QByteArray("{\"result\":\"ok\"}"));
            QTRY_COMPARE(m_location->getLastPosition(), QGeoCoordinate(48.0, 16.0));
        }
        const QGeoCoordinate position(48.2081 + course * 0.0001, 16.3738);
        QCOMPARE(sendPosition(position.latitude(), position.longitude(), ++seconds, 5, course),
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

QTEST_MAIN(TestMainWindowPositioning)
#include "tst_mainwindowpositioning.moc"
