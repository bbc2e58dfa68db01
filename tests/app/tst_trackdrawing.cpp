// Drawing a track point by point: the list "drawingTrackPoints", the track's
// segments in memory, the signals the map follows and the store at the end.

#include "DrawingTrackPoint.h"
#include "TrackManagerTestSupport.h"
#include "WarningRecorder.h"

#include <GlobalLanguageHandler.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TrackManagerTestSupport;

namespace {

/// The latitudes of the track's points, segment by segment.
QVector<QVector<double>> latitudes(const GpsTrack *track)
{
    QVector<QVector<double>> result;
    for (const TrackSegment *segment : track->segments) {
        QVector<double> points;
        for (const TrackPoint *point : segment->points)
            points << point->latitude;
        // A segment without points still adds an empty list, so the result has one entry per
        // segment. Tests rely on this to tell a leg that was emptied, as in {{47.0}, {}}, from a
        // leg that is gone.
        result << points;
    }
    return result;
}

// The times of one segment, in milliseconds on the scale of QDateTime::currentMSecsSinceEpoch,
// which the tests compare them with.
QVector<qint64> times(const TrackSegment *segment)
{
    QVector<qint64> result;
    for (const TrackPoint *point : segment->points)
        result << point->time;
    return result;
}

// The fixed longitude of 9.0 lets tests name a point by its latitude alone. Points of the stored
// track lie elsewhere (the first at longitude 8.0), so expected distances must take both
// longitudes into account.
QGeoCoordinate at(double latitude)
{
    return QGeoCoordinate(latitude, 9.0);
}

} // namespace

// The handler addresses points by one flat index that runs across all segments: in a track of 3 +
// 3 points, index 4 is the second point of the second segment. An index of -1 passed to adding or
// deleting means "go by the current selection". Edits change the track in memory at once and reach
// the database when the drawing is finished or the work in progress is ended, so most tests check
// the memory and the signals, while the later ones query the database file.
class TestTrackDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void trackWithoutSegments();
    void preparingSelectsTheLastPoint();
    void addingAfterTheSelection();
    void addingWithoutSelectionGoesToTheFront();
    void addingBetweenSegments();
    void movingAndSelecting();
    void deletingKeepsASensibleSelection_data();
    void deletingKeepsASensibleSelection();
    void undoWithoutSelectionDeletesTheLastPoint();
    void deletingCheckedPoints();
    void finishStoresExactlyTheEdit();
    void failedFinishKeepsTheDrawing();
    void theEndOfTheWorkStoresTheDrawing_data();
    void theEndOfTheWorkStoresTheDrawing();
    void drawingEndsWhenTheTrackIsUnloaded();
    void otherTracksAreRefused();
    void entryText();

private:
    /// A stored track of two segments of three points (latitudes 47.000 to
    /// 47.005, a second apart from time 10,000), opened and being drawn.
    GpsTrack *drawnTrack();
    // Reaches through the fixture, so it must not be called once m_fixture has been reset.
    QQmlObjectListModel<DrawingTrackPoint> *entries() { return m_fixture->handler.getDrawingTrackPoints(); }
    GlobalMapHandler &handler() { return m_fixture->handler; }

    // Declared before the fixture and therefore destroyed after it, so the folder outlives
    // whatever the fixture still has open in it.
    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

// Runs once, before the first test. If it fails, Qt Test skips all the tests, so none of them runs
// without the isolated folders.
void TestTrackDrawing::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
}

// Runs before each test and before each data row, so no row sees tracks or settings of the handler
// left by the one before.
void TestTrackDrawing::init()
{
    m_fixture = freshFixture();
}

// Also runs after a failed test. The rows that tear the fixture down themselves leave a null
// pointer here, on which reset() does nothing.
void TestTrackDrawing::cleanup()
{
    m_fixture.reset();
}

// The order matters: the track is stored first so that its points have database ids, then opened
// so that its segments are in memory, then prepared for drawing. The caller starts with six
// entries and the last point, index 5, selected.
GpsTrack *TestTrackDrawing::drawnTrack()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Drawn"), 10000, {3, 3}));
    handler().getTrackManager()->openGpsTrackInMap(track);
    handler().prepareForTrackDrawing(track);
    return track;
}

