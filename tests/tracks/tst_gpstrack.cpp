/*
 * Checks GpsTrack as the holder of segments, waypoints and the figures derived from them.
 * Waypoints live in two places: the raw list waypoints, and the model qmlWaypoints() that
 * finializeTrack() moves them into; several tests depend on which side of that step a track is.
 * Distance and duration are brought up to date on request, by updateTrackStats() and
 * fixTrackDistance(). The remaining tests cover what the setters announce and what unload(),
 * clone() and the destructor keep, copy or free.
 */
#include "GpsTrack.h"
#include "TrackPoint.h"
#include "TrackSegment.h"
#include "TrackTestSupport.h"
#include "TrackWaypoint.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using TrackTestSupport::point;
using TrackTestSupport::segment;

// Each slot builds its own tracks, so no state passes from one test to the next.
class TestGpsTrack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructorDefaults();
    void setterRule();
    void statsSumSegmentsAndAlwaysNotify();
    void statsOfTrackWithoutSegments();
    void unloadOfLoadedRoute();
    void unloadOfHeaderOnlyTrackIsSilent();
    void finaliseMovesRawWaypointsIntoModel();
    void getWaypointsWarnsBeforeFinalise();
    void startAndEndSkipEmptySegments();
    void viewport();
    void findSegmentForTrackPointIndex_data();
    void findSegmentForTrackPointIndex();
    void findSegmentWithoutSegments();
    void fixTrackDistanceRestartsPerSegment();
    void cloneWithNewIds();
    void cloneKeepsIds();
    void compareByName();
    void recordedTimesFollowTheDate_data();
    void recordedTimesFollowTheDate();
    void destructionFreesContent();
};

namespace {

// Two segments of 3 and 2 points.
GpsTrack *trackOfThreeAndTwo()
{
    // The track has no parent, so the caller must delete it. In a running count its points are 0
    // to 2 in the first segment and 3 to 4 in the second.
    auto *track = new GpsTrack;
    track->segments << segment({point(10, 5), point(11, 5), point(12, 5)})
                    << segment({point(13, 5), point(14, 5)});
    return track;
}

} // namespace

void TestGpsTrack::constructorDefaults()
{
    GpsTrack track;
    QCOMPARE(track.cat_activity_id(), 0);
    QCOMPARE(track.color(), -1);
    QCOMPARE(track.line_width(), -1);
    QCOMPARE(track.opacity(), 1.0f);
    QCOMPARE(track.dbRowId(), -1);
    QVERIFY(track.visible());
    QVERIFY(!track.loaded());
    QVERIFY(!track.checked());
    QVERIFY(!track.unsafedChanges());
    QCOMPARE(track.selectedTrackPointIndex(), -1);
    QVERIFY(track.qmlWaypoints());
    QCOMPARE(track.qmlWaypoints()->parent(), &track);
}

void TestGpsTrack::setterRule()
{
    GpsTrack track;
    QSignalSpy opacity(&track, &GpsTrack::opacityChanged);
    // A setter returns true and emits its signal when the value differs from the current one;
    // setting the default 1.0 again does neither.
    QVERIFY(!track.set_opacity(1.0f));
    QCOMPARE(opacity.count(), 0);
    QVERIFY(track.set_opacity(0.5f));
    // takeFirst() also removes the entry from the spy, so the count of 2 below belongs to the two
    // NaN calls alone.
    QCOMPARE(opacity.takeFirst().at(0).toFloat(), 0.5f);
    // NaN never equals itself, so it always counts as a change.
    QVERIFY(track.set_opacity(std::nanf("")));
    QVERIFY(track.set_opacity(std::nanf("")));
    QCOMPARE(opacity.count(), 2);

    QSignalSpy unsafed(&track, &GpsTrack::unsafedChangesChanged);
    QVERIFY(track.set_name(QStringLiteral("renamed")));
    // Renaming leaves the unsafedChanges flag alone, so it has to be set separately.
    QCOMPARE(unsafed.count(), 0);

    QSignalSpy requiresUnload(&track, &GpsTrack::requiresUnloadChanged);
    QVERIFY(track.update_requiresUnload(true));
    QVERIFY(!track.update_requiresUnload(true));
    QCOMPARE(requiresUnload.count(), 1);
}

