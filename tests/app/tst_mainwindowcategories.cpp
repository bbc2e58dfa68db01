// Track and waypoint categories in the real main window under Xvfb: a
// category deleted with the categories page's Delete leaves no setting that
// names it (the category of new tracks and waypoints, the filters'), so a new
// track or waypoint stores "Undefined"; a start resets a setting whose
// category is gone; what the lists show as "Undefined" the "Undefined" filter
// shows too, while the rows keep the ids they store; a list filtered by a
// category that is then deleted shows at once what the filter, now
// "Undefined", selects; and a deletion that the
// database refuses, held by another program, changes nothing and says so.
// Each step is checked where it lands: the database file read by the sqlite3
// program, the settings file read by Python, the screen.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "MainWindowTestSupport.h"
#include "TrackManagerTestSupport.h"

#include <DatabaseManager.h>
#include <GenericDBCategory.h>
#include <GlobalLanguageHandler.h>
#include <GpsTrack.h>
#include <QQmlObjectListModel.h>
#include <TrackManagerObject.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <functional>
#include <QtPlugin>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// One kind of category and what names it.
struct Kind
{
    DatabaseManager::CategoryType type;
    /// The entry of the settings page that lists the kind's categories.
    QString editEntry;
    /// The settings that name a category of the kind: for new ones, and the filter's.
    QString defaultKey;
    QString filterKey;
};

Kind kindNamed(const QString &name)
{
    if (name == QLatin1String("waypoint")) {
        return {DatabaseManager::CategoryWaypoint, QStringLiteral("Edit waypoint categories"),
                QStringLiteral("defaultWaypointCategoryId"), QStringLiteral("waypointFilterCategoryId")};
    }
    return {DatabaseManager::CategoryTrack, QStringLiteral("Edit track categories"),
            QStringLiteral("defaultTrackCategoryId"), QStringLiteral("trackFilterCategoryId")};
}

/// The rows of a test run once for each kind of category, as the column "kind".
void addKindRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("waypoint") << "waypoint";
    QTest::newRow("track") << "track";
}

/**
 * A sqlite3 program that holds the database at @p path with "begin
 * immediate;" until it is ended: every write of the program waits for it
 * and, past its wait, is refused.
 */
class DatabaseHolder
{
public:
    bool hold(const QString &path)
    {
        m_sqlite3.start(QStringLiteral(SQLITE3_PROGRAM), {path});
        if (!m_sqlite3.waitForStarted(BusyMachine::TimeoutMs))
            return false;
        m_sqlite3.write("begin immediate;\nselect 'held';\n");
        return QTest::qWaitFor([this] {
            m_output += m_sqlite3.readAllStandardOutput();
            return m_output.contains("held");
        }, BusyMachine::TimeoutMs);
    }
    void release()
    {
        if (m_sqlite3.state() == QProcess::NotRunning)
            return;
        m_sqlite3.write("rollback;\n.quit\n");
        m_sqlite3.closeWriteChannel();
        m_sqlite3.waitForFinished(BusyMachine::TimeoutMs);
    }
    ~DatabaseHolder() { release(); }

private:
    QProcess m_sqlite3;
    QByteArray m_output;
};

} // namespace

class TestMainWindowCategories : public MainWindowTest
{
    Q_OBJECT

    GlobalSettings *m_settings = nullptr;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    QString database() const { return m_handler->getDatabaseManager()->databaseFilePath(); }
    QStringList stored(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(database(), sql); }

    QQmlObjectListModel<GenericDBCategory> *model(const Kind &kind) const
    {
        return kind.type == DatabaseManager::CategoryTrack ? m_handler->getTrackCategories()
                                                           : m_handler->getWaypointCategories();
    }

    /// Whether the list of @p kind shows a category named @p name.
    bool listed(const Kind &kind, const QString &name) const
    {
        const QList<GenericDBCategory *> categories = model(kind)->toList();
        return std::any_of(categories.cbegin(), categories.cend(),
                           [&name](const GenericDBCategory *category) { return category->name() == name; });
    }

