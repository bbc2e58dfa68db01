// The track list: sorting, filtering (also under a time zone of an odd
// offset, see CMakeLists.txt), the current track and deletion with media
// files, on a real database file.

#include "TrackManagerTestSupport.h"
#include "WarningRecorder.h"

#include <AbstractLocationManager.h>
#include <GlobalLanguageHandler.h>
#include <LocationManager.h>
#include <MapUnitsHandler.h>
#include <TripComputerObject.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TrackManagerTestSupport;

namespace {

// Gives the names in row order, hidden tracks included, so a comparison with it checks the order
// of the whole list and not what a filter shows.
QStringList namesOf(const TrackManagerObject &tracks)
{
    return tracks.getTrackNamesAsList();
}

// A filter leaves its tracks in the list and only clears their visible flag, so the flag is read
// here. Names come in row order, which lets the tests compare with an ordered list.
QStringList visibleNames(const TrackManagerObject &tracks)
{
    QStringList names;
    for (const GpsTrack *track : tracks.toList()) {
        if (track->visible())
            names << track->name();
    }
    return names;
}

// The position manager tells whether a track records; only it may say so.
struct RecordingSwitch : AbstractLocationManager
{
    using AbstractLocationManager::announceRecording;
};

// The using-declaration in RecordingSwitch makes the protected member reachable, but the pointer
// formed from it still has the type of a pointer to a member of AbstractLocationManager. It can
// therefore be called on the handler's own manager, which is no RecordingSwitch, without a cast.
void setRecording(AbstractLocationManager *manager, bool recording)
{
    (manager->*(&RecordingSwitch::announceRecording))(recording);
}

/// A time a receiver can have recorded: 14 November 2023.
constexpr qint64 RecordedTime = 1700000000000;

// Milliseconds since the epoch for a local date and time, so the expected days hold in whatever
// time zone the test runs. The msec part is added to the time of day, and QTime wraps at midnight:
// -1 at 00:00 would give 23:59:59.999 of the same day. For the moment before a day, subtract 1
// from the result instead.
qint64 localTime(int year, int month, int day, int hour = 0, int minute = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute).addMSecs(msec)).toMSecsSinceEpoch();
}

/// Creates a file of a few bytes at @p path.
bool touch(const QString &path)
{
    // The file is closed, and so written out, when it goes out of scope. The folder has to exist
    // already, since opening a file creates none; 5 is the length of "media".
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("media") == 5;
}

} // namespace

// The tests work on two lists. Sorting and filtering use m_tracks, three tracks that were never
// stored; the tests of the current track and of deletion mostly use the handler's own list, whose
// tracks are rows in the database file.
class TestTrackManagerObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sortsBySettings_data();
    void sortsBySettings();
    void sortingKeepsTheSelectedTrack();
    void sortingWithoutSelection();
    void indexCountsVisibleTracks();
    void namesAndChoices();

    void filters_data();
    void filters();
    void filterKeepsTheHighlight();
    void tracksWithoutRecordedTimes_data();
    void tracksWithoutRecordedTimes();
    void unchangedFilterCostsNoSignal();
    void removingTheFilterShowsEverything();
    void emptyList();

    void currentTrack();
    void currentTrackFollowedByTheTripComputer();
    void nullCurrentTrackIsRefused();

    void deletesCheckedTracksHiddenOrNot();
    void deletingKeepsTheRecordingTrack();
    void deletionResetsRouteAndCurrentTrack();
    void deletionRemovesOnlyMediaCacheFiles();
    void failedDeletionKeepsTrackAndFiles();

private:
    // The list belongs to the fixture's handler and starts empty in each test. The pointer is good
    // only until cleanup() drops the fixture.
    TrackManagerObject *handlerTracks() { return m_fixture->handler.getTrackManager(); }
    /// @p tracks deletes @p track (null: the checked ones); the deletion, which runs in the background, has finished.
    void deleteAndWait(TrackManagerObject *tracks, GpsTrack *track)
    {
        // Three steps in a fixed order: start the deletion, wait for its background job, then
        // deliver what the job queued to this thread. No event loop runs in the tests, so without
        // the last step the list and the settings would be compared before the deletion was taken
        // in.
        tracks->deleteTracks(track);
        m_fixture->handler.longOperations().waitForJobs();
        // The deletion's last steps are queued to this thread.
        QCoreApplication::sendPostedEvents();
    }

    // Declared first and so destroyed last: the folder stays until the fixture that works in it is
    // gone.
    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;
    // Built with the address of the fixture's handler, so it must go before the fixture. The order
    // of declaration sees to that at the end of the object, cleanup() after each test.
    std::unique_ptr<TrackManagerObject> m_tracks;
};

void TestTrackManagerObject::initTestCase()
{
    // Qt Test runs this once, before the first init(), so the user folders are redirected before
    // any test here asks for the settings.
    QVERIFY(isolateUserFolders(m_home));
}