void TestGpsTrack::statsSumSegmentsAndAlwaysNotify()
{
    GpsTrack track;
    // The first segment lasts 4000 - 1000 = 3000 ms and the second 12000 - 10000 = 2000 ms,
    // together 5000. The pause of 6000 ms between them does not count. The distances 300 and 200
    // add up to 500.
    track.segments << segment({point(0, 0, 0, 1000), point(0, 0, 0, 4000, 300)})
                   << segment({point(0, 0, 0, 10000), point(0, 0, 0, 12000, 200)});
    QSignalSpy distance(&track, &GpsTrack::distanceChanged);
    QSignalSpy duration(&track, &GpsTrack::durationChanged);

    track.updateTrackStats(true);
    QCOMPARE(track.distance(), 500.0f);
    QCOMPARE(track.duration(), qint64(5000));
    QCOMPARE(track.segments.at(1)->duration, qint64(2000));

    // Without recomputing the segments the sums stay, and are announced again.
    track.updateTrackStats(false);
    QCOMPARE(track.distance(), 500.0f);
    // Unlike the setters, updateTrackStats() emits both signals even when the values stay the
    // same.
    QCOMPARE(distance.count(), 2);
    QCOMPARE(duration.count(), 2);
}

void TestGpsTrack::statsOfTrackWithoutSegments()
{
    // The constructor presets a duration of 500 and a distance of 12.5, so the zeros below show
    // that the sums are written even when there is nothing to add up.
    GpsTrack track(0, QString(), QString(), 500, 12.5f);
    QList<QByteArray> order;
    connect(&track, &GpsTrack::distanceChanged, this, [&] { order << "distance"; });
    connect(&track, &GpsTrack::durationChanged, this, [&] { order << "duration"; });
    track.updateTrackStats(true);
    QCOMPARE(track.distance(), 0.0f);
    QCOMPARE(track.duration(), qint64(0));
    QCOMPARE(order, (QList<QByteArray>{"distance", "duration"}));
}

void TestGpsTrack::unloadOfLoadedRoute()
{
    GpsTrack track(5, QStringLiteral("kept"));
    track.segments << segment({point(1, 1)});
    // A QPointer turns null when its object is destroyed, which lets the test tell when each of
    // the two waypoints goes.
    QPointer<TrackWaypoint> raw = new TrackWaypoint(1, 1);
    track.waypoints << raw.data();
    QPointer<TrackWaypoint> modelled = new TrackWaypoint(2, 2);
    track.qmlWaypoints()->append(modelled.data());
    track.set_loaded(true);
    track.set_isRoute(true);
    track.set_checked(true);
    track.update_requiresUnload(true);

    QList<QByteArray> order;
    connect(&track, &GpsTrack::requiresUnloadChanged, this, [&] { order << "requiresUnload"; });
    connect(&track, &GpsTrack::loadedChanged, this, [&] { order << "loaded"; });
    connect(&track, &GpsTrack::isRouteChanged, this, [&] { order << "isRoute"; });
    QSignalSpy modelledUnloaded(modelled.data(), &TrackWaypoint::loadedChanged);

    track.unload();

    QCOMPARE(order, (QList<QByteArray>{"requiresUnload", "loaded", "isRoute"}));
    QVERIFY(track.segments.isEmpty());
    QVERIFY(track.waypoints.isEmpty());
    QVERIFY(raw.isNull());
    QCOMPARE(modelledUnloaded.count(), 1);
    QVERIFY(!modelled->loaded());
    QVERIFY(track.qmlWaypoints()->isEmpty());
    // The raw waypoint was gone as soon as unload() returned, while the modelled one was told it
    // is no longer loaded and waits for a deferred deletion. No event loop runs here, so that
    // deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(modelled.isNull());
    // Name, time and check mark outlast unload(); only content and the three flags announced above
    // are reset.
    QCOMPARE(track.name(), QStringLiteral("kept"));
    QCOMPARE(track.time(), qint64(5));
    QVERIFY(track.checked());
}

void TestGpsTrack::unloadOfHeaderOnlyTrackIsSilent()
{
    GpsTrack track;
    // The track was never set to loaded, so its flags already have their unloaded values. The
    // segment is freed all the same, but there is no change to announce.
    track.segments << segment({point(1, 1)});
    QSignalSpy loaded(&track, &GpsTrack::loadedChanged);
    QSignalSpy route(&track, &GpsTrack::isRouteChanged);
    QSignalSpy requiresUnload(&track, &GpsTrack::requiresUnloadChanged);
    track.unload();
    QVERIFY(track.segments.isEmpty());
    QCOMPARE(loaded.count() + route.count() + requiresUnload.count(), 0);
}

