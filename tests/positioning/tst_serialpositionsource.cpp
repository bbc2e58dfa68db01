// The serial NMEA source on a real pseudo-terminal pair: gpsbabel's sentences
// replayed through socat, damaged streams, the receiver choice and an
// unplugged receiver.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "NmeaFixtures.h"
#include "PositioningTestSupport.h"
#include "ThreadSafeMessages.h"

#include <SerialPositionSource.h>

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Feeds NMEA text through a pseudo-terminal pair and compares the positions that come out with the
// epochs read from that same text, so the text itself sets the expected values. The helpers make
// the sentences, cut them into one block per epoch and compare a position with its epoch. Some
// tests drive a SerialPositionSource directly; others go through the location manager, where its
// settings, error signal and stored points can be checked too. The spies have to be connected
// before the data they count is fed, and positions arrive only while the event loop runs, hence
// the QTest waits.
Q_DECLARE_METATYPE(QList<SerialPositionSource::PortCandidate>)

namespace {

/// gpsbabel's sentences for @p count fixes of NmeaFixtures::walk(), or empty.
QByteArray replayFor(const QTemporaryDir &folder, int count)
{
    // Every call uses the same two file names, whatever the count, so callers work on the returned
    // bytes and not on the files.
    const QString gpx = folder.filePath(QStringLiteral("walk.gpx"));
    if (!NmeaFixtures::writeGpx(gpx, NmeaFixtures::walk(count)))
        return QByteArray();
    return NmeaFixtures::gpsbabelNmea(gpx, folder.filePath(QStringLiteral("walk.nmea")));
}

/// The lines of @p nmea grouped by epoch, an epoch beginning with each RMC or GGA of a new time.
QList<QByteArray> epochBlocks(const QByteArray &nmea)
{
    // Sentences without a time, such as VTG, stay in the block of the timed sentence before them.
    // For example RMC 120000, GGA 120000, VTG, RMC 120001 gives two blocks, the first with three
    // lines.
    QList<QByteArray> blocks;
    QByteArray time;
    for (const QByteArray &line : NmeaFixtures::lines(nmea)) {
        const QList<QByteArray> fields = NmeaFixtures::fields(line);
        const bool timed = fields.first().endsWith("RMC") || fields.first().endsWith("GGA");
        // The test for an empty list comes first so that blocks.last() below has a block to append
        // to, even when the text begins with an untimed sentence.
        if (blocks.isEmpty() || (timed && fields.at(1) != time))
            blocks.append(QByteArray());
        if (timed)
            time = fields.at(1);
        blocks.last() += line;
    }
    return blocks;
}

// A failed check returns from this function only, not from the test that called it, so the callers
// wrap each call in CHECKED.
void comparePosition(const QGeoPositionInfo &position, const NmeaFixtures::Epoch &epoch)
{
    QCOMPARE(position.timestamp(), epoch.time);
    // Coordinates are compared with a tolerance because NMEA writes degrees and minutes as rounded
    // decimals; 1e-6 degrees of latitude is about 0.11 m.
    QVERIFY(qAbs(position.coordinate().latitude() - epoch.latitude) < 1e-6);
    QVERIFY(qAbs(position.coordinate().longitude() - epoch.longitude) < 1e-6);
    QCOMPARE(position.coordinate().altitude(), epoch.altitude);
    // RMC gives knots, Qt gives metres per second: a knot is 1852 m an hour, so 10 knots must come
    // out as about 5.144.
    QCOMPARE(position.attribute(QGeoPositionInfo::GroundSpeed), epoch.knots * 1852 / 3600);
    QCOMPARE(position.attribute(QGeoPositionInfo::Direction), epoch.course);
}

} // namespace

// Qt Test calls each _data slot before the slot of the same name and runs that slot once for each
// row.
class TestSerialPositionSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void choosePort_data();
    void choosePort();
    void missingPortIsReported_data();
    void missingPortIsReported();
    void replay_data();
    void replay();
    void damagedStream();
    void timeGoingBackIsLoggedOncePerStart();
    void unpluggedReceiverStopsRecordingOnce();
    void sameReceiverCanBeChosenAgain();