// The settings are one object shared by the tests, so what an earlier test switched on is switched
// off here. The sort settings are not reset: a test that checks a sorted order has to set criteria
// and direction itself.
void TestTrackManagerObject::init()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    // Clearing the switches is enough to turn the filters off. Their texts and bounds keep the
    // values of the test before.
    settings->set_trackFilterNameChecked(false);
    settings->set_trackFilterCategoryIdChecked(false);
    settings->set_trackFilterDateChecked(false);
    settings->set_trackFilterDistanceChecked(false);
    settings->set_trackFilterDurationChecked(false);
    // -1 stands for no track, here and for the route.
    settings->set_currentTrackId(-1);
    settings->set_loadedRouteId(-1);
    // The distance bounds in kilometres and the trip computer's "12.3" for 12345 m hold only with
    // metric units.
    settings->set_mapUnit(MapUnitTypes::Metric);
    // The fixture comes first, because the list below takes the address of its handler.
    m_fixture = freshFixture();
    m_tracks = std::make_unique<TrackManagerObject>(&m_fixture->handler);
    // time (recorded ones, a second apart), name, duration, distance
    m_tracks->append(new GpsTrack(RecordedTime + 3000, QStringLiteral("beta"), QString(), 10, 300));
    // The rows are beta, Alpha, gamma, an order that none of the expected sorts gives, so a sort
    // that did nothing would fail each row of sortsBySettings(). Other tests count on these row
    // numbers 0 to 2.
    m_tracks->append(new GpsTrack(RecordedTime + 1000, QStringLiteral("Alpha"), QString(), 30, 100));
    m_tracks->append(new GpsTrack(RecordedTime + 2000, QStringLiteral("gamma"), QString(), 20, 200));
}

void TestTrackManagerObject::cleanup()
{
    // The list goes before the handler it was built with.
    m_tracks.reset();
    m_fixture.reset();
}

// Criteria 0 to 3 are date, name, duration and distance; ascending is 1, descending 0. With
// durations of 10, 30 and 20 for beta, Alpha and gamma, for example, ascending gives beta, gamma,
// Alpha.
void TestTrackManagerObject::sortsBySettings_data()
{
    QTest::addColumn<int>("criteria");
    QTest::addColumn<int>("ascending");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("date ascending") << 0 << 1 << QStringList{"Alpha", "gamma", "beta"};
    QTest::newRow("date descending") << 0 << 0 << QStringList{"beta", "gamma", "Alpha"};
    QTest::newRow("name ascending, case ignored") << 1 << 1 << QStringList{"Alpha", "beta", "gamma"};
    QTest::newRow("name descending") << 1 << 0 << QStringList{"gamma", "beta", "Alpha"};
    QTest::newRow("duration ascending") << 2 << 1 << QStringList{"beta", "gamma", "Alpha"};
    QTest::newRow("duration descending") << 2 << 0 << QStringList{"Alpha", "gamma", "beta"};
    QTest::newRow("distance ascending") << 3 << 1 << QStringList{"Alpha", "gamma", "beta"};
    QTest::newRow("distance descending") << 3 << 0 << QStringList{"beta", "gamma", "Alpha"};
    // A value without a sort of its own falls back to the date and still obeys the direction: 4
    // with ascending gives the oldest first, 99 with descending the newest first.
    QTest::newRow("category value sorts by date") << 4 << 1 << QStringList{"Alpha", "gamma", "beta"};
    QTest::newRow("unknown value sorts by date") << 99 << 0 << QStringList{"beta", "gamma", "Alpha"};
}

void TestTrackManagerObject::sortsBySettings()
{
    QFETCH(int, criteria);
    QFETCH(int, ascending);
    QFETCH(QStringList, order);
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_trackSortCriteria(criteria);
    settings->set_trackSortAscending(ascending);
    m_tracks->sortTracks();
    QCOMPARE(namesOf(*m_tracks), order);
}

// The selection is kept as a row number, so a sort has to look up the selected track's new row.
// The signal may come only when that number really changes.
void TestTrackManagerObject::sortingKeepsTheSelectedTrack()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_trackSortCriteria(1);
    settings->set_trackSortAscending(1);
    GpsTrack *gamma = m_tracks->at(2);
    QVERIFY(m_tracks->set_selectedIndex(2));
    // Created after the selection was made, so that the signal of the selection itself is not
    // counted.
    QSignalSpy changes(m_tracks.get(), &TrackManagerObject::selectedIndexChanged);

    m_tracks->sortTracks(); // Alpha, beta, gamma: gamma stays in row 2
    QCOMPARE(m_tracks->selectedIndex(), 2);
    QCOMPARE(changes.count(), 0);

    // Descending order takes gamma from row 2 to row 0. The index has to follow it with one signal
    // that carries the new row, 0.
    settings->set_trackSortAscending(0);
    m_tracks->sortTracks(); // gamma, beta, Alpha
    QCOMPARE(m_tracks->at(m_tracks->selectedIndex()), gamma);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toInt(), 0);
}

