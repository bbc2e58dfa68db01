// The waypoint tools of the map handler on a real database file, with media
// and icon folders of the test's own and failures injected with sqlite3.
#include "BusyMachine.h"
#include "TrackManagerTestSupport.h"

#include <GenericDBCategory.h>
#include <GlobalLanguageHandler.h>
#include <MapUnitsHandler.h>
#include <TrackWaypointItemListModel.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TrackManagerTestSupport;

// Each test starts from a new database and empty folders, acts through the handler as the
// interface would, and then compares up to four places: the track's list in memory, the rows in
// the database file, the files on disk and the signals sent. GlobalSettings is the one object the
// tests share, so init() sets back what they change in it, or the test does so itself.
class TestWaypointTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls these three by name: initTestCase() once before the first test, init() and
    // cleanup() around each test and, where a test has data, around each of its rows.
    void initTestCase();
    void init();
    void cleanup();

    void newEmptyWaypoint();
    void addNewAndEdited();
    void addWithoutTrack();
    void addToATrackNotOpen();
    void failedAddListsNothing();
    void cloneHasOwnFiles();
    void failedCloneLeavesNoFile();
    void copyCheckedBetweenTracks();
    void failedCopyListsNothing();
    void deleteNothingChecked();
    void deleteCheckedHiddenOnes();
    void deletingManyTickedRemovesTheirRowsInBlocks();
    void deleteKeepsSelection();
    void deleteRemovesOnlyOwnFiles();
    void failedDeleteKeepsWaypointAndFiles();
    void filesGoWithTheirLastRow_data();
    void filesGoWithTheirLastRow();
    void deletingManyKeepsTheFilesOtherRowsName();
    void sortCriteria_data();
    void sortCriteria();
    void filter_data();
    void filter();
    void filterWithoutTrack();
    void audioFileNamesAreReserved();
    void photoBecomesSmallPicture();
    void unreadablePhotoGivesNoPicture();

private:
    GlobalMapHandler &handler() { return m_fixture->handler; }
    /// Copies and deletions run in the background: their jobs and the last steps queued to this thread are done.
    void finishBackgroundWork()
    {
        // The order matters: a job queues its last step to this thread when it ends, so delivering
        // the events before waiting would miss that step. A test that looks at the list, the rows
        // or the files without this call may still see the state before the operation.
        handler().longOperations().waitForJobs();
        QCoreApplication::sendPostedEvents();
    }
    /// A stored track with waypoints named @p names (a minute apart), opened in the map.
    GpsTrack *trackWithWaypoints(const QStringList &names);
    // The row is a place in the list as it stands now, not an identity: once a deletion has
    // removed row 0, the former row 2 is found at 1.
    TrackWaypoint *waypointAt(GpsTrack *track, int row) { return track->qmlWaypoints()->at(row); }
    QStringList names(GpsTrack *track);
    QString writeFile(const QString &folder, const QString &name);
    // Counts the waypoints of all tracks together, read from the database file and not from the
    // lists in memory.
    int poiRows() { return rowCount(databasePath(*m_fixture), QStringLiteral("POI")); }

    // Lives as long as the test object, unlike the two members below, which init() makes anew and
    // cleanup() drops.
    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_folders;
};

void TestWaypointTools::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
}

void TestWaypointTools::init()
{
    // The settings object outlives the fixture. Ids of loaded tracks left from the last test would
    // refer to a database that is no longer in use, so they are cleared before the new handler
    // exists.
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->loadedTrackIds.clear();
    settings->set_currentTrackId(-1);
    // Criterion 0 with ascending 1 sorts by date, oldest first, as the rows of sortCriteria_data()
    // show. Tests that need another order set it after this.
    settings->set_waypointSortCriteria(0);
    settings->set_waypointSortAscending(1);
    settings->set_mapUnit(MapUnitTypes::Metric);
    // The folders are made and entered in the settings before the fixture, so the handler starts
    // with the paths of this test and not with those of the last one, whose folder is gone.
    m_folders = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_folders->path()).mkpath(QStringLiteral("media")));
    QVERIFY(QDir(m_folders->path()).mkpath(QStringLiteral("icons")));
    QVERIFY(QDir(m_folders->path()).mkpath(QStringLiteral("user")));
    settings->set_mediaCachePath(m_folders->filePath(QStringLiteral("media")));
    settings->set_defaultIconPath(m_folders->filePath(QStringLiteral("icons")));
    m_fixture = freshFixture();
}

void TestWaypointTools::cleanup()
{
    // The handler goes first, while the folders it works with still exist; the member order alone
    // would destroy them the other way round.
    m_fixture.reset();
    m_folders.reset();
}

GpsTrack *TestWaypointTools::trackWithWaypoints(const QStringList &names)
{
    GpsTrack *track = makeTrack(QStringLiteral("walk"), 1600000000000, {5});
    // The running time is raised before it is used, so the first waypoint is stamped one minute
    // after this start and the fifth five minutes after it. The filter test builds its date range
    // on that.
    qint64 time = 1600000000000;
    for (const QString &name : names) {
        auto *waypoint = new TrackWaypoint(47.0, 8.0, -1, name);
        waypoint->set_time(time += 60000);
        track->waypoints.append(waypoint);
    }
    // Storing comes before opening because opening reads the track's waypoints from the database.
    // A test that injects a failing trigger on POI therefore has to do so after this helper, or
    // the helper's own rows would be refused.
    storeAndList(*m_fixture, track);
    handler().getTrackManager()->openGpsTrackInMap(track);
    // An assertion and not QVERIFY, which leaves by a bare return and so cannot stand in a
    // function that returns a value.
    Q_ASSERT(track->loaded());
    return track;
}

QStringList TestWaypointTools::names(GpsTrack *track)
{
    QStringList result;
    // Goes through the list in its present order and includes waypoints that are hidden, so a
    // comparison with the result checks order and completeness at once.
    for (const TrackWaypoint *waypoint : track->qmlWaypoints()->toList())
        result << waypoint->name();
    return result;
}