void TestGpsTrack::finaliseMovesRawWaypointsIntoModel()
{
    GpsTrack track;
    auto *first = new TrackWaypoint(1, 1);
    auto *second = new TrackWaypoint(2, 2);
    track.waypoints << first << second;
    track.finializeTrack();
    QVERIFY(track.waypoints.isEmpty());
    // The same objects arrive in the same order and the model becomes their parent, so pointers
    // taken before the move stay valid.
    QCOMPARE(track.qmlWaypoints()->toList(), (QList<TrackWaypoint *>{first, second}));
    QCOMPARE(first->parent(), track.qmlWaypoints());
    QCOMPARE(track.getWaypointsAsObjectList(), (QList<QObject *>{first, second}));

    // Nothing to move: nothing happens.
    QSignalSpy count(track.qmlWaypoints(), &QQmlObjectListModelBase::countChanged);
    track.finializeTrack();
    QCOMPARE(count.count(), 0);
}

void TestGpsTrack::getWaypointsWarnsBeforeFinalise()
{
    GpsTrack track;
    track.waypoints << new TrackWaypoint;
    // One ignoreMessage() covers one occurrence, hence the second announcement before the next
    // call. The waypoint is still in the raw list, so the object list comes back empty.
    QTest::ignoreMessage(QtWarningMsg,
        "GpsTrack::getWaypoints: waypoints is not empty. Was finializeTrack() called?");
    QCOMPARE(track.getWaypoints(), track.qmlWaypoints());
    QTest::ignoreMessage(QtWarningMsg,
        "GpsTrack::getWaypoints: waypoints is not empty. Was finializeTrack() called?");
    QVERIFY(track.getWaypointsAsObjectList().isEmpty());
    // Without the check nothing is written (an unexpected warning fails the test).
    QCOMPARE(track.getWaypoints(false), track.qmlWaypoints());
    QCOMPARE(track.waypoints.size(), 1);
}

void TestGpsTrack::startAndEndSkipEmptySegments()
{
    GpsTrack track;
    QVERIFY(!track.getTrackStart().isValid());
    QVERIFY(!track.getTrackEnd().isValid());

    // The outer segments have no point to offer, so the search has to go on inwards from either
    // end.
    track.segments << segment({}) << segment({point(10, 20, 300), point(11, 21, 310)})
                   << segment({});
    const QGeoCoordinate start = track.getTrackStart();
    QCOMPARE(start, QGeoCoordinate(10, 20, 300));
    QCOMPARE(track.getTrackEnd(), QGeoCoordinate(11, 21, 310));
}

void TestGpsTrack::viewport()
{
    GpsTrack track;
    QVERIFY(!track.getTrackViewport().topLeft().isValid());

    track.segments << segment({point(10, 5), point(20, 7)});
    // Raw waypoints (before finializeTrack) and waypoints without a position
    // do not widen the box.
    track.waypoints << new TrackWaypoint(50, 50);
    track.qmlWaypoints()->append(new TrackWaypoint);
    QGeoRectangle box = track.getTrackViewport();
    // The top left takes the greatest latitude and the smallest longitude, the bottom right the
    // reverse: (10, 5) and (20, 7) give (20, 5) and (10, 7).
    QCOMPARE(box.topLeft(), QGeoCoordinate(20, 5));
    QCOMPARE(box.bottomRight(), QGeoCoordinate(10, 7));

    track.finializeTrack();
    box = track.getTrackViewport();
    // Once in the model, the waypoint at (50, 50) moves the north edge from 20 to 50 and the east
    // edge from 7 to 50. The one without a position still has no effect.
    QCOMPARE(box.topLeft(), QGeoCoordinate(50, 5));
    QCOMPARE(box.bottomRight(), QGeoCoordinate(10, 50));
}

void TestGpsTrack::findSegmentForTrackPointIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("segment");
    QTest::addColumn<int>("indexInSegment");
    QTest::newRow("first point") << 0 << 0 << 0;
    // An index equal to a segment's number of points still goes to that segment: with 3 points,
    // index 3 gives segment 0 and place 3. The place can therefore equal points.size() and needs a
    // check before it is used to access a point.
    QTest::newRow("just past the first segment") << 3 << 0 << 3;
    QTest::newRow("in the second segment") << 4 << 1 << 1;
    QTest::newRow("just past the last point") << 5 << 1 << 2;
    // Far past the end the last segment is returned with place 0, so the result alone does not
    // reveal an index out of range.
    QTest::newRow("beyond") << 9 << 1 << 0;
}

