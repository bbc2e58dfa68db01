// The main window's pictures and positions for other programs, and its record
// button, under Xvfb: screenshots of an MBTiles map saved through the file
// dialog by suffix, cancelled (also by Escape) or refused; a position on the clipboard; the
// record button without a source and with a current track; the database
// tools hidden while a track records; the picture of the map for the 3D view,
// the view asking to zoom in over the world, its keys, and its error without
// a map area.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "FileDialogAnswer.h"
#include "HeightFiles.h"
#include "MainAppObject.h"
#include "MainWindowTestSupport.h"
#include "MapViewTestSupport.h"
#include "MapManagerObject.h"
#include "TileFileFixtures.h"
#include "TrackManagerObject.h"

#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <LocationManager.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtPlugin>

#include <cmath>
#include <memory>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)
Q_IMPORT_PLUGIN(ScriptedPositionSourceFactory)

using namespace MainWindowTestSupport;
using namespace TileFileFixtures;

namespace {

constexpr int mapZoom = 3;

/// Each tile in a colour of its own; only the blue part is the same everywhere.
QColor tileColour(int x, int y)
{
    return QColor(30 * x, 30 * y, 200);
}

/// Whether @p colour is one of the map's.
bool isMapColour(const QColor &colour)
{
    return std::abs(colour.blue() - 200) <= 2;
}

bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

/// Every tile of zoom 3, so that the whole view shows the map.
bool writeTiledMap(const QString &path)
{
    QVector<StoredTile> tiles;
    for (int x = 0; x < (1 << mapZoom); ++x) {
        for (int y = 0; y < (1 << mapZoom); ++y)
            tiles.append({mapZoom, x, y, pngTile(tileColour(x, y))});
    }
    return writeMBTiles(path, tiles,
                        {{QStringLiteral("name"), QStringLiteral("blue")},
                         {QStringLiteral("format"), QStringLiteral("png")},
                         {QStringLiteral("minzoom"), mapZoom},
                         {QStringLiteral("maxzoom"), mapZoom},
                         {QStringLiteral("bounds"), QStringLiteral("-180,-85,180,85")}});
}

/// What ImageMagick's identify says of @p path: format, width and height.
QString identify(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
    process.waitForFinished(BusyMachine::TimeoutMs);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestMainWindowSharing : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;

    GlobalMapHandler *handler() const { return handlerOf(m_window); }
    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    QQuickItem *mapRoot() const { return m_window->findChild<QQuickItem *>(QStringLiteral("mapRoot")); }

    /// The back button of the page over the map, once the page has come in:
    /// the page stack ignores it while it moves.
    void pressBack()
    {
        QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
        click(item("pageBackButton"));
    }

    /// The toolbar's picture button, answered with @p file (cancelled when empty).
    void screenshotVia(const QString &file)
    {
        answerFileDialog(file);
        click(item("toolbarScreenshot"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_topToolbarVisible(true);
        settings->set_fadeOutMainMenus(false);
        settings->set_showMetadataPageOnCreateNewTrack(false);
        settings->set_gpsSource(QStringLiteral("default"));
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));

        const QString path = m_files.filePath(QStringLiteral("blue.mbtiles"));
        QVERIFY(writeTiledMap(path));
        auto *map = new MapFileObject(-1, MapFileObject::MapType_Sqlite_MBTiles);
        map->set_name(QStringLiteral("blue.mbtiles"));
        map->set_mapFilePath(path);
        map->set_supportsCaching(false);
        QVERIFY(handler()->getDatabaseManager()->addMap(map));
        handler()->getMapManager()->append(map);
        handler()->loadMap(map, 0);
        QQuickItem *view = item("mapNormal");
        view->setProperty("zoomLevel", mapZoom);
        view->setProperty("center", QVariant::fromValue(QGeoCoordinate(20, 10)));
        QVERIFY(QTest::qWaitFor([&] {
            const QImage shot = MapViewTestSupport::grabItem(mapRoot(), QStringLiteral("sharing-map"));
            // Every tile in view has come, not only those of the middle and
            // the corners: a busy machine draws them one by one.
            if (shot.isNull())
                return false;
            for (int x = 5; x < shot.width(); x += 64) {
                for (int y = 5; y < shot.height(); y += 64) {
                    if (!isMapColour(shot.pixelColor(x, y)))
                        return false;
                }
            }
            return true;
        }, BusyMachine::TimeoutMs));
    }

    void init() { bringToKnownState(m_window); }

    void screenshotIsWrittenInTheFormatOfItsName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("png") << "shot.png" << "PNG" << 0;
        QTest::newRow("jpg") << "shot.jpg" << "JPEG" << 8;
        QTest::newRow("no suffix") << "shot" << "PNG" << 0;
    }

