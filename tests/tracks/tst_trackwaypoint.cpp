/*
 * Qt Test cases for TrackWaypoint, GenericDBCategory and the selection logic of
 * TrackWaypointItemListModel. Most cases build fresh objects, attach a QSignalSpy, call a setter,
 * then check the return value, the stored value and the number of signals. The clone and
 * recorded-time cases run once per data row. The model cases pin down how row numbers, hidden
 * waypoints and the selected index relate. No case depends on what an earlier one left behind,
 * apart from the type registration done once at the start.
 */
#include "GenericDBCategory.h"
#include "GroundSpeakCachePoint.h"
#include "TrackTestSupport.h"
#include "TrackWaypoint.h"
#include "TrackWaypointItemListModel.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Plain pointers that let a test name each waypoint after the model has received it. Tests unpack
// this with structured bindings, which go by position, so the field order must stay first, hidden,
// third.
struct ThreeWaypoints
{
    TrackWaypoint *first;
    TrackWaypoint *hidden;
    TrackWaypoint *third;
};

/** Appends three new waypoints to @p model, the middle one hidden. */
ThreeWaypoints appendThreeMiddleHidden(TrackWaypointItemListModel &model)
{
    const ThreeWaypoints waypoints{new TrackWaypoint, new TrackWaypoint, new TrackWaypoint};
    waypoints.hidden->set_visible(false);
    model.append(QList<TrackWaypoint *>{waypoints.first, waypoints.hidden, waypoints.third});
    return waypoints;
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs a slot with its rows by name, so
// clone_data() feeds clone(). Renaming one without the other breaks that pairing.
class TestTrackWaypoint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaults();
    void positionFromCoordinate();
    void positionFromOwnCoordinateIsSilent();
    void invalidCoordinateIsRefused();
    void unloadAlwaysNotifies();
    void clone_data();
    void clone();
    void specialFieldsCompareByValue();
    void altitudePredicatesHaveNoSecondKey();
    void namePredicatesIgnoreCase();
    void waypointsWithoutATimeAreTheOldest_data();
    void waypointsWithoutATimeAreTheOldest();
    void categoryDefaultsAndSetters();

    void newModelSelectsNothing();
    void indexOfWaypoint();
    void selectionBeyondTheList();
    void selectionFollowsWaypoint();
};

void TestTrackWaypoint::initTestCase()
{
    // Qt Test calls this slot once before the other tests. Later cases wrap GroundSpeakCachePoint
    // in a QVariant and compare the maps that hold it.
    GroundSpeakCachePoint::registerMetaTypes();
}

void TestTrackWaypoint::defaults()
{
    TrackWaypoint waypoint;
    // -200 lies outside the valid range of both latitude (-90 to 90) and longitude (-180 to 180),
    // which is why a waypoint without a position yields an invalid coordinate at the end of this
    // test.
    QCOMPARE(waypoint.latitude(), -200.0);
    QCOMPARE(waypoint.longitude(), -200.0);
    QCOMPARE(waypoint.track_id(), -1);
    QCOMPARE(waypoint.wp_cat_id(), -1);
    QCOMPARE(waypoint.dbRowId(), -1);
    QCOMPARE(waypoint.attachment_type(), TrackWaypoint::AttachmentDefault);
    QVERIFY(waypoint.visible());
    QVERIFY(waypoint.loaded());
    QVERIFY(!waypoint.checked());
    QVERIFY(waypoint.qml_visible());
    QVERIFY(waypoint.specialFields().isEmpty());
    QVERIFY(!waypoint.getPositionAsGeoCoordinate().isValid());
}

void TestTrackWaypoint::positionFromCoordinate()
{
    TrackWaypoint waypoint;
    QSignalSpy latitude(&waypoint, &TrackWaypoint::latitudeChanged);
    QSignalSpy longitude(&waypoint, &TrackWaypoint::longitudeChanged);
    QSignalSpy altitude(&waypoint, &TrackWaypoint::altitudeChanged);
    // Only latitude and longitude are taken over. The 1200 is dropped, so the altitude stays 0 and
    // its signal stays silent.
    waypoint.setPositionFromGeoCoordinate(QGeoCoordinate(47.5, 11.25, 1200));
    QCOMPARE(latitude.count(), 1);
    QCOMPARE(latitude.first().at(0).toDouble(), 47.5);
    QCOMPARE(longitude.count(), 1);
    QCOMPARE(altitude.count(), 0);
    QCOMPARE(waypoint.altitude(), 0.0f);
    // The explicit 0 matters: a QGeoCoordinate built without an altitude holds NaN there and would
    // not compare equal.
    QCOMPARE(waypoint.getPositionAsGeoCoordinate(), QGeoCoordinate(47.5, 11.25, 0));
}