QString TestWaypointTools::writeFile(const QString &folder, const QString &name)
{
    const QString path = m_folders->filePath(folder + QLatin1Char('/') + name);
    QFile file(path);
    // The folder must be one that init() made, since opening a file creates no folders. The 7 is
    // the length of "content"; a failure gives an empty path. The file is closed when the function
    // returns, so its content is on disk before a caller uses the path.
    if (!file.open(QIODevice::WriteOnly) || file.write("content") != 7)
        return QString();
    return path;
}

void TestWaypointTools::newEmptyWaypoint()
{
    // The category is set back right after the waypoint is made and before the comparisons: a
    // failing QCOMPARE leaves the function at once, and 7 would stay the default for the tests
    // that follow.
    GlobalSettings::getInstance()->set_defaultWaypointCategoryId(7);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    std::unique_ptr<TrackWaypoint> waypoint(handler().createNewEmptyWaypoint());
    GlobalSettings::getInstance()->set_defaultWaypointCategoryId(-1);
    QCOMPARE(waypoint->dbRowId(), -1);
    // -200 lies outside the ranges of latitude (-90 to 90) and longitude (-180 to 180), so a
    // waypoint without a position cannot be mistaken for one at 0, 0.
    QCOMPARE(waypoint->latitude(), -200.0);
    QCOMPARE(waypoint->longitude(), -200.0);
    QCOMPARE(waypoint->track_id(), -1);
    QCOMPARE(waypoint->wp_cat_id(), 7);
    // The time is taken from the clock during the call, so it can only be enclosed between one
    // reading before and one after. The name is then derived from the waypoint's own time, which
    // keeps that comparison exact.
    QVERIFY(waypoint->time() >= before && waypoint->time() <= QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(waypoint->name(),
             QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(waypoint->time()), QLocale::ShortFormat));
    QVERIFY(waypoint->icon().isEmpty());
    // Without a parent the waypoint belongs to the caller until a track lists it, which is why the
    // test holds it in a unique_ptr.
    QVERIFY(waypoint->parent() == nullptr);
    // An id given by the caller is taken as it is; the empty database of this test has no row 12.
    std::unique_ptr<TrackWaypoint> withId(handler().createNewEmptyWaypoint(12));
    QCOMPARE(withId->dbRowId(), 12);
}

void TestWaypointTools::addNewAndEdited()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("first")});
    QSignalSpy added(&handler(), &GlobalMapHandler::waypointAdded);
    // Held by a bare pointer because the track's list holds the waypoint after the successful add.
    // Where the add fails, as in failedAddListsNothing(), the test has to delete it itself.
    TrackWaypoint *waypoint = handler().createNewEmptyWaypoint();
    waypoint->set_latitude(47.5);
    waypoint->set_longitude(8.5);
    // The waypoint has no row id yet, so this call inserts a row, fills in the id and the track
    // id, lists the waypoint and selects it.
    handler().addWaypointPoint(waypoint, track);
    QVERIFY(waypoint->dbRowId() > 0);
    QCOMPARE(waypoint->track_id(), track->dbRowId());
    QCOMPARE(track->qmlWaypoints()->count(), 2);
    QCOMPARE(track->qmlWaypoints()->selectedIndex(), 1);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().at(1).value<TrackWaypoint *>(), waypoint);
    QCOMPARE(poiRows(), 2);

    waypoint->set_name(QStringLiteral("edited"));
    // The selection is moved away first; otherwise index 1 after the second call would prove
    // nothing. The waypoint now has a row id, so the same call updates its row: the list and the
    // table stay at 2, while the signal is sent a second time.
    track->qmlWaypoints()->set_selectedIndex(0);
    handler().addWaypointPoint(waypoint, track);
    QCOMPARE(track->qmlWaypoints()->count(), 2);
    QCOMPARE(added.count(), 2);
    QCOMPARE(track->qmlWaypoints()->selectedIndex(), 1);
    QCOMPARE(poiRows(), 2);
    // Reads the name from the file itself, since the object in memory would say "edited" even if
    // nothing had been stored.
    QCOMPARE(DatabaseTestSupport::rows(databasePath(*m_fixture),
                                       QStringLiteral("SELECT poi_name FROM POI WHERE poi_id = %1").arg(waypoint->dbRowId())),
             QStringList{QStringLiteral("edited")});
}

void TestWaypointTools::addWithoutTrack()
{
    std::unique_ptr<TrackWaypoint> waypoint(handler().createNewEmptyWaypoint());
    // The expected warning has to be announced before the call. It is more than silencing: Qt Test
    // fails the test if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, "addWaypointPoint(): no waypoint or no track given");
    // Only lent with get(): a refused waypoint stays with the caller and keeps its id of -1.
    handler().addWaypointPoint(waypoint.get(), nullptr);
    QCOMPARE(waypoint->dbRowId(), -1);
    QCOMPARE(poiRows(), 0);
}

void TestWaypointTools::addToATrackNotOpen()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("first"), QStringLiteral("second")});
    // Closes the track by hand, in the settings' list of loaded tracks as well as in the track
    // itself, so that both agree that it is not open.
    GlobalSettings::getInstance()->removeTrackFromLoadedTracksList(track->dbRowId());
    track->unload();
    QSignalSpy added(&handler(), &GlobalMapHandler::waypointAdded);
    // Stays with the test in a unique_ptr, because a track that is not open stores the waypoint's
    // row but does not take the object into its list.
    std::unique_ptr<TrackWaypoint> waypoint(handler().createNewEmptyWaypoint());
    waypoint->set_latitude(47.5);
    waypoint->set_longitude(8.5);
    handler().addWaypointPoint(waypoint.get(), track);
    QVERIFY(waypoint->dbRowId() > 0);
    QCOMPARE(waypoint->track_id(), track->dbRowId());
    // Two rows from the setup and the new one: storing does not depend on the track being open.
    QCOMPARE(poiRows(), 3);
    // Not open, the track holds none of its waypoints, the new one neither, and the map is told nothing.
    QCOMPARE(track->qmlWaypoints()->count(), 0);
    QCOMPARE(added.count(), 0);

    // Read for a page, its list holds all of them, and a waypoint added then joins it.
    QVERIFY(handler().loadWaypointsForPage(track));
    QVERIFY(!track->loaded());
    QCOMPARE(names(track).size(), 3);
    // Unlike the waypoint above, this one joins the list, so the test does not keep it in a
    // unique_ptr.
    TrackWaypoint *onThePage = handler().createNewEmptyWaypoint();
    onThePage->set_name(QStringLiteral("on the page"));
    handler().addWaypointPoint(onThePage, track);
    QCOMPARE(names(track).size(), 4);
    QCOMPARE(names(track).last(), QStringLiteral("on the page"));
    QCOMPARE(added.count(), 0);
    // The page gone, the track holds none again.
    handler().unloadWaypointsOfPage(track);
    QCOMPARE(track->qmlWaypoints()->count(), 0);
    QVERIFY(!track->requiresUnload());

    // Opened, it holds every stored waypoint once.
    handler().getTrackManager()->openGpsTrackInMap(track);
    QVERIFY(track->loaded());
    // Two from the setup, one added while closed and one added on the page. Objects left over from
    // the page's list would make the count higher than the 4 rows stored.
    QCOMPARE(track->qmlWaypoints()->count(), 4);
    QCOMPARE(poiRows(), 4);
    // A page over an open track leaves it open, with its list.
    QVERIFY(handler().loadWaypointsForPage(track));
    // Ending the page's use must not empty a list that the open track needs, so the four waypoints
    // are still there.
    handler().unloadWaypointsOfPage(track);
    QVERIFY(track->loaded());
    QCOMPARE(track->qmlWaypoints()->count(), 4);
}

