// The overlays in the real window under Xvfb, as a new user meets them: an
// overlay file handed to the program and a zipped one chosen in the file
// dialog are imported, the overlay page shows the last one selected and a
// click and the keys select another, one is loaded from the page and its features
// appear on the map (screenshot in test-output), a click shows the details,
// and unloading takes the features off the map.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "MainWindowTestSupport.h"
#include "OverlayFixtures.h"

#include <AbstractOverlayProvider.h>
#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtPlugin>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

class TestOverlayWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_outside;
    std::unique_ptr<MainAppObject> m_app;
    QQuickWindow *m_window = nullptr;
    GlobalMapHandler *m_handler = nullptr;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }

    /// The rows of the page's overlay list showing the overlay named @p name.
    QQuickItem *overlayRow(const QString &name) const
    {
        QList<QQuickItem *> pending = {item("overlayList")};
        while (!pending.isEmpty() && pending.first()) {
            QQuickItem *candidate = pending.takeFirst();
            if (candidate->objectName() == QLatin1String("overlayRow")
                && candidate->property("overlay").value<AbstractOverlayProvider *>()->name() == name)
                return candidate;
            pending += candidate->childItems();
        }
        return nullptr;
    }

    void openOverlayPage()
    {
        CHECKED(click(item("leftMenuButton")));
        QTRY_COMPARE(item("leftMenu")->x(), 0.0);
        // Its own section near the end of the menu: scrolled to, as a user would.
        QQuickItem *entry = menuRow(item("leftMenu"), QStringLiteral("Overlays"));
        QVERIFY(entry);
        CHECKED(click(entry));
        QTRY_VERIFY(item("overlayList"));
        // The page takes clicks once it has arrived and the progress overlay is gone.
        QTRY_VERIFY(!item("pageStack")->property("busy").toBool() && !m_handler->showProgressIndicator());
    }

    void closePage()
    {
        QVariant used;
        QMetaObject::invokeMethod(m_window, "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, used));
        QTRY_COMPARE(item("pageStack")->property("depth").toInt(), 1);
    }

    QPoint pixelOf(double latitude, double longitude) const
    {
        QQuickItem *map = item("mapNormal");
        QPointF point;
        QMetaObject::invokeMethod(map, "fromCoordinate", Q_RETURN_ARG(QPointF, point),
                                  Q_ARG(QGeoCoordinate, QGeoCoordinate(latitude, longitude)), Q_ARG(bool, false));
        return map->mapToScene(point).toPoint();
    }

    int overlayItems() const
    {
        int count = 0;
        QList<QQuickItem *> pending = {item("mapNormal")};
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            if (candidate->objectName().startsWith(QLatin1String("overlay")) && candidate->isVisible())
                ++count;
            pending += candidate->childItems();
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        qApp->setQuitOnLastWindowClosed(false);
        GlobalSettings::getInstance()->set_lastMapId(-1);
        m_window = start(m_app);
        QVERIFY(m_window);
        m_handler = handlerOf(m_window);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void importLoadShowUnload()
    {
        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineOverlayProviderImported);
        // A file handed to the program, as from the command line or a file manager.
        GlobalMapHandler::processFileBasedOnType(OverlayFixtures::copy(m_outside, QStringLiteral("basic")));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        // A zip chosen in the import dialog.
        const QString many = OverlayFixtures::copy(m_outside, QStringLiteral("many"));
        const QString zip = m_outside.filePath(QStringLiteral("many.zip"));
        QCOMPARE(QProcess::execute(QStringLiteral(PYTHON3_PROGRAM),
                                   {"-c", "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[2], 'w') as z:\n"
                                          "    z.write(sys.argv[1], 'many.overlaydb')\n",
                                    many, zip}),
                 0);
        m_handler->openOfflineOverlayImport(zip);
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 2, BusyMachine::TimeoutMs);

        CHECKED(openOverlayPage());
        QTRY_VERIFY(overlayRow(QStringLiteral("Alps")));
        // The last import on top, highlighted; a click on the other row moves the highlight, End and Home move it back and forth.
        QQuickItem *list = item("overlayList");
        QCOMPARE(overlayRow(QStringLiteral("Many"))->property("rowIndex").toInt(), 0);
        QTRY_SELECTED_ROW(list, 0);
        QQuickItem *alps = overlayRow(QStringLiteral("Alps"));
        CHECKED(clickAt(alps, QPointF(alps->width() / 3, 6)));
        QTRY_SELECTED_ROW(list, 1);
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_SELECTED_ROW(list, 0);
        QTest::keyClick(m_window, Qt::Key_End);
        QTRY_SELECTED_ROW(list, 1);
        QQuickItem *load = itemNamed(m_window, "loadOverlayButton", overlayRow(QStringLiteral("Alps")));
        QVERIFY(load);
        CHECKED(click(load));
        QTRY_VERIFY(itemNamed(m_window, "unloadOverlayButton", overlayRow(QStringLiteral("Alps")))->isVisible());
        CHECKED(closePage());

        QQuickItem *map = item("mapNormal");
        map->setProperty("center", QVariant::fromValue(QGeoCoordinate(45.3, 10.8)));
        map->setProperty("zoomLevel", 7.2);
        // Markers, line, rectangle, circle and polygon in view; not the one shown from zoom level 10 on, nor the one reaching out of the view.
        QTRY_COMPARE_WITH_TIMEOUT(overlayItems(), 8, BusyMachine::TimeoutMs);
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        const QImage screenshot = grabWhenSettled(m_window);
        QVERIFY(screenshot.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/overlays-in-app.png")));
        // The first marker shows the overlay's own icon, a red square, from the image provider
        // (beside its middle, where the line crosses it).
        const QPoint marker = (pixelOf(45, 10) + QPoint(12, 12)) * screenshot.devicePixelRatio();
        QCOMPARE(QColor(screenshot.pixel(marker)).rgb() & 0xffffff, 0xff0000u);

        // A click on the rectangle shows its details.
        CHECKED(clickAt(map, map->mapFromScene(pixelOf(44.5, 12.5))));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        QCOMPARE(item("messageDialog")->property("title").toString(), QStringLiteral("Details"));
        QCOMPARE(item("messageDialog")->property("text").toString(), QStringLiteral("Rectangle\n"));
        QMetaObject::invokeMethod(item("messageDialog"), "reject");

        CHECKED(openOverlayPage());
        CHECKED(click(itemNamed(m_window, "unloadOverlayButton", overlayRow(QStringLiteral("Alps")))));
        CHECKED(closePage());
        QTRY_COMPARE(overlayItems(), 0);
    }
};

QTEST_MAIN(TestOverlayWindow)
#include "tst_overlaywindow.moc"