void TestTrackWaypoint::positionFromOwnCoordinateIsSilent()
{
    TrackWaypoint waypoint(47.5, 11.25);
    QSignalSpy latitude(&waypoint, &TrackWaypoint::latitudeChanged);
    QSignalSpy longitude(&waypoint, &TrackWaypoint::longitudeChanged);
    waypoint.setPositionFromGeoCoordinate(QGeoCoordinate(47.5, 11.25));
    QCOMPARE(latitude.count() + longitude.count(), 0);
}

void TestTrackWaypoint::invalidCoordinateIsRefused()
{
    TrackWaypoint waypoint(47.5, 11.25);
    // The expected warning has to be announced before the call that logs it. Qt Test also fails
    // the case if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid coordinate"));
    waypoint.setPositionFromGeoCoordinate(QGeoCoordinate());
    QCOMPARE(waypoint.latitude(), 47.5);
    QCOMPARE(waypoint.longitude(), 11.25);
}

void TestTrackWaypoint::unloadAlwaysNotifies()
{
    TrackWaypoint waypoint;
    QSignalSpy loaded(&waypoint, &TrackWaypoint::loadedChanged);
    waypoint.unload();
    // The waypoint is already unloaded here, yet the signal fires again, giving a count of 2.
    // Unlike the setters tested below, unload() does not skip an unchanged state.
    waypoint.unload();
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(loaded.at(1).at(0).toBool(), false);
    QVERIFY(!waypoint.loaded());
}

void TestTrackWaypoint::clone_data()
{
    QTest::addColumn<bool>("keepIds");
    QTest::newRow("new id") << false;
    QTest::newRow("kept id") << true;
}

void TestTrackWaypoint::clone()
{
    QFETCH(bool, keepIds);
    GroundSpeakCachePoint cache;
    cache.id = 4711;
    const QVariantMap fields{{GroundSpeakCachePoint::specialFieldsKey, QVariant::fromValue(cache)}};
    TrackWaypoint source(48.5, 11.5, 12, QStringLiteral("name"), QStringLiteral("desc"),
                         QStringLiteral("icon.png"), 512.5f, 99, 3, QStringLiteral("http://x"),
                         false, QStringLiteral("/media/a.jpg"), QStringLiteral("thumbs/a.jpg"),
                         TrackWaypoint::AttachmentImage, 1500, 77, fields, this);
    // Both flags are moved off their defaults so that the copy can be seen to start with fresh
    // ones, while visible, also set to false, is carried over.
    source.set_checked(true);
    source.set_qml_visible(false);

    std::unique_ptr<TrackWaypoint> copy(source.clone(keepIds));
    // The source has this test object as parent but the copy has none, so the caller owns it; the
    // unique_ptr frees it.
    QVERIFY(!copy->parent());
    QCOMPARE(copy->dbRowId(), keepIds ? 77 : -1);
    QCOMPARE(copy->track_id(), 12);
    QCOMPARE(copy->latitude(), 48.5);
    QCOMPARE(copy->longitude(), 11.5);
    QCOMPARE(copy->name(), QStringLiteral("name"));
    QCOMPARE(copy->description(), QStringLiteral("desc"));
    QCOMPARE(copy->icon(), QStringLiteral("icon.png"));
    QCOMPARE(copy->altitude(), 512.5f);
    QCOMPARE(copy->time(), 99);
    QCOMPARE(copy->wp_cat_id(), 3);
    QCOMPARE(copy->url(), QStringLiteral("http://x"));
    QVERIFY(!copy->visible());
    QCOMPARE(copy->attachment(), QStringLiteral("/media/a.jpg"));
    QCOMPARE(copy->attachment2(), QStringLiteral("thumbs/a.jpg"));
    QCOMPARE(copy->attachment_type(), TrackWaypoint::AttachmentImage);
    QCOMPARE(copy->distance(), 1500.0f);
    QCOMPARE(copy->specialFields(), fields);
    QVERIFY(copy->loaded());
    QVERIFY(!copy->checked());
    QVERIFY(copy->qml_visible());
}

