/*
 * Checks the trip computer's cells as text, header and value, while tracks, units and visibility
 * change under it. Tests build a GpsTrack by hand, make it current and append points through
 * record(), whose signal is what prompts the computer to refresh. init() resets the shared
 * settings and builds a new application fixture before each test, and cleanup() destroys it, so
 * the computer is fetched anew each time. The settings object itself lives on through the run, so
 * a test that changes the choice of cells has to put it back.
 */
#include "AppTestSupport.h"

#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TripComputerObject.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

namespace {

QStringList headers(const TripComputerObject &computer)
{
    QStringList texts;
    for (const TripComputerField *field : computer.toList())
        texts << field->header();
    return texts;
}

QStringList values(const TripComputerObject &computer)
{
    QStringList texts;
    for (const TripComputerField *field : computer.toList())
        texts << field->value();
    return texts;
}

/// Appends a recorded point to the last segment and announces it, as recording does.
void record(GpsTrack &track, float altitude, float speed, float course, qint16 bpm)
{
    // The point must be in the segment before the signal goes out, because the figures are read
    // from the track's last point. Speed is given in km/h: 36 is shown as 36.0 in metric units.
    // The track needs a segment already, since last() requires a non-empty list.
    track.segments.last()->points.append(
        new TrackPoint(47.0, 11.0, altitude, 0, speed, course, 0, 0, bpm, 0, 0, 0, 0, 0, 0, 0, 0, -1));
    Q_EMIT track.trackPointAdded(QGeoCoordinate(47.0, 11.0), -1);
}

} // namespace

class TestTripComputer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slots in declaration order, so this one sees the settings before another
    // test has chosen cells.
    void freshSettingsGiveTheDefaultCells();
    void headersFollowTheUnits();
    void valuesFollowTheCurrentTrack();
    void courseIsTruncated_data();
    void courseIsTruncated();
    void hiddenPanelIsNotUpdated();
    void newSegmentShowsNoPointFigures();
    void anotherCurrentTrackReleasesTheTrack();
    void cellsCanShowOtherFigures();

private:
    QTemporaryDir m_home;
    std::unique_ptr<MapHandlerFixture> m_fixture;
    // Fetched from the fixture's handler, so it is valid only between init() and cleanup().
    TripComputerObject *m_computer = nullptr;
    GlobalSettings *m_settings = nullptr;
};

void TestTripComputer::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    m_settings = GlobalSettings::getInstance();
}

void TestTripComputer::init()
{
    // Units and visibility are set before the fixture is built, so the computer starts from the
    // same state whatever the previous test left.
    m_settings->set_mapUnit(MapUnitTypes::Metric);
    m_settings->set_tripComputerVisible(true);
    m_fixture = std::make_unique<MapHandlerFixture>();
    m_computer = m_fixture->handler.getTripComputer();
}

void TestTripComputer::cleanup()
{
    m_fixture.reset();
}

void TestTripComputer::freshSettingsGiveTheDefaultCells()
{
    // The numbers are field types, indexes into the list of getSupportedTripFields(): 3 is
    // Duration, 0 Distance, 2 Altitude, 1 Speed, 4 Bearing and 5 Heart rate.
    QCOMPARE(m_settings->tripComputerValues, (QVector<int>{3, 0, 2, 1, 4, 5}));
    QCOMPARE(QSettings().value(QStringLiteral("tripComputerValues")).toList().size(), 6);
    QCOMPARE(headers(*m_computer),
             (QStringList{"Duration", "Distance (km)", "Altitude (m)", "Speed (km/h)", "Direction (°)",
                          "Heart rate (BPM)"}));
    QCOMPARE(values(*m_computer), (QStringList{"00:00:00", "0", "0", "0", "0", "0"}));
}

void TestTripComputer::headersFollowTheUnits()
{
    // 1609.344 m is one mile: 1.6 km in metric units, 1.0 mi in imperial. Likewise 100 m is 328.1
    // ft, and 36 km/h is 22.4 mi/h.
    GpsTrack track(0, QString(), QString(), 0, 1609.344f);
    track.appendNewSegment();
    record(track, 100, 36, 0, 0);
    m_computer->setCurrentTrack(&track);
    QCOMPARE(values(*m_computer).mid(1, 3), (QStringList{"1.6", "100.0", "36.0"}));

    // Changing the unit alone must refresh headers and values; no point is added and no track is
    // set in between.
    m_settings->set_mapUnit(MapUnitTypes::Imperial);
    QCOMPARE(headers(*m_computer).mid(1, 3), (QStringList{"Distance (mi)", "Altitude (ft)", "Speed (mi/h)"}));
    QCOMPARE(values(*m_computer).mid(1, 3), (QStringList{"1.0", "328.1", "22.4"}));
}