void TestWaypointTools::failedAddListsNothing()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("first")});
    // From here on SQLite refuses each insert into POI. The trigger comes after the setup, which
    // has to store "first" itself.
    QVERIFY(runSqlite3(databasePath(*m_fixture), failingTrigger(QStringLiteral("refuse"), QStringLiteral("INSERT ON POI"))));
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    QSignalSpy added(&handler(), &GlobalMapHandler::waypointAdded);
    TrackWaypoint *waypoint = handler().createNewEmptyWaypoint();
    waypoint->set_name(QStringLiteral("lost"));
    handler().addWaypointPoint(waypoint, track);
    QCOMPARE(messages.count(), 1);
    // The message has to name the waypoint, so the user learns which one was not stored.
    QVERIFY(messages.first().first().toString().contains(QStringLiteral("lost")));
    QCOMPARE(added.count(), 0);
    QCOMPARE(names(track), QStringList{QStringLiteral("first")});
    // A failed insert must leave the id negative: with a positive one, a second try would take the
    // waypoint for stored and update a row that does not exist.
    QVERIFY(waypoint->dbRowId() < 0);
    // No list took the waypoint over, so it still belongs to the test.
    delete waypoint;
}

void TestWaypointTools::cloneHasOwnFiles()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("a"), QStringLiteral("spring")});
    TrackWaypoint *source = waypointAt(track, 1);
    const QString sound = writeFile(QStringLiteral("media"), QStringLiteral("audio_x.audio"));
    const QString picture = writeFile(QStringLiteral("icons"), QStringLiteral("wpphoto.jpg"));
    // The two attachments are kept in different forms: the first as a full path, the second as a
    // bare file name that is looked up in the icon folder. The comparisons below build their paths
    // accordingly.
    source->set_attachment(sound);
    source->set_attachment2(QStringLiteral("wpphoto.jpg"));
    QSignalSpy added(&handler(), &GlobalMapHandler::waypointAdded);

    handler().cloneWaypoint(source, track);
    // The clone goes in front of the list and is selected, so the source moves from row 1 to row
    // 2.
    QCOMPARE(names(track), QStringList({QStringLiteral("spring (Clone)"), QStringLiteral("a"), QStringLiteral("spring")}));
    TrackWaypoint *clone = waypointAt(track, 0);
    QVERIFY(clone->dbRowId() > 0);
    QCOMPARE(track->qmlWaypoints()->selectedIndex(), 0);
    QCOMPARE(added.count(), 1);
    // A different name alone is not enough, since it could point nowhere; the copy has to exist as
    // well. With files of its own, the clone does not depend on what happens to the source's.
    QVERIFY(clone->attachment() != sound && QFile::exists(clone->attachment()));
    QVERIFY(clone->attachment2() != QStringLiteral("wpphoto.jpg"));
    QVERIFY(QFile::exists(m_folders->filePath(QStringLiteral("icons/") + clone->attachment2())));
    // The query joins both columns with a bar, so one text covers them. In SQL a NULL on either
    // side makes the whole result NULL, so the comparison also fails if one of them was not
    // stored.
    QCOMPARE(DatabaseTestSupport::rows(databasePath(*m_fixture),
                                       QStringLiteral("SELECT poi_attachment || '|' || poi_attachment2 FROM POI WHERE poi_id = %1")
                                           .arg(clone->dbRowId())),
             QStringList{clone->attachment() + QLatin1Char('|') + clone->attachment2()});
    QVERIFY(QFile::exists(sound) && QFile::exists(picture));
}

void TestWaypointTools::failedCloneLeavesNoFile()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("spring")});
    TrackWaypoint *source = waypointAt(track, 0);
    source->set_attachment(writeFile(QStringLiteral("media"), QStringLiteral("audio_x.audio")));
    source->set_attachment2(QFileInfo(writeFile(QStringLiteral("icons"), QStringLiteral("wpphoto.jpg"))).fileName());
    // Set after the setup, so that only the clone's insert is refused.
    QVERIFY(runSqlite3(databasePath(*m_fixture), failingTrigger(QStringLiteral("refuse"), QStringLiteral("INSERT ON POI"))));
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    handler().cloneWaypoint(source, track);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(names(track), QStringList{QStringLiteral("spring")});
    // One file in each folder is the source's own. A copy made for the clone and left behind after
    // the refused insert would make it two.
    QCOMPARE(QDir(m_folders->filePath(QStringLiteral("media"))).entryList(QDir::Files).size(), 1);
    QCOMPARE(QDir(m_folders->filePath(QStringLiteral("icons"))).entryList(QDir::Files).size(), 1);
}

