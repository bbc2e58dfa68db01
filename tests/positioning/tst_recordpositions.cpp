// Crash safety of recording: the headless recorder fed by an HTTP client or a
// serial replay is killed with SIGKILL at a random moment; the database must
// pass SQLite's integrity check and hold exactly the points acknowledged (or
// one more, whose answer was on its way), or a gap-free prefix of the fixes,
// and the track's stored distance and duration must be those of its stored
// points. Ended with SIGTERM while another program holds the database, it
// loses no position that came before the signal; killed with SIGKILL while
// the database is held, neither: the next run stores the positions the
// database had refused, kept in a file beside it, once.

#include "BusyMachine.h"
#include "HeldDatabase.h"
#include "NmeaFixtures.h"
#include "PtyPair.h"

#include <QFileInfo>
#include <QGeoCoordinate>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

/// A port nobody listens on at the moment.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

/// Runs the sqlite3 program on @p database with @p sql; its output without the last line end.
QString sqlite3Output(const QString &database, const QString &sql)
{
    QProcess process;
    process.start(QStringLiteral(SQLITE3_PROGRAM), {database, sql});
    process.waitForFinished(BusyMachine::TimeoutMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

/**
 * What keeps the one track of @p database from being stored with the distance
 * and duration of its stored points (as far as the database keeps six digits);
 * empty when nothing does.
 */
QString figuresProblem(const QString &database)
{
    const QStringList points = sqlite3Output(database, QStringLiteral("SELECT tp_lat, tp_lon, tp_time FROM TRACK_POINT "
                                                                "ORDER BY tp_time, tp_id"))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    double distance = 0;
    qint64 first = 0;
    qint64 last = 0;
    QGeoCoordinate previous;
    for (const QString &point : points) {
        const QStringList columns = point.split(QLatin1Char('|'));
        const QGeoCoordinate here(columns.value(0).toDouble(), columns.value(1).toDouble());
        last = columns.value(2).toLongLong();
        if (previous.isValid())
            distance += previous.distanceTo(here);
        else
            first = last;
        previous = here;
    }
    const QStringList stored =
        sqlite3Output(database, QStringLiteral("SELECT track_distance, track_duration FROM TRACKS")).split(QLatin1Char('|'));
    if (stored.size() != 2
        || qAbs(stored.at(0).toDouble() - distance) > 1e-5 * qMax(1.0, distance) + 0.01
        || stored.at(1).toLongLong() != last - first)
        return QStringLiteral("%1 points of %2 m in %3 ms stored as %4")
            .arg(points.size())
            .arg(distance, 0, 'f', 2)
            .arg(last - first)
            .arg(stored.join(QLatin1String(" m in ")));
    return QString();
}

/// The recorder, started on @p folder with the filter off; null when it does not begin recording.
std::unique_ptr<QProcess> startRecorder(const QString &folder, const QString &source, const QString &port)
{
    auto recorder = std::make_unique<QProcess>();
    recorder->setProcessChannelMode(QProcess::SeparateChannels);
    recorder->start(QStringLiteral(RECORD_POSITIONS_PROGRAM),
                    {QStringLiteral("--min-distance"), QStringLiteral("0"), QStringLiteral("--min-interval"),
                     QStringLiteral("0"), folder, source, port});
    while (recorder->waitForReadyRead(BusyMachine::TimeoutMs)) {
        if (recorder->readAllStandardOutput().contains("Recording into track"))
            return recorder;
    }
    qWarning() << "The recorder did not start:" << recorder->readAllStandardError();
    return nullptr;
}

/// Sends one position request on @p socket, connecting it first; whether it went out.
bool writePosition(QTcpSocket &socket, quint16 port, int index)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(BusyMachine::TimeoutMs))
        return false;
    socket.write(QStringLiteral("GET /?lat=%1&lon=%2&ts=%3 HTTP/1.1\r\n\r\n")
                     .arg(48.2 + index * 1e-4)
                     .arg(16.3 + index * 1e-4)
                     .arg(1622541600 + index)
                     .toLatin1());
    return socket.waitForBytesWritten(BusyMachine::TimeoutMs);
}