void TestTrackDrawing::trackWithoutSegments()
{
    GpsTrack track;
    // This track never passes through the manager, so its loaded flag is set by hand.
    track.set_loaded(true);
    QSignalSpy updated(&track, &GpsTrack::trackPointUpdated);
    QSignalSpy selected(&handler(), &GlobalMapHandler::selectedDrawingTrackPointChanged);
    handler().prepareForTrackDrawing(&track);
    QCOMPARE(entries()->count(), 0);
    // Preparing gives the track one empty segment, so that the first click has a segment to go
    // into.
    QCOMPARE(track.segments.size(), 1);
    QCOMPARE(track.selectedTrackPointIndex(), -1);
    QCOMPARE(updated.count(), 1);
    // The empty drawing is still announced once, with an invalid coordinate and index -1, which
    // tells the map that there is no selected point.
    QVERIFY(!updated.first().first().value<QGeoCoordinate>().isValid());
    QCOMPARE(updated.first().last().toInt(), -1);
    // The selection was -1 before and still is, so no change of it is signalled.
    QCOMPARE(selected.count(), 0);

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QSignalSpy added(&track, &GpsTrack::trackPointAdded);
    handler().addDrawingPointAtIndex(at(50), &track, -1);
    QCOMPARE(latitudes(&track), (QVector<QVector<double>>{{50}}));
    // With no neighbour to derive a time from, the first point takes the current time.
    QVERIFY(track.segments.first()->points.first()->time >= before);
    // An id of -1 marks a point that has no row in the database yet; finishing the drawing
    // replaces it.
    QCOMPARE(track.segments.first()->points.first()->id, qint64(-1));
    QCOMPARE(track.selectedTrackPointIndex(), 0);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().toInt(), 0);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().value<QGeoCoordinate>(), at(50));
    QCOMPARE(added.first().last().toInt(), 0);
    QCOMPARE(entries()->at(0)->coordinate(), at(50));
    QTest::ignoreMessage(QtWarningMsg, "GlobalMapHandler::prepareForTrackDrawing: no track given");
    handler().prepareForTrackDrawing(nullptr);
    // The refused call leaves the running drawing alone: the entry added above is still listed.
    QCOMPARE(entries()->count(), 1);
}

void TestTrackDrawing::preparingSelectsTheLastPoint()
{
    // The steps of drawnTrack() are repeated here because the spies have to be attached after
    // opening but before preparing.
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Drawn"), 10000, {3, 3}));
    handler().getTrackManager()->openGpsTrackInMap(track);
    QSignalSpy updated(track, &GpsTrack::trackPointUpdated);
    QSignalSpy selected(&handler(), &GlobalMapHandler::selectedDrawingTrackPointChanged);
    handler().prepareForTrackDrawing(track);
    QCOMPARE(entries()->count(), 6);
    // Flat index 4 minus the three points of the first segment gives point 1 of segment 1. The
    // entry refers to the track's own point and segment, not to copies.
    QCOMPARE(entries()->at(4)->trackPoint(), track->segments.at(1)->points.at(1));
    QCOMPARE(entries()->at(4)->segment(), track->segments.at(1));
    QCOMPARE(track->selectedTrackPointIndex(), 5);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.first().last().toInt(), 5);
    QCOMPARE(updated.first().first().value<QGeoCoordinate>().latitude(), 47.005);
    QCOMPARE(selected.count(), 1);
}

void TestTrackDrawing::addingAfterTheSelection()
{
    GpsTrack *track = drawnTrack();
    // The last point selected: appended at the end with the current time.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    handler().addDrawingPointAtIndex(at(50), track, -1);
    QCOMPARE(latitudes(track).last().last(), 50.0);
    QVERIFY(track->segments.last()->points.last()->time >= before);
    QCOMPARE(track->selectedTrackPointIndex(), 6);

    // An earlier point selected: right after it, timed between its neighbours.
    handler().changeDrawingSelectedTrackPoint(track, 0);
    handler().addDrawingPointAtIndex(at(51), track, -1);
    QCOMPARE(latitudes(track).first(), (QVector<double>{47.0, 51.0, 47.001, 47.002}));
    // Halfway between the neighbours at 10000 and 11000: 10000 + 1000 / 2 = 10500.
    QCOMPARE(times(track->segments.first()).at(1), qint64(10500));
    QCOMPARE(track->selectedTrackPointIndex(), 1);
    QCOMPARE(entries()->count(), 8);
    QCOMPARE(entries()->at(1)->coordinate(), at(51));
    // Distances and statistics follow the edit.
    QCOMPARE(track->segments.first()->points.at(1)->distance,
             float(QGeoCoordinate(47.0, 8.0).distanceTo(QGeoCoordinate(51.0, 9.0))));
    // The detour from latitude 47 to 51 alone is about 440 km, while the stored points span well
    // under one kilometre. The limit is thus only reached if the total was computed anew.
    QVERIFY(track->distance() > 400000);
}