void TestTrackWaypoint::specialFieldsCompareByValue()
{
    GroundSpeakCachePoint cache;
    cache.name = QStringLiteral("cache");
    TrackWaypoint waypoint;
    // Set before the spy exists, so the counts below start from zero.
    waypoint.set_specialFields({{GroundSpeakCachePoint::specialFieldsKey, QVariant::fromValue(cache)}});
    QSignalSpy changed(&waypoint, &TrackWaypoint::specialFieldsChanged);

    // An equal record held in a new map is no change.
    GroundSpeakCachePoint same = cache;
    QVERIFY(!waypoint.set_specialFields(
        {{GroundSpeakCachePoint::specialFieldsKey, QVariant::fromValue(same)}}));
    QCOMPARE(changed.count(), 0);

    same.name = QStringLiteral("other");
    QVERIFY(waypoint.set_specialFields(
        {{GroundSpeakCachePoint::specialFieldsKey, QVariant::fromValue(same)}}));
    QCOMPARE(changed.count(), 1);
}

void TestTrackWaypoint::altitudePredicatesHaveNoSecondKey()
{
    TrackWaypoint a(1, 1, -1, QStringLiteral("a"), QString(), QString(), 100);
    TrackWaypoint b(2, 2, -1, QStringLiteral("b"), QString(), QString(), 100);
    TrackWaypoint high(3, 3, -1, QStringLiteral("c"), QString(), QString(), 200);
    // Equal altitudes give false in both directions, although names and positions differ. A sort
    // predicate must treat ties this way, as returning true both ways would break strict ordering.
    QVERIFY(!TrackWaypoint::compare_altitude_asc(&a, &b));
    QVERIFY(!TrackWaypoint::compare_altitude_asc(&b, &a));
    QVERIFY(TrackWaypoint::compare_altitude_asc(&a, &high));
    QVERIFY(TrackWaypoint::compare_altitude_dsc(&high, &a));
}

void TestTrackWaypoint::namePredicatesIgnoreCase()
{
    TrackWaypoint abc(0, 0, -1, QStringLiteral("abc"));
    TrackWaypoint abd(0, 0, -1, QStringLiteral("ABD"));
    // The mixed case is deliberate: by character code "ABD" would come before "abc", as 'A' is 65
    // and 'a' is 97. Ignoring case, c before d decides.
    QVERIFY(TrackWaypoint::compare_name_asc(&abc, &abd));
    QVERIFY(TrackWaypoint::compare_name_dsc(&abd, &abc));
    QVERIFY(!TrackWaypoint::compare_name_asc(&abd, &abc));
}

void TestTrackWaypoint::waypointsWithoutATimeAreTheOldest_data()
{
    TrackTestSupport::addRecordedTimeRows();
}

void TestTrackWaypoint::waypointsWithoutATimeAreTheOldest()
{
    QFETCH(qint64, time);
    QFETCH(bool, recorded);
    TrackWaypoint waypoint(0, 0, -1, QString(), QString(), QString(), 0, time);
    QCOMPARE(waypoint.hasRecordedTime(), recorded);
    QCOMPARE(waypoint.property("hasRecordedTime").toBool(), recorded);

    // The list rows follow a change of the time.
    TrackWaypoint changed(0, 0, -1, QString(), QString(), QString(), 0, recorded ? 0 : 1700000000000);
    QSignalSpy spy(&changed, &TrackWaypoint::hasRecordedTimeChanged);
    // The start value is on the opposite side of the row's expectation: 0 for a recorded row,
    // 1700000000000 otherwise. Each row therefore flips the state exactly once.
    QVERIFY(changed.set_time(time));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toBool(), recorded);

    // Any recorded time is newer; two waypoints without one are alike.
    TrackWaypoint undated(0, 0, -1, QString(), QString(), QString(), 0, -3600000);
    // The undated waypoint has a negative time, which counts as no time. Against another undated
    // one the result is false even if the raw numbers differ, for example 0 and -3600000.
    QCOMPARE(TrackWaypoint::compare_date_asc(&undated, &waypoint), recorded);
    QCOMPARE(TrackWaypoint::compare_date_dsc(&waypoint, &undated), recorded);
    QVERIFY(!TrackWaypoint::compare_date_asc(&waypoint, &undated));
}

