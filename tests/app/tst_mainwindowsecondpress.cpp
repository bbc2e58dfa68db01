// A second press in the real main window under Xvfb: controls that end what
// they are on (the combination, a row's "Clone", the bulk deletion's
// question, the right menu's "Draw track", a catalogue's "Download", a
// message with a question waiting behind it) pressed twice at one place: as
// a double-click, as two clicks one right after the other, with the second
// one coming once what took the first one's place shows, and after a held
// first click. The effect lands once (rows of the real database, requests on
// our loopback server), and the second press reaches nothing that appeared
// under the pointer: no track opens (none stored in the settings file's open
// tracks), no point is drawn, no menu opens again, no question is answered.
// Ordinary quick work still reaches the window: a control clicked as soon as
// it shows, a press at the same place once the double-click time is over, a
// row double-clicked to open, a zoom button pressed twice to zoom twice.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "LibraryPageTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "TileFileFixtures.h"
#include "TrackManagerTestSupport.h"

#include <BackgroundDownloadItem.h>
#include <DrawingTrackPoint.h>
#include <GpsTrack.h>
#include <MapFileObject.h>
#include <MapManagerObject.h>
#include <ProductInfoDownloadItem.h>
#include <ProductInfoDownloader.h>
#include <QQmlObjectListModel.h>
#include <TrackManagerObject.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtPlugin>

#include <functional>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// How the two presses come.
enum class Twice {
    // QTest's double-click: both clicks delivered before the window does anything else.
    DoubleClick,
    // A click, then one more as soon as the window has handled the first.
    OneAfterTheOther,
    // The second click a third of the double-click time after the first, the window having shown by then
    // what took the first one's place.
    OnceTheNextShows,
    // The first press held for a double-click time, the second right after its release: no double-click
    // to the platform, so that buttons under the second press take it as a click of its own.
    HeldThenQuick,
};

} // namespace

Q_DECLARE_METATYPE(Twice)