void TestTrackDrawing::addingWithoutSelectionGoesToTheFront()
{
    GpsTrack *track = drawnTrack();
    // Set directly on the track, because changeDrawingSelectedTrackPoint ignores -1.
    track->set_selectedTrackPointIndex(-1);
    QSignalSpy added(track, &GpsTrack::trackPointAdded);
    handler().addDrawingPointAtIndex(at(52), track, -1);
    QCOMPARE(latitudes(track).first().first(), 52.0);
    // A point put before the first one has no earlier neighbour and is dated three seconds ahead
    // of the old first point: 10000 - 3000 = 7000.
    QCOMPARE(times(track->segments.first()).first(), qint64(10000 - 3000));
    QCOMPARE(added.first().last().toInt(), 0);
    QCOMPARE(track->selectedTrackPointIndex(), 0);
}

void TestTrackDrawing::addingBetweenSegments()
{
    GpsTrack *track = drawnTrack();
    // After the last point of the first leg: before the first of the second,
    // in the second leg.
    handler().addDrawingPointAtIndex(at(53), track, 3);
    QCOMPARE(latitudes(track), (QVector<QVector<double>>{{47.0, 47.001, 47.002}, {53.0, 47.003, 47.004, 47.005}}));
    // Only neighbours in the same segment count for the time. The new point leads its segment, so
    // it is dated from the old first point at 13000, not between the two legs.
    QCOMPARE(times(track->segments.at(1)).first(), qint64(13000 - 3000));
    QCOMPARE(entries()->at(3)->segment(), track->segments.at(1));
    // Past the end: appended to the last leg.
    handler().addDrawingPointAtIndex(at(54), track, 99);
    QCOMPARE(latitudes(track).last().last(), 54.0);
    // Six points and two additions make eight, so the appended point has index 7 and not the 99
    // that was asked for.
    QCOMPARE(track->selectedTrackPointIndex(), 7);
}

void TestTrackDrawing::movingAndSelecting()
{
    GpsTrack *track = drawnTrack();
    QSignalSpy updated(track, &GpsTrack::trackPointUpdated);
    QSignalSpy selected(&handler(), &GlobalMapHandler::selectedDrawingTrackPointChanged);
    handler().changeDrawingSelectedTrackPoint(track, 2);
    QCOMPARE(track->selectedTrackPointIndex(), 2);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.last().last().toInt(), 2);
    // Selecting through the handler is reported by the track's trackPointUpdated only; the
    // handler's own selection signal stays silent.
    QCOMPARE(selected.count(), 0);
    // The valid indexes are 0 to 5, so 6 is the first one outside.
    handler().changeDrawingSelectedTrackPoint(track, 6); // outside: ignored
    handler().changeDrawingSelectedTrackPoint(track, -1);
    QCOMPARE(track->selectedTrackPointIndex(), 2);

    const qint64 time = track->segments.first()->points.at(2)->time;
    const float altitude = track->segments.first()->points.at(2)->altitude;
    // Without an index the selected point, here 2, is moved. Only its position changes; time and
    // altitude are kept.
    handler().updateDrawingTrackPoint(at(55), track);
    QCOMPARE(latitudes(track).first().at(2), 55.0);
    QCOMPARE(track->segments.first()->points.at(2)->time, time);
    QCOMPARE(track->segments.first()->points.at(2)->altitude, altitude);
    QCOMPARE(entries()->at(2)->coordinate(), at(55));
    QCOMPARE(updated.last().first().value<QGeoCoordinate>(), at(55));
    QCOMPARE(updated.last().last().toInt(), 2);

    handler().updateDrawingTrackPoint(at(56), track, 4);
    QCOMPARE(latitudes(track).at(1).at(1), 56.0);
    handler().updateDrawingTrackPoint(at(57), track, 6); // outside: ignored
    // One signal each for the selection, the move of the selected point and the move of point 4.
    // The ignored calls add none.
    QCOMPARE(updated.count(), 3);

    // Writing an entry's coordinate from QML moves only the entry.
    entries()->at(0)->set_coordinate(at(58));
    QCOMPARE(latitudes(track).first().first(), 47.0);
}

