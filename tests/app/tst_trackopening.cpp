// Opening tracks in the map, new tracks, and the tracks of the last session
// reopened when the interface is ready.

#include "TrackManagerTestSupport.h"
#include "WarningRecorder.h"

#include <GlobalLanguageHandler.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TrackManagerTestSupport;

namespace {

/// The latitudes and longitudes of a path handed to the map.
QVector<QPair<double, double>> coordinatesOf(const QJSValue &path)
{
    // A value that is no array has no length, so toInt() gives 0 and the result is empty instead
    // of an error. Callers therefore check the size before they index into it.
    QVector<QPair<double, double>> coordinates;
    const int length = path.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < length; ++i) {
        const QJSValue point = path.property(quint32(i));
        coordinates.append({point.property(QStringLiteral("latitude")).toNumber(),
                            point.property(QStringLiteral("longitude")).toNumber()});
    }
    return coordinates;
}

} // namespace

// Every test gets its own fixture, but the settings are one shared object that outlives it, so
// init() has to put back the ids that an earlier test left there.
class TestTrackOpening : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pathHoldsEveryPointInOrder();
    void emptyTrackGivesAnEmptyPath();
    void onlyOneRouteIsOpen();
    void reopeningReadsAgainAndRemembersOnce();
    void openingTheCurrentTrackMakesItCurrent();
    void untimedTrackGetsItsStatistics();
    void aStoredSummaryIsPutRightWhereItDisagreesWithThePoints_data();
    void aStoredSummaryIsPutRightWhereItDisagreesWithThePoints();
    void unreadableTrackStaysUnloaded();
    void newEmptyTrack();
    void trackForDrawing();
    void unstorableTrackForDrawingIsNull();
    void transientTrackTouchesNothingStored();
    void lastSessionIsReopened();
    void savedRouteThatIsAlsoOpenOpensOnceAsTrack();

private:
    // Valid only while m_fixture is set, that is from init() until cleanup() or an earlier reset
    // inside a test.
    TrackManagerObject *tracks() { return m_fixture->handler.getTrackManager(); }

    // Declared before the fixture, so it is destroyed after it and the folder is still there while
    // a fixture shuts down.
    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

void TestTrackOpening::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, so no test goes on without its
    // isolated folders.
    QVERIFY(isolateUserFolders(m_home));
}

void TestTrackOpening::init()
{
    // Row ids saved by one test could match rows in the next test's database. They are reset
    // before the fixture is built, so that its handler starts without an open route, a current
    // track or a default category.
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->loadedTrackIds.clear();
    settings->set_loadedRouteId(-1);
    settings->set_currentTrackId(-1);
    settings->set_defaultTrackCategoryId(-1);
    m_fixture = freshFixture();
}

void TestTrackOpening::cleanup()
{
    // Does nothing if the test has already destroyed its fixture, as the one about stored
    // summaries does.
    m_fixture.reset();
}