void TestTripComputer::valuesFollowTheCurrentTrack()
{
    // 3723000 ms is 3723 s, or 1 h 2 min 3 s, and 12345 m is cut to 12.3 km.
    GpsTrack track(1700000000000, QString(), QString(), 3723000, 12345);
    track.appendNewSegment();
    m_computer->setCurrentTrack(&track);
    record(track, 512.3f, 36, 359.9f, 142);
    QCOMPARE(values(*m_computer), (QStringList{"01:02:03", "12.3", "512.3", "36.0", "359", "142"}));

    // A track from a file without times has no duration: its points' stand-in times make none.
    GpsTrack fromFile(0, QString(), QString(), 455000, 12345);
    fromFile.appendNewSegment();
    m_computer->setCurrentTrack(&fromFile);
    QCOMPARE(values(*m_computer).mid(0, 2), (QStringList{"-", "12.3"}));
    m_computer->setCurrentTrack(&track);

    // A destroyed track leaves zeros at the next recomputation.
    {
        // Allocated on the heap so that it can be destroyed while it is still the current track.
        auto *gone = new GpsTrack(0, QString(), QString(), 1000, 5000);
        m_computer->setCurrentTrack(gone);
        QCOMPARE(values(*m_computer).at(1), QStringLiteral("5.0"));
        delete gone;
    }
    m_computer->updateTripComputerValueFields();
    QCOMPARE(values(*m_computer), (QStringList{"00:00:00", "0", "0", "0", "0", "0"}));
}

void TestTripComputer::courseIsTruncated_data()
{
    QTest::addColumn<float>("course");
    QTest::addColumn<QString>("shown");
    QTest::newRow("toward zero") << 359.9f << "359";
    QTest::newRow("negative, toward zero") << -0.9f << "0";
    // The value fits a float but not an int, where a plain conversion would be undefined behaviour
    // in C++.
    QTest::newRow("beyond an int, from a file") << 3e38f << "0";
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << "0";
}

void TestTripComputer::courseIsTruncated()
{
    QFETCH(float, course);
    QFETCH(QString, shown);
    GpsTrack track;
    track.appendNewSegment();
    m_computer->setCurrentTrack(&track);
    record(track, 0, 0, course, 0);
    QCOMPARE(values(*m_computer).at(4), shown);
}

void TestTripComputer::hiddenPanelIsNotUpdated()
{
    GpsTrack track(0, QString(), QString(), 0, 1000);
    track.appendNewSegment();
    m_computer->setCurrentTrack(&track);
    m_settings->set_tripComputerVisible(false);
    record(track, 0, 50, 0, 0);
    // The signal was sent while the panel was hidden, so the speed cell keeps its old text;
    // showing the panel recomputes it without a further point.
    QCOMPARE(values(*m_computer).at(3), QStringLiteral("0"));
    m_settings->set_tripComputerVisible(true);
    QCOMPARE(values(*m_computer).at(3), QStringLiteral("50.0"));
}

void TestTripComputer::newSegmentShowsNoPointFigures()
{
    GpsTrack track(1700000000000, QString(), QString(), 60000, 2000);
    track.appendNewSegment();
    // The only point lies in the first segment. The empty second one blanks altitude, speed,
    // direction and heart rate, while duration and distance belong to the whole track and stay.
    record(track, 300, 20, 90, 120);
    track.appendNewSegment();
    m_computer->setCurrentTrack(&track);
    QCOMPARE(values(*m_computer), (QStringList{"00:01:00", "2.0", "0", "0", "0", "0"}));
}

void TestTripComputer::anotherCurrentTrackReleasesTheTrack()
{
    // The last argument, 17, is the track's id, which is compared with the current track id in the
    // settings.
    GpsTrack track(0, QString(), QString(), 0, 3000, 0, -1, -1, 1.0f, QString(), 17);
    track.appendNewSegment();
    m_settings->set_currentTrackId(17);
    m_computer->setCurrentTrack(&track);
    QCOMPARE(values(*m_computer).at(1), QStringLiteral("3.0"));

    m_settings->set_currentTrackId(18);
    QCOMPARE(values(*m_computer).at(1), QStringLiteral("0"));
    // A point added to the released track must not bring its distance back.
    record(track, 0, 0, 0, 0);
    QCOMPARE(values(*m_computer).at(1), QStringLiteral("0"));
}

void TestTripComputer::cellsCanShowOtherFigures()
{
    // The type comes first, the cell second: type 6, Cadence, goes into cell 2.
    m_computer->setFieldTypeForFieldIndex(6, 2);
    QCOMPARE(m_computer->toList().at(2)->header(), QStringLiteral("Cadence (RPM)"));
    QCOMPARE(m_computer->getFieldTypeForFieldIndex(2), 6);
    QCOMPARE(QSettings().value(QStringLiteral("tripComputerValues")).toList().at(2).toInt(), 6);

    // Cells run from 0 to 5, so 6 is the first index out of range. Reading such an index gives 0,
    // which is also the number of Distance.
    QTest::ignoreMessage(QtWarningMsg, "TripComputerObject::setFieldTypeForFieldIndex index error: 6");
    m_computer->setFieldTypeForFieldIndex(1, 6);
    QCOMPARE(m_computer->getFieldTypeForFieldIndex(-1), 0);
    QCOMPARE(m_computer->getFieldTypeForFieldIndex(6), 0);
    QCOMPARE(m_computer->getSupportedTripFields(),
             (QStringList{"Distance", "Speed", "Altitude", "Duration", "Bearing", "Heart rate", "Cadence"}));
    // Altitude goes back into cell 2, because the choice is saved in the settings.
    m_computer->setFieldTypeForFieldIndex(2, 2);
}

QTEST_MAIN(TestTripComputer)
#include "tst_tripcomputer.moc"