    void screenshotIsWrittenInTheFormatOfItsName()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(int, tolerance);
        const QString path = m_files.filePath(name);
        CHECKED(screenshotVia(path));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), BusyMachine::TimeoutMs);

        const QString expected = QStringLiteral("%1 %2 %3").arg(format).arg(int(mapRoot()->width())).arg(int(mapRoot()->height()));
        QTRY_COMPARE(identify(path), expected);
        const QImage image(path);
        QCOMPARE(image.size(), QSize(int(mapRoot()->width()), int(mapRoot()->height())));
        // The picture is the map as the window shows it, tile by tile.
        const QImage shown = MapViewTestSupport::grabItem(mapRoot(), QStringLiteral("sharing-map"));
        for (int i = 1; i < 8; ++i) {
            const QPoint probe(image.width() * i / 8 + 3, image.height() * (8 - i) / 8 + 3);
            QVERIFY(isMapColour(shown.pixelColor(probe)));
            QVERIFY2(near(image.pixelColor(probe), shown.pixelColor(probe), tolerance),
                     qPrintable(QStringLiteral("%1,%2").arg(probe.x()).arg(probe.y())));
        }
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QFile::remove(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/screenshot-") + name);
        QFile::copy(path, QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/screenshot-") + name);
    }

    void cancelledScreenshotWritesNothing()
    {
        const QStringList before = QDir(m_files.path()).entryList(QDir::Files);
        CHECKED(screenshotVia(QString()));
        // Time for a file that must not be written.
        QTest::qWait(1000);
        QCOMPARE(QDir(m_files.path()).entryList(QDir::Files), before);
        // The dialog came and went: the next one is answered.
        const QString after = m_files.filePath(QStringLiteral("after-cancel.png"));
        CHECKED(screenshotVia(after));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(after), BusyMachine::TimeoutMs);
        QCOMPARE(QDir(m_files.path()).entryList(QDir::Files).size(), before.size() + 1);
    }

    void escapeClosesTheFileDialog()
    {
        // Escape belongs to the open file dialog, not to the window behind it.
        enum Outcome { Waiting, Closed, LeftOpen };
        auto outcome = std::make_shared<Outcome>(Waiting);
        auto *timer = new QTimer();
        connect(timer, &QTimer::timeout, timer, [timer, outcome] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
            *outcome = dialog->isVisible() ? LeftOpen : Closed;
            if (dialog->isVisible())
                dialog->reject();
            timer->deleteLater();
        });
        timer->start(20);
        CHECKED(click(item("toolbarScreenshot")));
        QTRY_VERIFY_WITH_TIMEOUT(*outcome != Waiting, BusyMachine::TimeoutMs);
        QVERIFY2(*outcome == Closed, "Escape left the file dialog open");
    }

    void failedScreenshotIsShown()
    {
        auto *dialog = m_window->findChild<QQuickItem *>(QStringLiteral("messageDialog"));
        QVERIFY(!dialog->isVisible());
        const QString path = m_files.filePath(QStringLiteral("missing-folder/shot.png"));
        CHECKED(screenshotVia(path));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), BusyMachine::TimeoutMs);
        // The dialog reads a name in a missing folder against its own folder.
        const QString text = dialog->property("text").toString();
        QVERIFY2(text.startsWith(QStringLiteral("Error saving screenshot to ")) && text.contains(QStringLiteral("missing-folder/shot.png")),
                 qPrintable(text));
        QCOMPARE(dialog->property("title").toString(), GlobalLanguageHandler::getInstance()->errorTitle());
        QVERIFY(!QFile::exists(path));
        QMetaObject::invokeMethod(dialog, "accept");
    }

    void the3DViewDrapesThePictureOfTheMap()
    {
        QSignalSpy pictures(handler(), &GlobalMapHandler::screenshotFor3DMap);
        CHECKED(click(item("toolbar3DView")));
        QVERIFY(pictures.wait(BusyMachine::TimeoutMs));
        const QImage picture = pictures.constFirst().constFirst().value<QImage>();
        QCOMPARE(picture.size(), QSize(int(mapRoot()->width()), int(mapRoot()->height())));
        QVERIFY(isMapColour(picture.pixelColor(picture.width() / 2, picture.height() / 2)));

        // The page takes it as its texture and builds the mesh (no height files: a flat one).
        QQuickItem *map3d = item("map3d");
        QVERIFY(map3d);
        QCOMPARE(map3d->property("mapImage").value<QImage>(), picture);
        QTRY_VERIFY_WITH_TIMEOUT(!handler()->showProgressIndicator(), BusyMachine::TimeoutMs);
        // The world as a whole would need thousands of height files: the page
        // asks to zoom in instead of showing flat ground or naming them.
        QQuickItem *message = item("map3dMessage");
        QVERIFY(message);
        QTRY_VERIFY(message->isVisible());
        QVERIFY(!map3d->isVisible());
        QCOMPARE(message->property("text").toString(), QStringLiteral("Zoom in to see this area in 3D."));
        QCOMPARE(map3d->property("missingHeightFiles").toStringList(), QStringList());
        QCOMPARE(map3d->property("gridResolution").toInt(), GlobalSettings::getInstance()->map3dGridResolution());
        QCOMPARE(map3d->property("heightScaleFactor").toDouble(),
                 GlobalSettings::getInstance()->map3dAltitudeScaleFactor());
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/window-3d-view.png"));
        CHECKED(pressBack());
        QTRY_VERIFY(!item("map3d"));
    }

    void the3DViewWithoutAMapAreaShowsTheError()
    {
        auto *dialog = m_window->findChild<QQuickItem *>(QStringLiteral("messageDialog"));
        QVERIFY(!dialog->isVisible());
        QSignalSpy pictures(handler(), &GlobalMapHandler::screenshotFor3DMap);
        mapRoot()->setObjectName(QStringLiteral("renamed"));
        handler()->takeScreenshotFor3DMap();
        item("renamed")->setObjectName(QStringLiteral("mapRoot"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), BusyMachine::TimeoutMs);
        QCOMPARE(dialog->property("text").toString(), QStringLiteral("Error while starting 3D view."));
        QCOMPARE(dialog->property("title").toString(), GlobalLanguageHandler::getInstance()->errorTitle());
        QVERIFY(!handler()->showProgressIndicator());
        QCOMPARE(pictures.count(), 0);
        QMetaObject::invokeMethod(dialog, "accept");
    }

    void the3DViewTakesTheKeys()
    {
        // A mountain in the middle of a view small enough for one height file.
        const QString folder = GlobalSettings::getInstance()->elevationDataCachePath();
        QVERIFY(QDir().mkpath(folder));
        const QString heightFile = folder + QStringLiteral("/N47E011.hgt");
        QVERIFY(HeightFiles::writeFile(heightFile, HeightFiles::grid(HeightFiles::cone(600, 600, 300, 1500, 200))));
        QQuickItem *view = item("mapNormal");
        // The next test functions see the map where they left it, whatever fails here.
        const auto restore = qScopeGuard([&] {
            QFile::remove(heightFile);
            view->setProperty("zoomLevel", mapZoom);
            view->setProperty("center", QVariant::fromValue(QGeoCoordinate(20, 10)));
        });
        view->setProperty("zoomLevel", 12);
        view->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.5, 11.5)));
        QCOMPARE(view->property("zoomLevel").toDouble(), 12.0);

        CHECKED(click(item("toolbar3DView")));
        QTRY_VERIFY(item("map3d"));
        QQuickItem *map3d = item("map3d");
        QTRY_VERIFY_WITH_TIMEOUT(!handler()->showProgressIndicator(), BusyMachine::TimeoutMs);
        QTRY_VERIFY(map3d->isVisible());
        QCOMPARE(map3d->property("missingHeightFiles").toStringList(), QStringList());
        QVERIFY(!item("map3dMessage")->isVisible());
        // The opened page takes the keys, without a click into it first.
        QTRY_VERIFY(map3d->hasActiveFocus());

        // Each key turns or moves the camera: the picture changes.
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        // Each picture once it has come to rest: a busy machine draws the 3D view slowly.
        const auto shown = [&](const char *name) {
            const QImage image = grabWhenSettled(m_window);
            image.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/window-3d-keys-%1.png").arg(QLatin1String(name)));
            return image;
        };
        const auto press = [&](int key, int times) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(m_window, Qt::Key(key));
        };
        // The page has come to rest: the same picture twice.
        QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
        QImage before = shown("opened");
        QCOMPARE(MapViewTestSupport::differingShare(before, shown("unchanged")), 0.0);
        const struct
        {
            int key;
            int times;
            const char *name;
        } keys[] = {{Qt::Key_Right, 20, "right"}, {Qt::Key_Minus, 6, "minus"}, {Qt::Key_Plus, 6, "plus"},
                    {Qt::Key_Left, 20, "left"},   {Qt::Key_Down, 10, "down"},  {Qt::Key_Up, 10, "up"}};
        for (const auto &key : keys) {
            press(key.key, key.times);
            const QImage after = shown(key.name);
            QVERIFY2(MapViewTestSupport::differingShare(before, after) > 0.01, key.name);
            before = after;
        }
        // Taken away, the keys come back with a click into the view.
        item("pageBackButton")->forceActiveFocus();
        QVERIFY(!map3d->hasActiveFocus());
        CHECKED(click(map3d));
        QVERIFY(map3d->hasActiveFocus());
        before = shown("clicked");
        press(Qt::Key_Right, 20);
        QVERIFY(MapViewTestSupport::differingShare(before, shown("right-after-click")) > 0.01);

        CHECKED(pressBack());
        QTRY_VERIFY(!item("map3d"));
    }

    void positionGoesToTheClipboard()
    {
        QGuiApplication::clipboard()->clear();
        handler()->copyToClipboard(QGeoCoordinate(48.137154, 11.576124));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("48.1372,11.5761"));

        // The map's pop-up menu offers it for the point under the mouse.
        QQuickItem *view = item("mapNormal");
        auto *menu = m_window->findChild<QObject *>(QStringLiteral("mapPopupMenu"));
        QMetaObject::invokeMethod(menu, "openAt",
                                  Q_ARG(QVariant, QVariant::fromValue(QPointF(view->width() / 2, view->height() / 2))));
        QTRY_VERIFY(menu->property("visible").toBool());
        QQuickItem *entry = popupMenuEntry(menu, QStringLiteral("Copy position to clipboard"));
        QVERIFY(entry);
        QGuiApplication::clipboard()->clear();
        QMetaObject::invokeMethod(entry, "triggered");
        const QGeoCoordinate point = menu->property("coordinate").value<QGeoCoordinate>();
        QVERIFY(point.isValid());
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("%1,%2").arg(QString::number(point.latitude(), 'g', 6),
                                             QString::number(point.longitude(), 'g', 6)));
        QMetaObject::invokeMethod(menu, "close");
    }

    void fileNamesForThePages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("escaped blank") << "https://example.com/maps/Alps%20West.map?x=1" << "Alps West.map";
        QTest::newRow("final slash") << "https://example.com/maps/" << "";
        QTest::newRow("tolerant") << "https://example.com/a b/c d.zip" << "c d.zip";
    }

    void fileNamesForThePages()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(handler()->getFilenameFromUrl(url), name);
        QCOMPARE(handler()->validateFilename(QStringLiteral("Trip: day 1")), QStringLiteral("Trip  day 1"));
        QCOMPARE(handler()->validateFilename(QString(300, QLatin1Char('a'))).size(), 255);
    }

    void mailingOnlyTestsTheSize()
    {
        auto *dialog = m_window->findChild<QQuickItem *>(QStringLiteral("messageDialog"));
        QFile file(m_files.filePath(QStringLiteral("big.gpx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(20 * 1024 * 1024));
        file.close();
        handler()->emailFile(file.fileName());
        // Time for a message that must not come.
        QTest::qWait(100);
        QVERIFY(!dialog->isVisible());
        QVERIFY(file.resize(20 * 1024 * 1024 + 1));
        handler()->emailFile(file.fileName());
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("text").toString(),
                 QStringLiteral("The file is too big for sending by email. The maximum file size is 20MB."));
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(file.remove());
    }

    void recordButtonWithoutSourceEndsOff()
    {
        auto *dialog = m_window->findChild<QQuickItem *>(QStringLiteral("messageDialog"));
        QQuickItem *button = item("recordButton");
        QVERIFY(button->isVisible());
        QVERIFY(!button->property("checked").toBool());
        TrackManagerObject *tracks = handler()->getTrackManager();
        const int listed = tracks->count();

        CHECKED(click(button));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("text").toString(),
                 QStringLiteral("No GPS source found or setup. Make sure that GPS is enabled and setup correctly."));
        QVERIFY(!button->property("checked").toBool());
        QCOMPARE(tracks->count(), listed + 1);
        QVERIFY(tracks->getCurrentTrack());
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(!dialog->isVisible());

        // With a current track the options come first; "Cancel" leaves nothing recording.
        auto *options = m_window->findChild<QQuickItem *>(QStringLiteral("recordingOptionsDialog"));
        CHECKED(click(button));
        QTRY_VERIFY(options->isVisible());
        QVERIFY(button->property("checked").toBool());
        CHECKED(click(itemNamed(m_window, "cancelRecordingButton", options)));
        QTRY_VERIFY(!options->isVisible());
        QVERIFY(!handler()->getLocationManager()->isRecording());
        QVERIFY(!button->property("checked").toBool());
        QCOMPARE(tracks->count(), listed + 1);
    }

    void recordingHidesTheDatabaseToolsAndStops()
    {
        QVERIFY(handler()->getLocationManager()->setGeoSource(QStringLiteral("ombrelin-scripted")));
        QQuickItem *button = item("recordButton");
        auto *options = m_window->findChild<QQuickItem *>(QStringLiteral("recordingOptionsDialog"));
        TrackManagerObject *tracks = handler()->getTrackManager();
        const int listed = tracks->count();
        // The track the record button made in the test function before.
        QVERIFY(tracks->getCurrentTrack());
        const int segments = tracks->getCurrentTrack()->segments.size();

        CHECKED(click(button));
        QTRY_VERIFY(options->isVisible());
        CHECKED(click(itemNamed(m_window, "newSegmentButton", options)));
        QTRY_VERIFY(handler()->getLocationManager()->isRecording());
        QVERIFY(button->property("checked").toBool());
        QVERIFY(handler()->getLocationManager()->isTracking());
        QCOMPARE(tracks->count(), listed);
        QCOMPARE(tracks->getCurrentTrack()->segments.size(), segments + 1);

        QVariant page;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/SettingsPage.qml")), Q_ARG(QVariant, false));
        QQuickItem *vacuum = nullptr;
        QTRY_VERIFY((vacuum = itemNamed(m_window, "vacuumDatabaseButton")) != nullptr);
        QVERIFY(!vacuum->isVisible());
        QVariant used;
        QMetaObject::invokeMethod(m_window, "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, used));

        QTRY_VERIFY(button->isVisible());
        CHECKED(click(button));
        QTRY_VERIFY(!handler()->getLocationManager()->isRecording());
        QVERIFY(!button->property("checked").toBool());
    }

    void cleanupTestCase()
    {
        m_app.reset();
    }
};

QTEST_MAIN(TestMainWindowSharing)
#include "tst_mainwindowsharing.moc"