// Without a selection the index stays at -1 through a sort, and no signal comes. The spy lives on
// over the second sort, so the same holds for an empty list.
void TestTrackManagerObject::sortingWithoutSelection()
{
    QSignalSpy changes(m_tracks.get(), &TrackManagerObject::selectedIndexChanged);
    m_tracks->sortTracks();
    QCOMPARE(m_tracks->selectedIndex(), -1);
    m_tracks->clear();
    m_tracks->sortTracks();
    QCOMPARE(changes.count(), 0);
}

// With true, hidden tracks count as rows; with false they are skipped. Once beta in row 0 is
// hidden, gamma is in row 2 of the full list but in row 1 of the visible ones, after Alpha.
void TestTrackManagerObject::indexCountsVisibleTracks()
{
    GpsTrack *last = m_tracks->at(2);
    m_tracks->at(0)->set_visible(false);
    QCOMPARE(m_tracks->getIndexForTrack(last, true), 2);
    QCOMPARE(m_tracks->getIndexForTrack(last, false), 1);
    // A track that is not in the list gives -1, and so does null, whichever way the rows are
    // counted.
    GpsTrack stranger;
    QCOMPARE(m_tracks->getIndexForTrack(&stranger, true), -1);
    QCOMPARE(m_tracks->getIndexForTrack(nullptr, false), -1);
}

void TestTrackManagerObject::namesAndChoices()
{
    // Hiding Alpha must not take its name out of the list of names.
    m_tracks->at(1)->set_visible(false);
    QCOMPARE(m_tracks->getTrackNamesAsList(), (QStringList{"beta", "Alpha", "gamma"}));
    QCOMPARE(m_tracks->getSupportedTrackSortCriteria(),
             (QStringList{"Date/time", "Name", "Duration", "Distance"}));
    QCOMPARE(m_tracks->getSupportedTrackFileTypes(), (QStringList{"gpx", "kml"}));
    // With true, the same types come as name patterns instead of bare endings.
    QCOMPARE(m_tracks->getSupportedTrackFileTypes(true), (QStringList{"*.gpx", "*.kml"}));
}

// The filter column names the switches to turn on, and bounds holds their values in the order
// filters() takes them. The shown names are in row order, as a filter does not move rows.
void TestTrackManagerObject::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVariantList>("bounds");
    QTest::addColumn<QStringList>("shown");

    // Each row lists the tracks (name: time, distance, duration, category) below.
    QTest::newRow("nothing enabled") << "" << QVariantList() << QStringList{"WALK", "run", "Ride", "swim"};
    QTest::newRow("name in lower case finds upper case") << "name" << QVariantList{"al"}
                                                         << QStringList{"WALK"};
    // The switch is on but the text is empty, which differs from no filter at all: an empty text
    // is part of every name, so nothing may be hidden.
    QTest::newRow("empty name matches all") << "name" << QVariantList{""}
                                            << QStringList{"WALK", "run", "Ride", "swim"};
    QTest::newRow("category") << "category" << QVariantList{7} << QStringList{"run", "swim"};
    // WALK has 1000 m and run 5000 m, exactly on the bounds, and both count. Ride with 5000.5 m
    // and swim with 999 m fall just outside.
    QTest::newRow("distance 1 to 5 km, bounds included") << "distance" << QVariantList{1.0, 5.0}
                                                         << QStringList{"WALK", "run"};
    // Durations are cut to whole hours before they are compared. The 2 h 59 min of run count as 2
    // and pass, the 59 min of WALK count as 0 and fail, and the 3 h of swim are over.
    QTest::newRow("duration 1 to 2 whole hours") << "duration" << QVariantList{1, 2}
                                                 << QStringList{"run", "Ride"};
    // The days 2 March to 3 March, as the filter's fields give them: midnight at the start of each. The
    // last day counts whole, the moment before the first and the one after the last do not.
    QTest::newRow("date, both days whole") << "date"
                                           << QVariantList{localTime(2024, 3, 2), localTime(2024, 3, 3)}
                                           << QStringList{"WALK", "run", "Ride"};
    // One day given as both bounds still spans that whole day. WALK at midnight of 2 March is in,
    // swim a millisecond earlier and run at midnight of 3 March are out.
    QTest::newRow("date, one day") << "date" << QVariantList{localTime(2024, 3, 2), localTime(2024, 3, 2)}
                                   << QStringList{"WALK"};
    // Bounds at other times of day stand for their days all the same.
    QTest::newRow("date, bounds within their days") << "date"
                                                    << QVariantList{localTime(2024, 3, 2, 23, 59),
                                                                    localTime(2024, 3, 2, 12)}
                                                    << QStringList{"WALK"};
    // Filters that are on together must all match. "R" finds run and Ride whatever the case, then
    // the distance drops Ride for its 5000.5 m.
    QTest::newRow("name and distance") << "name+distance" << QVariantList{"R", 1.0, 5.0}
                                       << QStringList{"run"};
}