void TestWaypointTools::copyCheckedBetweenTracks()
{
    GpsTrack *source = trackWithWaypoints({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    GpsTrack *dest = trackWithWaypoints({QStringLiteral("x"), QStringLiteral("y")});
    // Rows 0 and 2 are ticked with B between them unticked, so a copy of the whole list or of a
    // range would show.
    waypointAt(source, 0)->set_checked(true);
    waypointAt(source, 2)->set_checked(true);
    // A hidden waypoint is copied like any other checked one.
    waypointAt(source, 2)->set_qml_visible(false);
    dest->qmlWaypoints()->set_selectedIndex(1);
    // Criterion 1 sorts by name, which puts the copies A and C before x and y. The selected y
    // thereby moves from row 1 to row 3, and the check below finds it only if the selection
    // follows the waypoint and not the row number.
    GlobalSettings::getInstance()->set_waypointSortCriteria(1);
    QSignalSpy added(&handler(), &GlobalMapHandler::waypointAdded);

    handler().importWaypointsBetweenTracks(source, dest);
    // The copying runs in the background, so the destination may not be looked at before this.
    finishBackgroundWork();
    QCOMPARE(names(dest), QStringList({"A", "C", "x", "y"}));
    QCOMPARE(added.count(), 2);
    QCOMPARE(dest->qmlWaypoints()->getSelectedIndexOfWaypoint()->name(), QStringLiteral("y"));
    // Rows 0 and 1 are the copies. Each needs a row id of its own and the id of the destination,
    // not that of the track it came from.
    for (int row = 0; row < 2; ++row) {
        QVERIFY(waypointAt(dest, row)->dbRowId() > 0);
        QCOMPARE(waypointAt(dest, row)->track_id(), dest->dbRowId());
    }
    QCOMPARE(names(source), QStringList({"A", "B", "C"}));
    // Three in the source, two in the destination and two copies make 7.
    QCOMPARE(poiRows(), 7);
}

void TestWaypointTools::failedCopyListsNothing()
{
    GpsTrack *source = trackWithWaypoints({QStringLiteral("A")});
    GpsTrack *dest = trackWithWaypoints({QStringLiteral("x")});
    waypointAt(source, 0)->set_checked(true);
    // Gives the copy a file to duplicate, so the last check can tell whether a refused copy leaves
    // one behind: the single file in the media folder is the source's.
    waypointAt(source, 0)->set_attachment(writeFile(QStringLiteral("media"), QStringLiteral("audio_a.audio")));
    QVERIFY(runSqlite3(databasePath(*m_fixture), failingTrigger(QStringLiteral("refuse"), QStringLiteral("INSERT ON POI"))));
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    handler().importWaypointsBetweenTracks(source, dest);
    finishBackgroundWork();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(names(dest), QStringList{QStringLiteral("x")});
    QCOMPARE(QDir(m_folders->filePath(QStringLiteral("media"))).entryList(QDir::Files).size(), 1);
}

void TestWaypointTools::deleteNothingChecked()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("a"), QStringLiteral("b")});
    // The deletion leaves alone what another operation shows.
    const LongOperationRunner::Operation other = handler().longOperations().begin(NamedWork::asWritten(QStringLiteral("Elsewhere")));
    // A null waypoint means the ticked ones. None is ticked here, so there is nothing to delete.
    handler().deleteWaypoints(nullptr, track);
    finishBackgroundWork();
    // The indicator is still on only because of the operation begun above. A deletion that ended
    // more than its own operation would have switched it off.
    QVERIFY(handler().showProgressIndicator());
    handler().longOperations().end(other);
    QCOMPARE(names(track), QStringList({"a", "b"}));
    QCOMPARE(poiRows(), 2);
}

void TestWaypointTools::deleteCheckedHiddenOnes()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    waypointAt(track, 0)->set_checked(true);
    waypointAt(track, 2)->set_checked(true);
    // A ticked waypoint goes even while it is hidden, for instance by a filter; the tick decides
    // and not what the list shows.
    waypointAt(track, 2)->set_qml_visible(false);
    // A QPointer becomes null if the object is destroyed, where a bare pointer would dangle. The
    // spy keeps its count even when the waypoint it listens to is gone.
    QPointer<TrackWaypoint> deleted = waypointAt(track, 0);
    QSignalSpy unloaded(deleted.data(), &TrackWaypoint::loadedChanged);
    handler().deleteWaypoints(nullptr, track);
    finishBackgroundWork();
    QCOMPARE(names(track), QStringList{QStringLiteral("b")});
    QCOMPARE(poiRows(), 1);
    // Exactly one change is expected: the waypoint leaves the loaded state once and is not
    // switched back and forth on its way out.
    QCOMPARE(unloaded.count(), 1);
}

// Thousands of ticked waypoints scattered over a long list leave it a block of
// adjacent rows at a time, the count told once (which the page counts its
// ticks on anew), and are no longer stored waypoints once out of the list.
void TestWaypointTools::deletingManyTickedRemovesTheirRowsInBlocks()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                          QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")});
    TrackWaypointItemListModel *model = track->qmlWaypoints();
    QList<QPointer<TrackWaypoint>> ticked;
    // Rows 2 and 3 are neighbours and 0 and 5 stand alone, so the four ticked waypoints form three
    // blocks.
    for (const int row : {0, 2, 3, 5}) {
        waypointAt(track, row)->set_checked(true);
        ticked << waypointAt(track, row);
    }
    QStringList blocks;
    // The context object ends the connection when it is destroyed. It is declared after the list
    // of blocks and therefore destroyed before it, so the lambda cannot write to a list that is
    // gone.
    QObject watch;
    connect(model, &QAbstractItemModel::rowsRemoved, &watch,
            [&](const QModelIndex &, int first, int last) { blocks << QStringLiteral("%1-%2").arg(first).arg(last); });
    QSignalSpy counted(model, &QQmlObjectListModelBase::countChanged);
    handler().deleteWaypoints(nullptr, track);
    finishBackgroundWork();
    QCOMPARE(names(track), (QStringList{QStringLiteral("b"), QStringLiteral("e")}));
    QCOMPARE(poiRows(), 2);
    // The blocks go from the end of the list to its start, so the rows still to be removed keep
    // their numbers. Removed from the front, row 0 would go first and the block 2-3 would have
    // become 1-2.
    QCOMPARE(blocks, (QStringList{QStringLiteral("5-5"), QStringLiteral("2-3"), QStringLiteral("0-0")}));
    // Three removals but one signal: work done on each change of the count, such as counting ticks
    // over a long list, runs once and not once per block.
    QCOMPARE(counted.count(), 1);
    for (const QPointer<TrackWaypoint> &waypoint : qAsConst(ticked)) {
        // The objects still exist here, outside the list. Their id is back at -1, so code that
        // still holds one cannot take it for a stored waypoint.
        QVERIFY(waypoint);
        QCOMPARE(waypoint->dbRowId(), qlonglong(-1));
        QVERIFY(!waypoint->loaded());
    }
}