// A value of -1 in "deleted" stands for the selected point. The latitude column is needed beside
// the index because the same index can mean another point after the deletion: when the selected
// first point goes, the selection stays at 0 but is now the point at 47.001.
void TestTrackDrawing::deletingKeepsASensibleSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<double>("selectedLatitude");
    // When the selected point goes, the selection falls back to the one before it: 2 becomes 1.
    QTest::newRow("the selected point in the middle") << 2 << -1 << 1 << 47.001;
    QTest::newRow("the selected first point") << 0 << -1 << 0 << 47.001;
    QTest::newRow("the selected last point") << 5 << -1 << 4 << 47.004;
    QTest::newRow("a point after the selected one") << 1 << 4 << 1 << 47.001;
    // The selection follows its point, not its number: 47.003 moves from index 3 to 2 when point 0
    // goes.
    QTest::newRow("a point before the selected one") << 3 << 0 << 2 << 47.003;
    QTest::newRow("an index past the end takes the last point") << 1 << 17 << 1 << 47.001;
}

void TestTrackDrawing::deletingKeepsASensibleSelection()
{
    QFETCH(int, selected);
    QFETCH(int, deleted);
    QFETCH(int, selectedAfter);
    QFETCH(double, selectedLatitude);
    GpsTrack *track = drawnTrack();
    handler().changeDrawingSelectedTrackPoint(track, selected);
    // The row expected to vanish: 17 is cut down to 5, the last index of the six points.
    const int removedRow = deleted < 0 ? selected : qMin(deleted, 5);
    // Taken before the deletion, since the entry leaves the list with it while the point itself
    // lives on in deletedTrackPoints.
    TrackPoint *removedPoint = entries()->at(removedRow)->trackPoint();
    QSignalSpy removed(track, &GpsTrack::trackPointRemoved);
    QSignalSpy updated(track, &GpsTrack::trackPointUpdated);
    QSignalSpy selection(&handler(), &GlobalMapHandler::selectedDrawingTrackPointChanged);

    handler().deleteDrawingPointAtIndex(track, deleted);
    QCOMPARE(entries()->count(), 5);
    QCOMPARE(removed.count(), 1);
    // The signal carries no position, only the flat index the point had before it was removed.
    QVERIFY(!removed.first().first().value<QGeoCoordinate>().isValid());
    QCOMPARE(removed.first().last().toInt(), removedRow);
    QCOMPARE(track->selectedTrackPointIndex(), selectedAfter);
    // Looks at the last signal only, so the test leaves open how many are sent along the way.
    QCOMPARE(selection.last().first().toInt(), selectedAfter);
    QCOMPARE(updated.last().first().value<QGeoCoordinate>().latitude(), selectedLatitude);
    QCOMPARE(updated.last().last().toInt(), selectedAfter);
    // Kept, not freed, until the drawing is finished.
    QCOMPARE(track->deletedTrackPoints, QVector<TrackPoint *>{removedPoint});
}

void TestTrackDrawing::undoWithoutSelectionDeletesTheLastPoint()
{
    GpsTrack *track = drawnTrack();
    track->set_selectedTrackPointIndex(-1);
    handler().deleteDrawingPointAtIndex(track, -1);
    QCOMPARE(latitudes(track).last(), (QVector<double>{47.003, 47.004}));
    // There was no selection to keep, so the first point becomes the selected one.
    QCOMPARE(track->selectedTrackPointIndex(), 0);

    // The only point left: no selection afterwards.
    GpsTrack single;
    single.set_loaded(true);
    // Preparing another track moves the drawing over to it: from here on the list holds the
    // entries of this track only.
    handler().prepareForTrackDrawing(&single);
    handler().addDrawingPointAtIndex(at(1), &single, -1);
    handler().deleteDrawingPointAtIndex(&single, -1);
    QCOMPARE(entries()->count(), 0);
    QCOMPARE(single.selectedTrackPointIndex(), -1);
    handler().deleteDrawingPointAtIndex(&single, -1); // nothing to delete
    // Still the one point deleted before; the call on the empty list added nothing.
    QCOMPARE(single.deletedTrackPoints.size(), 1);
}