// Replaces the list with four tracks placed on or just beside the bounds, turns on the filters the
// row names, and compares what is still visible.
void TestTrackManagerObject::filters()
{
    QFETCH(QString, filter);
    QFETCH(QVariantList, bounds);
    QFETCH(QStringList, shown);
    // The three tracks from init() would otherwise turn up in the results.
    m_tracks->clear();
    const qlonglong hour = 3600000;
    // WALK: at the lower date bound, exactly 1000 m, 59 minutes.
    m_tracks->append(new GpsTrack(localTime(2024, 3, 2), QStringLiteral("WALK"), QString(), 59 * 60000, 1000, 3));
    // run: at the upper date bound, exactly 5000 m, 2 h 59 min (2 whole hours), category 7.
    m_tracks->append(new GpsTrack(localTime(2024, 3, 3), QStringLiteral("run"), QString(), 2 * hour + 59 * 60000,
                                  5000, 7));
    // Ride: a millisecond after the upper bound, 5000.5 m, 1 h.
    m_tracks->append(new GpsTrack(localTime(2024, 3, 3, 0, 0, 1), QStringLiteral("Ride"), QString(), hour,
                                  5000.5f, 3));
    // swim: a millisecond before the lower bound, 999 m, 3 h, category 7.
    m_tracks->append(new GpsTrack(localTime(2024, 3, 2) - 1, QStringLiteral("swim"), QString(), 3 * hour, 999, 7));

    GlobalSettings *settings = GlobalSettings::getInstance();
    // The test is for a part of the text, so that "name+distance" turns on both filters.
    // takeFirst() removes the name from the bounds: {"R", 1.0, 5.0} becomes {1.0, 5.0}, and the
    // distance below finds its values at 0 and 1 with or without a name.
    if (filter.contains(QLatin1String("name"))) {
        settings->set_trackFilterNameChecked(true);
        settings->set_trackFilterName(bounds.takeFirst().toString());
    }
    if (filter == QLatin1String("category")) {
        settings->set_trackFilterCategoryIdChecked(true);
        settings->set_trackFilterCategoryId(bounds.at(0).toLongLong());
    }
    if (filter.contains(QLatin1String("distance"))) {
        settings->set_trackFilterDistanceChecked(true);
        settings->set_trackFilterFromDistance(bounds.at(0).toDouble());
        settings->set_trackFilterToDistance(bounds.at(1).toDouble());
    }
    if (filter == QLatin1String("duration")) {
        settings->set_trackFilterDurationChecked(true);
        settings->set_trackFilterFromDuration(bounds.at(0).toInt());
        settings->set_trackFilterToDuration(bounds.at(1).toInt());
    }
    if (filter == QLatin1String("date")) {
        // The bounds become local times again, so they fall on the days localTime() meant. In the
        // row with bounds within their days, the first is 23:59 and the last 12:00 of the same 2
        // March; taken as moments they would hold nothing, taken as days they hold WALK.
        settings->set_trackFilterDateChecked(true);
        settings->set_trackFilterFromDate(QDateTime::fromMSecsSinceEpoch(bounds.at(0).toLongLong()));
        settings->set_trackFilterToDate(QDateTime::fromMSecsSinceEpoch(bounds.at(1).toLongLong()));
    }
    m_tracks->applyTrackFilter();
    QCOMPARE(visibleNames(*m_tracks), shown);
}

void TestTrackManagerObject::tracksWithoutRecordedTimes_data()
{
    QTest::addColumn<QString>("sortOrFilter");
    QTest::addColumn<int>("value"); // criteria and ascending, or the filter's bounds
    QTest::addColumn<QStringList>("shown");

    // "file" stands for a track read from a file without times: no date, and
    // a duration of its stand-in times longer than every recorded one.
    QTest::newRow("date ascending: the oldest") << "sort date" << 1 << QStringList{"file", "Alpha", "gamma", "beta"};
    QTest::newRow("date descending: the oldest") << "sort date" << 0 << QStringList{"beta", "gamma", "Alpha", "file"};
    QTest::newRow("duration ascending: the shortest") << "sort duration" << 1
                                                      << QStringList{"file", "beta", "gamma", "Alpha"};
    QTest::newRow("duration descending: the shortest") << "sort duration" << 0
                                                       << QStringList{"Alpha", "gamma", "beta", "file"};
    // The filter rows do not use the value; the test sets its own wide bounds for them.
    QTest::newRow("any date range holds no undated track") << "filter date" << 0
                                                           << QStringList{"beta", "Alpha", "gamma"};
    QTest::newRow("any duration range holds no stand-in duration") << "filter duration" << 0
                                                                   << QStringList{"beta", "Alpha", "gamma"};
}

