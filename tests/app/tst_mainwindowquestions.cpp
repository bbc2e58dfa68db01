// Questions opened from a row of a list in the real window under Xvfb, and
// the list changing while they wait for their answer: the deletion of a
// track, a map, a style or an overlay asked from its row, then files handed
// over as a second start hands them over (20 tracks, 30 maps, 20 styles or
// overlays), which push the row far down and out of the list's made rows, so
// that the list destroys it. "Delete" deletes the item the question named:
// its database row goes, the rows that arrived stay, and a map file of the
// user's stays where it lies. An item that went meanwhile is not acted on:
// the answer says so, naming it, and changes nothing else; nor is a map that
// a map layer took meanwhile, which closes the page, and the answer says
// why. The export of a track that goes while its file dialog is open says
// so too, and so does the deletion of a category, asked from the editor that
// a click on its row opened, when the category went meanwhile.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "FileDialogAnswer.h"
#include "LibraryPageTestSupport.h"
#include "OverlayFixtures.h"
#include "TileFileFixtures.h"
#include "TrackManagerTestSupport.h"

#include <AbstractOverlayProvider.h>
#include <CommandLineRequests.h>
#include <DatabaseManager.h>
#include <GenericDBCategory.h>
#include <MapManagerObject.h>
#include <MapOverlayManagerObject.h>
#include <MapStyleManagerObject.h>
#include <MapStyleObject.h>
#include <TrackManagerObject.h>

#include <QFileInfo>
#include <QPointer>
#include <QtPlugin>

#include <functional>

// The map layers, which a map is shown in.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// A list whose rows ask before deleting their item.
struct Library
{
    QString table;        // its items' rows in the database
    QString nameColumn;   // and their names
    QString menuEntry;    // the page's entry in the window's side menu
    const char *list;     // the list's object name
    const char *row;      // its rows' object name
    const char *record;   // the row's property holding its item
    const char *opener;   // the row's button that asks, or opens the row's menu
    const char *menu;     // the row's menu; none when the button asks itself
    QString title;        // the question's title
    int arrivals;         // how many files are handed over while it waits
};

} // namespace

class TestMainWindowQuestions : public LibraryPageTest
{
    Q_OBJECT