void TestTrackOpening::pathHoldsEveryPointInOrder()
{
    // Two segments of three points must come out as one path of six. Point 3, the first of the
    // second segment, follows point 2 without a gap or a repeat.
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Two legs"), 1000, {3, 3}));
    // The spies have to exist before the call, because they record only what is emitted while they
    // live. Nothing waits afterwards: the track is expected to be open when the call returns.
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);
    QSignalSpy overlay(&m_fixture->handler, &GlobalMapHandler::showProgressIndicatorChanged);
    QSignalSpy text(&m_fixture->handler, &GlobalMapHandler::progressIndicatorTextChanged);
    tracks()->openGpsTrackInMap(track, false, true);

    QCOMPARE(loaded.count(), 1);
    // The signal carries the track, its path, whether it is a route, and whether the map should
    // fit it to the viewport. The last two mirror the false and true passed above.
    QCOMPARE(loaded.first().at(0).value<GpsTrack *>(), track);
    QCOMPARE(loaded.first().at(2).toBool(), false);
    QCOMPARE(loaded.first().at(3).toBool(), true);
    const auto coordinates = coordinatesOf(loaded.first().at(1).value<QJSValue>());
    QCOMPARE(coordinates.size(), 6);
    // Latitude and longitude both grow by 0.001 per point, so i = 4 expects 47.004 and 8.004. A
    // swapped, missing or reordered point fails here. QCOMPARE compares doubles with a small
    // relative tolerance, so rounding in the sum does no harm.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(coordinates.at(i).first, 47.0 + i * 0.001);
        QCOMPARE(coordinates.at(i).second, 8.0 + i * 0.001);
    }
    // The helper converts with toNumber(), which would also accept a numeric string. Only this
    // check shows that the path holds real numbers.
    const QJSValue first = loaded.first().at(1).value<QJSValue>().property(0);
    QVERIFY(first.property(QStringLiteral("latitude")).isNumber());
    QVERIFY(track->loaded());
    QVERIFY(GlobalSettings::getInstance()->loadedTrackIds.contains(track->dbRowId()));
    // One change shows the indicator and one hides it again. The check of the final state below
    // makes sure that they came in that order.
    QCOMPARE(overlay.count(), 2);
    QCOMPARE(text.first().first().toString(), QStringLiteral("Loading track(s)..."));
    QVERIFY(!m_fixture->handler.showProgressIndicator());
}

void TestTrackOpening::emptyTrackGivesAnEmptyPath()
{
    // An empty list of segment sizes gives a track without any points.
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Empty"), 1000, {}));
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);
    tracks()->openGpsTrackInMap(track);
    QCOMPARE(loaded.count(), 1);
    const QJSValue path = loaded.first().at(1).value<QJSValue>();
    // The length alone proves nothing, since an undefined value would also read as 0.
    QVERIFY(path.isArray());
    QCOMPARE(path.property(QStringLiteral("length")).toInt(), 0);
}

void TestTrackOpening::onlyOneRouteIsOpen()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    GpsTrack *first = storeAndList(*m_fixture, makeTrack(QStringLiteral("First"), 1000, {2}));
    GpsTrack *second = storeAndList(*m_fixture, makeTrack(QStringLiteral("Second"), 2000, {2}));
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);
    // The second argument opens the track as a route, which is remembered in loadedRouteId instead
    // of loadedTrackIds.
    tracks()->openGpsTrackInMap(first, true);
    QVERIFY(first->isRoute());
    QCOMPARE(settings->loadedRouteId(), first->dbRowId());
    QVERIFY(loaded.last().at(2).toBool());

    // Opening another route must both unload the first and take its route mark away, and the saved
    // id moves on to the new one.
    tracks()->openGpsTrackInMap(second, true);
    QVERIFY(!first->isRoute());
    QVERIFY(!first->loaded());
    QVERIFY(second->isRoute());
    QCOMPARE(settings->loadedRouteId(), second->dbRowId());
    // A route is not among the open tracks.
    QVERIFY(settings->loadedTrackIds.isEmpty());
}

void TestTrackOpening::reopeningReadsAgainAndRemembersOnce()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Again"), 1000, {4}));
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);
    tracks()->openGpsTrackInMap(track);
    // takeLast() only removes the pointer from the list, so the point has to be deleted by hand.
    // Memory now holds three points and the database four; the path of four below shows that
    // reopening read the database again.
    delete track->segments.first()->points.takeLast(); // a change only in memory
    tracks()->openGpsTrackInMap(track);
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(loaded.last().at(1).value<QJSValue>().property(QStringLiteral("length")).toInt(), 4);
    // Comparing the whole set also catches an id that does not belong there.
    QCOMPARE(settings->loadedTrackIds, QSet<qint64>{track->dbRowId()});
}

void TestTrackOpening::openingTheCurrentTrackMakesItCurrent()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Current"), 1000, {2}));
    // The saved id alone selects nothing: getCurrentTrack() stays null until the track with that
    // id is opened.
    GlobalSettings::getInstance()->set_currentTrackId(track->dbRowId());
    QCOMPARE(tracks()->getCurrentTrack(), nullptr);
    tracks()->openGpsTrackInMap(track);
    QCOMPARE(tracks()->getCurrentTrack(), track);
}