void TestTrackDrawing::deletingCheckedPoints()
{
    GpsTrack *track = drawnTrack();
    // Only the check marks count here. The last point is selected at this moment and is not
    // deleted.
    handler().deleteSelectedDrawingPoints(track); // nothing checked
    QCOMPARE(entries()->count(), 6);

    entries()->at(1)->set_checked(true);
    entries()->at(4)->set_checked(true);
    handler().deleteSelectedDrawingPoints(track);
    QCOMPARE(latitudes(track), (QVector<QVector<double>>{{47.0, 47.002}, {47.003, 47.005}}));
    // The selected point was at index 5 and two points before it went, so it is now at 3.
    QCOMPARE(track->selectedTrackPointIndex(), 3);

    for (DrawingTrackPoint *entry : entries()->toList())
        entry->set_checked(true);
    // Four points are left and all are checked. Three of them go, which together with the two from
    // before makes the five deleted points expected below. The second segment stays in the track
    // although it is empty.
    handler().deleteSelectedDrawingPoints(track);
    // One point always stays: the first.
    QCOMPARE(latitudes(track), (QVector<QVector<double>>{{47.0}, {}}));
    QCOMPARE(entries()->count(), 1);
    QCOMPARE(track->selectedTrackPointIndex(), 0);
    QCOMPARE(track->deletedTrackPoints.size(), 5);
}

void TestTrackDrawing::finishStoresExactlyTheEdit()
{
    GpsTrack *track = drawnTrack();
    const QString path = databasePath(*m_fixture);
    const QString pointsQuery = QStringLiteral("SELECT tp_id, tp_lat FROM TRACK_POINT ORDER BY tp_id");
    const QStringList before = DatabaseTestSupport::rows(path, pointsQuery);
    // Both ids are read before the edit, because the deleted point can no longer be reached
    // through its segment afterwards.
    const qint64 deletedId = track->segments.at(1)->points.at(0)->id;
    const qint64 movedId = track->segments.at(0)->points.at(1)->id;

    handler().updateDrawingTrackPoint(at(60), track, 1);
    // Flat index 3 is the first point of the second segment, the one whose id was noted above. The
    // selected last point moves from 5 to 4, and the next call appends after it.
    handler().deleteDrawingPointAtIndex(track, 3);
    handler().addDrawingPointAtIndex(at(61), track, -1);
    // None of the three edits has touched the database so far.
    QCOMPARE(DatabaseTestSupport::rows(path, pointsQuery), before);

    QVERIFY(handler().finishTrackDrawing(track));
    QCOMPARE(entries()->count(), 0);
    QCOMPARE(track->selectedTrackPointIndex(), -1);
    QVERIFY(track->deletedTrackPoints.isEmpty());
    const QStringList after = DatabaseTestSupport::rows(path, pointsQuery);
    // Six points, less one deleted, plus one added. The moved point keeps its row and id.
    QCOMPARE(after.size(), 6);
    QVERIFY(!after.contains(QStringLiteral("%1|47.003").arg(deletedId)));
    QVERIFY(after.contains(QStringLiteral("%1|60").arg(movedId)));
    QVERIFY(after.last().endsWith(QLatin1String("|61")));
    const qint64 newId = after.last().section(QLatin1Char('|'), 0, 0).toLongLong();
    QVERIFY(newId > movedId);
    // The point in memory has taken over the id of its new row in place of -1.
    QCOMPARE(track->segments.at(1)->points.last()->id, newId);
}

