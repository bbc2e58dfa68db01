// The trip computer after a recording replayed from gpsbabel's sentences
// through a serial pseudo-terminal, against figures computed apart from our
// code: GeographicLib's GeodSolve for the distance, the sentences themselves
// for time, speed, altitude and course.

#include "BusyMachine.h"
#include "NmeaFixtures.h"
#include "PositioningTestSupport.h"

#include <TrackPoint.h>
#include <TripComputerObject.h>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// The sum of the ellipsoidal lengths of the legs between @p points, in metres, by GeodSolve; -1 on failure.
double geodesicLength(const QList<TrackPoint *> &points)
{
    // With -i GeodSolve solves the inverse problem: it reads two positions per line and prints two
    // azimuths and the distance between them. Fewer than two points give no input lines and a
    // length of 0, which the caller rejects along with -1.
    QProcess geodSolve;
    geodSolve.start(QStringLiteral("GeodSolve"), {QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("6")});
    if (!geodSolve.waitForStarted(BusyMachine::TimeoutMs))
        return -1;
    for (int i = 1; i < points.size(); ++i) {
        // Nine decimals of a degree are about 0.1 mm on the ground, so the text form adds no error
        // that matters to the comparison.
        geodSolve.write(QStringLiteral("%1 %2 %3 %4\n")
                            .arg(points.at(i - 1)->latitude, 0, 'f', 9)
                            .arg(points.at(i - 1)->longitude, 0, 'f', 9)
                            .arg(points.at(i)->latitude, 0, 'f', 9)
                            .arg(points.at(i)->longitude, 0, 'f', 9)
                            .toLatin1());
    }
    // GeodSolve reads until the end of its input; without closing the channel it would not exit
    // and the wait below would run into its timeout.
    geodSolve.closeWriteChannel();
    if (!geodSolve.waitForFinished(BusyMachine::TimeoutMs) || geodSolve.exitCode() != 0)
        return -1;
    double length = 0;
    for (const QByteArray &line : geodSolve.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        // The distance is the third column. The empty piece after the last line feed has one
        // column and is skipped here.
        if (columns.size() == 3)
            length += columns.at(2).toDouble();
    }
    return length;
}

// The member pointer lets one loop collect either the headers or the values, in cell order.
QStringList fieldTexts(const TripComputerObject &computer, QString (TripComputerField::*text)() const)
{
    QStringList texts;
    for (const TripComputerField *field : computer.toList())
        texts << (field->*text)();
    return texts;
}

} // namespace

class TestTripComputerReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void figuresOfAReplayedRecording();

private:
    QTemporaryDir m_home;
};

void TestTripComputerReplay::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
}