/// Whether the answer on @p socket, read to its end, says "ok".
bool answeredOk(QTcpSocket &socket)
{
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(BusyMachine::TimeoutMs))
        reply += socket.readAll();
    reply += socket.readAll();
    return reply.endsWith("{\"result\":\"ok\"}");
}

/// Sends one position request on a new connection; whether the answer says "ok".
bool sendPosition(quint16 port, int index)
{
    QTcpSocket socket;
    return writePosition(socket, port, index) && answeredOk(socket);
}

/// The recorder fed over HTTP on a free port, recording into a new database in a folder of its own.
struct HttpRecording
{
    QTemporaryDir folder;
    quint16 port = freePort();
    /// Null when it did not begin recording.
    std::unique_ptr<QProcess> recorder =
        startRecorder(folder.path(), QStringLiteral("webserver_source"), QString::number(port));

    QString database() const { return folder.filePath(QStringLiteral("maindb.sqlite")); }
};

} // namespace

class TestRecordPositions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWhileFedOverHttp_data();
    void killedWhileFedOverHttp();
    void killedWhileFedBySerialReplay_data();
    void killedWhileFedBySerialReplay();
    void terminationStopsCleanly_data();
    void terminationStopsCleanly();
    void totalsTheDatabaseRefusesAreAFailure();
    void terminationWithTheDatabaseHeldLosesNoPosition();
    void killedWhileTheDatabaseIsHeldLosesNoPosition();
};