    /// A new stored category of @p kind named @p name.
    GenericDBCategory *newCategory(const Kind &kind, const QString &name)
    {
        return m_handler->saveGenericDBCategory(name, QString(), kind.type);
    }

    /// The settings file's value of @p key, as the program writes it.
    QString storedSetting(const QString &key) const
    {
        m_settings->saveSettings();
        return storedSettingsIn(m_home).value(key).toString();
    }

    /// Back to the map from the pages.
    void closePages()
    {
        while (!pageStackAt(m_window, 1) && item("pageBackButton", currentPage())) {
            const int depth = item("pageStack")->property("depth").toInt();
            CHECKED(click(item("pageBackButton", currentPage())));
            QTRY_VERIFY(item("pageStack")->property("depth").toInt() < depth);
        }
        QTRY_VERIFY(pageStackAt(m_window, 1));
    }

    /// The categories page of @p kind, opened from the settings page.
    void openCategories(const Kind &kind)
    {
        CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Settings")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        CHECKED(pageMenuClick(currentPage(), kind.editEntry));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = item("categoryList", currentPage())) && list->isVisible());
    }

    /// On the open categories page: the category named @p name opened in the editor.
    void editOnThePage(const QString &name)
    {
        QQuickItem *page = currentPage();
        // A refused deletion leaves the category in its editor, as a refused save does.
        if (item("categoryEditor", page)->isVisible() && item("categoryNameField", page)->property("text") == name)
            return;
        QQuickItem *list = item("categoryList", page);
        QVERIFY(list);
        makeAllRows(list);
        // A busy machine makes the rows a while after the list has its records.
        const auto rowNamed = [&]() -> QQuickItem * {
            for (QQuickItem *candidate : list->property("contentItem").value<QQuickItem *>()->childItems()) {
                QQuickItem *label = item("categoryName", candidate);
                if (candidate->objectName() == QLatin1String("categoryRow") && label
                    && label->property("text").toString() == name)
                    return candidate;
            }
            return nullptr;
        };
        QTRY_VERIFY2(rowNamed(), qPrintable(QStringLiteral("no row %1").arg(name)));
        QQuickItem *row = rowNamed();
        QTRY_VERIFY(scrolledIntoSight(row));
        CHECKED(click(row));
        QTRY_VERIFY(item("categoryEditor", page)->isVisible());
    }

    /// On the open categories page: the category named @p name opened in the editor, Delete pressed and confirmed.
    void deleteOnThePage(const QString &name)
    {
        CHECKED(editOnThePage(name));
        CHECKED(click(item("deleteCategoryButton", currentPage())));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        click(item("messageAcceptButton"));
    }