void TestWaypointTools::deleteKeepsSelection()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    TrackWaypointItemListModel *model = track->qmlWaypoints();
    // Selects c at row 2. Deleting a in front of it moves c to row 1, and the index has to go
    // along, or it would point past the end of the two that are left.
    model->set_selectedIndex(2);
    handler().deleteWaypoints(waypointAt(track, 0), track);
    finishBackgroundWork();
    QCOMPARE(model->selectedIndex(), 1);
    QCOMPARE(model->getSelectedIndexOfWaypoint()->name(), QStringLiteral("c"));
    // Row 1 is c only because the first deletion is finished. It is the selected one itself, so
    // nothing is selected afterwards (-1), rather than b taking its place.
    handler().deleteWaypoints(waypointAt(track, 1), track);
    finishBackgroundWork();
    QCOMPARE(model->selectedIndex(), -1);
}

void TestWaypointTools::deleteRemovesOnlyOwnFiles()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("user's photo"), QStringLiteral("sound note")});
    // The photo lies in a folder outside the media and icon folders that the settings name, which
    // makes it the user's own file. It has to survive although the waypoint names it just as it
    // would name a sound note.
    const QString userPhoto = writeFile(QStringLiteral("user"), QStringLiteral("photo.jpg"));
    const QString picture = writeFile(QStringLiteral("icons"), QStringLiteral("wpphoto.jpg"));
    const QString sound = writeFile(QStringLiteral("media"), QStringLiteral("audio_1.audio"));
    waypointAt(track, 0)->set_attachment(userPhoto);
    waypointAt(track, 0)->set_attachment2(QStringLiteral("wpphoto.jpg"));
    waypointAt(track, 1)->set_attachment(sound);
    waypointAt(track, 0)->set_checked(true);
    waypointAt(track, 1)->set_checked(true);
    handler().deleteWaypoints(nullptr, track);
    finishBackgroundWork();
    QCOMPARE(track->qmlWaypoints()->count(), 0);
    QVERIFY(QFile::exists(userPhoto));
    QVERIFY(!QFile::exists(picture));
    QVERIFY(!QFile::exists(sound));
}

void TestWaypointTools::failedDeleteKeepsWaypointAndFiles()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("kept")});
    TrackWaypoint *waypoint = waypointAt(track, 0);
    const QString sound = writeFile(QStringLiteral("media"), QStringLiteral("audio_1.audio"));
    const QString picture = writeFile(QStringLiteral("icons"), QStringLiteral("wpphoto.jpg"));
    waypoint->set_attachment(sound);
    waypoint->set_attachment2(QStringLiteral("wpphoto.jpg"));
    // Only the DELETE is refused, so storing and reading still work and the failure hits the
    // deletion alone.
    QVERIFY(runSqlite3(databasePath(*m_fixture), failingTrigger(QStringLiteral("refuse"), QStringLiteral("DELETE ON POI"))));
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    handler().deleteWaypoints(waypoint, track);
    finishBackgroundWork();
    QCOMPARE(messages.count(), 1);
    // The message names the waypoint that could not be deleted.
    QVERIFY(messages.first().first().toString().contains(QStringLiteral("kept")));
    QCOMPARE(names(track), QStringList{QStringLiteral("kept")});
    QVERIFY(waypoint->loaded());
    // The files may go only after the row is gone. Removed earlier, they would be missing for a
    // waypoint that the database still holds.
    QVERIFY(QFile::exists(sound) && QFile::exists(picture));
    QCOMPARE(poiRows(), 1);
}

void TestWaypointTools::filesGoWithTheirLastRow_data()
{
    // The test's body picks a branch by this text: "delete" and "delete track" have their own,
    // while the other values go through the edit. A misspelt action would therefore run as an
    // edit.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("otherRowNamesThem");
    QTest::addColumn<bool>("pictureStays");
    QTest::addColumn<bool>("soundStays");

    QTest::newRow("waypoint deleted") << "delete" << false << false << false;
    QTest::newRow("waypoint deleted, another names its files") << "delete" << true << true << true;
    QTest::newRow("track deleted") << "delete track" << false << false << false;
    QTest::newRow("track deleted, another track's waypoint names its files") << "delete track" << true << true << true;
    QTest::newRow("edited to name other files") << "edit" << false << false << false;
    QTest::newRow("edited, another names its files") << "edit" << true << true << true;
    // The old picture is now named by the first attachment instead of the second, so it is still
    // in use and stays. Nothing names the sound note after the edit, so that one goes.
    QTest::newRow("edited, its old picture chosen as its photo") << "edit with old picture" << false << true << false;
    // The stored row keeps its old content and goes on naming both files, whatever the object in
    // memory says.
    QTest::newRow("edit refused") << "refused edit" << false << true << true;
}

/**
 * The picture and the sound note the program placed for a waypoint go when
 * the last row that names them goes or names others: the waypoint's row
 * deleted, its track deleted, its edit stored. A row of another waypoint
 * that names them keeps them, and so does a refused edit.
 */