void TestTrackOpening::untimedTrackGetsItsStatistics()
{
    GpsTrack *stored = makeTrack(QStringLiteral("Untimed"), 1000, {3});
    // The figures are cleared before the track is stored, so the row starts without them. The zero
    // distance checked below shows that storing did not fill them in, which leaves the opening as
    // the step that does.
    stored->set_duration(0);
    stored->set_distance(0);
    GpsTrack *track = storeAndList(*m_fixture, stored);
    QCOMPARE(track->distance(), 0.0f);
    tracks()->openGpsTrackInMap(track);
    // Three points that lie 1000 apart in time span 2000.
    QCOMPARE(track->duration(), qlonglong(2000));
    // One step of 0.001 degrees both ways at latitude 47 is about 111 m north and 76 m east, so
    // roughly 135 m. Two steps make about 269 m.
    QVERIFY(track->distance() > 250 && track->distance() < 300);
}

void TestTrackOpening::aStoredSummaryIsPutRightWhereItDisagreesWithThePoints_data()
{
    // The rows cover each pairing of points with or without distinct times and a stored summary
    // that is right or zeroed.
    QTest::addColumn<bool>("timed");
    QTest::addColumn<bool>("figuresLost");
    QTest::newRow("timed, figures lost") << true << true;
    QTest::newRow("timed, figures kept") << true << false;
    // Its distance comes back from the database to six digits and is recomputed at each opening.
    QTest::newRow("untimed, figures kept") << false << false;
    QTest::newRow("untimed, figures lost") << false << true;
}

void TestTrackOpening::aStoredSummaryIsPutRightWhereItDisagreesWithThePoints()
{
    QFETCH(bool, timed);
    QFETCH(bool, figuresLost);
    GpsTrack *stored = makeTrack(QStringLiteral("Walk"), 1000, {4});
    if (!timed) {
        // With the same time on every point, the times span nothing.
        for (TrackPoint *point : stored->segments.first()->points)
            point->time = 1000;
    }
    // These two calls work out the reference figures from the points. They are copied before the
    // summary may be zeroed below, since both the opened track and the database row are compared
    // with them.
    stored->fixTrackDistance();
    stored->updateTrackStats(true);
    const double distance = stored->distance();
    const qint64 duration = stored->duration();
    // Four points are three steps of about 135 m, so some 404 m. A reference of 0 would make the
    // rows with lost figures look the same as those with kept ones.
    QVERIFY(distance > 300);
    if (figuresLost) {
        stored->set_distance(0);
        stored->set_duration(0);
    }
    GpsTrack *track = storeAndList(*m_fixture, stored);
    // The id and the path are taken now because they are needed after the fixture is gone, when
    // neither can be asked for any more.
    const qint64 id = track->dbRowId();
    const QString path = databasePath(*m_fixture);

    tracks()->openGpsTrackInMap(track);
    QCOMPARE(track->duration(), duration);
    // Six digits of a distance near 404 leave an error of at most 0.0005, well inside this
    // tolerance.
    QVERIFY(qAbs(track->distance() - distance) < 0.01);
    // Only a summary that disagrees waits to be stored; one that agrees is not written again.
    QCOMPARE(track->unsafedChanges(), figuresLost);

    // The end of the interface stores it.
    m_fixture.reset();
    // The columns of a row come back joined by a bar. If the row is missing, value(0) gives an
    // empty string that splits into one part, so the size check fails before figures.at(1) is
    // reached.
    const QStringList figures =
        DatabaseTestSupport::rows(path, QStringLiteral("SELECT track_distance, track_duration FROM TRACKS "
                                                       "WHERE track_id = %1").arg(id))
            .value(0)
            .split(QLatin1Char('|'));
    QCOMPARE(figures.size(), 2);
    QVERIFY2(qAbs(figures.at(0).toDouble() - distance) < 0.01, qPrintable(figures.at(0)));
    QCOMPARE(figures.at(1).toLongLong(), duration);
}