private:
    QTemporaryDir m_home;
    // Holds the generated walk files and also serves as the folder in which a port path is certain
    // to be missing.
    QTemporaryDir m_fixtures;
};

void TestSerialPositionSource::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_fixtures.isValid());
    // Lets QSignalSpy keep the position argument of positionUpdated, which the tests read back
    // with value<QGeoPositionInfo>().
    qRegisterMetaType<QGeoPositionInfo>();
}

void TestSerialPositionSource::choosePort_data()
{
    using Ports = QList<SerialPositionSource::PortCandidate>;
    // QFETCH can return this list type only because it is declared as a metatype at the top.
    QTest::addColumn<Ports>("ports");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("no ports") << Ports{} << QString() << QStringList{"serialnmea: No serial ports found"};
    // The log proves where the search ends: ttyUSB1 has a known vendor too, but no line for it may
    // appear. The ids are logged in decimal, so 0x067B reads 1659, and a port without an id reads
    // 0.
    QTest::newRow("first known receiver in the system's order; later ones never looked at")
        << Ports{{"ttyS0", std::nullopt}, {"ttyUSB0", 0x067B}, {"ttyUSB1", 0x0E8D}} << "ttyUSB0"
        << QStringList{"Found device 0, port: ttyS0", "Found device 1659, port: ttyUSB0"};
    QTest::newRow("MediaTek receiver") << Ports{{"ttyUSB3", 0x0403}, {"ttyACM0", 0x0E8D}} << "ttyACM0"
                                       << QStringList{"Found device 1027, port: ttyUSB3",
                                                      "Found device 3725, port: ttyACM0"};
    QTest::newRow("only unknown vendors") << Ports{{"ttyUSB0", 0x0403}} << QString()
                                          << QStringList{"Found device 1027, port: ttyUSB0"};
    QTest::newRow("a port without vendor id is never chosen")
        << Ports{{"ttyS0", std::nullopt}} << QString() << QStringList{"Found device 0, port: ttyS0"};
}

void TestSerialPositionSource::choosePort()
{
    QFETCH(QList<SerialPositionSource::PortCandidate>, ports);
    QFETCH(QString, chosen);
    QFETCH(QStringList, log);
    // Has to exist before choosePort() is called, since the messages it collects are part of the
    // expected result.
    ThreadSafeMessages messages;
    QCOMPARE(SerialPositionSource::choosePort(ports), chosen);
    QCOMPARE(messages.everyLevel(), log);
}

void TestSerialPositionSource::missingPortIsReported_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << QStringLiteral("en") << 4800
                             << QStringLiteral("Error while connecting to GPS tracker (BAUD: 4800, COM-Port: %1).");
    // Without the group separator that German writes in "115.200".
    QTest::newRow("German") << QStringLiteral("de") << 115200
                            << QStringLiteral("Fehler beim Verbinden mit dem GPS-Empf\u00e4nger (Baudrate: 115200, "
                                              "Schnittstelle: %1).");
}

void TestSerialPositionSource::missingPortIsReported()
{
    QFETCH(QString, language);
    QFETCH(int, baudRate);
    QFETCH(QString, message);
    GlobalSettings *settings = GlobalSettings::getInstance();
    const QString chosen = settings->userSelectedLanguage();
    settings->selectLanguage(language);
    // Runs on every way out, a failed check included, so the language and baud rate of one row do
    // not leak into the next row or test.
    auto restore = qScopeGuard([&] {
        settings->selectLanguage(chosen);
        settings->set_gpsCOMBaudRate(115200);
    });
    const QString missing = m_fixtures.filePath(QStringLiteral("no-such-port"));
    {
        // An expected message covers one occurrence, and the test fails if it does not come; that
        // is why it is announced again before the manager tries the same port.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("serialnmea: Failed to open ") + missing));
        SerialPositionSource source(4800, missing);
        QVERIFY(!source.isValid());
    }

    RecordingFixture fixture;
    // Port and baud rate go into the settings before setGeoSource(), because the error text must
    // name both.
    settings->set_gpsCOMPort(missing);
    settings->set_gpsCOMBaudRate(baudRate);
    QSignalSpy errors(fixture.manager(), &AbstractLocationManager::locationError);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("serialnmea: Failed to open ") + missing));
    QVERIFY(!fixture.manager()->setGeoSource(QStringLiteral("serial_device")));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), message.arg(missing));
}