void TestRecordPositions::killedWhileFedOverHttp_data()
{
    QTest::addColumn<quint32>("seed");
    for (int round = 0; round < 3; ++round) {
        const quint32 seed = QRandomGenerator::global()->generate();
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestRecordPositions::killedWhileFedOverHttp()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    HttpRecording recording;
    QVERIFY(recording.recorder);
    const quint16 port = recording.port;
    QProcess *recorder = recording.recorder.get();

    int acknowledged = 0;
    // Each point is a transaction of its own on the disk: a few dozen milliseconds.
    const int requests = random.bounded(3, 25);
    for (int i = 0; i < requests; ++i)
        acknowledged += sendPosition(port, i);
    QCOMPARE(acknowledged, requests);

    // One request in flight, the kill at a random moment of its way.
    QTcpSocket inFlight;
    inFlight.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(inFlight.waitForConnected(BusyMachine::TimeoutMs));
    inFlight.write(QStringLiteral("GET /?lat=1&lon=1&ts=%1 HTTP/1.1\r\n\r\n").arg(1622541600 + requests).toLatin1());
    inFlight.waitForBytesWritten(BusyMachine::TimeoutMs);
    QThread::usleep(random.bounded(3000));
    recorder->kill();
    QVERIFY(recorder->waitForFinished(BusyMachine::TimeoutMs));
    if (inFlight.waitForReadyRead(BusyMachine::TimeoutMs) && inFlight.readAll().endsWith("{\"result\":\"ok\"}"))
        ++acknowledged;

    const QString database = recording.database();
    QCOMPARE(sqlite3Output(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const int stored = sqlite3Output(database, QStringLiteral("SELECT count(*) FROM TRACK_POINT")).toInt();
    QVERIFY2(stored == acknowledged || stored == acknowledged + 1,
             qPrintable(QStringLiteral("%1 stored, %2 acknowledged").arg(stored).arg(acknowledged)));
    const QString figures = figuresProblem(database);
    QVERIFY2(figures.isEmpty(), qPrintable(figures));
}

void TestRecordPositions::killedWhileFedBySerialReplay_data()
{
    killedWhileFedOverHttp_data();
}

void TestRecordPositions::killedWhileFedBySerialReplay()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QTemporaryDir folder;
    const QString gpx = folder.filePath(QStringLiteral("walk.gpx"));
    QVERIFY(NmeaFixtures::writeGpx(gpx, NmeaFixtures::walk(40, 1)));
    const QByteArray nmea = NmeaFixtures::gpsbabelNmea(gpx, folder.filePath(QStringLiteral("walk.nmea")));
    QVERIFY2(!nmea.isEmpty(), "gpsbabel failed");
    const QVector<NmeaFixtures::Epoch> epochs = NmeaFixtures::readEpochs(nmea);
    const QList<QByteArray> lines = NmeaFixtures::lines(nmea);

    PtyPair pty;
    QVERIFY(pty.isReady());
    std::unique_ptr<QProcess> recorder = startRecorder(folder.filePath(QStringLiteral("db")),
                                                       QStringLiteral("serial_device"), pty.sourcePath());
    QVERIFY(recorder);

    // Line by line, the kill after a random one of them.
    const int killAfter = random.bounded(8, lines.size());
    for (int i = 0; i < killAfter; ++i) {
        QVERIFY(pty.feed(lines.at(i)));
        QThread::usleep(random.bounded(2000));
    }
    recorder->kill();
    QVERIFY(recorder->waitForFinished(BusyMachine::TimeoutMs));

    const QString database = folder.filePath(QStringLiteral("db/maindb.sqlite"));
    QCOMPARE(sqlite3Output(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const QStringList times =
        sqlite3Output(database, QStringLiteral("SELECT tp_time FROM TRACK_POINT ORDER BY tp_id")).split(QLatin1Char('\n'),
                                                                                               Qt::SkipEmptyParts);
    QVERIFY2(times.size() <= killAfter / 4 + 1, qPrintable(QStringLiteral("%1 points").arg(times.size())));
    for (int i = 0; i < times.size(); ++i)
        QCOMPARE(times.at(i).toLongLong(), epochs.at(i).time.toMSecsSinceEpoch());
    const QString figures = figuresProblem(database);
    QVERIFY2(figures.isEmpty(), qPrintable(figures));
}

void TestRecordPositions::terminationStopsCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestRecordPositions::terminationStopsCleanly()
{
    QFETCH(int, signalNumber);
    HttpRecording recording;
    QVERIFY(recording.recorder);
    const quint16 port = recording.port;
    QProcess *recorder = recording.recorder.get();
    for (int i = 0; i < 3; ++i)
        QVERIFY(sendPosition(port, i * 100));
    QCOMPARE(::kill(pid_t(recorder->processId()), signalNumber), 0);
    QVERIFY(recorder->waitForFinished(BusyMachine::TimeoutMs));
    QCOMPARE(recorder->exitStatus(), QProcess::NormalExit);
    QCOMPARE(recorder->exitCode(), 0);
    QVERIFY(recorder->readAllStandardOutput().contains("Recorded 3 points"));

    // The track's totals are stored with it.
    const QString database = recording.database();
    const QStringList totals = sqlite3Output(database, QStringLiteral("SELECT track_duration, track_distance FROM TRACKS")).split(QLatin1Char('|'));
    QCOMPARE(totals.size(), 2);
    QCOMPARE(totals.at(0).toLongLong(), 200000);
    QVERIFY(totals.at(1).toDouble() > 2000);
}

void TestRecordPositions::totalsTheDatabaseRefusesAreAFailure()
{
    HttpRecording recording;
    QVERIFY(recording.recorder);
    const quint16 port = recording.port;
    QProcess *recorder = recording.recorder.get();
    QVERIFY(sendPosition(port, 0));
    QVERIFY(sendPosition(port, 100));
    const QString database = recording.database();
    sqlite3Output(database, QStringLiteral("CREATE TRIGGER refused BEFORE UPDATE ON TRACKS BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    recorder->terminate();
    QVERIFY(recorder->waitForFinished(BusyMachine::TimeoutMs));
    QCOMPARE(recorder->exitStatus(), QProcess::NormalExit);
    QCOMPARE(recorder->exitCode(), 1);
    QVERIFY(recorder->readAllStandardError().contains("Cannot store the totals of track"));
    QVERIFY(!recorder->readAllStandardOutput().contains("Recorded"));
    // The points are stored all the same, as they came.
    QCOMPARE(sqlite3Output(database, QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT")), QStringLiteral("2"));
}

void TestRecordPositions::terminationWithTheDatabaseHeldLosesNoPosition()
{
    HttpRecording recording;
    QVERIFY(recording.recorder);
    QVERIFY(sendPosition(recording.port, 0));
    const QString database = recording.database();

    // Another program holds the database for a few seconds, past the signal; the end's last store waits for it.
    HeldDatabase held(database, std::chrono::seconds(4));
    QVERIFY(held.isHeld());
    // Two positions one after the other, and the signal a moment after the second, their answers unread.
    QTcpSocket sockets[2];
    for (int i = 0; i < 2; ++i)
        QVERIFY(writePosition(sockets[i], recording.port, (i + 1) * 100));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    QCOMPARE(::kill(pid_t(recording.recorder->processId()), SIGTERM), 0);
    QVERIFY(recording.recorder->waitForFinished(BusyMachine::TimeoutMs));
    QCOMPARE(recording.recorder->exitStatus(), QProcess::NormalExit);
    QCOMPARE(recording.recorder->exitCode(), 0);
    QVERIFY(recording.recorder->readAllStandardOutput().contains("Recorded 3 points"));
    QVERIFY(answeredOk(sockets[0]));
    QVERIFY(answeredOk(sockets[1]));
    QVERIFY(held.waitForEnd(BusyMachine::TimeoutMs));

    // Every position, with the totals it gives.
    QCOMPARE(sqlite3Output(database, QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT")), QStringLiteral("3"));
    const QString figures = figuresProblem(database);
    QVERIFY2(figures.isEmpty(), qPrintable(figures));
    QCOMPARE(sqlite3Output(database, QStringLiteral("SELECT track_duration FROM TRACKS")), QStringLiteral("200000"));
}

void TestRecordPositions::killedWhileTheDatabaseIsHeldLosesNoPosition()
{
    HttpRecording recording;
    QVERIFY(recording.recorder);
    QVERIFY(sendPosition(recording.port, 0));
    const QString database = recording.database();
    const QString kept = database + QStringLiteral("-unstored");
    {
        // Three positions answered while another program holds the database, then the kill.
        HeldDatabase held(database);
        QVERIFY(held.isHeld());
        for (int i = 1; i < 4; ++i)
            QVERIFY(sendPosition(recording.port, i * 100));
        recording.recorder->kill();
        QVERIFY(recording.recorder->waitForFinished(BusyMachine::TimeoutMs));
    }
    QCOMPARE(sqlite3Output(database, QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT")), QStringLiteral("1"));
    QCOMPARE(QFileInfo(kept).permissions() & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // The next run stores them, says so, and leaves no file behind.
    std::unique_ptr<QProcess> next =
        startRecorder(recording.folder.path(), QStringLiteral("webserver_source"), QString::number(freePort()));
    QVERIFY(next);
    QCOMPARE(::kill(pid_t(next->processId()), SIGTERM), 0);
    QVERIFY(next->waitForFinished(BusyMachine::TimeoutMs));
    QCOMPARE(next->exitCode(), 0);
    QVERIFY(!QFile::exists(kept));
    QCOMPARE(sqlite3Output(database, QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING "
                                                    "(segment_id) WHERE track_id = 1")),
             QStringLiteral("4"));
    QCOMPARE(sqlite3Output(database, QStringLiteral("SELECT track_duration FROM TRACKS WHERE track_id = 1")),
             QStringLiteral("300000"));
}

QTEST_GUILESS_MAIN(TestRecordPositions)
#include "tst_recordpositions.moc"