void TestWaypointTools::filesGoWithTheirLastRow()
{
    QFETCH(QString, action);
    QFETCH(bool, otherRowNamesThem);
    QFETCH(bool, pictureStays);
    QFETCH(bool, soundStays);
    GpsTrack *track = trackWithWaypoints({QStringLiteral("spring")});
    GpsTrack *other = trackWithWaypoints({QStringLiteral("twin")});
    const QString picture = writeFile(QStringLiteral("icons"), QStringLiteral("wpphoto.jpg"));
    const QString sound = writeFile(QStringLiteral("media"), QStringLiteral("audio_1.audio"));
    TrackWaypoint *waypoint = waypointAt(track, 0);
    waypoint->set_attachment(sound);
    waypoint->set_attachment2(QStringLiteral("wpphoto.jpg"));
    // The setup stored the waypoint without files, so this second store writes their names into
    // the row. That matters because it is the stored rows that decide whether a file is still in
    // use.
    QVERIFY(handler().addWaypointPoint(waypoint, track));
    if (otherRowNamesThem) {
        TrackWaypoint *twin = waypointAt(other, 0);
        twin->set_attachment(sound);
        twin->set_attachment2(QStringLiteral("wpphoto.jpg"));
        QVERIFY(handler().addWaypointPoint(twin, other));
    }
    // Lies outside the program's folders and must still exist at the end, whichever action runs.
    const QString userPhoto = writeFile(QStringLiteral("user"), QStringLiteral("photo.jpg"));
    const QString newPicture = writeFile(QStringLiteral("icons"), QStringLiteral("wpphoto_0.jpg"));
    // Put together while the waypoint has its row id; after a deletion the id is -1.
    const QString stored = QStringLiteral("SELECT poi_attachment || '|' || poi_attachment2 FROM POI WHERE poi_id = %1")
                               .arg(waypoint->dbRowId());

    if (action == QLatin1String("delete")) {
        handler().deleteWaypoints(waypoint, track);
        finishBackgroundWork();
        QCOMPARE(track->qmlWaypoints()->count(), 0);
    } else if (action == QLatin1String("delete track")) {
        handler().getTrackManager()->deleteTracks(track);
        finishBackgroundWork();
        // Only the address is compared here. The track is not looked into, since it may no longer
        // exist after its deletion.
        QVERIFY(!handler().getTrackManager()->toList().contains(track));
    } else {
        // The trigger is set this late because the stores above are updates of POI as well and
        // would be refused too.
        if (action == QLatin1String("refused edit"))
            QVERIFY(runSqlite3(databasePath(*m_fixture), failingTrigger(QStringLiteral("refuse"),
                                                                          QStringLiteral("UPDATE ON POI"))));
        // A new photo and its picture in place of the sound note and the old picture.
        const QString photo = action == QLatin1String("edit with old picture") ? picture : userPhoto;
        // Both attachments change on the object before the store, so at that moment only the
        // database still knows the old names.
        waypoint->set_attachment(photo);
        waypoint->set_attachment2(QStringLiteral("wpphoto_0.jpg"));
        QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
        const bool refused = action == QLatin1String("refused edit");
        // The result tells whether the row was stored, and a message appears only when it was not.
        QCOMPARE(handler().addWaypointPoint(waypoint, track), !refused);
        QCOMPARE(messages.count(), refused ? 1 : 0);
        // A refused edit leaves the old pair in the row, a stored one has the new pair. The
        // comparison reads the file because the object carries the new names in both cases.
        QCOMPARE(DatabaseTestSupport::rows(databasePath(*m_fixture), stored),
                 QStringList{refused ? sound + QStringLiteral("|wpphoto.jpg") : photo + QStringLiteral("|wpphoto_0.jpg")});
        // The new picture stays after a refusal too: the waypoint in memory still names it, so the
        // edit can be tried again.
        QVERIFY(QFile::exists(newPicture));
    }
    QCOMPARE(QFile::exists(picture), pictureStays);
    QCOMPARE(QFile::exists(sound), soundStays);
    QVERIFY(QFile::exists(userPhoto));
}

/**
 * Ticked waypoints deleted together, each with a picture and a sound note:
 * the files go but for those that a waypoint left stores names, by its
 * picture, or by a sound note's name in a folder that has moved since.
 */
void TestWaypointTools::deletingManyKeepsTheFilesOtherRowsName()
{
    GpsTrack *track = trackWithWaypoints({QStringLiteral("w0"), QStringLiteral("w1"), QStringLiteral("w2"),
                                          QStringLiteral("w3")});
    GpsTrack *other = trackWithWaypoints({QStringLiteral("keeper")});
    QStringList pictures;
    QStringList sounds;
    // Waypoint i gets the picture wpphoto_i.jpg and the sound note audio_i.audio. They are stored
    // at once, so the rows name the files before the deletion starts.
    for (int i = 0; i < 4; ++i) {
        pictures << writeFile(QStringLiteral("icons"), QStringLiteral("wpphoto_%1.jpg").arg(i));
        sounds << writeFile(QStringLiteral("media"), QStringLiteral("audio_%1.audio").arg(i));
        TrackWaypoint *waypoint = waypointAt(track, i);
        waypoint->set_attachment(sounds.last());
        waypoint->set_attachment2(QFileInfo(pictures.last()).fileName());
        QVERIFY(handler().addWaypointPoint(waypoint, track));
        waypoint->set_checked(true);
    }
    TrackWaypoint *keeper = waypointAt(other, 0);
    keeper->set_attachment2(QStringLiteral("wpphoto_1.jpg"));
    // This path does not exist, but its file name equals that of the third sound note. Comparing
    // whole paths would find no match and delete audio_2.audio, so the file name has to decide.
    keeper->set_attachment(QStringLiteral("/a folder moved since/media/audio_2.audio"));
    QVERIFY(handler().addWaypointPoint(keeper, other));

    // Deletes four waypoints with eight files. The keeper names the picture of number 1 and the
    // sound of number 2, so each of these two loses one file and keeps the other.
    handler().deleteWaypoints(nullptr, track);
    finishBackgroundWork();
    QCOMPARE(track->qmlWaypoints()->count(), 0);
    QStringList left;
    // The pictures are looked at before the sounds, which fixes the order of the two names
    // expected below.
    for (const QString &file : pictures + sounds) {
        if (QFile::exists(file))
            left << QFileInfo(file).fileName();
    }
    QCOMPARE(left, (QStringList{QStringLiteral("wpphoto_1.jpg"), QStringLiteral("audio_2.audio")}));
}