// The rows differ in how the work ends, by endWorkInProgress() or by destroying the fixture, and
// in whether the track was created just for the drawing. Without a point such a track is removed
// again, whereas a stored track is kept even when it is empty.
void TestTrackDrawing::theEndOfTheWorkStoresTheDrawing_data()
{
    QTest::addColumn<bool>("madeForDrawing");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("byTeardown");
    QTest::addColumn<int>("storedPoints"); // -1: the track is gone
    QTest::newRow("new track, two points") << true << 2 << false << 2;
    QTest::newRow("new track, two points, at teardown") << true << 2 << true << 2;
    QTest::newRow("new track, no point") << true << 0 << false << -1;
    QTest::newRow("new track, no point, at teardown") << true << 0 << true << -1;
    // The 0 is more than the expected count: the test also uses it to choose a stored track
    // without segments instead of the one with six points.
    QTest::newRow("stored empty track, no point") << false << 0 << false << 0;
    QTest::newRow("stored track of six points, one more") << false << 1 << false << 7;
}

void TestTrackDrawing::theEndOfTheWorkStoresTheDrawing()
{
    QFETCH(bool, madeForDrawing);
    QFETCH(int, clicks);
    QFETCH(bool, byTeardown);
    QFETCH(int, storedPoints);
    TrackManagerObject *manager = handler().getTrackManager();
    GpsTrack *track = nullptr;
    if (madeForDrawing) {
        track = manager->createTrackForDrawing();
        handler().prepareForTrackDrawing(track);
    } else if (storedPoints == 0) {
        track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Planned"), 10000, {}));
        manager->openGpsTrackInMap(track);
        handler().prepareForTrackDrawing(track);
    } else {
        track = drawnTrack();
    }
    QVERIFY(track);
    // Id and path are fetched now, because ending the work may destroy the track, and the teardown
    // destroys the fixture, which the path is asked from.
    const qint64 id = track->dbRowId();
    for (int i = 0; i < clicks; ++i)
        handler().addDrawingPointAtIndex(at(70 + i), track, -1);
    const QString path = databasePath(*m_fixture);

    if (byTeardown)
        m_fixture.reset();
    else
        handler().endWorkInProgress();
    const QString points = QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) "
                                          "WHERE track_id = %1")
                               .arg(id);
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_id = %1").arg(id);
    if (storedPoints < 0) {
        QCOMPARE(DatabaseTestSupport::rows(path, rows), QStringList{QStringLiteral("0")});
        // The empty segment that preparing added must not stay behind without its track.
        QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT COUNT(*) FROM TRACK_SEGMENT")),
                 QStringList{QStringLiteral("0")});
        // The settings must forget the removed track as well, both as the current one and in the
        // list of loaded ones.
        QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), qint64(-1));
        QVERIFY(!GlobalSettings::getInstance()->loadedTrackIds.contains(id));
    } else {
        QCOMPARE(DatabaseTestSupport::rows(path, rows), QStringList{QStringLiteral("1")});
        QCOMPARE(DatabaseTestSupport::rows(path, points), QStringList{QString::number(storedPoints)});
    }
    // The checks below go through the handler, which is gone along with the fixture.
    if (byTeardown)
        return;
    QCOMPARE(entries()->count(), 0);
    // Nothing is left to end: a second call changes nothing.
    const QStringList before = DatabaseTestSupport::rows(path, QStringLiteral("SELECT * FROM TRACKS"));
    handler().endWorkInProgress();
    QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT * FROM TRACKS")), before);
}