void TestGpsTrack::findSegmentForTrackPointIndex()
{
    QFETCH(int, index);
    std::unique_ptr<GpsTrack> track(trackOfThreeAndTwo());
    int indexInSegment = -99;
    TrackSegment *found = track->findSegmentForTrackPointIndex(index, indexInSegment);
    QTEST(int(track->segments.indexOf(found)), "segment");
    QTEST(indexInSegment, "indexInSegment");
}

void TestGpsTrack::findSegmentWithoutSegments()
{
    GpsTrack track;
    // Without segments the function returns null and leaves this value untouched, so a caller has
    // to test the pointer before using the place.
    int indexInSegment = -99;
    QVERIFY(!track.findSegmentForTrackPointIndex(0, indexInSegment));
    QCOMPARE(indexInSegment, -99);
}

void TestGpsTrack::fixTrackDistanceRestartsPerSegment()
{
    GpsTrack track;
    // The 99 in each point is there to be overwritten. One degree of longitude on the equator is
    // about 111195 m on a sphere with a radius of 6371 km, and the tolerance of 200 m allows for a
    // slightly different radius.
    track.segments << segment({point(0, 0, 0, 0, 99), point(0, 1, 0, 0, 99)})
                   << segment({point(45, 45, 0, 0, 99), point(45, 45, 0, 0, 99)});
    track.fixTrackDistance();
    QCOMPARE(track.segments.at(0)->points.at(0)->distance, 0.0f);
    const float degree = track.segments.at(0)->points.at(1)->distance;
    QVERIFY2(qAbs(degree - 111195.0f) < 200.0f, qPrintable(QString::number(degree)));
    // The second segment starts far from the first one's end, at 0 all the same.
    QCOMPARE(track.segments.at(1)->points.at(0)->distance, 0.0f);
    QCOMPARE(track.segments.at(1)->points.at(1)->distance, 0.0f);
}

void TestGpsTrack::cloneWithNewIds()
{
    GpsTrack source(100, QStringLiteral("name"), QStringLiteral("desc"), 200, 300.5f, 4,
                    0xff00ff00, 3, 0.5f, QStringLiteral("tex"), 42);
    source.segments << segment({point(1, 2, 0, 0, 0, 11)}, 7);
    source.waypoints << new TrackWaypoint(1, 2, 42, QStringLiteral("raw"));
    source.waypoints.first()->set_dbRowId(5);
    auto *modelled = new TrackWaypoint(3, 4, 42, QStringLiteral("modelled"));
    modelled->set_dbRowId(6);
    source.qmlWaypoints()->append(modelled);
    source.set_loaded(true);
    source.set_checked(true);
    source.set_visible(false);
    source.set_selectedTrackPointIndex(3);

    // With false, the track, segment, point and waypoint ids become -1, while cloneKeepsIds()
    // shows that true carries them over. The copy has no parent and belongs to the caller. Raw and
    // modelled waypoints are copied as new objects, each into its own place.
    std::unique_ptr<GpsTrack> copy(source.clone(false));
    QVERIFY(!copy->parent());
    QCOMPARE(copy->dbRowId(), -1);
    QCOMPARE(copy->name(), QStringLiteral("name"));
    QCOMPARE(copy->description(), QStringLiteral("desc"));
    QCOMPARE(copy->time(), 100);
    QCOMPARE(copy->duration(), 200);
    QCOMPARE(copy->distance(), 300.5f);
    QCOMPARE(copy->cat_activity_id(), 4);
    // 0xff00ff00 exceeds the signed 32-bit range, so the comparison is made as qlonglong; as an
    // int it would be negative, like the default -1.
    QCOMPARE(copy->color(), qlonglong(0xff00ff00));
    QCOMPARE(copy->line_width(), 3);
    QCOMPARE(copy->opacity(), 0.5f);
    QCOMPARE(copy->texture(), QStringLiteral("tex"));
    QCOMPARE(copy->segments.size(), 1);
    QCOMPARE(copy->segments.first()->id, -1);
    QCOMPARE(copy->segments.first()->points.first()->id, -1);
    QCOMPARE(copy->waypoints.size(), 1);
    QCOMPARE(copy->waypoints.first()->dbRowId(), -1);
    QCOMPARE(copy->qmlWaypoints()->size(), 1);
    QCOMPARE(copy->qmlWaypoints()->at(0)->name(), QStringLiteral("modelled"));
    QCOMPARE(copy->qmlWaypoints()->at(0)->dbRowId(), -1);
    QVERIFY(copy->qmlWaypoints()->at(0) != modelled);
    // These values are not copied: loaded, checked, visible and the selected index are back at the
    // constructor defaults, although the source was set otherwise.
    QVERIFY(!copy->loaded());
    QVERIFY(!copy->checked());
    QVERIFY(copy->visible());
    QCOMPARE(copy->selectedTrackPointIndex(), -1);
}