// Adds one track without times to the three from init(), then either sorts and compares all names
// or filters and compares the visible ones.
void TestTrackManagerObject::tracksWithoutRecordedTimes()
{
    QFETCH(QString, sortOrFilter);
    QFETCH(int, value);
    QFETCH(QStringList, shown);
    // A start time of 0 is what makes a track count as having no recorded times. Its duration of
    // 455000 is far above the 10 to 30 of the others, so a sort that used it would put the track
    // at the wrong end.
    auto *file = new GpsTrack(0, QStringLiteral("file"), QString(), 455000, 50);
    QVERIFY(!file->hasRecordedTimes());
    QVERIFY(m_tracks->at(0)->hasRecordedTimes());
    // At the front, so that the rows which expect it last need it to be moved.
    m_tracks->prepend(file);
    GlobalSettings *settings = GlobalSettings::getInstance();
    if (sortOrFilter.startsWith(QLatin1String("sort"))) {
        // 0 sorts by date, 2 by duration.
        settings->set_trackSortCriteria(sortOrFilter.endsWith(QLatin1String("date")) ? 0 : 2);
        settings->set_trackSortAscending(value);
        m_tracks->sortTracks();
        QCOMPARE(namesOf(*m_tracks), shown);
        return;
    }
    if (sortOrFilter.endsWith(QLatin1String("date"))) {
        // The track's time of 0 lies within these bounds as a number, so it can be left out only
        // because it has no recorded time.
        settings->set_trackFilterDateChecked(true);
        // From the epoch itself to now.
        settings->set_trackFilterFromDate(QDateTime::fromMSecsSinceEpoch(0));
        settings->set_trackFilterToDate(QDateTime::currentDateTime());
    } else {
        // As a number, 455000 ms is 7 min 35 s, or 0 whole hours, and would lie within 0 to 100
        // like the durations of the others. Only the missing times keep the track out.
        settings->set_trackFilterDurationChecked(true);
        settings->set_trackFilterFromDuration(0);
        settings->set_trackFilterToDuration(100);
    }
    m_tracks->applyTrackFilter();
    QCOMPARE(visibleNames(*m_tracks), shown);
}

// A filter may not move the selection, even when rows before the selected one are hidden. The text
// is in upper case against a name in lower case, the other way round from the row in
// filters_data().
void TestTrackManagerObject::filterKeepsTheHighlight()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_trackFilterNameChecked(true);
    settings->set_trackFilterName(QStringLiteral("GAMMA"));
    GpsTrack *gamma = m_tracks->at(2);
    m_tracks->set_selectedIndex(2);
    m_tracks->applyTrackFilter();
    QCOMPARE(visibleNames(*m_tracks), QStringList{"gamma"});
    // The row of the full list, hidden tracks before it included.
    QCOMPARE(m_tracks->selectedIndex(), 2);
    QCOMPARE(m_tracks->at(m_tracks->selectedIndex()), gamma);
}

void TestTrackManagerObject::unchangedFilterCostsNoSignal()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_trackFilterNameChecked(true);
    settings->set_trackFilterName(QStringLiteral("a"));
    // The spies watch the tracks themselves: a filter that hid everything first and then showed
    // the matches again would end in the right state but give signals here.
    QSignalSpy betaVisible(m_tracks->at(0), &GpsTrack::visibleChanged);
    QSignalSpy alphaVisible(m_tracks->at(1), &GpsTrack::visibleChanged);
    m_tracks->applyTrackFilter(); // all three hold an "a"
    m_tracks->applyTrackFilter();
    QCOMPARE(betaVisible.count(), 0);
    // Only Alpha holds "ph". The first pass hides beta with one signal; the second finds it hidden
    // already and adds none, and Alpha stays visible throughout.
    settings->set_trackFilterName(QStringLiteral("ph"));
    m_tracks->applyTrackFilter();
    m_tracks->applyTrackFilter();
    QCOMPARE(betaVisible.count(), 1);
    QCOMPARE(alphaVisible.count(), 0);
}

// Removing the filter changes only what is visible. The switch and the text stay in the settings,
// and the selected row is kept.
void TestTrackManagerObject::removingTheFilterShowsEverything()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_trackFilterNameChecked(true);
    settings->set_trackFilterName(QStringLiteral("beta"));
    m_tracks->set_selectedIndex(0);
    m_tracks->applyTrackFilter();
    QCOMPARE(visibleNames(*m_tracks), QStringList{"beta"});
    m_tracks->removeTrackFilter();
    QCOMPARE(visibleNames(*m_tracks), namesOf(*m_tracks));
    QVERIFY(settings->trackFilterNameChecked());
    QCOMPARE(settings->trackFilterName(), QStringLiteral("beta"));
    QCOMPARE(m_tracks->selectedIndex(), 0);
}

void TestTrackManagerObject::emptyList()
{
    m_tracks->clear();
    // The index is taken as given even though the list has no rows. Sorting, filtering and
    // removing the filter then leave it at 3; a deletion sets it to -1, although there was nothing
    // to delete.
    m_tracks->set_selectedIndex(3);
    GlobalSettings::getInstance()->set_trackFilterNameChecked(true);
    m_tracks->sortTracks();
    m_tracks->applyTrackFilter();
    m_tracks->removeTrackFilter();
    QCOMPARE(m_tracks->selectedIndex(), 3);
    deleteAndWait(m_tracks.get(), nullptr);
    QCOMPARE(m_tracks->selectedIndex(), -1);
}