    /// The message's title and text once it shows, accepted.
    QStringList acceptMessage()
    {
        QQuickItem *dialog = item("messageDialog");
        if (!QTest::qWaitFor([dialog] { return dialog->isVisible(); }, BusyMachine::TimeoutMs))
            return {QStringLiteral("(no message)")};
        const QStringList shown{dialog->property("title").toString(), dialog->property("text").toString()};
        CHECKED_OR_RETURN({}, click(item("messageAcceptButton")));
        if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, BusyMachine::TimeoutMs))
            return {QStringLiteral("(the message stays)")};
        return shown;
    }

    /// The row named @p name below @p from whose @p key is @p record; null when none.
    static QQuickItem *rowShowing(QQuickItem *from, const char *name, const char *key, const QObject *record)
    {
        QList<QQuickItem *> pending = {from};
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (next->objectName() == QLatin1String(name) && next->property(key).value<QObject *>() == record)
                return next;
            pending += next->childItems();
        }
        return nullptr;
    }

    /// A stored track named @p name of the category @p categoryId, listed and closed.
    GpsTrack *storedTrack(const QString &name, qlonglong categoryId, const QList<TrackWaypoint *> &waypoints = {})
    {
        GpsTrack *track = TrackManagerTestSupport::makeTrack(name, 1700000000000, {3}, 47.0);
        track->set_cat_activity_id(categoryId);
        track->waypoints << waypoints;
        if (!m_handler->getDatabaseManager()->fullAddTrack(track))
            return nullptr;
        track->unload();
        tracks()->append(track);
        return track;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        m_settings = GlobalSettings::getInstance();
        m_settings->set_lastMapId(-1);
        m_settings->set_openTrackAfterLoading(false);
        m_settings->set_showWaypointDialogOnAdd(false);
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
    }

    void init() { bringToKnownState(m_window); }

    void cleanupTestCase() { m_app.reset(); }

    void deletingACategoryResetsTheSettingsNamingIt_data() { addKindRows(); }

    /// Delete on the categories page: the settings that named the category name "Undefined", in the settings
    /// file too, and a new waypoint or track stores "Undefined".
    void deletingACategoryResetsTheSettingsNamingIt()
    {
        QFETCH(QString, kind);
        const Kind of = kindNamed(kind);
        const QString name = QStringLiteral("Orchard ") + kind;
        GenericDBCategory *category = newCategory(of, name);
        QVERIFY(category);
        const qlonglong id = category->dbRowId();
        m_settings->setProperty(qPrintable(of.defaultKey), id);
        m_settings->setProperty(qPrintable(of.filterKey), id);
        QCOMPARE(storedSetting(of.defaultKey), QString::number(id));

        CHECKED(openCategories(of));
        CHECKED(deleteOnThePage(name));
        QTRY_VERIFY(!listed(of, name));
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GENERIC_CATEGORY WHERE wp_cat_id = %1").arg(id)),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(storedSetting(of.defaultKey), QStringLiteral("-1"));
        QCOMPARE(storedSetting(of.filterKey), QStringLiteral("-1"));
        CHECKED(closePages());

        if (of.type == DatabaseManager::CategoryWaypoint) {
            // The map's waypoint button, for the current track.
            GpsTrack *walk = storedTrack(QStringLiteral("Orchard walk"), -1);
            QVERIFY(walk);
            tracks()->setTrackAsCurrentTrack(walk);
            QTRY_VERIFY(item("waypointButton")->isVisible());
            CHECKED(click(item("waypointButton")));
            QStringList added;
            QTRY_COMPARE((added = stored(QStringLiteral("SELECT poi_type FROM POI WHERE track_id = %1")
                                             .arg(walk->dbRowId())))
                             .size(),
                         1);
            QCOMPARE(added, QStringList{QStringLiteral("-1")});
            m_settings->set_currentTrackId(-1);
        } else {
            // "New empty track" of the track manager, saved.
            CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
            QTRY_VERIFY(pageStackAt(m_window, 2));
            CHECKED(pageMenuClick(currentPage(), QStringLiteral("New empty track")));
            QQuickItem *field = nullptr;
            QTRY_VERIFY((field = item("trackNameField")) && field->isVisible());
            CHECKED(typeInto(field, QStringLiteral("Planned orchard tour")));
            CHECKED(click(item("trackSaveButton")));
            QTRY_COMPARE(stored(QStringLiteral("SELECT track_cat_id FROM TRACKS WHERE track_name = 'Planned orchard tour'")),
                         QStringList{QStringLiteral("-1")});
            CHECKED(closePages());
        }
    }

    void theUndefinedFilterShowsWhatTheListShowsAsUndefined_data() { addKindRows(); }

    /// Of a deleted category, of none and of one that exists: the rows the list shows as "Undefined" are
    /// the rows the "Undefined" filter shows; the deleted category's rows keep its id.
    void theUndefinedFilterShowsWhatTheListShowsAsUndefined()
    {
        QFETCH(QString, kind);
        const Kind of = kindNamed(kind);
        GenericDBCategory *gone = newCategory(of, QStringLiteral("Gone ") + kind);
        GenericDBCategory *meadow = newCategory(of, QStringLiteral("Meadow ") + kind);
        QVERIFY(gone && meadow);
        const qlonglong goneId = gone->dbRowId();
        m_handler->deleteGenericDBCategory(gone);
        QCOMPARE(m_settings->property(qPrintable(of.filterKey)).toLongLong(), qlonglong(-1));

        QSet<QString> shownUndefined;
        QSet<QString> filtered;
        if (of.type == DatabaseManager::CategoryWaypoint) {
            const auto waypoint = [](const QString &name, qlonglong category, double latitude) {
                return new TrackWaypoint(latitude, 8.001, -1, name, QString(), QString(), 0, 1700000000000, category);
            };
            GpsTrack *walk = storedTrack(QStringLiteral("Filtered walk"), -1,
                                         {waypoint(QStringLiteral("Old well"), goneId, 47.001),
                                          waypoint(QStringLiteral("Gate"), -1, 47.002),
                                          waypoint(QStringLiteral("Barn"), meadow->dbRowId(), 47.003)});
            QVERIFY(walk);
            tracks()->openGpsTrackInMap(walk);
            QTRY_VERIFY(walk->loaded());
            CHECKED(sideMenuClick(m_window, SideMenu::Right, walk->name()));
            QObject *menu = m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"));
            QTRY_VERIFY(menu->property("opened").toBool());
            CHECKED(click(popupMenuEntry(menu, QStringLiteral("Waypoints"))));
            QTRY_VERIFY(pageStackAt(m_window, 2));
            QQuickItem *page = currentPage();
            QTRY_VERIFY(item("waypointList", page));
            const auto rows = [&](bool onlyShown) {
                QSet<QString> names;
                for (TrackWaypoint *entry : walk->qmlWaypoints()->toList()) {
                    if (onlyShown && !entry->qml_visible())
                        continue;
                    QQuickItem *row = rowShowing(page, "waypointRow", "waypoint", entry);
                    QQuickItem *details = row ? item("waypointDetails", row) : nullptr;
                    if (!onlyShown && details && details->property("text").toString().endsWith(QLatin1String("Undefined")))
                        names << entry->name();
                    else if (onlyShown)
                        names << entry->name();
                }
                return names;
            };
            QTRY_COMPARE(rows(false).size(), 2);
            shownUndefined = rows(false);

            CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
            QQuickItem *box = nullptr;
            QTRY_VERIFY((box = item("waypointFilterCategoryBox")) && box->isVisible());
            QCOMPARE(box->property("currentText").toString(), QStringLiteral("Undefined"));
            CHECKED(click(item("waypointFilterCategoryCheck")));
            QTRY_VERIFY(m_settings->waypointFilterCategoryIdChecked());
            CHECKED(click(item("waypointApplyFilterButton")));
            QTRY_VERIFY(item("waypointList", page));
            filtered = rows(true);
            QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
            QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/categories-undefined-waypoints.png")));
            // The rows keep what they store.
            QCOMPARE(stored(QStringLiteral("SELECT poi_type FROM POI WHERE poi_name = 'Old well'")),
                     QStringList{QString::number(goneId)});
            m_settings->set_waypointFilterCategoryIdChecked(false);
        } else {
            QVERIFY(storedTrack(QStringLiteral("Gone tour"), goneId));
            QVERIFY(storedTrack(QStringLiteral("Plain tour"), -1));
            QVERIFY(storedTrack(QStringLiteral("Meadow tour"), meadow->dbRowId()));
            CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
            QTRY_VERIFY(pageStackAt(m_window, 2));
            QQuickItem *page = currentPage();
            QQuickItem *list = nullptr;
            QTRY_VERIFY((list = item("trackList", page)));
            makeAllRows(list);
            const auto rows = [&](bool onlyShown) {
                QSet<QString> names;
                for (GpsTrack *track : tracks()->toList()) {
                    if (onlyShown) {
                        if (track->visible())
                            names << track->name();
                        continue;
                    }
                    QQuickItem *row = rowShowing(page, "trackRow", "track", track);
                    QQuickItem *details = row ? item("trackDetails", row) : nullptr;
                    if (details && details->property("text").toString().endsWith(QLatin1String("Undefined")))
                        names << track->name();
                }
                return names;
            };
            QTRY_VERIFY(rows(false).contains(QStringLiteral("Gone tour")));
            shownUndefined = rows(false);
            QVERIFY(shownUndefined.contains(QStringLiteral("Plain tour")));
            QVERIFY(!shownUndefined.contains(QStringLiteral("Meadow tour")));

            CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
            QQuickItem *box = nullptr;
            QTRY_VERIFY((box = item("filterCategoryBox")) && box->isVisible());
            QCOMPARE(box->property("currentText").toString(), QStringLiteral("Undefined"));
            if (!item("filterCategoryCheck")->property("checked").toBool())
                CHECKED(click(item("filterCategoryCheck")));
            QTRY_VERIFY(box->isEnabled());
            CHECKED(click(item("applyFilterButton")));
            QTRY_VERIFY(item("trackList", page));
            filtered = rows(true);
            QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
            QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/categories-undefined-tracks.png")));
            QCOMPARE(stored(QStringLiteral("SELECT track_cat_id FROM TRACKS WHERE track_name = 'Gone tour'")),
                     QStringList{QString::number(goneId)});
            CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
            QTRY_VERIFY(item("removeFilterButton"));
            CHECKED(click(item("removeFilterButton")));
        }
        QStringList filteredNames = filtered.values();
        QStringList undefinedNames = shownUndefined.values();
        filteredNames.sort();
        undefinedNames.sort();
        QCOMPARE(filteredNames, undefinedNames);
        closePages();
    }

    void aFilterInForceFollowsWhatChangesUnderTheList_data() { addKindRows(); }

    /// The list filtered by a category with Apply, then the category deleted on the categories page: the
    /// filter, now "Undefined", selects anew at once, and the list shows what it selects without a new Apply.
    void aFilterInForceFollowsWhatChangesUnderTheList()
    {
        QFETCH(QString, kind);
        const Kind of = kindNamed(kind);
        const QString name = QStringLiteral("Hills ") + kind;
        GenericDBCategory *hills = newCategory(of, name);
        QVERIFY(hills);
        const qlonglong hillsId = hills->dbRowId();
        // The category alone filters.
        const QString prefix = of.type == DatabaseManager::CategoryWaypoint ? QStringLiteral("waypointFilter")
                                                                            : QStringLiteral("trackFilter");
        for (const char *test : {"Name", "Date", "Distance", of.type == DatabaseManager::CategoryWaypoint ? "Altitude"
                                                                                                          : "Duration"})
            m_settings->setProperty(qPrintable(prefix + QLatin1String(test) + QLatin1String("Checked")), false);
        m_settings->setProperty(qPrintable(of.filterKey), hillsId);
        m_settings->setProperty(qPrintable(prefix + QLatin1String("CategoryIdChecked")), true);

        // What the list shows, and what it shows as "Undefined" (its rows of no category known).
        std::function<QStringList()> shown;
        std::function<QStringList()> undefined;
        GpsTrack *walk = nullptr;
        if (of.type == DatabaseManager::CategoryWaypoint) {
            const auto waypoint = [](const QString &name, qlonglong category, double latitude) {
                return new TrackWaypoint(latitude, 8.001, -1, name, QString(), QString(), 0, 1700000000000, category);
            };
            walk = storedTrack(QStringLiteral("Hill walk"), -1,
                               {waypoint(QStringLiteral("Summit"), hillsId, 47.001),
                                waypoint(QStringLiteral("Stile"), -1, 47.002)});
            QVERIFY(walk);
            // Open in the map, the track keeps its waypoints while no page shows them.
            tracks()->openGpsTrackInMap(walk);
            QTRY_VERIFY(walk->loaded());
            shown = [walk] {
                QStringList names;
                for (TrackWaypoint *entry : walk->qmlWaypoints()->toList()) {
                    if (entry->qml_visible())
                        names << entry->name();
                }
                names.sort();
                return names;
            };
            undefined = [this, walk] {
                QStringList names;
                for (TrackWaypoint *entry : walk->qmlWaypoints()->toList()) {
                    if (m_handler->shownWaypointCategoryId(entry->wp_cat_id()) == -1)
                        names << entry->name();
                }
                names.sort();
                return names;
            };
            CHECKED(sideMenuClick(m_window, SideMenu::Right, walk->name()));
            QObject *menu = m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"));
            QTRY_VERIFY(menu->property("opened").toBool());
            CHECKED(click(popupMenuEntry(menu, QStringLiteral("Waypoints"))));
            QTRY_VERIFY(pageStackAt(m_window, 2));
            CHECKED(pageMenuClick(currentPage(), QStringLiteral("Filter and search")));
            QTRY_VERIFY(item("waypointApplyFilterButton"));
            CHECKED(click(item("waypointApplyFilterButton")));
        } else {
            QVERIFY(storedTrack(QStringLiteral("Hill tour"), hillsId));
            QVERIFY(storedTrack(QStringLiteral("Valley tour"), -1));
            shown = [this] {
                QStringList names;
                for (GpsTrack *track : tracks()->toList()) {
                    if (track->visible())
                        names << track->name();
                }
                names.sort();
                return names;
            };
            undefined = [this] {
                QStringList names;
                for (GpsTrack *track : tracks()->toList()) {
                    if (m_handler->shownTrackCategoryId(track->cat_activity_id()) == -1)
                        names << track->name();
                }
                names.sort();
                return names;
            };
            CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
            QTRY_VERIFY(pageStackAt(m_window, 2));
            CHECKED(pageMenuClick(currentPage(), QStringLiteral("Filter and search")));
            QTRY_VERIFY(item("applyFilterButton"));
            CHECKED(click(item("applyFilterButton")));
        }
        const QString kept = of.type == DatabaseManager::CategoryWaypoint ? QStringLiteral("Summit")
                                                                          : QStringLiteral("Hill tour");
        QTRY_COMPARE(shown(), QStringList{kept});
        CHECKED(closePages());

        CHECKED(openCategories(of));
        CHECKED(deleteOnThePage(name));
        QTRY_VERIFY(!listed(of, name));
        QCOMPARE(storedSetting(of.filterKey), QStringLiteral("-1"));
        // At once, as the list shows it as much as the list shows "Undefined".
        QVERIFY(undefined().contains(kept));
        QVERIFY(undefined().size() > 1);
        QCOMPARE(shown(), undefined());
        CHECKED(closePages());

        // The filter page shows "Undefined", and the list what it selects.
        if (walk) {
            CHECKED(sideMenuClick(m_window, SideMenu::Right, walk->name()));
            QObject *menu = m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"));
            QTRY_VERIFY(menu->property("opened").toBool());
            CHECKED(click(popupMenuEntry(menu, QStringLiteral("Waypoints"))));
        } else {
            CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
        }
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QQuickItem *page = currentPage();
        const char *rowName = walk ? "waypointRow" : "trackRow";
        QTRY_VERIFY(item(rowName, page));
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/categories-filter-follows-%1.png").arg(kind)));
        QCOMPARE(shown(), undefined());
        CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
        QQuickItem *box = nullptr;
        QTRY_VERIFY((box = item(walk ? "waypointFilterCategoryBox" : "filterCategoryBox")) && box->isVisible());
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("Undefined"));
        QQuickItem *showAll = nullptr;
        QTRY_VERIFY((showAll = item(walk ? "waypointShowAllButton" : "removeFilterButton")));
        CHECKED(click(showAll));
        m_settings->setProperty(qPrintable(prefix + QLatin1String("CategoryIdChecked")), false);
        closePages();
    }

    /// A setting that names a category deleted while the program did not run names "Undefined" after the next
    /// start; one whose category is there keeps it.
    void aStartResetsASettingWhoseCategoryIsGone()
    {
        const Kind waypoints = kindNamed(QStringLiteral("waypoint"));
        const Kind trackKind = kindNamed(QStringLiteral("track"));
        GenericDBCategory *goneWaypoints = newCategory(waypoints, QStringLiteral("Vanishing waypoints"));
        GenericDBCategory *keptWaypoints = newCategory(waypoints, QStringLiteral("Lasting waypoints"));
        GenericDBCategory *goneTracks = newCategory(trackKind, QStringLiteral("Vanishing tracks"));
        QVERIFY(goneWaypoints && keptWaypoints && goneTracks);
        const QStringList goneIds{QString::number(goneWaypoints->dbRowId()), QString::number(goneTracks->dbRowId())};
        const QString keptId = QString::number(keptWaypoints->dbRowId());
        m_settings->set_defaultWaypointCategoryId(goneWaypoints->dbRowId());
        m_settings->set_waypointFilterCategoryId(keptWaypoints->dbRowId());
        m_settings->set_defaultTrackCategoryId(goneTracks->dbRowId());
        m_settings->set_trackFilterCategoryId(goneTracks->dbRowId());

        const QString path = database();
        m_settings->saveSettings();
        m_app.reset();
        m_settings = nullptr;
        DatabaseTestSupport::sqlite3Rows(path, QStringLiteral("DELETE FROM GENERIC_CATEGORY WHERE wp_cat_id IN (%1);")
                                                   .arg(goneIds.join(QLatin1Char(','))));
        QCOMPARE(DatabaseTestSupport::sqlite3Rows(path, QStringLiteral("SELECT count(*) FROM GENERIC_CATEGORY "
                                                                       "WHERE wp_cat_id IN (%1);")
                                                            .arg(goneIds.join(QLatin1Char(',')))),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(storedSettingsIn(m_home).value(QStringLiteral("defaultWaypointCategoryId")).toString(), goneIds.first());

        QVERIFY(startMainWindow());
        // The settings object of the new start, read from the settings file.
        m_settings = GlobalSettings::getInstance();
        QVERIFY(waitForMapLayers(m_window));
        QCOMPARE(storedSetting(waypoints.defaultKey), QStringLiteral("-1"));
        QCOMPARE(storedSetting(waypoints.filterKey), keptId);
        QCOMPARE(storedSetting(trackKind.defaultKey), QStringLiteral("-1"));
        QCOMPARE(storedSetting(trackKind.filterKey), QStringLiteral("-1"));
        // On the waypoint settings page "Category of new waypoints" reads "Undefined".
        CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Settings")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        CHECKED(pageMenuClick(currentPage(), QStringLiteral("Waypoints")));
        QQuickItem *box = nullptr;
        QTRY_VERIFY((box = item("defaultWaypointCategoryBox")) && box->isVisible());
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("Undefined"));
        closePages();
    }

    /// The database held by another program past the wait: Delete changes nothing, and the user is told;
    /// once it is free, Delete deletes.
    void aRefusedDeletionChangesNothing()
    {
        const Kind of = kindNamed(QStringLiteral("waypoint"));
        GenericDBCategory *locked = newCategory(of, QStringLiteral("Held back"));
        QVERIFY(locked);
        const qlonglong id = locked->dbRowId();
        m_settings->set_defaultWaypointCategoryId(id);
        CHECKED(openCategories(of));

        DatabaseHolder holder;
        QVERIFY(holder.hold(database()));
        CHECKED(deleteOnThePage(QStringLiteral("Held back")));
        CHECKED_INIT(const QStringList message, acceptMessage());
        QCOMPARE(message,
                 (QStringList{GlobalLanguageHandler::getInstance()->errorTitle(),
                              GlobalLanguageHandler::refusedWriteMessage(
                                  QStringLiteral("The category \"Held back\" was not deleted."))}));
        holder.release();
        QVERIFY(listed(of, QStringLiteral("Held back")));
        QCOMPARE(locked->dbRowId(), id);
        QCOMPARE(stored(QStringLiteral("SELECT cat_name FROM GENERIC_CATEGORY WHERE wp_cat_id = %1").arg(id)),
                 QStringList{QStringLiteral("Held back")});
        QCOMPARE(storedSetting(of.defaultKey), QString::number(id));

        CHECKED(deleteOnThePage(QStringLiteral("Held back")));
        QTRY_VERIFY(!listed(of, QStringLiteral("Held back")));
        QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GENERIC_CATEGORY WHERE wp_cat_id = %1").arg(id)),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(storedSetting(of.defaultKey), QStringLiteral("-1"));
        closePages();
    }

    void aRefusedSaveKeepsTheEditorOpen_data()
    {
        QTest::addColumn<bool>("renaming");
        QTest::newRow("new category") << false;
        QTest::newRow("renamed category") << true;
    }

    /// The database held by another program past the wait: Save of the category editor, for a new
    /// category and for a renamed one, stores nothing, says so and keeps the editor open with the
    /// typed name; once the database is free, the same Save stores it.
    void aRefusedSaveKeepsTheEditorOpen()
    {
        QFETCH(bool, renaming);
        const Kind of = kindNamed(QStringLiteral("waypoint"));
        const QString typed = renaming ? QStringLiteral("Snowshoe trail") : QStringLiteral("Snowshoe");
        GenericDBCategory *existing = renaming ? newCategory(of, QStringLiteral("Winter walk")) : nullptr;
        QVERIFY(!renaming || existing);
        CHECKED(openCategories(of));
        QQuickItem *page = currentPage();
        if (renaming)
            CHECKED(editOnThePage(QStringLiteral("Winter walk")));
        else
            CHECKED(click(item("newCategoryButton", page)));
        QQuickItem *editor = item("categoryEditor", page);
        QTRY_VERIFY(editor->isVisible());
        QQuickItem *field = item("categoryNameField", page);
        CHECKED(click(field));
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar letter : typed)
            QTest::keyClick(m_window, letter.toLatin1());
        QTRY_COMPARE(field->property("text").toString(), typed);
        const QString byName = QStringLiteral("SELECT count(*) FROM GENERIC_CATEGORY WHERE cat_name = '%1'");

        DatabaseHolder holder;
        QVERIFY(holder.hold(database()));
        CHECKED(click(item("saveCategoryButton", page)));
        CHECKED_INIT(const QStringList message, acceptMessage());
        QCOMPARE(message,
                 (QStringList{GlobalLanguageHandler::getInstance()->errorTitle(),
                              GlobalLanguageHandler::refusedWriteMessage(
                                  QStringLiteral("The category \"%1\" was not saved.").arg(typed))}));
        holder.release();
        QVERIFY(editor->isVisible());
        QCOMPARE(field->property("text").toString(), typed);
        QVERIFY(!listed(of, typed));
        QCOMPARE(stored(byName.arg(typed)), QStringList{QStringLiteral("0")});
        if (renaming) {
            QCOMPARE(existing->name(), QStringLiteral("Winter walk"));
            QCOMPARE(stored(byName.arg(QStringLiteral("Winter walk"))), QStringList{QStringLiteral("1")});
        }

        CHECKED(click(item("saveCategoryButton", page)));
        QTRY_VERIFY(!editor->isVisible());
        QVERIFY(listed(of, typed));
        QCOMPARE(stored(byName.arg(typed)), QStringList{QStringLiteral("1")});
        closePages();
    }
};

QTEST_MAIN(TestMainWindowCategories)
#include "tst_mainwindowcategories.moc"