void TestTrackWaypoint::categoryDefaultsAndSetters()
{
    GenericDBCategory category;
    QVERIFY(category.name().isEmpty());
    QVERIFY(category.defaultIcon().isEmpty());
    QCOMPARE(category.dbRowId(), -1);

    QSignalSpy dbRowId(&category, &GenericDBCategory::dbRowIdChanged);
    QVERIFY(category.set_dbRowId(5));
    // Setting the same id again returns false and emits nothing, so the count stays at 1.
    QVERIFY(!category.set_dbRowId(5));
    QCOMPARE(dbRowId.count(), 1);
    QCOMPARE(dbRowId.first().at(0).toLongLong(), 5);
}

void TestTrackWaypoint::newModelSelectsNothing()
{
    TrackWaypointItemListModel model;
    QCOMPARE(model.selectedIndex(), -1);
    QVERIFY(!model.getSelectedIndexOfWaypoint());
    TrackWaypoint stranger;
    QCOMPARE(model.getIndexForWaypoint(&stranger, false), -1);
    QCOMPARE(model.getIndexForWaypoint(&stranger, true), -1);
}

void TestTrackWaypoint::indexOfWaypoint()
{
    TrackWaypointItemListModel model;
    const auto [first, hidden, third] = appendThreeMiddleHidden(model);

    // By default hidden waypoints are not counted, so third is at 1; passing true counts them and
    // gives 2.
    QCOMPARE(model.getIndexForWaypoint(third), 1);
    QCOMPARE(model.getIndexForWaypoint(third, true), 2);
    // A hidden waypoint gets the number of visible ones before it. That is the same 1 as for
    // third, so the default result does not identify a waypoint uniquely.
    QCOMPARE(model.getIndexForWaypoint(hidden), 1);
    TrackWaypoint stranger;
    QCOMPARE(model.getIndexForWaypoint(&stranger, true), -1);
}

void TestTrackWaypoint::selectionBeyondTheList()
{
    TrackWaypointItemListModel model;
    model.append(new TrackWaypoint);
    QSignalSpy selected(&model, &TrackWaypointItemListModel::selectedIndexChanged);
    // The index is stored without clamping, although the model has one row. Reading the waypoint
    // back gives null, so callers must check for that.
    QVERIFY(model.set_selectedIndex(5));
    QVERIFY(!model.set_selectedIndex(5));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(model.selectedIndex(), 5);
    QVERIFY(!model.getSelectedIndexOfWaypoint());
}

void TestTrackWaypoint::selectionFollowsWaypoint()
{
    TrackWaypointItemListModel model;
    const auto [first, hidden, third] = appendThreeMiddleHidden(model);

    model.setSelectedIndexFromWaypoint(third);
    // The selected index counts hidden rows: it is 2 here, not the 1 of the visible-only
    // numbering.
    QCOMPARE(model.selectedIndex(), 2);
    QCOMPARE(model.getSelectedIndexOfWaypoint(), third);

    // Reordering around the selection keeps the same waypoint selected.
    TrackWaypoint *selected = model.getSelectedIndexOfWaypoint();
    // The order becomes third, first, hidden. The pointer was fetched beforehand because row 2 now
    // holds another waypoint; setting the selection from it gives index 0.
    model.move(2, 0);
    model.setSelectedIndexFromWaypoint(selected);
    QCOMPARE(model.selectedIndex(), 0);

    QSignalSpy changed(&model, &TrackWaypointItemListModel::selectedIndexChanged);
    // Null clears the selection to -1 and signals once, as the spy was attached after the earlier
    // changes.
    model.setSelectedIndexFromWaypoint(nullptr);
    QCOMPARE(model.selectedIndex(), -1);
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(TestTrackWaypoint)
#include "tst_trackwaypoint.moc"