void TestTrackOpening::unreadableTrackStaysUnloaded()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Unreadable"), 1000, {2}));
    // With the table of points renamed, the track is still listed but its points cannot be read.
    // This has to come after the track was stored.
    QVERIFY(runSqlite3(databasePath(*m_fixture), QStringLiteral("ALTER TABLE TRACK_POINT RENAME TO AWAY;")));
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);
    QSignalSpy messages(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    {
        // The recorder lives only for this block, so it covers just the call that is meant to
        // fail.
        WarningRecorder warnings;
        tracks()->openGpsTrackInMap(track);
    }
    // A failed read must leave no trace: no signal, no half-read segments and no remembered id
    // that the next session would try to open.
    QCOMPARE(loaded.count(), 0);
    QVERIFY(!track->loaded());
    QVERIFY(track->segments.isEmpty());
    QVERIFY(GlobalSettings::getInstance()->loadedTrackIds.isEmpty());
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().contains(QLatin1String("Unreadable")));
    QCOMPARE(messages.first().last().toString(), GlobalLanguageHandler::getInstance()->errorTitle());
    // The indicator has to be hidden on the failing way out too, not only after a successful load.
    QVERIFY(!m_fixture->handler.showProgressIndicator());
}

void TestTrackOpening::newEmptyTrack()
{
    GlobalSettings::getInstance()->set_defaultTrackCategoryId(3);
    // Taken before the track is made, as the lower bound for its creation time.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The track has no parent and is not in the list, so the caller owns it and has to delete it.
    const std::unique_ptr<GpsTrack> track(tracks()->createNewEmptyTrack());
    QCOMPARE(track->dbRowId(), qlonglong(-1));
    QCOMPARE(track->cat_activity_id(), qlonglong(3));
    QVERIFY(track->time() >= before);
    QCOMPARE(track->name(), m_fixture->handler.getDateStringFromTime(track->time()));
    QVERIFY(!track->loaded());
    QVERIFY(track->segments.isEmpty());
    QVERIFY(!track->parent());
    QCOMPARE(tracks()->count(), 0);
    // The argument becomes the row id; without one it is -1. Neither call writes a row, as the
    // count at the end shows.
    const std::unique_ptr<GpsTrack> forRecording(tracks()->createNewEmptyTrack(-2));
    QCOMPARE(forRecording->dbRowId(), qlonglong(-2));
    QCOMPARE(rowCount(databasePath(*m_fixture), QStringLiteral("TRACKS")), 0);
}

void TestTrackOpening::trackForDrawing()
{
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);
    // A second entry in the list, so that the selected index has to point at the new track among
    // several.
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Other"), 1000, {2}));
    GpsTrack *track = tracks()->createTrackForDrawing();
    QVERIFY(track);
    QVERIFY(track->name().startsWith(QLatin1String("Drawing track ")));
    QVERIFY(track->dbRowId() > 0);
    QVERIFY(track->loaded());
    // Unlike a new empty track, this one belongs to the track manager, so the test must not delete
    // it.
    QCOMPARE(track->parent(), tracks());
    QCOMPARE(tracks()->at(tracks()->selectedIndex()), track);
    QCOMPARE(tracks()->getCurrentTrack(), track);
    QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), track->dbRowId());
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().at(2).toBool(), false);
    // The row exists as soon as the call returns, under the same name, before any point is drawn.
    QCOMPARE(DatabaseTestSupport::rows(databasePath(*m_fixture),
                                       QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1")
                                           .arg(track->dbRowId())),
             QStringList{track->name()});
}

void TestTrackOpening::unstorableTrackForDrawingIsNull()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    GpsTrack *route = storeAndList(*m_fixture, makeTrack(QStringLiteral("Route"), 1000, {2}));
    tracks()->openGpsTrackInMap(route, true);
    // The trigger makes every insert into TRACKS fail, so it can be added only after the route has
    // been stored.
    QVERIFY(runSqlite3(databasePath(*m_fixture), failingTrigger(QStringLiteral("no_tracks"), QStringLiteral("INSERT ON TRACKS"))));
    QSignalSpy messages(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    {
        WarningRecorder warnings;
        QCOMPARE(tracks()->createTrackForDrawing(), nullptr);
    }
    QCOMPARE(messages.count(), 1);
    // Only the route is listed; the track that could not be stored was not left behind.
    QCOMPARE(tracks()->count(), 1);
    // The user's route stays open.
    QVERIFY(route->isRoute() && route->loaded());
    QCOMPARE(settings->loadedRouteId(), route->dbRowId());
    QCOMPARE(settings->currentTrackId(), qlonglong(-1));
}