void TestGpsTrack::cloneKeepsIds()
{
    GpsTrack source(0, QString(), QString(), 0, 0, 0, -1, -1, 1, QString(), 42);
    source.segments << segment({point(1, 2, 0, 0, 0, 11)}, 7);
    std::unique_ptr<GpsTrack> copy(source.clone(true));
    QCOMPARE(copy->dbRowId(), 42);
    QCOMPARE(copy->segments.first()->id, 7);
    QCOMPARE(copy->segments.first()->points.first()->id, 11);
}

void TestGpsTrack::compareByName()
{
    GpsTrack abc(0, QStringLiteral("abc"));
    GpsTrack abd(0, QStringLiteral("ABD"));
    GpsTrack alpha(0, QStringLiteral("Alpha"));
    GpsTrack alphaLower(0, QStringLiteral("alpha"));
    QVERIFY(GpsTrack::compare_name_asc(&abc, &abd));
    // Compared by code, "ABD" would come before "abc", as A is 65 and a is 97. The order by name
    // ignores case, so c against D decides.
    QVERIFY(!GpsTrack::compare_name_asc(&abd, &abc));
    QVERIFY(GpsTrack::compare_name_dsc(&abd, &abc));
    // Names that differ only in case rank as equal, so neither comes first. std::sort requires
    // this of a comparator, and the date comparison of a track with itself follows the same rule.
    QVERIFY(!GpsTrack::compare_name_asc(&alpha, &alphaLower));
    QVERIFY(!GpsTrack::compare_name_asc(&alphaLower, &alpha));

    GpsTrack early(1), late(2);
    QVERIFY(GpsTrack::compare_date_asc(&early, &late));
    QVERIFY(GpsTrack::compare_date_dsc(&late, &early));
    QVERIFY(!GpsTrack::compare_date_asc(&early, &early));
}

void TestGpsTrack::recordedTimesFollowTheDate_data()
{
    TrackTestSupport::addRecordedTimeRows();
}

void TestGpsTrack::recordedTimesFollowTheDate()
{
    QFETCH(qint64, time);
    QFETCH(bool, recorded);
    GpsTrack track(time);
    QCOMPARE(track.hasRecordedTimes(), recorded);
    QCOMPARE(track.property("hasRecordedTimes").toBool(), recorded);

    // The list rows follow a change of the date.
    GpsTrack changed(recorded ? 0 : 1700000000000);
    // The track starts on the other side of the boundary from the row's time, so set_time() has to
    // flip the property exactly once.
    QSignalSpy spy(&changed, &GpsTrack::hasRecordedTimesChanged);
    QVERIFY(changed.set_time(time));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toBool(), recorded);
    // Another time on the same side changes nothing of it.
    QVERIFY(changed.set_time(time + 1));
    QCOMPARE(spy.count(), 1);
}

void TestGpsTrack::destructionFreesContent()
{
    auto *track = new GpsTrack;
    QPointer<TrackWaypoint> raw = new TrackWaypoint;
    QPointer<TrackWaypoint> modelled = new TrackWaypoint;
    // The last argument makes the test object the parent; the other two waypoints have none and
    // are adopted by the track or its model.
    QPointer<TrackWaypoint> foreign = new TrackWaypoint(0, 0, -1, QString(), QString(), QString(),
                                                        0, 0, -1, QString(), true, QString(),
                                                        QString(), TrackWaypoint::AttachmentDefault,
                                                        0, -1, QVariantMap(), this);
    track->waypoints << raw.data();
    track->qmlWaypoints()->append(modelled.data());
    track->qmlWaypoints()->append(foreign.data());
    track->deletedTrackPoints << point(1, 1);
    track->segments << segment({point(1, 1)});
    delete track;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(raw.isNull());
    QVERIFY(modelled.isNull());
    // A waypoint with a parent of its own stays with that parent.
    QVERIFY(!foreign.isNull());
    delete foreign.data();
}

QTEST_GUILESS_MAIN(TestGpsTrack)
#include "tst_gpstrack.moc"