    // Each data row's files have names of their own.
    int m_round = 0;

    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }

    static Library library(const QString &name)
    {
        if (name == QLatin1String("tracks"))
            return {QStringLiteral("TRACKS"), QStringLiteral("track_name"), QStringLiteral("Track manager"),
                    "trackList", "trackRow", "track", "trackActionsButton", "trackActionsMenu",
                    QStringLiteral("Delete track"), 20};
        if (name == QLatin1String("maps"))
            return {QStringLiteral("MAPS"), QStringLiteral("map_name"), QStringLiteral("Maps"), "mapList", "mapRow",
                    "map", "mapActionsButton", "mapActionsMenu", QStringLiteral("Delete map"), 30};
        if (name == QLatin1String("styles"))
            return {QStringLiteral("MAPSTYLES"), QStringLiteral("style_name"), QStringLiteral("Map styles"),
                    "styleList", "styleRow", "style", "styleActionsButton", "styleActionsMenu",
                    QStringLiteral("Delete style"), 20};
        return {QStringLiteral("OVERLAYS"), QStringLiteral("overlay_name"), QStringLiteral("Overlays"), "overlayList",
                "overlayRow", "overlay", "deleteOverlayButton", nullptr, QStringLiteral("Delete overlay"), 20};
    }

    /// The rows of @p library in the database whose name is @p name, all of them for an empty one.
    int storedRows(const Library &library, const QString &name = QString()) const
    {
        const QString where = name.isEmpty() ? QStringLiteral("1")
                                             : QStringLiteral("%1 = '%2'").arg(library.nameColumn, name);
        return stored(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2;").arg(library.table, where)).value(0).toInt();
    }

    /// Hands @p files over as a second start of the program does, and waits until their imports have ended.
    void handOver(const QStringList &files, const Library &library)
    {
        const int before = storedRows(library);
        CommandLineRequests::post(files);
        QTRY_COMPARE_WITH_TIMEOUT(storedRows(library), before + files.size(), BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
    }

    /**
     * The file of the item named @p name of the list @p page that sorts on
     * top of the list (a track, the newer the higher @p order), written.
     */
    QString itemFile(const QString &page, const QString &name, int order)
    {
        bool written = false;
        QString path;
        if (page == QLatin1String("tracks")) {
            path = m_work.filePath(name + QStringLiteral(".gpx"));
            const qint64 hour = 3600000;
            std::unique_ptr<GpsTrack> track(
                TrackManagerTestSupport::makeTrack(name, 1800000000000 + (m_round * 100 + order) * hour, {3}));
            written = TrackManagerTestSupport::writeGpx(path, track.get());
        } else if (page == QLatin1String("maps")) {
            path = m_work.filePath(name + QStringLiteral(".mbtiles"));
            written = TileFileFixtures::writeMBTiles(
                path, {{13, 4270, 5190, TileFileFixtures::pngTile(Qt::darkGreen)}},
                {{QStringLiteral("name"), name}, {QStringLiteral("format"), QStringLiteral("png")}});
        } else if (page == QLatin1String("styles")) {
            const QString folder = m_work.filePath(name + QStringLiteral("-content"));
            path = m_work.filePath(name + QStringLiteral(".zip"));
            written = writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".xml"), linesTheme(Qt::darkRed))
                && zipFolder(QStringLiteral("python3"), folder, path);
        } else {
            const QString id = QString(name).replace(QLatin1Char(' '), QLatin1Char('-')).toLower();
            path = OverlayFixtures::copy(m_work, QStringLiteral("basic"), id + QStringLiteral(".overlaydb"));
            written = !path.isEmpty();
            if (written)
                DatabaseTestSupport::execute(path, QStringLiteral("UPDATE info SET info_value = '%1' WHERE info_key = "
                                                                  "'name'; UPDATE info SET info_value = '%2' WHERE "
                                                                  "info_key = 'id'; DELETE FROM info WHERE info_key = "
                                                                  "'name_de';")
                                                       .arg(name, id));
        }
        return written ? path : QString();
    }

    /// The listed item named @p name of the list @p page; null when none is.
    QObject *listedItem(const QString &page, const QString &name) const
    {
        QList<QObject *> items;
        if (page == QLatin1String("tracks")) {
            for (GpsTrack *track : tracks()->toList())
                items << track;
        } else if (page == QLatin1String("maps")) {
            for (MapFileObject *map : m_handler->getMapManager()->toList())
                items << map;
        } else if (page == QLatin1String("styles")) {
            for (MapStyleObject *style : contextObject<MapStyleManagerObject>("mapStyles")->toList())
                items << style;
        } else {
            for (AbstractOverlayProvider *overlay : contextObject<MapOverlayManagerObject>("overlayProviders")->toList())
                items << overlay;
        }
        const auto named = std::find_if(items.cbegin(), items.cend(), [&name](const QObject *item) {
            return item->property("name").toString() == name;
        });
        return named != items.cend() ? *named : nullptr;
    }

    /// Deletes the item @p item of the list @p page another way than the question's, as another part of the program may.
    void deleteMeanwhile(const QString &page, QObject *item)
    {
        if (page == QLatin1String("tracks"))
            tracks()->deleteTracks(qobject_cast<GpsTrack *>(item));
        else if (page == QLatin1String("maps"))
            m_handler->deleteMap(qobject_cast<MapFileObject *>(item));
        else if (page == QLatin1String("styles"))
            m_handler->deleteStyle(qobject_cast<MapStyleObject *>(item));
        else
            m_handler->deleteOverlay(qobject_cast<AbstractOverlayProvider *>(item));
    }

    /// The made row of the list @p list showing the item @p record in its property @p key; null when none is.
    static QQuickItem *rowOf(QQuickItem *list, const char *key, const QObject *record)
    {
        for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (record && row->property(key).value<QObject *>() == record)
                return row;
        }
        return nullptr;
    }

    /// Opens the page of @p shown from the window's side menu.
    void openPage(const Library &shown)
    {
        if (shown.table == QLatin1String("TRACKS")) {
            CHECKED(sideMenuClick(m_window, SideMenu::Right, shown.menuEntry));
            QTRY_VERIFY(pageStackAt(m_window, 2));
        } else {
            CHECKED(openFromLeftMenu(shown.menuEntry));
        }
    }

    /**
     * Hands over the file of the item named @p name of the list @p page,
     * with one that lists below it, opens the page and selects the one
     * below with a click on its row: a list keeps its current row made
     * wherever it moves, and the row that asks is no current row. The
     * item's row at the top of the list, its item in @p record.
     */
    QQuickItem *rowToAskFrom(const QString &page, const QString &name, QObject **record, QString *file)
    {
        const Library shown = library(page);
        const QString below = name + QStringLiteral(" below");
        // A library puts what arrives on top; the track list sorts by time.
        const QStringList files{itemFile(page, below, -1), itemFile(page, name, 0)};
        if (files.contains(QString()))
            return nullptr;
        *file = files.last();
        CHECKED_OR_RETURN(nullptr, handOver(files, shown));
        *record = listedItem(page, name);
        if (QTest::currentTestFailed() || !*record)
            return nullptr;
        CHECKED_OR_RETURN(nullptr, openPage(shown));
        QQuickItem *list = nullptr;
        if (!QTest::qWaitFor([&] { return (list = item(shown.list)); }, BusyMachine::TimeoutMs))
            return nullptr;
        // Rows far below the view are not made, those pushed there go.
        if (list->property("cacheBuffer").toInt() >= 64 * shown.arrivals)
            return nullptr;
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QQuickItem *belowRow = nullptr;
        if (!QTest::qWaitFor([&] { return (belowRow = rowOf(list, shown.record, listedItem(page, below))); },
                              BusyMachine::TimeoutMs))
            return nullptr;
        CHECKED_OR_RETURN(nullptr, clickAt(belowRow, QPointF(belowRow->width() / 4, belowRow->height() / 2)));
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QQuickItem *row = nullptr;
        const bool shownBelowSelected = QTest::qWaitFor([&] {
            return (row = rowOf(list, shown.record, *record)) && !row->property("selected").toBool()
                && list->property("currentItem").value<QQuickItem *>()
                == rowOf(list, shown.record, listedItem(page, below));
        }, BusyMachine::TimeoutMs);
        return shownBelowSelected ? row : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startWindow());
        QVERIFY(waitForMapLayers(m_window));
        m_settings->set_openTrackAfterLoading(false);
        // Handed-over map files are used where they lie.
        m_settings->set_copyFilesAlwaysToLocalDirectory(false);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init()
    {
        CHECKED(bringToKnownState(m_window));
        ++m_round;
    }

    void aRowsQuestionActsOnItsItemWhateverBecameOfTheRow_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("meanwhile");
        for (const char *page : {"tracks", "maps", "styles", "overlays"}) {
            QTest::addRow("%s, files handed over", page) << page << "handed over";
            QTest::addRow("%s, the item gone", page) << page << "gone";
        }
        QTest::newRow("maps, the map shown in a layer") << "maps"
                                                        << "shown";
    }

    void aRowsQuestionActsOnItsItemWhateverBecameOfTheRow()
    {
        QFETCH(QString, page);
        QFETCH(QString, meanwhile);
        const Library shown = library(page);
        const QString name = QStringLiteral("Asked %1 %2").arg(page).arg(m_round);
        QObject *record = nullptr;
        QString file;
        CHECKED_INIT(QQuickItem * row, rowToAskFrom(page, name, &record, &file));
        QVERIFY2(row && !QTest::currentTestFailed(), qPrintable(name));

        // The question, asked from the item's row at the top of the list.
        CHECKED(press(item(shown.opener, row)));
        if (shown.menu) {
            QObject *menu = row->findChild<QObject *>(QLatin1String(shown.menu));
            QVERIFY(menu);
            QTRY_VERIFY(menu->property("opened").toBool());
            QQuickItem *entry = popupMenuEntry(menu, QStringLiteral("Delete"));
            QVERIFY(entry && waitUntilSettled(entry));
            CHECKED(press(entry));
        }
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("title").toString(), shown.title);
        QVERIFY2(dialog->property("text").toString().contains(QLatin1Char('"') + name + QLatin1Char('"')),
                 qPrintable(dialog->property("text").toString()));

        // While it waits: files arrive above the row, which moves far down
        // and is destroyed; or the item goes; or a map layer takes the map,
        // and the page closes.
        const QPointer<QQuickItem> askingRow(row);
        int rowsAfter = storedRows(shown);
        if (meanwhile == QLatin1String("shown")) {
            m_handler->loadMap(qobject_cast<MapFileObject *>(record), 0);
            QTRY_COMPARE(static_cast<QObject *>(m_handler->mapNormal()), record);
            QTRY_VERIFY2(!askingRow, "the row that asked is destroyed with its page");
        } else if (meanwhile == QLatin1String("gone")) {
            const int before = storedRows(shown);
            deleteMeanwhile(page, record);
            QTRY_COMPARE_WITH_TIMEOUT(storedRows(shown, name), 0, BusyMachine::TimeoutMs);
            QTRY_VERIFY(!listedItem(page, name));
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            rowsAfter = storedRows(shown);
            QCOMPARE(rowsAfter, before - 1);
        } else {
            QStringList arriving;
            for (int index = 1; index <= shown.arrivals; ++index) {
                arriving << itemFile(page, QStringLiteral("Arriving %1 %2 %3").arg(page).arg(m_round).arg(index, 2, 10,
                                                                                                         QLatin1Char('0')),
                                     index);
                QVERIFY(!arriving.last().isEmpty());
            }
            CHECKED(handOver(arriving, shown));
            QVERIFY(!QTest::currentTestFailed());
            QTRY_VERIFY2(!askingRow, "the row that asked is destroyed with the rows far from view");
            rowsAfter = storedRows(shown) - 1;
        }
        QVERIFY(dialog->isVisible());
        CHECKED(screenshot(QStringLiteral("row-question-%1-%2").arg(page, QString(meanwhile).replace(QLatin1Char(' '), QLatin1Char('-')))));

        CHECKED(press(item("messageAcceptButton", dialog)));
        if (meanwhile == QLatin1String("gone")) {
            // Told, naming the item, and nothing else deleted.
            CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
            QCOMPARE(answered,
                     (QStringList{shown.title, QStringLiteral("\"%1\" is gone meanwhile: nothing was done.").arg(name)}));
        } else if (meanwhile == QLatin1String("shown")) {
            CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
            QCOMPARE(answered,
                     (QStringList{QStringLiteral("Error"),
                                  QStringLiteral("The map \"%1\" stays: it is shown in a map layer.").arg(name)}));
            QCOMPARE(storedRows(shown, name), 1);
            QVERIFY(listedItem(page, name));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(storedRows(shown, name), 0, BusyMachine::TimeoutMs);
            QTRY_VERIFY(!listedItem(page, name));
        }
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(storedRows(shown), rowsAfter);
        QVERIFY(!dialog->isVisible());
        // A map file of the user's is used where it lies, and stays there.
        if (page == QLatin1String("maps"))
            QVERIFY(QFileInfo::exists(file));
    }

    void aTracksExportActsOnItsTrackWhateverBecameOfTheList_data()
    {
        QTest::addColumn<bool>("trackGoes");
        QTest::newRow("files handed over") << false;
        QTest::newRow("the track gone") << true;
    }

    /**
     * "Export" of a track's row: while its file dialog is open, files
     * arrive above the row or the track goes; the chosen file then holds
     * the track, or the answer says that it went and writes nothing.
     */
    void aTracksExportActsOnItsTrackWhateverBecameOfTheList()
    {
        QFETCH(bool, trackGoes);
        const Library shown = library(QStringLiteral("tracks"));
        const QString name = QStringLiteral("Exported walk %1").arg(m_round);
        QObject *record = nullptr;
        QString file;
        CHECKED_INIT(QQuickItem * row, rowToAskFrom(QStringLiteral("tracks"), name, &record, &file));
        QVERIFY2(row && !QTest::currentTestFailed(), qPrintable(name));
        GpsTrack *track = qobject_cast<GpsTrack *>(record);
        CHECKED(press(item(shown.opener, row)));
        QObject *menu = row->findChild<QObject *>(QLatin1String(shown.menu));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *entry = popupMenuEntry(menu, QStringLiteral("Export"));
        QVERIFY(entry && waitUntilSettled(entry));

        const QString target = m_work.filePath(QStringLiteral("export-%1/%2.gpx").arg(m_round).arg(name));
        QStringList arriving;
        for (int index = 1; index <= shown.arrivals && !trackGoes; ++index)
            arriving << itemFile(QStringLiteral("tracks"),
                                 QStringLiteral("Later walk %1 %2").arg(m_round).arg(index, 2, 10, QLatin1Char('0')), index);
        const int before = storedRows(shown);
        const QPointer<QQuickItem> askingRow(row);
        bool answered = false;
        bool changed = false;
        // The dialog holds the window until it is answered: the change comes while it is open.
        onNextFileDialog([&](QFileDialog *fileDialog) {
            if (trackGoes) {
                tracks()->deleteTracks(track);
                changed = QTest::qWaitFor([&] { return storedRows(shown) == before - 1 && !m_handler->showProgressIndicator(); },
                                BusyMachine::TimeoutMs);
            } else {
                CommandLineRequests::post(arriving);
                changed = QTest::qWaitFor([&] {
                    return storedRows(shown) == before + arriving.size() && !m_handler->showProgressIndicator();
                }, BusyMachine::TimeoutMs);
            }
            // Its row went with the track, or far down with the rows made.
            changed = changed && QTest::qWaitFor([&] { return !askingRow; }, BusyMachine::TimeoutMs);
            QDir().mkpath(QFileInfo(target).path());
            if (QWidget *focused = fileDialog->focusWidget())
                focused->clearFocus();
            fileDialog->selectFile(target);
            QMetaObject::invokeMethod(fileDialog, "accept");
            answered = true;
        });
        CHECKED(press(entry));
        QTRY_VERIFY(answered);
        QVERIFY2(changed, "the list changed while the file dialog was open");
        QCOMPARE(storedRows(shown), trackGoes ? before - 1 : before + shown.arrivals);

        if (trackGoes) {
            CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
            QCOMPARE(answered,
                     (QStringList{QStringLiteral("Error"),
                                  QStringLiteral("The track \"%1\" is gone meanwhile: nothing was exported.").arg(name)}));
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QTRY_VERIFY(QFileInfo::exists(target));
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            QVERIFY2(readFile(target).contains("<name>" + name.toUtf8() + "</name>"), qPrintable(target));
            CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
            QCOMPARE(answered,
                     (QStringList{QStringLiteral("Success"), QStringLiteral("The tracks have been exported.")}));
        }
        QCOMPARE(storedRows(shown), trackGoes ? before - 1 : before + shown.arrivals);
    }

    void aCategorysDeletionWhoseCategoryWentSaysSo()
    {
        const QString name = QStringLiteral("Orchard %1").arg(m_round);
        GenericDBCategory *category =
            m_handler->saveGenericDBCategory(name, QString(), DatabaseManager::CategoryTrack);
        QVERIFY(category);
        CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Settings")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        CHECKED(pageMenuClick(currentPage(), QStringLiteral("Edit track categories")));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = item("categoryList", currentPage())) && list->isVisible());
        makeAllRows(list);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith("categoryName", "text", name, list)));
        QTRY_VERIFY(scrolledIntoSight(row));
        CHECKED(press(row));
        QTRY_VERIFY(item("categoryEditor", currentPage())->isVisible());
        CHECKED(press(item("deleteCategoryButton", currentPage())));
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Delete category"));

        const QString count = QStringLiteral("SELECT COUNT(*) FROM GENERIC_CATEGORY;");
        const int before = stored(count).value(0).toInt();
        m_handler->deleteGenericDBCategory(category);
        QTRY_COMPARE(stored(count).value(0).toInt(), before - 1);
        CHECKED(press(item("messageAcceptButton", dialog)));
        CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
        QCOMPARE(answered,
                 (QStringList{QStringLiteral("Delete category"),
                              QStringLiteral("\"%1\" is gone meanwhile: nothing was done.").arg(name)}));
        QCOMPARE(stored(count).value(0).toInt(), before - 1);
        // The editor of the category that went has closed.
        QTRY_VERIFY(item("categoryList", currentPage())->isVisible());
    }
};

QTEST_MAIN(TestMainWindowQuestions)
#include "tst_mainwindowquestions.moc"