void TestSerialPositionSource::replay_data()
{
    QTest::addColumn<bool>("ggaFirst");
    QTest::newRow("RMC before GGA, as gpsbabel writes") << false;
    QTest::newRow("GGA before RMC") << true;
}

void TestSerialPositionSource::replay()
{
    QFETCH(bool, ggaFirst);
    QByteArray nmea = replayFor(m_fixtures, 12);
    QVERIFY2(!nmea.isEmpty(), "gpsbabel failed");
    // The epochs are read after the reordering, so they belong to the text that is actually fed.
    if (ggaFirst)
        nmea = NmeaFixtures::ggaFirst(nmea);
    const QVector<NmeaFixtures::Epoch> epochs = NmeaFixtures::readEpochs(nmea);
    QCOMPARE(epochs.size(), 12);

    PtyPair pty;
    QVERIFY(pty.isReady());
    SerialPositionSource source(115200, pty.sourcePath());
    QVERIFY(source.isValid());
    QSignalSpy positions(&source, &QGeoPositionInfoSource::positionUpdated);
    source.startUpdates();
    for (const QByteArray &block : epochBlocks(nmea)) {
        QVERIFY(pty.feed(block));
        // One epoch a write, as a receiver sends them; the result does not depend on it.
        QTest::qWait(5);
    }
    // Twelve epochs must give twelve positions, so the last one has to be delivered although no
    // later sentence follows to mark its end.
    QTRY_COMPARE_WITH_TIMEOUT(positions.count(), epochs.size(), BusyMachine::TimeoutMs);
    for (int i = 0; i < epochs.size(); ++i)
        CHECKED(comparePosition(positions.at(i).first().value<QGeoPositionInfo>(), epochs.at(i)));
}

void TestSerialPositionSource::damagedStream()
{
    const QByteArray nmea = replayFor(m_fixtures, 6);
    QVERIFY(!nmea.isEmpty());
    const QVector<NmeaFixtures::Epoch> epochs = NmeaFixtures::readEpochs(nmea);
    const QList<QByteArray> blocks = epochBlocks(nmea);
    QCOMPARE(blocks.size(), 6);

    PtyPair pty;
    QVERIFY(pty.isReady());
    SerialPositionSource source(115200, pty.sourcePath());
    QSignalSpy positions(&source, &QGeoPositionInfoSource::positionUpdated);
    source.startUpdates();

    QVERIFY(pty.feed(blocks.at(0)));
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    QVERIFY(pty.feed(QByteArray("\x00\x13 binary noise \xff\xfe\r\n", 20)));
    // Epoch 1 is lost: its RMC has a wrong checksum, its GGA none at all;
    // its VTG, without time, must not lend its speed to epoch 0.
    QList<QByteArray> broken = NmeaFixtures::lines(blocks.at(1));
    // Index 7 is the first digit of the time, just after "$GPRMC,". A 1 becomes 2 and anything
    // else becomes 1, so the digit really changes and the old checksum no longer fits.
    broken[0].replace(7, 1, broken.at(0).at(7) == '1' ? "2" : "1");
    // Cutting at the asterisk takes the line end away as well, so it is put back; otherwise the
    // VTG would run into this sentence.
    broken[1] = broken.at(1).left(broken.at(1).indexOf('*')) + '\n';
    QVERIFY(pty.feed(broken.join()));
    // Epoch 2 arrives in two writes, cut inside its RMC.
    QVERIFY(pty.feed(blocks.at(2).left(20)));
    // Lets the first part arrive on its own; the result does not depend on it.
    QTest::qWait(50);
    QVERIFY(pty.feed(blocks.at(2).mid(20)));
    // An overlong line without any sentence in it; its line end lets epoch 3 start on a fresh
    // line.
    QVERIFY(pty.feed(QByteArray(5000, 'A') + '\n'));
    for (int i = 3; i < blocks.size(); ++i)
        QVERIFY(pty.feed(blocks.at(i)));

    QTRY_COMPARE_WITH_TIMEOUT(positions.count(), 5, BusyMachine::TimeoutMs);
    // Time for a position that must not come.
    QTest::qWait(100);
    QCOMPARE(positions.count(), 5);
    // Maps each delivered position to its epoch: the third position, for example, is epoch 3, as
    // epoch 1 is missing.
    const int delivered[] = {0, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i)
        CHECKED(comparePosition(positions.at(i).first().value<QGeoPositionInfo>(), epochs.at(delivered[i])));
}