// The setting holds the row id of the current track, while getCurrentTrack() gives the track only
// once it is loaded. A caller that needs it in either state has to go through getTrackForId().
void TestTrackManagerObject::currentTrack()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    TrackManagerObject *tracks = handlerTracks();
    // Storing gives the track its row id, which the comparisons below depend on.
    GpsTrack *first = storeAndList(*m_fixture, makeTrack(QStringLiteral("First"), 1000, {2}));
    GpsTrack *second = storeAndList(*m_fixture, makeTrack(QStringLiteral("Second"), 2000, {2}));
    QSignalSpy changes(tracks, &TrackManagerObject::currentTrackChanged);

    tracks->setTrackAsCurrentTrack(first);
    QCOMPARE(settings->currentTrackId(), first->dbRowId());
    QCOMPARE(changes.count(), 1);
    // The current track is a loaded one; by its row id it is found open or not.
    QCOMPARE(tracks->getCurrentTrack(), nullptr);
    QCOMPARE(tracks->getTrackForId(settings->currentTrackId()), first);
    QCOMPARE(tracks->getTrackForId(second->dbRowId()), second);
    QCOMPARE(tracks->getTrackForId(-1), nullptr);
    // An id that neither of the two stored tracks has, so the lookup must come back with null.
    QCOMPARE(tracks->getTrackForId(second->dbRowId() + 1000), nullptr);
    first->set_loaded(true);
    QCOMPARE(tracks->getCurrentTrack(), first);
    QCOMPARE(tracks->property("currentTrack").value<GpsTrack *>(), first);

    // The previous current track's changed header is stored on the change.
    first->set_name(QStringLiteral("First, renamed"));
    first->set_unsafedChanges(true);
    tracks->setTrackAsCurrentTrack(second);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.last().first().value<GpsTrack *>(), second);
    // Read from the database file and not from the track in memory, which would hold the new name
    // even if nothing had been stored.
    QCOMPARE(DatabaseTestSupport::rows(databasePath(*m_fixture),
                                       QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1")
                                           .arg(first->dbRowId())),
             QStringList{"First, renamed"});

    // Choosing the track that is current already gives no further signal.
    tracks->setTrackAsCurrentTrack(second);
    QCOMPARE(changes.count(), 2);
}

// Here the signal is not enough to rely on: the trip computer has to take the track again even
// when it was current before and currentTrackChanged stays silent.
void TestTrackManagerObject::currentTrackFollowedByTheTripComputer()
{
    GlobalSettings::getInstance()->set_tripComputerVisible(true);
    TrackManagerObject *tracks = handlerTracks();
    TripComputerObject *tripComputer = m_fixture->handler.getTripComputer();
    TripComputerField *distance = nullptr;
    for (TripComputerField *field : tripComputer->toList()) {
        // Looked up by its type, so the test does not depend on the order of the fields.
        if (field->type() == TripComputerField::ValueType_Distance)
            distance = field;
    }
    // Ends the test here if no such field exists, before the pointer is used.
    QVERIFY(distance);
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Walk"), 1000, {2}));
    // 12345 m are 12.345 km, shown with one decimal as 12.3; the 23456 m further down round up to
    // 23.5.
    track->set_distance(12345);
    tracks->setTrackAsCurrentTrack(track);
    QCOMPARE(distance->value(), QStringLiteral("12.3"));

    // Already current: no change signal, but the trip computer takes it again.
    QSignalSpy changes(tracks, &TrackManagerObject::currentTrackChanged);
    track->set_distance(23456);
    tracks->setTrackAsCurrentTrack(track);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(distance->value(), QStringLiteral("23.5"));
}

void TestTrackManagerObject::nullCurrentTrackIsRefused()
{
    // Any value other than -1 would do: it only has to be still there after the refused call.
    GlobalSettings::getInstance()->set_currentTrackId(5);
    QSignalSpy changes(m_tracks.get(), &TrackManagerObject::currentTrackChanged);
    // Has to come before the call. It also makes the warning a must, since Qt Test fails a test
    // whose expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg, "TrackManagerObject::setTrackAsCurrentTrack: no track given");
    m_tracks->setTrackAsCurrentTrack(nullptr);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), 5);
}