class TestMainWindowSecondPress : public LibraryPageTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    // The tracks of each case, fresh in the list and the database.
    const QStringList m_walks{QStringLiteral("Walk 1"), QStringLiteral("Walk 2"), QStringLiteral("Walk 3"),
                              QStringLiteral("Walk 4"), QStringLiteral("Walk 5"), QStringLiteral("Walk 6"),
                              QStringLiteral("Walk 7"), QStringLiteral("Walk 8")};

    // The open tracks in the settings file before the presses.
    QString m_openTracksBefore;

    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    GpsTrack *track(const QString &name) const { return TrackManagerTestSupport::trackNamed(tracks(), name); }

    /// The number of stored tracks named like @p pattern (SQL LIKE).
    int storedTracks(const QString &pattern) const
    {
        return stored(QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_name LIKE '%1';").arg(pattern))
            .value(0)
            .toInt();
    }

    /// The names of the stored tracks, sorted.
    QStringList storedTrackNames() const
    {
        return stored(QStringLiteral("SELECT track_name FROM TRACKS ORDER BY track_name;"));
    }

    /// The open tracks in the settings file, as the program writes it when it ends.
    QString openTracksStored() const { return settingsFile().value(QStringLiteral("loadedTrackIds")).toString(); }

    /// What the second press did that a user did not mean: a track opened, a page closed, a menu opened.
    /// Empty when nothing.
    QString strayOpening() const
    {
        const QList<QObject *> popups = openPopups(m_window);
        if (!popups.isEmpty())
            return QStringLiteral("the pop-up \"%1\" opened").arg(popups.first()->objectName());
        QStringList opened;
        for (GpsTrack *listed : tracks()->toList()) {
            if (listed->loaded())
                opened.append(listed->name());
        }
        if (!opened.isEmpty())
            return QStringLiteral("opened in the map: %1").arg(opened.join(QStringLiteral(", ")));
        if (!pageStackAt(m_window, 2))
            return QStringLiteral("the track manager closed");
        const QString open = openTracksStored();
        if (open != m_openTracksBefore)
            return QStringLiteral("open tracks stored: \"%1\", before \"%2\"").arg(open, m_openTracksBefore);
        return QString();
    }

    void verifyNothingStray() const
    {
        const QString stray = strayOpening();
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
    }

    /// Replaces every track by the walks of m_walks, none of them open, ticked or current.
    void freshTracks()
    {
        for (GpsTrack *listed : tracks()->toList())
            tracks()->deleteTracks(listed);
        m_settings->loadedTrackIds.clear();
        m_settings->set_currentTrackId(-1);
        QStringList files;
        for (const QString &name : m_walks) {
            files.append(m_work.filePath(name + QStringLiteral(".gpx")));
            QFile file(files.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(TrackManagerTestSupport::walkGpx(name, 46.6 + files.size() * 0.01, 8.3));
        }
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks(files);
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(storedTrackNames(), m_walks);
    }

    /**
     * Opens the track manager from the right menu, with the walks named
     * @p ticked ticked; the open tracks stored then are what
     * verifyNothingStray() compares with.
     */
    QQuickItem *openTrackManager(const QStringList &ticked)
    {
        m_openTracksBefore = openTracksStored();
        for (const QString &name : ticked)
            track(name)->set_checked(true);
        CHECKED_OR_RETURN({}, sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
        if (!QTest::qWaitFor([this] { return pageStackAt(m_window, 2) && item("trackList"); }, BusyMachine::TimeoutMs))
            return nullptr;
        return currentPage();
    }

    /// The middle of @p control once it is in view and at rest, where a user presses it.
    static QPoint pressPoint(QQuickItem *control)
    {
        if (!control)
            return QPoint(-1, -1);
        scrolledTo(control);
        if (!waitUntilSettled(control))
            return QPoint(-1, -1);
        return control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
    }

    /**
     * Presses the left button twice at @p point, clicks that come as @p how
     * says; with Twice::OnceTheNextShows the second comes once @p nextShown
     * holds.
     */
    void pressTwice(QPoint point, Twice how, const std::function<bool()> &nextShown)
    {
        QVERIFY2(QRect(QPoint(0, 0), m_window->size()).contains(point), "the control is not in the window at rest");
        switch (how) {
        case Twice::DoubleClick:
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseDClick, m_window, point));
            break;
        case Twice::OneAfterTheOther:
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
            // QTest puts its clicks a double-click time apart; a hand is quicker.
            QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
            break;
        case Twice::OnceTheNextShows: {
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
            const int releasedAt = QTest::lastMouseTimestamp - QTest::mouseDoubleClickInterval;
            QTRY_VERIFY2_WITH_TIMEOUT(nextShown(), "what takes the pressed control's place does not show",
                                      BusyMachine::TimeoutMs);
            QTest::lastMouseTimestamp = releasedAt + QGuiApplication::styleHints()->mouseDoubleClickInterval() / 3;
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
            break;
        }
        case Twice::HeldThenQuick:
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MousePress, m_window, point));
            QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval();
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseRelease, m_window, point));
            QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
            break;
        }
    }

    static void addWays()
    {
        QTest::addColumn<Twice>("how");
        QTest::newRow("double-click") << Twice::DoubleClick;
        QTest::newRow("one click after the other") << Twice::OneAfterTheOther;
        QTest::newRow("the second once the next view shows") << Twice::OnceTheNextShows;
        QTest::newRow("a held click, then a quick one") << Twice::HeldThenQuick;
    }

    /// Whether the combination has ended, its track listed on the page @p page, which shows its list again.
    /// The database is read only then: the program does not wait for readers of its own.
    bool combinationShown(QQuickItem *page) const
    {
        QQuickItem *list = item("trackList", page);
        return list && list->isVisible() && track(QStringLiteral("Combined track")) && !m_handler->showProgressIndicator();
    }

    /// The drawing points of the track being drawn.
    int drawingPoints() const { return m_handler->getDrawingTrackPoints()->count(); }

    /// The catalogue product named @p name, a map of the city on our server.
    QString serveProduct(const QString &name)
    {
        const QString path = m_work.filePath(QStringLiteral("served/%1.map").arg(name.toLower()));
        if (!QDir().mkpath(QFileInfo(path).path()) || !TileFileFixtures::writeCity(path))
            return QString();
        LoopbackHttpServer::FileRoute map;
        map.content = readFile(path);
        const QString served = QStringLiteral("/maps/mapsforge/%1.map").arg(name.toLower());
        m_server.route(served, LoopbackHttpServer::fileHandler(map));
        return served;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        qputenv("OMBRELIN_MAPSFORGE_SERVER", m_server.url().toString().toUtf8());
        // Rows of products under the downloaded ones, where a menu's entries lie.
        QJsonArray products;
        for (const char *name : {"Alps", "Andes", "Atlas", "Eifel", "Harz", "Jura", "Karst", "Tatra", "Vosges"}) {
            QVERIFY(!serveProduct(QString::fromUtf8(name)).isEmpty());
            products.append(QJsonObject{{"cat", "europe"}, {"pid", name},
                                        {"fn", QString::fromUtf8(name).toLower() + QStringLiteral(".map")},
                                        {"d", "2024-05-01"}});
        }
        m_server.route(QStringLiteral("/iap/getProducts"),
                       LoopbackHttpServer::Response::withBody("application/json",
                                                              QJsonDocument(products).toJson(QJsonDocument::Compact)));
        QVERIFY(startWindow());
        m_settings->set_openTrackAfterLoading(false);
        QVERIFY(waitForMapLayers(m_window));
        // The cases press a third of it apart.
        QVERIFY(QGuiApplication::styleHints()->mouseDoubleClickInterval() >= 150);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void combineTakesOnePress_data() { addWays(); }
    void combineTakesOnePress()
    {
        QFETCH(Twice, how);
        CHECKED(freshTracks());
        CHECKED_INIT(QQuickItem *page, openTrackManager({QStringLiteral("Walk 2"), QStringLiteral("Walk 4")}));
        QVERIFY(page);
        CHECKED(clickEntry(QStringLiteral("Combine tracks")));
        QQuickItem *combine = nullptr;
        QTRY_VERIFY((combine = item("combineButton", page)) && combine->isEnabled());

        CHECKED(pressTwice(pressPoint(combine), how, [this, page] { return combinationShown(page); }));

        QTRY_VERIFY_WITH_TIMEOUT(combinationShown(page), BusyMachine::TimeoutMs);
        QCOMPARE(storedTracks(QStringLiteral("Combined track")), 1);
        QCOMPARE(storedTracks(QStringLiteral("%")), m_walks.size() + 1);
        verifyNothingStray();
    }

    void cloneTakesOnePress_data() { addWays(); }
    void cloneTakesOnePress()
    {
        QFETCH(Twice, how);
        CHECKED(freshTracks());
        CHECKED_INIT(QQuickItem *page, openTrackManager({}));
        QVERIFY(page);
        makeAllRows(item("trackList", page));
        QQuickItem *row = itemWith("trackRow", "track", QVariant::fromValue(track(QStringLiteral("Walk 3"))), page);
        QVERIFY(row);
        CHECKED(press(item("trackActionsButton", row)));
        QObject *menu = row->findChild<QObject *>(QStringLiteral("trackActionsMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());

        CHECKED(pressTwice(pressPoint(popupMenuEntry(menu, QStringLiteral("Clone"))), how, [this, menu] {
            return !menu->property("visible").toBool() && track(QStringLiteral("Walk 3 (Clone)"));
        }));

        QTRY_VERIFY(track(QStringLiteral("Walk 3 (Clone)")));
        QCOMPARE(storedTracks(QStringLiteral("Walk 3 (Clone)")), 1);
        QCOMPARE(storedTracks(QStringLiteral("%")), m_walks.size() + 1);
        // The menu closes and stays closed.
        QTRY_VERIFY(!menu->property("visible").toBool());
        verifyNothingStray();
    }

    void bulkDeletionTakesOnePress_data() { addWays(); }
    void bulkDeletionTakesOnePress()
    {
        QFETCH(Twice, how);
        CHECKED(freshTracks());
        CHECKED_INIT(QQuickItem *page, openTrackManager({QStringLiteral("Walk 2"), QStringLiteral("Walk 5")}));
        QVERIFY(page);
        CHECKED(clickEntry(QStringLiteral("Delete")));
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());

        CHECKED(pressTwice(pressPoint(item("messageAcceptButton", dialog)), how, [this, dialog] {
            return !dialog->isVisible() && !track(QStringLiteral("Walk 5"));
        }));

        QStringList left = m_walks;
        left.removeAll(QStringLiteral("Walk 2"));
        left.removeAll(QStringLiteral("Walk 5"));
        QTRY_VERIFY(!track(QStringLiteral("Walk 2")) && !track(QStringLiteral("Walk 5")));
        QCOMPARE(storedTrackNames(), left);
        QVERIFY(!dialog->isVisible());
        verifyNothingStray();
    }

    void drawTrackTakesOnePress_data() { addWays(); }
    void drawTrackTakesOnePress()
    {
        QFETCH(Twice, how);
        const int drawnBefore = storedTracks(QStringLiteral("Drawing track%"));
        CHECKED(click(item("rightMenuButton")));
        QQuickItem *menu = item("rightMenu");
        QTRY_COMPARE(menu->x(), qreal(m_window->width()) - menu->width());

        CHECKED(pressTwice(pressPoint(menuRow(menu, QStringLiteral("Draw track"))), how,
                           [this, menu] { return m_window->property("trackDrawingEnabled").toBool() && !menu->isVisible(); }));

        QTRY_VERIFY(m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(m_window->property("currentMenu").toInt(), -1);
        QCOMPARE(storedTracks(QStringLiteral("Drawing track%")), drawnBefore + 1);
        QCOMPARE(drawingPoints(), 0);
        // The menu slides out over the map: no press may reach the map under it meanwhile.
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(drawingPoints(), 0);
    }

    void catalogueDownloadTakesOnePress_data()
    {
        // Each case downloads a map of its own.
        QTest::addColumn<Twice>("how");
        QTest::addColumn<QString>("product");
        QTest::newRow("double-click") << Twice::DoubleClick << QStringLiteral("Alps");
        QTest::newRow("one click after the other") << Twice::OneAfterTheOther << QStringLiteral("Andes");
        QTest::newRow("the second once the next view shows") << Twice::OnceTheNextShows << QStringLiteral("Atlas");
        QTest::newRow("a held click, then a quick one") << Twice::HeldThenQuick << QStringLiteral("Eifel");
    }
    void catalogueDownloadTakesOnePress()
    {
        QFETCH(Twice, how);
        QFETCH(QString, product);
        const QString served = QStringLiteral("/maps/mapsforge/%1.map").arg(product.toLower());
        const QString url = m_server.url(served).toString();
        CHECKED(openFromLeftMenu(QStringLiteral("Maps")));
        CHECKED(clickEntry(QStringLiteral("Mapsforge basic")));
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = item("mapCataloguePage")) && itemWith("productName", "text", product, page));
        QTRY_VERIFY(!item("progress", page)->isVisible());
        QQuickItem *row = itemWith("productName", "text", product, page);
        while (row && row->objectName() != QLatin1String("productRow"))
            row = row->parentItem();
        QVERIFY(row);
        CHECKED(press(row));
        QObject *menu = page->findChild<QObject *>(QStringLiteral("rowMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        ProductInfoDownloadItem *chosen = nullptr;
        auto *catalogue = page->property("catalogue").value<ProductInfoDownloader *>();
        for (ProductInfoDownloadItem *candidate : catalogue->remoteProductsList()->toList()) {
            if (candidate->name() == product)
                chosen = candidate;
        }
        QVERIFY(chosen);

        CHECKED(pressTwice(pressPoint(popupMenuEntry(menu, QStringLiteral("Download"))), how,
                           [menu, chosen] { return !menu->property("visible").toBool() && chosen->ptrDownloadItem(); }));

        // Downloaded, then imported into the library, before the database is read.
        QTRY_VERIFY_WITH_TIMEOUT(chosen->ptrDownloadItem()
                                     && chosen->ptrDownloadItem()->itemState() == BackgroundDownloadItem::State_Downloaded,
                                 BusyMachine::TimeoutMs);
        auto *maps = contextObject<MapManagerObject>("mapsList");
        const auto imported = [maps, product] {
            for (MapFileObject *map : maps->toList()) {
                if (map->name() == product.toLower())
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(imported() && !m_handler->showProgressIndicator(), BusyMachine::TimeoutMs);
        QCOMPARE(stored(QStringLiteral("SELECT dl_state FROM DOWNLOAD_QUEUE WHERE dl_url = '%1';").arg(url)),
                 QStringList{QString::number(BackgroundDownloadItem::State_Downloaded)});
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM MAPS WHERE map_filename = '%1.map';").arg(product.toLower())),
                 QStringList{QStringLiteral("1")});
        int downloads = 0;
        for (const LoopbackHttpServer::Request &request : m_server.requests(served))
            downloads += request.method == "GET";
        QCOMPARE(downloads, 1);
        const QList<QObject *> popups = openPopups(m_window);
        QVERIFY2(popups.isEmpty(), qPrintable(QStringLiteral("the pop-up \"%1\" opened").arg(
                                       popups.isEmpty() ? QString() : popups.first()->objectName())));
    }

    void aQuestionWaitingBehindAMessageTakesNoPressOfItsAnswer_data() { addWays(); }
    void aQuestionWaitingBehindAMessageTakesNoPressOfItsAnswer()
    {
        QFETCH(Twice, how);
        CHECKED(freshTracks());
        CHECKED_INIT(QQuickItem *page, openTrackManager({QStringLiteral("Walk 2"), QStringLiteral("Walk 5")}));
        QVERIFY(page);
        // A message shows; the deletion's question waits behind it.
        QMetaObject::invokeMethod(m_window, "showMessage", Q_ARG(QVariant, QStringLiteral("First")),
                                  Q_ARG(QVariant, QStringLiteral("One")), Q_ARG(QVariant, QString()),
                                  Q_ARG(QVariant, QString()), Q_ARG(QVariant, QVariant()));
        const QList<BaseMenuItem *> entries = page->property("menuModel").value<BaseMenuItemListModel *>()->toList();
        int deletion = -1;
        for (int index = 0; index < entries.size() && deletion < 0; ++index)
            deletion = entries.at(index)->label() == QLatin1String("Delete") ? index : -1;
        QVERIFY(deletion >= 0);
        QMetaObject::invokeMethod(page, "selectEntry", Q_ARG(QVariant, deletion));
        QQuickItem *dialog = item("messageDialog");
        QTRY_COMPARE(dialog->property("waitingCount").toInt(), 1);

        // The question takes the message's place, its "Delete" where "Ok" was.
        CHECKED(pressTwice(pressPoint(item("messageAcceptButton", dialog)), how,
                           [dialog] { return dialog->property("title").toString() == QLatin1String("Delete tracks"); }));

        QTRY_COMPARE(dialog->property("title").toString(), QStringLiteral("Delete tracks"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(storedTrackNames(), m_walks);
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!dialog->isVisible());
        verifyNothingStray();
    }

    // Quick work that the guard must let through.

    void aNewViewsControlsTakeQuickClicks()
    {
        // Each click a third of the double-click time after the last, elsewhere: on the entry of the
        // page just shown, then on the button of the view just shown.
        CHECKED(freshTracks());
        CHECKED_INIT(QQuickItem *page, openTrackManager({QStringLiteral("Walk 1"), QStringLiteral("Walk 6")}));
        QVERIFY(page);
        const int quick = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 3;
        QQuickItem *entry = menuRow(item("managerMenu", currentPage()), QStringLiteral("Combine tracks"));
        const QPoint entryPoint = pressPoint(entry);
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - quick;
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, entryPoint));
        QQuickItem *combine = nullptr;
        QTRY_VERIFY((combine = item("combineButton", currentPage())) && combine->isVisible() && combine->isEnabled());
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - quick;
        CHECKED(click(combine));
        QTRY_VERIFY_WITH_TIMEOUT(combinationShown(currentPage()), BusyMachine::TimeoutMs);
        QCOMPARE(storedTracks(QStringLiteral("Combined track")), 1);
    }

    void thePlaceTakesPressesAgainOnceTheDoubleClickTimeIsOver()
    {
        CHECKED(click(item("rightMenuButton")));
        QQuickItem *menu = item("rightMenu");
        QTRY_COMPARE(menu->x(), qreal(m_window->width()) - menu->width());
        const QPoint point = pressPoint(menuRow(menu, QStringLiteral("Draw track")));
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
        QTRY_VERIFY(m_window->property("trackDrawingEnabled").toBool());
        const int releasedAt = QTest::lastMouseTimestamp - QTest::mouseDoubleClickInterval;
        // The map under the menu takes the next press at once: a point where the menu was.
        QTest::lastMouseTimestamp = releasedAt + QGuiApplication::styleHints()->mouseDoubleClickInterval();
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
        QTRY_COMPARE(drawingPoints(), 1);
    }

    void aZoomButtonPressedTwiceZoomsTwice_data()
    {
        QTest::addColumn<Twice>("how");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("zoomed");
        for (const auto &[name, zoomed] : {std::pair<QString, int>(QStringLiteral("zoomInButton"), 2),
                                           std::pair<QString, int>(QStringLiteral("zoomOutButton"), -2)}) {
            QTest::addRow("%s, double-click", qPrintable(name)) << Twice::DoubleClick << name << zoomed;
            QTest::addRow("%s, one click after the other", qPrintable(name)) << Twice::OneAfterTheOther << name << zoomed;
            QTest::addRow("%s, a held click, then a quick one", qPrintable(name))
                << Twice::HeldThenQuick << name << zoomed;
        }
    }
    void aZoomButtonPressedTwiceZoomsTwice()
    {
        QFETCH(Twice, how);
        QFETCH(QString, button);
        QFETCH(int, zoomed);
        m_settings->set_zoomButtonsVisible(true);
        QQuickItem *map = item("mapNormal");
        map->setProperty("zoomLevel", 10);
        CHECKED(pressTwice(pressPoint(item(qPrintable(button))), how, [] { return true; }));
        QTRY_COMPARE(map->property("zoomLevel").toReal(), qreal(10 + zoomed));
        QVERIFY(openPopups(m_window).isEmpty());
        QVERIFY(pageStackAt(m_window, 1));
    }

    void aRowDoubleClickedOpensItsTrack()
    {
        CHECKED(freshTracks());
        CHECKED_INIT(QQuickItem *page, openTrackManager({}));
        QVERIFY(page);
        makeAllRows(item("trackList", page));
        GpsTrack *walk = track(QStringLiteral("Walk 3"));
        QQuickItem *row = itemWith("trackRow", "track", QVariant::fromValue(walk), page);
        QVERIFY(row);
        // On its name, away from its tick box and its buttons.
        CHECKED(QuickClicks::mouseAt(QTest::MouseDClick, row, QPointF(row->width() / 3, row->height() / 2)));
        QTRY_VERIFY(walk->loaded());
        QTRY_VERIFY(pageStackAt(m_window, 1));
    }
};

QTEST_MAIN(TestMainWindowSecondPress)
#include "tst_mainwindowsecondpress.moc"