void TestSerialPositionSource::timeGoingBackIsLoggedOncePerStart()
{
    const QByteArray nmea = replayFor(m_fixtures, 8);
    QVERIFY(!nmea.isEmpty());
    const QVector<NmeaFixtures::Epoch> epochs = NmeaFixtures::readEpochs(nmea);
    const QList<QByteArray> blocks = epochBlocks(nmea);
    QCOMPARE(blocks.size(), 8);
    // Feeds the blocks from the first index up to, but not including, the second, and stops at the
    // first failed write.
    const auto feed = [&blocks](PtyPair &pty, int from, int to) {
        for (int i = from; i < to; ++i) {
            if (!pty.feed(blocks.at(i)))
                return false;
            QTest::qWait(5);
        }
        return true;
    };

    PtyPair pty;
    QVERIFY(pty.isReady());
    SerialPositionSource source(115200, pty.sourcePath());
    QSignalSpy positions(&source, &QGeoPositionInfoSource::positionUpdated);
    ThreadSafeMessages log;
    // Both %1 take the time of the last accepted epoch; %2 takes the earlier time that came after
    // it.
    const QString told = QStringLiteral("serialnmea: The receiver's time went back from %1 to %2: Qt's NMEA reader "
                                        "drops its positions until their time is later than %1");
    source.startUpdates();
    QVERIFY(feed(pty, 0, 4));
    QTRY_COMPARE_WITH_TIMEOUT(positions.count(), 4, BusyMachine::TimeoutMs);

    // The walk replayed once more: dropped, and said once; then the walk goes on.
    QVERIFY(feed(pty, 0, 4));
    // Epochs 4 and 5 are later than epoch 3, the last one accepted, so they pass and the count
    // goes from 4 to 6.
    QVERIFY(feed(pty, 4, 6));
    QTRY_COMPARE_WITH_TIMEOUT(positions.count(), 6, BusyMachine::TimeoutMs);
    QCOMPARE(log.all(), QStringList{told.arg(epochs.at(3).time.toString(Qt::ISODate),
                                             epochs.at(0).time.toString(Qt::ISODate))});

    // Started again, the source says it again.
    source.stopUpdates();
    source.startUpdates();
    // Epochs 1 and 2 are both older than epoch 5, so neither is delivered and one message covers
    // the two; epochs 6 and 7 then bring the count to 8. The last accepted time therefore outlives
    // a stop and a start.
    QVERIFY(feed(pty, 1, 3));
    QVERIFY(feed(pty, 6, 8));
    QTRY_COMPARE_WITH_TIMEOUT(positions.count(), 8, BusyMachine::TimeoutMs);
    QCOMPARE(log.all().size(), 2);
    QCOMPARE(log.all().last(), told.arg(epochs.at(5).time.toString(Qt::ISODate),
                                        epochs.at(1).time.toString(Qt::ISODate)));
    for (int i = 0; i < 8; ++i)
        CHECKED(comparePosition(positions.at(i).first().value<QGeoPositionInfo>(), epochs.at(i)));
}