// A null track means the checked ones, and a checked track goes even while a filter hides it. The
// rows of its segments and points have to go with it.
void TestTrackManagerObject::deletesCheckedTracksHiddenOrNot()
{
    TrackManagerObject *tracks = handlerTracks();
    const QString path = databasePath(*m_fixture);
    // The last argument holds the points of each segment: Keep has one segment of 3, Hidden two of
    // 2, Shown one of 4. After the deletion 1 track, 1 segment and 3 points must be left.
    GpsTrack *keep = storeAndList(*m_fixture, makeTrack(QStringLiteral("Keep"), 3000, {3}));
    GpsTrack *hidden = storeAndList(*m_fixture, makeTrack(QStringLiteral("Hidden"), 2000, {2, 2}));
    GpsTrack *shown = storeAndList(*m_fixture, makeTrack(QStringLiteral("Shown"), 1000, {4}));
    hidden->set_checked(true);
    hidden->set_visible(false);
    shown->set_checked(true);
    tracks->set_selectedIndex(tracks->getIndexForTrack(keep, true));
    // The deletion leaves alone what another operation shows.
    LongOperationRunner &operations = m_fixture->handler.longOperations();
    // Stays open across the deletion, so the progress must still be shown after the deletion has
    // ended its own part.
    const LongOperationRunner::Operation other = operations.begin(NamedWork::asWritten(QStringLiteral("Elsewhere")));
    // The ticked tracks leave the list as one block of rows, the count told once.
    QCOMPARE(namesOf(*tracks), (QStringList{"Keep", "Hidden", "Shown"}));
    QStringList blocks;
    // The connection lasts as long as this object. It is declared after the list of blocks the
    // lambda writes to, so it is gone before that list is.
    QObject watch;
    connect(tracks, &QAbstractItemModel::rowsRemoved, &watch,
            [&](const QModelIndex &, int first, int last) { blocks << QStringLiteral("%1-%2").arg(first).arg(last); });
    QSignalSpy counted(tracks, &QQmlObjectListModelBase::countChanged);

    deleteAndWait(tracks, nullptr);
    QCOMPARE(namesOf(*tracks), QStringList{"Keep"});
    // Hidden and Shown are in rows 1 and 2 and go in one removal. Taken out one by one they would
    // give two entries, and two changes of the count.
    QCOMPARE(blocks, QStringList{"1-2"});
    QCOMPARE(counted.count(), 1);
    QCOMPARE(tracks->selectedIndex(), 0);
    QVERIFY(m_fixture->handler.showProgressIndicator());
    operations.end(other);
    QCOMPARE(rowCount(path, QStringLiteral("TRACKS")), 1);
    QCOMPARE(rowCount(path, QStringLiteral("TRACK_SEGMENT")), 1);
    QCOMPARE(rowCount(path, QStringLiteral("TRACK_POINT")), 3);

    // Deleting the selected track leaves no selection.
    QSignalSpy selection(tracks, &TrackManagerObject::selectedIndexChanged);
    // Keep was never checked: a track that is passed in is deleted whatever its mark.
    deleteAndWait(tracks, keep);
    QCOMPARE(tracks->count(), 0);
    QCOMPARE(tracks->selectedIndex(), -1);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(rowCount(path, QStringLiteral("TRACK_POINT")), 0);
}

// The track being recorded is passed over even when it is checked; the other checked tracks are
// deleted all the same.
void TestTrackManagerObject::deletingKeepsTheRecordingTrack()
{
    TrackManagerObject *tracks = handlerTracks();
    GpsTrack *recording = storeAndList(*m_fixture, makeTrack(QStringLiteral("Recording"), 2000, {2}));
    GpsTrack *other = storeAndList(*m_fixture, makeTrack(QStringLiteral("Other"), 1000, {2}));
    recording->set_loaded(true);
    tracks->setTrackAsCurrentTrack(recording);
    recording->set_checked(true);
    other->set_checked(true);
    setRecording(m_fixture->handler.getLocationManager(), true);

    deleteAndWait(tracks, nullptr);
    QCOMPARE(namesOf(*tracks), QStringList{"Recording"});
    QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), recording->dbRowId());

    // The mark on the recording track outlived the first deletion, so the same call removes it
    // now, and the setting for the current track falls back to -1.
    setRecording(m_fixture->handler.getLocationManager(), false);
    deleteAndWait(tracks, nullptr);
    QCOMPARE(tracks->count(), 0);
    QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), qlonglong(-1));
}

void TestTrackManagerObject::deletionResetsRouteAndCurrentTrack()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    TrackManagerObject *tracks = handlerTracks();
    GpsTrack *route = storeAndList(*m_fixture, makeTrack(QStringLiteral("Route"), 2000, {2}));
    GpsTrack *current = storeAndList(*m_fixture, makeTrack(QStringLiteral("Current"), 1000, {2}));
    // With true the track is opened as the route, which puts its row id into loadedRouteId.
    tracks->openGpsTrackInMap(route, true);
    QCOMPARE(settings->loadedRouteId(), route->dbRowId());
    // Written straight to the setting, since only the id matters for this test.
    settings->set_currentTrackId(current->dbRowId());
    QSignalSpy routeChanges(settings, &GlobalSettings::loadedRouteIdChanged);

    // Each deletion resets only the setting that names the deleted track: the current track's id
    // survives the deletion of the route.
    deleteAndWait(tracks, route);
    QCOMPARE(settings->loadedRouteId(), qlonglong(-1));
    QCOMPARE(routeChanges.count(), 1);
    QCOMPARE(settings->currentTrackId(), current->dbRowId());
    deleteAndWait(tracks, current);
    QCOMPARE(settings->currentTrackId(), qlonglong(-1));
}