void TestTripComputerReplay::figuresOfAReplayedRecording()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    // The units and visibility are fixed before the fixture creates the application objects, so
    // the first texts are metric.
    settings->set_mapUnit(MapUnitTypes::Metric);
    settings->set_tripComputerVisible(true);
    SerialRecordingFixture serial;
    QVERIFY(serial.sourceChosen);
    RecordingFixture &fixture = serial.recording;
    TripComputerObject *computer = fixture.app->handler.getTripComputer();

    // A fresh settings store: duration, distance, altitude, speed, direction, heart rate, saved.
    QCOMPARE(settings->tripComputerValues, (QVector<int>{3, 0, 2, 1, 4, 5}));
    QCOMPARE(QSettings().value(QStringLiteral("tripComputerValues")).toStringList(),
             (QStringList{"3", "0", "2", "1", "4", "5"}));

    QTemporaryDir fixtures;
    const QString gpx = fixtures.filePath(QStringLiteral("walk.gpx"));
    QVERIFY(NmeaFixtures::writeGpx(gpx, NmeaFixtures::walk(25)));
    const QByteArray nmea = NmeaFixtures::gpsbabelNmea(gpx, fixtures.filePath(QStringLiteral("walk.nmea")));
    QVERIFY2(!nmea.isEmpty(), "gpsbabel failed");
    const QVector<NmeaFixtures::Epoch> epochs = NmeaFixtures::readEpochs(nmea);
    // One epoch per walk point; the later wait for the number of points in memory relies on this
    // count.
    QCOMPARE(epochs.size(), 25);

    LocationManager *manager = serial.manager();
    // Recording starts and the track becomes current before any byte is fed, so the figures build
    // up point by point, as in a live recording.
    manager->startRecording(&fixture.track);
    computer->setCurrentTrack(&fixture.track);
    QVERIFY(serial.pty.feed(nmea));
    // Sentences arrive through the event loop. Stopping before the last point is stored would
    // leave the final speed, altitude and course out of the comparison.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.pointsInMemory(), epochs.size(), BusyMachine::TimeoutMs);
    manager->stopRecording();

    const double geodesic = geodesicLength(fixture.track.segments.last()->points);
    QVERIFY2(geodesic > 0, "GeodSolve failed");
    qInfo("%d points: %.2f m on Qt's sphere, %.2f m on the ellipsoid", fixture.pointsInMemory(),
          double(fixture.track.distance()), geodesic);
    // A sphere and the ellipsoid can differ by up to about half a percent in length, hence the
    // tolerance: 5 m in a kilometre.
    QVERIFY2(qAbs(fixture.track.distance() - geodesic) < 0.005 * geodesic,
             qPrintable(QStringLiteral("%1 m against %2 m").arg(fixture.track.distance()).arg(geodesic)));

    const NmeaFixtures::Epoch &last = epochs.last();
    // The expected duration comes from the times in the sentences, not from the clock, as the
    // replay runs faster or slower than the walk did.
    const qint64 duration = epochs.first().time.msecsTo(last.time);
    QCOMPARE(fixture.track.duration(), duration);

    QCOMPARE(fieldTexts(*computer, &TripComputerField::header),
             (QStringList{"Duration", "Distance (km)", "Altitude (m)", "Speed (km/h)", "Direction (°)",
                          "Heart rate (BPM)"}));
    QStringList values = fieldTexts(*computer, &TripComputerField::value);
    // Added to midnight, the milliseconds become a time of day, which holds as long as the
    // recording is shorter than 24 hours.
    QCOMPARE(values.at(0), QTime(0, 0).addMSecs(int(duration)).toString(QStringLiteral("hh:mm:ss")));
    // The first term allows for sphere against ellipsoid, the second for rounding to one decimal:
    // a shown 1.2 may stand for anything from 1.15 to 1.25.
    QVERIFY(qAbs(values.at(1).toDouble() - geodesic / 1000) <= 0.005 * geodesic / 1000 + 0.05);
    QVERIFY(qAbs(values.at(2).toDouble() - last.altitude) <= 0.05 + 1e-9);
    // A knot is 1.852 km/h. The extra 1e-3 covers small losses in conversion on top of the
    // rounding to one decimal.
    QVERIFY2(qAbs(values.at(3).toDouble() - last.knots * 1.852) <= 0.05 + 1e-3,
             qPrintable(values.at(3) + QStringLiteral(" km/h for %1 knots").arg(last.knots)));
    // The cast drops the fraction as the direction cell does: 359.9 gives 359.
    QCOMPARE(values.at(4), QString::number(int(last.course)));
    // The replayed sentences bring no heart rate, so the cell stays at zero.
    QCOMPARE(values.at(5), QStringLiteral("0"));

    settings->set_mapUnit(MapUnitTypes::Imperial);
    QCOMPARE(fieldTexts(*computer, &TripComputerField::header),
             (QStringList{"Duration", "Distance (mi)", "Altitude (ft)", "Speed (mi/h)", "Direction (°)",
                          "Heart rate (BPM)"}));
    // The earlier list is a copy of the texts, so it has to be collected again after the change of
    // units.
    values = fieldTexts(*computer, &TripComputerField::value);
    // Same figures as before, now divided by the 1609.344 m of a mile, the 0.3048 m of a foot, and
    // with 1.150779 mph to the knot.
    QVERIFY(qAbs(values.at(1).toDouble() - geodesic / 1609.344) <= 0.005 * geodesic / 1609.344 + 0.05);
    QVERIFY(qAbs(values.at(2).toDouble() - last.altitude / 0.3048) <= 0.05 + 1e-6);
    QVERIFY2(qAbs(values.at(3).toDouble() - last.knots * 1.150779) <= 0.05 + 1e-3,
             qPrintable(values.at(3) + QStringLiteral(" mph for %1 knots").arg(last.knots)));
    settings->set_mapUnit(MapUnitTypes::Metric);
}

QTEST_MAIN(TestTripComputerReplay)
#include "tst_tripcomputerreplay.moc"