void TestWaypointTools::sortCriteria_data()
{
    QTest::addColumn<int>("criteria");
    QTest::addColumn<int>("ascending");
    QTest::addColumn<QStringList>("order");
    // Stamped a minute apart in the order Banana, apple, Cherry; altitudes and distances below.
    QTest::newRow("name, letter case ignored") << 1 << 1 << QStringList({"apple", "Banana", "Cherry"});
    // The first number is the criterion and the second the direction, 1 for ascending and 0 for
    // descending.
    QTest::newRow("name descending") << 1 << 0 << QStringList({"Cherry", "Banana", "apple"});
    QTest::newRow("date") << 0 << 1 << QStringList({"Banana", "apple", "Cherry"});
    QTest::newRow("date descending") << 0 << 0 << QStringList({"Cherry", "apple", "Banana"});
    // 4 lies behind the four criteria the handler offers (0 to 3), so a setting with that value
    // still gives a defined order.
    QTest::newRow("category value sorts by date") << 4 << 1 << QStringList({"Banana", "apple", "Cherry"});
    // Cherry has 100, Banana 200 and apple 300.
    QTest::newRow("distance") << 2 << 1 << QStringList({"Cherry", "Banana", "apple"});
    // apple has 100, Cherry 200 and Banana 300, an order that neither name, date nor distance
    // gives.
    QTest::newRow("altitude") << 3 << 1 << QStringList({"apple", "Cherry", "Banana"});
}