// Four files cover the cases: one in the media cache and its small icon, which go with the track;
// a file outside the cache that a waypoint names, and an icon that no waypoint names, which both
// stay.
void TestTrackManagerObject::deletionRemovesOnlyMediaCacheFiles()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    TrackManagerObject *tracks = handlerTracks();
    const QString cached = settings->mediaCachePath() + QStringLiteral("/photo.jpg");
    const QString iconCopy = settings->defaultIconPath() + QStringLiteral("/photo_small.jpg");
    const QString elsewhere = m_home.filePath(QStringLiteral("elsewhere.jpg"));
    const QString otherIcon = settings->defaultIconPath() + QStringLiteral("/other_small.jpg");
    for (const QString &file : {cached, iconCopy, elsewhere, otherIcon})
        QVERIFY(touch(file));

    GpsTrack *track = makeTrack(QStringLiteral("With media"), 1000, {2});
    // The attachment is given with its full path but the icon by its file name alone, which
    // belongs to the default icon folder.
    track->waypoints << new TrackWaypoint(47, 8, -1, QStringLiteral("Inside"), QString(), QString(), 0, 0, -1,
                                          QString(), true, cached, QStringLiteral("photo_small.jpg"),
                                          TrackWaypoint::AttachmentImage);
    track->waypoints << new TrackWaypoint(47, 8, -1, QStringLiteral("Outside"), QString(), QString(), 0, 0, -1,
                                          QString(), true, elsewhere, QString(), TrackWaypoint::AttachmentImage);
    storeAndList(*m_fixture, track);
    // Makes sure the files are found for a track that is not loaded when it is deleted.
    QVERIFY(!track->loaded());

    deleteAndWait(tracks, track);
    QVERIFY(!QFile::exists(cached));
    QVERIFY(!QFile::exists(iconCopy));
    QVERIFY(QFile::exists(elsewhere));
    QVERIFY(QFile::exists(otherIcon));
    // The waypoints are stored in POI, so their rows have to be gone along with the track.
    QCOMPARE(rowCount(databasePath(*m_fixture), QStringLiteral("POI")), 0);
}

// The database refuses the deletion, and then nothing may have changed: not the list, the
// selection, the route, the stored rows or the media file. Files can therefore go only after the
// database has accepted the deletion, since a removed file could not be brought back.
void TestTrackManagerObject::failedDeletionKeepsTrackAndFiles()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    TrackManagerObject *tracks = handlerTracks();
    const QString path = databasePath(*m_fixture);
    const QString cached = settings->mediaCachePath() + QStringLiteral("/kept.jpg");
    QVERIFY(touch(cached));
    GpsTrack *track = makeTrack(QStringLiteral("Kept"), 1000, {3});
    track->waypoints << new TrackWaypoint(47, 8, -1, QStringLiteral("Photo"), QString(), QString(), 0, 0, -1,
                                          QString(), true, cached, QString(), TrackWaypoint::AttachmentImage);
    storeAndList(*m_fixture, track);
    // Opened as the route and selected, so that the test can see the loaded state, the route id
    // and the selection survive the failure.
    tracks->openGpsTrackInMap(track, true);
    tracks->set_selectedIndex(0);
    // The trigger makes SQLite fail a DELETE on TRACKS, a real error from the database instead of
    // a simulated one.
    QVERIFY(runSqlite3(path, failingTrigger(QStringLiteral("no_delete"), QStringLiteral("DELETE ON TRACKS"))));

    QSignalSpy messages(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    {
        WarningRecorder warnings;
        deleteAndWait(tracks, track);
    }
    // One message for the failed deletion: its first argument names the track, its last is the
    // title used for errors.
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().contains(QLatin1String("Kept")));
    QCOMPARE(messages.first().last().toString(), GlobalLanguageHandler::getInstance()->errorTitle());
    QCOMPARE(namesOf(*tracks), QStringList{"Kept"});
    QCOMPARE(tracks->selectedIndex(), 0);
    QVERIFY(track->loaded());
    QCOMPARE(settings->loadedRouteId(), track->dbRowId());
    QVERIFY(QFile::exists(cached));
    QCOMPARE(rowCount(path, QStringLiteral("TRACK_POINT")), 3);
    QCOMPARE(rowCount(path, QStringLiteral("POI")), 1);

    // With the trigger gone the same call goes through, which shows that the failure left nothing
    // behind that stands in the way of a second try.
    QVERIFY(runSqlite3(path, QStringLiteral("DROP TRIGGER no_delete;")));
    deleteAndWait(tracks, track);
    QCOMPARE(tracks->count(), 0);
    QVERIFY(!QFile::exists(cached));
    QCOMPARE(rowCount(path, QStringLiteral("TRACK_POINT")), 0);
}

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test and again for each data row. The moc file is included below because the Q_OBJECT class
// is declared in a source file and not in a header.
QTEST_MAIN(TestTrackManagerObject)
#include "tst_trackmanagerobject.moc"