void TestTrackOpening::transientTrackTouchesNothingStored()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    GpsTrack *route = storeAndList(*m_fixture, makeTrack(QStringLiteral("Route"), 1000, {2}));
    tracks()->openGpsTrackInMap(route, true);
    // An id that belongs to no listed track. Finding it alone in the set at the end shows that
    // nothing was added or removed.
    settings->loadedTrackIds.insert(99);
    // Taken after the route was stored and opened, so that only what the transient track does
    // could change the checksum.
    const QByteArray before = DatabaseTestSupport::checksum(databasePath(*m_fixture));
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);

    const std::unique_ptr<GpsTrack> transient(tracks()->createTransientTrack());
    QVERIFY(transient->isTransient() && transient->isRoute() && transient->loaded());
    QCOMPARE(transient->segments.size(), 1);
    QCOMPARE(transient->dbRowId(), qlonglong(-1));
    QCOMPARE(loaded.count(), 1);
    QVERIFY(loaded.first().at(2).toBool());
    // The route of the list was unloaded for it.
    QVERIFY(!route->loaded());
    // The transient track takes the place of the route but has no row of its own, so no route id
    // is left to reopen.
    QCOMPARE(settings->loadedRouteId(), qlonglong(-1));
    QCOMPARE(settings->loadedTrackIds, QSet<qint64>{99});
    QCOMPARE(tracks()->count(), 1);
    QCOMPARE(DatabaseTestSupport::checksum(databasePath(*m_fixture)), before);
}

void TestTrackOpening::lastSessionIsReopened()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    GpsTrack *open = storeAndList(*m_fixture, makeTrack(QStringLiteral("Open"), 1000, {2}));
    GpsTrack *route = storeAndList(*m_fixture, makeTrack(QStringLiteral("Route"), 2000, {3}));
    GpsTrack *closed = storeAndList(*m_fixture, makeTrack(QStringLiteral("Closed"), 3000, {2}));
    settings->loadedTrackIds = {open->dbRowId(), 4711}; // 4711 was deleted meanwhile
    settings->set_loadedRouteId(route->dbRowId());
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);

    // This call does the reopening from the saved ids, so they and the spy must be in place before
    // it.
    m_fixture->handler.uiIsInitialized();
    // The open track and the route are loaded. The closed track is not, and the id 4711 yields no
    // signal and is dropped from the saved set.
    QCOMPARE(loaded.count(), 2);
    QVERIFY(open->loaded() && !open->isRoute());
    QVERIFY(route->loaded() && route->isRoute());
    QVERIFY(!closed->loaded());
    QCOMPARE(settings->loadedTrackIds, QSet<qint64>{open->dbRowId()});
    QCOMPARE(settings->loadedRouteId(), route->dbRowId());
    // Called on the class because this state is not tied to one handler. It would otherwise
    // outlast the fixture and reach the next test.
    GlobalMapHandler::clearInitialized();
}

void TestTrackOpening::savedRouteThatIsAlsoOpenOpensOnceAsTrack()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    GpsTrack *both = storeAndList(*m_fixture, makeTrack(QStringLiteral("Both"), 1000, {2}));
    // The same id is saved in both places. Being an open track wins: it is loaded once, and not as
    // a route.
    settings->loadedTrackIds = {both->dbRowId()};
    settings->set_loadedRouteId(both->dbRowId());
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);
    m_fixture->handler.uiIsInitialized();
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().at(2).toBool(), false);
    QVERIFY(!both->isRoute());
    GlobalMapHandler::clearInitialized();
}

QTEST_MAIN(TestTrackOpening)
#include "tst_trackopening.moc"