void TestWaypointTools::sortCriteria()
{
    QFETCH(int, criteria);
    QFETCH(int, ascending);
    QFETCH(QStringList, order);
    GpsTrack *track = trackWithWaypoints({QStringLiteral("Banana"), QStringLiteral("apple"), QStringLiteral("Cherry")});
    const QVector<float> altitudes{300, 100, 200};
    const QVector<float> distances{200, 300, 100};
    for (int row = 0; row < 3; ++row) {
        waypointAt(track, row)->set_altitude(altitudes.at(row));
        waypointAt(track, row)->set_distance(distances.at(row));
    }
    // Selects apple at row 1, a place it leaves in several of the orders, so the check at the end
    // tells a selection that follows the waypoint from one that stays at its row.
    track->qmlWaypoints()->set_selectedIndex(1);
    GlobalSettings::getInstance()->set_waypointSortCriteria(criteria);
    GlobalSettings::getInstance()->set_waypointSortAscending(ascending);
    QSignalSpy moved(track->qmlWaypoints(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(track->qmlWaypoints(), &QAbstractItemModel::modelReset);
    handler().sortWaypoints(track);
    QCOMPARE(names(track), order);
    // Sorting must not reset the model: after a reset a view builds its rows anew and loses its
    // scroll position.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(track->qmlWaypoints()->getSelectedIndexOfWaypoint()->name(), QStringLiteral("apple"));
}

void TestWaypointTools::filter_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("visible");
    // Waypoints p0 … p4: times T+1 … T+5 minutes, distances 1000,
    // 1609.35, 2500, 3218.68, 3300 m, altitudes 10, 20, 30, 40, 50 m; p2 in the first stored
    // waypoint category, the others in none.
    QTest::newRow("nothing enabled") << QString() << 0 << QStringList({"p0", "p1", "p2", "p3", "P4"});
    QTest::newRow("name, letter case ignored") << "name" << 0 << QStringList({"p0", "p1", "p2", "p3", "P4"});
    QTest::newRow("category") << "category" << 0 << QStringList({"p2"});
    // The range runs from the time of p1 to that of p3, and both ends belong to it.
    QTest::newRow("dates inclusive") << "date" << 0 << QStringList({"p1", "p2", "p3"});
    // Typed to the minute, as the fields take them: the last minute counts whole.
    QTest::newRow("dates typed to the minute") << "date typed" << 0 << QStringList({"p1", "p2", "p3"});
    // 1 to 2 miles is 1609.344 to 3218.688 m. p1 at 1609.35 and p3 at 3218.68 lie just inside, and
    // p4 at 3300 outside. Taken as kilometres, the same numbers would show p0 and p1 instead.
    QTest::newRow("distance, imperial: 1 to 2 mi") << "distance" << 1 << QStringList({"p1", "p2", "p3"});
    // The limits are 20 and 30 m and both count, so p1 and p2, which lie exactly on them, are
    // shown.
    QTest::newRow("altitude") << "altitude" << 0 << QStringList({"p1", "p2"});
}

void TestWaypointTools::filter()
{
    QFETCH(QString, condition);
    QFETCH(int, unit);
    QFETCH(QStringList, visible);
    GpsTrack *track = trackWithWaypoints({"p0", "p1", "p2", "p3", "P4"});
    const QVector<float> distances{1000, 1609.35f, 2500, 3218.68f, 3300};
    for (int row = 0; row < 5; ++row) {
        waypointAt(track, row)->set_distance(distances.at(row));
        waypointAt(track, row)->set_altitude(10 * (row + 1));
    }
    // A new database already has categories. The id must be positive, so that it differs from the
    // value of waypoints that have none.
    const qlonglong category = handler().getWaypointCategories()->at(0)->dbRowId();
    QVERIFY(category > 0);
    waypointAt(track, 2)->set_wp_cat_id(category);
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_mapUnit(MapUnitTypes::Type(unit));
    settings->set_waypointFilterNameChecked(condition == "name");
    // The lower-case p also has to find P4.
    settings->set_waypointFilterName(QStringLiteral("p"));
    settings->set_waypointFilterCategoryIdChecked(condition == "category");
    settings->set_waypointFilterCategoryId(category);
    settings->set_waypointFilterDateChecked(condition.startsWith(QLatin1String("date")));
    QDateTime fromDate = QDateTime::fromMSecsSinceEpoch(waypointAt(track, 1)->time());
    QDateTime toDate = QDateTime::fromMSecsSinceEpoch(waypointAt(track, 3)->time());
    if (condition == QLatin1String("date typed")) {
        // The waypoints' own minutes, without the seconds that the list does not show.
        fromDate = fromDate.addSecs(-fromDate.time().second());
        toDate = toDate.addSecs(-toDate.time().second());
        // The start time ends in 40 seconds (12:26:40 UTC), and so do the waypoints' times.
        // Without them the end lies 40 seconds before p3, which is shown only if the last minute
        // counts to its end. The start also moves back 40 seconds but stays 20 seconds after p0.
        QVERIFY(toDate.toMSecsSinceEpoch() < waypointAt(track, 3)->time());
    }
    settings->set_waypointFilterFromDate(fromDate);
    settings->set_waypointFilterToDate(toDate);
    settings->set_waypointFilterDistanceChecked(condition == "distance");
    // The limits of each condition are set in each row, but only those of the condition switched
    // on may have an effect. They are typed in the unit of the map, here kilometres or miles.
    settings->set_waypointFilterFromDistance(1);
    settings->set_waypointFilterToDistance(2);
    settings->set_waypointFilterAltitudeChecked(condition == "altitude");
    settings->set_waypointFilterFromAltitude(20);
    settings->set_waypointFilterToAltitude(30);
    track->qmlWaypoints()->set_selectedIndex(3);

    handler().applyWaypointFilter(track);
    QStringList shown;
    // Filtering takes nothing out of the list; it only sets the visible mark of each waypoint, so
    // the names shown have to be gathered by that mark.
    for (const TrackWaypoint *waypoint : track->qmlWaypoints()->toList()) {
        if (waypoint->qml_visible())
            shown << waypoint->name();
    }
    settings->set_waypointFilterDistanceChecked(false);
    QCOMPARE(shown, visible);
    // The selection stays at row 3 even where the filter hides that waypoint, as with the
    // category, which shows p2 alone.
    QCOMPARE(track->qmlWaypoints()->selectedIndex(), 3);

    handler().removeWaypointFilter(track);
    for (const TrackWaypoint *waypoint : track->qmlWaypoints()->toList())
        QVERIFY(waypoint->qml_visible());
    // The switches live in the shared settings and would otherwise stay on for the tests that
    // follow.
    settings->set_waypointFilterNameChecked(false);
    settings->set_waypointFilterCategoryIdChecked(false);
    settings->set_waypointFilterDateChecked(false);
    settings->set_waypointFilterAltitudeChecked(false);
}

void TestWaypointTools::filterWithoutTrack()
{
    // Each warning is announced just before its call and must come, so a null track is refused
    // with a message and not passed over in silence.
    QTest::ignoreMessage(QtWarningMsg, "applyWaypointFilter(): waypointTrack is NULL!");
    handler().applyWaypointFilter(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "removeWaypointFilter(): waypointTrack is NULL!");
    handler().removeWaypointFilter(nullptr);
}

void TestWaypointTools::audioFileNamesAreReserved()
{
    // Without an argument the extension is "audio" too, as the check of the suffix in the loop
    // shows for both names.
    const QString first = handler().getNextAvailableAudioFilename();
    const QString second = handler().getNextAvailableAudioFilename(QStringLiteral("audio"));
    QVERIFY(!first.isEmpty() && first != second);
    for (const QString &path : {first, second}) {
        const QFileInfo file(path);
        QCOMPARE(file.absolutePath(), m_folders->filePath(QStringLiteral("media")));
        QVERIFY(file.fileName().startsWith(QStringLiteral("audio_")));
        QCOMPARE(file.suffix(), QStringLiteral("audio"));
        // Taken at once: the next call cannot hand it out again.
        QVERIFY(file.exists());
        QCOMPARE(file.size(), 0);
    }
    QVERIFY(GlobalSettings::getInstance()->isFileInMediaCache(first));
    // The place in this list is the number that the sort setting takes: 0 for date, 1 for name, 2
    // for distance and 3 for altitude.
    QCOMPARE(handler().getSupportedWaypointSortCriteria(), QStringList({"Date/time", "Name", "Distance", "Altitude"}));
    QCOMPARE(handler().getRandomString().size(), 40);
}

void TestWaypointTools::photoBecomesSmallPicture()
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    QVERIFY2(!convert.isEmpty(), "ImageMagick's convert is needed");
    const QString photo = m_folders->filePath(QStringLiteral("user/holiday.jpg"));
    // A result of 0 means that the program ran and succeeded; if it could not be started,
    // execute() gives a negative number.
    QCOMPARE(QProcess::execute(convert, {QStringLiteral("-size"), QStringLiteral("3000x2000"),
                                         QStringLiteral("gradient:blue-yellow"), photo}),
             0);
    QSignalSpy picked(&handler(), &GlobalMapHandler::waypointImagePicked);
    // Called by name through the meta-object system, so a changed name or parameter type shows
    // only when the test runs, as a result of false.
    QVERIFY(QMetaObject::invokeMethod(&handler(), "openImagePickerInternal", Q_ARG(QString, photo)));
    // The text is already there when the call returns, while the picture is made in the background
    // and reported by the signal.
    QCOMPARE(handler().progressIndicatorText(), QStringLiteral("Loading image..."));
    QVERIFY(picked.wait(BusyMachine::TimeoutMs));
    QVERIFY(!handler().showProgressIndicator());
    QCOMPARE(picked.first().at(0).toString(), photo);
    const QString name = picked.first().at(1).toString();
    QVERIFY(name.startsWith(QStringLiteral("wpphoto")));
    QCOMPARE(QFileInfo(name).suffix(), QStringLiteral("jpg"));
    const QSize size = QImageReader(m_folders->filePath(QStringLiteral("icons/") + name)).size();
    // The 3000 pixels of width become 400, and 2000 × 400 / 3000 = 266.67 is cut to 266, so the
    // proportions hold to within a pixel.
    QCOMPARE(size, QSize(400, 266));
    QVERIFY(QFile::exists(photo));
}

void TestWaypointTools::unreadablePhotoGivesNoPicture()
{
    // The file has the ending of a photo but holds only the word "content", so it is the decoding
    // that fails and not the opening.
    const QString photo = writeFile(QStringLiteral("user"), QStringLiteral("broken.jpg"));
    QSignalSpy picked(&handler(), &GlobalMapHandler::waypointImagePicked);
    QSignalSpy overlay(&handler(), &GlobalMapHandler::showProgressIndicatorChanged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error saving image to "));
    // One announcement covers one message. The failed attempt warns twice, so both are needed, and
    // the test fails if either does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error saving image to "));
    QVERIFY(QMetaObject::invokeMethod(&handler(), "openImagePickerInternal", Q_ARG(QString, photo)));
    QTRY_VERIFY(!handler().showProgressIndicator());
    // Time for a picked image that must not come.
    QTest::qWait(50);
    QCOMPARE(picked.count(), 0);
    // An empty folder shows that no file was left under a name reserved for the picture.
    QCOMPARE(QDir(m_folders->filePath(QStringLiteral("icons"))).entryList(QDir::Files).size(), 0);
}

QTEST_MAIN(TestWaypointTools)
#include "tst_waypointtools.moc"