void TestTrackDrawing::failedFinishKeepsTheDrawing()
{
    GpsTrack *track = drawnTrack();
    const QString path = databasePath(*m_fixture);
    handler().updateDrawingTrackPoint(at(62), track, 0);
    handler().deleteDrawingPointAtIndex(track, 5);
    handler().addDrawingPointAtIndex(at(63), track, 2);
    // The edit as it must survive the failure: one point moved, one deleted and one added, so that
    // finishing has to update, delete and insert.
    const QVector<QVector<double>> edited = latitudes(track);
    // The trigger makes every insert into TRACK_POINT fail, so the new point at 63 cannot be
    // stored.
    QVERIFY(runSqlite3(path, failingTrigger(QStringLiteral("no_new_points"), QStringLiteral("INSERT ON TRACK_POINT"))));

    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    {
        WarningRecorder warnings;
        QVERIFY(!handler().finishTrackDrawing(track));
    }
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first().last().toString(), GlobalLanguageHandler::getInstance()->errorTitle());
    // Six points, less one, plus one: the entries remain, and so do the deleted point, the
    // selection and the edited positions, so that the user can try again.
    QCOMPARE(entries()->count(), 6);
    QCOMPARE(track->deletedTrackPoints.size(), 1);
    QCOMPARE(track->selectedTrackPointIndex(), 2);
    QCOMPARE(latitudes(track), edited);
    // Still -1: had the point kept an id from the failed attempt, the next one could not tell that
    // it is new.
    QCOMPARE(track->segments.first()->points.at(2)->id, qint64(-1));

    QVERIFY(runSqlite3(path, QStringLiteral("DROP TRIGGER no_new_points;")));
    // The second attempt stores the same edit without any further change to the track.
    QVERIFY(handler().finishTrackDrawing(track));
    QCOMPARE(entries()->count(), 0);
    // Sorting by time also checks the time of the new point: 63 can only come third if it lies
    // between its neighbours at 11000 and 12000.
    QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT tp_lat FROM TRACK_POINT JOIN TRACK_SEGMENT "
                                                            "USING (segment_id) ORDER BY segment_id, tp_time")),
             (QStringList{"62", "47.001", "63", "47.002", "47.003", "47.004"}));
}

void TestTrackDrawing::drawingEndsWhenTheTrackIsUnloaded()
{
    GpsTrack *track = drawnTrack();
    QCOMPARE(entries()->count(), 6);
    // Unloading ends the drawing by itself, without a call to finishTrackDrawing.
    track->unload();
    QCOMPARE(entries()->count(), 0);
    QCOMPARE(track->selectedTrackPointIndex(), -1);
    {
        WarningRecorder warnings;
        // The track object still exists, but it has to be prepared again before it accepts points.
        handler().addDrawingPointAtIndex(at(1), track, -1);
        QCOMPARE(warnings.warnings(),
                 QStringList{"GlobalMapHandler::addDrawingPointAtIndex: the track is not being drawn"});
    }

    // Created on the heap so that it can be deleted in the middle of its drawing. The list must be
    // emptied then, as its entries refer to points of the track.
    auto *transient = new GpsTrack();
    transient->set_loaded(true);
    handler().prepareForTrackDrawing(transient);
    handler().addDrawingPointAtIndex(at(1), transient, -1);
    delete transient;
    QCOMPARE(entries()->count(), 0);
}

void TestTrackDrawing::otherTracksAreRefused()
{
    GpsTrack *track = drawnTrack();
    GpsTrack other;
    WarningRecorder warnings;
    // Only the track being prepared last may be edited; this one is valid but was never prepared.
    handler().addDrawingPointAtIndex(at(1), &other, -1);
    handler().deleteDrawingPointAtIndex(nullptr, 0);
    handler().finishTrackDrawing(nullptr);
    handler().addDrawingPointAtIndex(QGeoCoordinate(), track, -1);
    // The whole list is compared, so each refused call must warn exactly once and in this order.
    QCOMPARE(warnings.warnings(),
             (QStringList{"GlobalMapHandler::addDrawingPointAtIndex: the track is not being drawn",
                          "GlobalMapHandler::deleteDrawingPointAtIndex: no track given",
                          "GlobalMapHandler::finishTrackDrawing: no track given",
                          "GlobalMapHandler::addDrawingPointAtIndex: an invalid coordinate adds no point"}));
    QCOMPARE(entries()->count(), 6);
    QVERIFY(other.segments.isEmpty());
}

void TestTrackDrawing::entryText()
{
    // Declared before the entry, which only gets its address, so the point outlives it.
    TrackPoint point(47.1234567, -8.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
    DrawingTrackPoint entry(&point);
    // Each number is written with up to six significant digits and no trailing zeros: 47.1234567
    // is rounded to 47.1235, and -8.5 stays as it is.
    QCOMPARE(entry.toString(), QStringLiteral("47.1235,-8.5"));
    QVERIFY(!entry.checked());
}

// Supplies main() with the application object. The class is declared in a .cpp file, so its moc
// output has to be included at the end for the slots to be found.
QTEST_MAIN(TestTrackDrawing)
#include "tst_trackdrawing.moc"
