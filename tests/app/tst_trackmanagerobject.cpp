#include "AppTestSupport.h"
#include "TrackManagerObject.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QStringList namesOf(const TrackManagerObject &tracks)
{
    QStringList names;
    for (const GpsTrack *track : tracks.toList())
        names << track->name();
    return names;
}

} // namespace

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

private:
    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;
    std::unique_ptr<TrackManagerObject> m_tracks;
};

void TestTrackManagerObject::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
}

void TestTrackManagerObject::init()
{
    m_fixture = std::make_unique<MapHandlerFixture>();
    m_tracks = std::make_unique<TrackManagerObject>(&m_fixture->handler);
    // time, name, duration, distance
    m_tracks->append(new GpsTrack(3000, QStringLiteral("beta"), QString(), 10, 300));
    m_tracks->append(new GpsTrack(1000, QStringLiteral("Alpha"), QString(), 30, 100));
    m_tracks->append(new GpsTrack(2000, QStringLiteral("gamma"), QString(), 20, 200));
}

void TestTrackManagerObject::cleanup()
{
    m_tracks.reset();
    m_fixture.reset();
}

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

void TestTrackManagerObject::sortingKeepsTheSelectedTrack()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_trackSortCriteria(1);
    settings->set_trackSortAscending(1);
    GpsTrack *gamma = m_tracks->at(2);
    QVERIFY(m_tracks->set_selectedIndex(2));
    QSignalSpy changes(m_tracks.get(), &TrackManagerObject::selectedIndexChanged);

    m_tracks->sortTracks(); // Alpha, beta, gamma: gamma stays in row 2
    QCOMPARE(m_tracks->selectedIndex(), 2);
    QCOMPARE(changes.count(), 0);

    settings->set_trackSortAscending(0);
    m_tracks->sortTracks(); // gamma, beta, Alpha
    QCOMPARE(m_tracks->at(m_tracks->selectedIndex()), gamma);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toInt(), 0);
}

void TestTrackManagerObject::sortingWithoutSelection()
{
    QSignalSpy changes(m_tracks.get(), &TrackManagerObject::selectedIndexChanged);
    m_tracks->sortTracks();
    QCOMPARE(m_tracks->selectedIndex(), -1);
    m_tracks->clear();
    m_tracks->sortTracks();
    QCOMPARE(changes.count(), 0);
}

void TestTrackManagerObject::indexCountsVisibleTracks()
{
    GpsTrack *last = m_tracks->at(2);
    m_tracks->at(0)->set_visible(false);
    QCOMPARE(m_tracks->getIndexForTrack(last, true), 2);
    QCOMPARE(m_tracks->getIndexForTrack(last, false), 1);
    GpsTrack stranger;
    QCOMPARE(m_tracks->getIndexForTrack(&stranger, true), -1);
    QCOMPARE(m_tracks->getIndexForTrack(nullptr, false), -1);
}

QTEST_MAIN(TestTrackManagerObject)
#include "tst_trackmanagerobject.moc"