void TestSerialPositionSource::unpluggedReceiverStopsRecordingOnce()
{
    const QByteArray nmea = replayFor(m_fixtures, 3);
    QVERIFY(!nmea.isEmpty());
    SerialRecordingFixture serial;
    QVERIFY(serial.sourceChosen);
    RecordingFixture &fixture = serial.recording;
    PtyPair &pty = serial.pty;
    LocationManager *manager = serial.manager();
    manager->startTracking();
    manager->startRecording(&fixture.track);
    // Connected after recording has begun, so the count covers only what happens from here on.
    QSignalSpy errors(manager, &AbstractLocationManager::locationError);

    QVERIFY(pty.feed(nmea));
    // The points must have arrived before the pair is ended, or the number stored at the end would
    // depend on timing.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.pointsInMemory(), 3, BusyMachine::TimeoutMs);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^serialnmea: The receiver's port failed")));
    pty.kill();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, BusyMachine::TimeoutMs);
    // The 1 in the text is the value of QGeoPositionInfoSource::ClosedError, which the source
    // itself must report below.
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("GPS error: 1. Make sure that GPS and Location Services are enabled and setup correctly."));
    QVERIFY(!manager->isRecording());
    QVERIFY(!manager->isTracking());
    auto *source = manager->findChild<SerialPositionSource *>();
    QCOMPARE(source->error(), QGeoPositionInfoSource::ClosedError);

    // Quiet afterwards: no second error, no busy loop on the dead port.
    const qint64 before = processorTimeMs();
    // A loop spinning on the dead port would use close to 500 ms of processor time in this wait;
    // the limit of 150 ms leaves room for ordinary work.
    QTest::qWait(500);
    QCOMPARE(errors.count(), 1);
    QVERIFY2(processorTimeMs() - before < 150, "the process keeps working after the error");

    // Starting again on the closed port says why nothing comes, and again stops.
    manager->startTracking();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 2, BusyMachine::TimeoutMs);
    QCOMPARE(errors.last().first(), errors.first().first());
    QVERIFY(!manager->isTracking());
    // Time for an error that must not come.
    QTest::qWait(100);
    QCOMPARE(errors.count(), 2);

    // The failure must not cost points that had already come in: all three are read back from
    // storage, with their times in the fourth column.
    const QStringList stored = fixture.storedPoints();
    QCOMPARE(stored.size(), 3);
    const QVector<NmeaFixtures::Epoch> epochs = NmeaFixtures::readEpochs(nmea);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(stored.at(i).section(QLatin1Char('|'), 3, 3).toLongLong(), epochs.at(i).time.toMSecsSinceEpoch());
}

// Chooses the serial source a second time without letting the event loop run in between, then
// checks that two fixes still arrive as two updates.
void TestSerialPositionSource::sameReceiverCanBeChosenAgain()
{
    SerialRecordingFixture serial;
    QVERIFY(serial.sourceChosen);
    LocationManager *manager = serial.manager();
    // The settings page applied once more: the old source still exists until the event loop runs.
    QVERIFY(manager->setGeoSource(QStringLiteral("serial_device")));

    QSignalSpy updates(manager, &AbstractLocationManager::locationUpdated);
    manager->startTracking();
    const QByteArray nmea = replayFor(m_fixtures, 2);
    QVERIFY(serial.pty.feed(nmea));
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 2, BusyMachine::TimeoutMs);
}

// Supplies the application object that the event loop needs, on which the waits and the serial
// port's notifications depend.
QTEST_MAIN(TestSerialPositionSource)
#include "tst_serialpositionsource.moc"
