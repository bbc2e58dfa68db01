// Recording while another program holds the database, in the real main window
// under Xvfb: positions are sent over HTTP to the program's own position
// server, the database is held by a real sqlite3 process in a write
// transaction and read back with sqlite3. Every position is answered at once
// and recorded, the window's thread never waits for the database meanwhile,
// and once the other program lets go the points and the track's figures are
// stored as without it, with no new position needed. A position sent just
// before the Stop button is recorded; points that a refused Stop kept are
// stored by themselves once the database is free. A "New segment" that the
// database refuses leaves no segment behind, holds the window no longer than
// its wait of 200 ms with the waits the program runs with, and the next one
// records into exactly one new segment.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "HoldWatch.h"
#include "JoiningThread.h"
#include "MainWindowTestSupport.h"
#include "RecordingTestSupport.h"
#include "TrackManagerObject.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <LocationManager.h>
#include <PendingWrites.h>
#include <TrackSegment.h>

#include <QFile>
#include <QGeoCoordinate>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QtPlugin>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace std::chrono_literals;

namespace {

/// The longest the window's thread may be held while positions come and the database is held, in
/// milliseconds at a quiet machine: the work of a few positions, no wait for the database.
constexpr qint64 HoldBound = 1000;
/// How long the window's thread may wait for a database another program holds, in milliseconds: the
/// program's promise, whatever its waits are set to.
constexpr qint64 WindowLockWait = 200;
/// The work of a press of the record button and of its message beside that wait, at a quiet machine; a
/// busy machine slows the work, not the wait.
constexpr qint64 PressWork = 150;

} // namespace

class TestMainWindowHeldRecording : public MainWindowTest
{
    Q_OBJECT

    quint16 m_port = 0;
    QString m_database;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    LocationManager *location() const { return m_handler->getLocationManager(); }
    QQuickItem *options() const { return m_window->findChild<QQuickItem *>(QStringLiteral("recordingOptionsDialog")); }
    QStringList rows(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(m_database, sql); }

    int storedPoints(qint64 trackId) const { return RecordingTestSupport::storedPoints(m_database, trackId); }
    int segmentRows(qint64 trackId) const { return RecordingTestSupport::segmentRows(m_database, trackId); }
    /// The points of each stored segment of track @p trackId, in segment order.
    QStringList pointsPerSegment(qint64 trackId) const
    {
        return rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM TRACK_POINT p WHERE p.segment_id = s.segment_id) "
                                   "FROM TRACK_SEGMENT s WHERE track_id = %1 ORDER BY seg_time, segment_id")
                        .arg(trackId));
    }
    int pointsInMemory(const GpsTrack *track) const
    {
        int points = 0;
        for (const TrackSegment *segment : track->segments)
            points += segment->points.size();
        return points;
    }

    /**
     * What keeps the stored figures of track @p trackId from being those of
     * its stored points, segment by segment (the distance as the database keeps
     * it, six digits); empty when nothing does.
     */
    QString figuresProblem(qint64 trackId) const
    {
        double distance = 0;
        qint64 duration = 0;
        for (const QString &segment :
             rows(QStringLiteral("SELECT segment_id FROM TRACK_SEGMENT WHERE track_id = %1").arg(trackId))) {
            QGeoCoordinate previous;
            qint64 first = -1;
            qint64 last = -1;
            for (const QString &point : rows(QStringLiteral("SELECT tp_lat, tp_lon, tp_time FROM TRACK_POINT WHERE "
                                                            "segment_id = %1 ORDER BY tp_time, tp_id")
                                                 .arg(segment))) {
                const QStringList columns = point.split(QLatin1Char('|'));
                const QGeoCoordinate here(columns.value(0).toDouble(), columns.value(1).toDouble());
                if (previous.isValid())
                    distance += previous.distanceTo(here);
                previous = here;
                last = columns.value(2).toLongLong();
                if (first < 0)
                    first = last;
            }
            duration += last - first;
        }
        const QStringList stored =
            rows(QStringLiteral("SELECT track_distance, track_duration FROM TRACKS WHERE track_id = %1").arg(trackId))
                .value(0)
                .split(QLatin1Char('|'));
        if (stored.size() != 2 || qAbs(stored.at(0).toDouble() - distance) > 1e-5 * qMax(1.0, distance)
            || stored.at(1).toLongLong() != duration)
            return QStringLiteral("stored %1 for points of %2 m in %3 ms").arg(stored.join(QLatin1String(" m in ")))
                .arg(distance, 0, 'f', 1)
                .arg(duration);
        return QString();
    }

    bool sendPosition(int step) { return RecordingTestSupport::sendPosition(m_port, step); }

    /// Whether a write of @p track that the database refused waits for its next retry (the window's, the recording's).
    bool retryPending(const GpsTrack *track) const
    {
        const QList<PendingWrites *> retries = m_handler->findChildren<PendingWrites *>();
        return std::any_of(retries.cbegin(), retries.cend(), [track](const PendingWrites *r) { return r->isPending(track); });
    }

    /**
     * The stored points of @p track once it has @p points of them, or once no
     * retry of its refused writes waits any more: nothing else stores them
     * then, and a wait for more could only run out.
     */
    int storedOnceRetried(const GpsTrack *track, int points) const
    {
        int stored = 0;
        (void)QTest::qWaitFor([&] {
            // Asked first: a retry that ends after the count has stored what the count missed.
            const bool settled = !retryPending(track);
            stored = storedPoints(track->dbRowId());
            return stored == points || settled;
        }, BusyMachine::TimeoutMs);
        return stored;
    }

    /// The record button while nothing records; with a current track, @p choice in the options.
    void pressRecord(const char *choice)
    {
        QVERIFY(!location()->isRecording());
        const bool ask = tracks()->getCurrentTrack() != nullptr;
        CHECKED(click(item("recordButton")));
        if (ask) {
            QTRY_VERIFY(options()->isVisible());
            QQuickItem *button = itemNamed(m_window, choice, options());
            QVERIFY(waitUntilSettled(button));
            CHECKED(click(button));
            QTRY_VERIFY(!options()->isVisible());
        }
    }

    /// Records into a new track and sends it @p positions positions, all stored; the track.
    GpsTrack *recordNewTrack(int positions)
    {
        CHECKED_OR_RETURN({}, pressRecord("newTrackButton"));
        if (!QTest::qWaitFor([this] { return location()->isRecording(); }, BusyMachine::TimeoutMs))
            return nullptr;
        GpsTrack *track = tracks()->getCurrentTrack();
        for (int step = 0; track && step < positions; ++step) {
            if (!sendPosition(step))
                return nullptr;
        }
        if (!track || !QTest::qWaitFor([&] { return storedPoints(track->dbRowId()) == positions; }, BusyMachine::TimeoutMs))
            return nullptr;
        return track;
    }

    void pressStop()
    {
        QVERIFY(location()->isRecording());
        CHECKED(click(item("recordButton")));
        QTRY_VERIFY(!location()->isRecording());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        m_port = RecordingTestSupport::recordFromServer(GlobalSettings::getInstance());
        QVERIFY(m_port);
        QVERIFY(startMainWindow());
        m_database = m_handler->getDatabaseManager()->databaseFilePath();
    }

    void init()
    {
        CHECKED(bringToKnownState(m_window));
        if (location()->isRecording())
            CHECKED(pressStop());
    }

    void cleanupTestCase() { m_app.reset(); }

    void positionsAreAnsweredAtOnceAndStoredOnceTheDatabaseIsFree()
    {
        CHECKED_INIT(GpsTrack *track, recordNewTrack(2));
        QVERIFY(track);
        const qint64 id = track->dbRowId();

        auto held = std::make_unique<HeldDatabase>(m_database);
        QVERIFY(held->isHeld());
        {
            // Longer than the work of a position may hold the window: a store that waited as the
            // window's writes may would show, however briefly they wait.
            const DatabaseManager::LockWaits before = DatabaseManager::lockWaits();
            const LockWaitsForTest waits(before.running, before.ending, std::chrono::milliseconds(10 * HoldBound));
            // The program's own clock: how long its window's thread was kept from its events.
            HoldWatch holds;
            for (int step = 2; step < 6; ++step)
                QVERIFY(sendPosition(step));
            const qint64 longest = holds.longestHold();
            const qreal slowdown = holds.slowdown();
            qInfo("longest hold of the window's thread: %lld ms, at a slowdown of %.2f", longest, slowdown);
            QVERIFY2(longest < qint64(HoldBound * slowdown),
                     qPrintable(QStringLiteral("the window's thread was held %1 ms at a slowdown of %2")
                                    .arg(longest)
                                    .arg(slowdown, 0, 'f', 2)));
        }
        // Recorded, and kept for the database.
        QCOMPARE(pointsInMemory(track), 6);
        QCOMPARE(storedPoints(id), 2);
        QVERIFY(!item("messageDialog")->isVisible());

        // The other program lets go: with no new position, the points and the figures are stored, by the
        // retry that waits for it.
        QVERIFY2(retryPending(track), "the refused points wait for no retry");
        held.reset();
        QCOMPARE(storedOnceRetried(track, 6), 6);
        QCOMPARE(segmentRows(id), 1);
        QString problem = figuresProblem(id);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(rows(QStringLiteral("SELECT track_duration FROM TRACKS WHERE track_id = %1").arg(id)),
                 QStringList{QStringLiteral("300000")});

        // The Stop button stores the track as always.
        CHECKED(pressStop());
        QCOMPARE(storedPoints(id), 6);
        QCOMPARE(segmentRows(id), 1);
        problem = figuresProblem(id);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void aPositionSentJustBeforeTheStopIsRecorded()
    {
        CHECKED_INIT(GpsTrack *track, recordNewTrack(1));
        QVERIFY(track);
        const qint64 id = track->dbRowId();

        auto held = std::make_unique<HeldDatabase>(m_database);
        QVERIFY(held->isHeld());
        // Another device sends two positions, and the user presses Stop a moment after the second.
        QPointer<QQuickItem> recordButton = item("recordButton");
        bool answered[2] = {false, false};
        JoiningThread device([&] {
            QTcpSocket sockets[2];
            for (int i = 0; i < 2; ++i) {
                sockets[i].connectToHost(QHostAddress::LocalHost, m_port);
                if (!sockets[i].waitForConnected(BusyMachine::TimeoutMs))
                    return;
                sockets[i].write(QStringLiteral("GET %1 HTTP/1.1\r\n\r\n").arg(RecordingTestSupport::positionPath(i + 1)).toLatin1());
                sockets[i].waitForBytesWritten(BusyMachine::TimeoutMs);
            }
            // The user's moment between seeing the position sent and pressing Stop.
            std::this_thread::sleep_for(1s);
            QMetaObject::invokeMethod(qApp, [recordButton] {
                if (recordButton)
                    CHECKED(click(recordButton));
            }, Qt::QueuedConnection);
            for (int i = 0; i < 2; ++i) {
                QByteArray reply;
                while (sockets[i].state() == QAbstractSocket::ConnectedState
                       && sockets[i].waitForReadyRead(BusyMachine::TimeoutMs))
                    reply += sockets[i].readAll();
                answered[i] = (reply + sockets[i].readAll()).endsWith("{\"result\":\"ok\"}");
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(!location()->isRecording(), BusyMachine::TimeoutMs);
        device.join();
        QVERIFY(answered[0] && answered[1]);
        // Stop could not store it: it says so, and keeps the track with both positions.
        CHECKED_INIT(const QString messageProblem,
                     answerMessage(m_window, QStringLiteral("is kept"), MessageText::Contains, NextMessage::None));
        QVERIFY2(messageProblem.isEmpty(), qPrintable(messageProblem));
        QCOMPARE(pointsInMemory(track), 3);
        QCOMPARE(storedPoints(id), 1);

        // Once the other program lets go, recording on into the track stores it with both.
        held.reset();
        CHECKED(pressRecord("continueTrackButton"));
        QTRY_VERIFY(location()->isRecording());
        QCOMPARE(storedPoints(id), 3);
        CHECKED(pressStop());
        QCOMPARE(storedPoints(id), 3);
        const QString problem = figuresProblem(id);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void pointsKeptByARefusedStopAreStoredOnceTheDatabaseIsFree()
    {
        CHECKED_INIT(GpsTrack *track, recordNewTrack(2));
        QVERIFY(track);
        const qint64 id = track->dbRowId();
        auto held = std::make_unique<HeldDatabase>(m_database);
        QVERIFY(held->isHeld());
        for (int step = 2; step < 7; ++step)
            QVERIFY(sendPosition(step));
        // Stop cannot store them: the track is kept, and so are they, beside the database as well.
        CHECKED(pressStop());
        CHECKED_INIT(const QString messageProblem,
                     answerMessage(m_window, QStringLiteral("is kept"), MessageText::Contains, NextMessage::None));
        QVERIFY2(messageProblem.isEmpty(), qPrintable(messageProblem));
        QCOMPARE(storedPoints(id), 2);
        const QString kept = m_database + QStringLiteral("-unstored");
        QVERIFY(QFile::exists(kept));
        QVERIFY2(retryPending(track), "the track that Stop could not store waits for no retry");

        // The other program lets go: with nothing more done, the track is stored whole, by the retry.
        held.reset();
        QCOMPARE(storedOnceRetried(track, 7), 7);
        QCOMPARE(segmentRows(id), 1);
        const QString problem = figuresProblem(id);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(!track->unsafedChanges());
        QVERIFY(!QFile::exists(kept));
        QVERIFY(!item("messageDialog")->isVisible());
    }

    void aRefusedNewSegmentLeavesNoSegment()
    {
        CHECKED_INIT(GpsTrack *track, recordNewTrack(2));
        QVERIFY(track);
        const qint64 id = track->dbRowId();
        CHECKED(pressStop());
        QCOMPARE(pointsPerSegment(id), QStringList{QStringLiteral("2")});

        {
            HeldDatabase held(m_database);
            QVERIFY(held.isHeld());
            // With the waits the program runs with: the window's thread waits for the held
            // database no longer than it promises, on the program's own clock.
            HoldWatch holds;
            CHECKED(pressRecord("newSegmentButton"));
            CHECKED_INIT(const QString messageProblem, answerMessage(m_window, QStringLiteral("Recording was not started"),
                                                                     MessageText::Contains, NextMessage::None));
            QVERIFY2(messageProblem.isEmpty(), qPrintable(messageProblem));
            const qint64 longest = holds.longestHold();
            const qreal slowdown = holds.slowdown();
            qInfo("longest hold of the window's thread: %lld ms, at a slowdown of %.2f", longest, slowdown);
            QVERIFY2(longest < WindowLockWait + qint64(PressWork * slowdown),
                     qPrintable(QStringLiteral("the window's thread was held %1 ms at a slowdown of %2")
                                    .arg(longest)
                                    .arg(slowdown, 0, 'f', 2)));
            QVERIFY(!location()->isRecording());
            QVERIFY(!item("recordButton")->property("checked").toBool());
            QCOMPARE(track->segments.size(), 1);
            QVERIFY(held.release());
        }
        QCOMPARE(pointsPerSegment(id), QStringList{QStringLiteral("2")});

        // Again, with the database free: one new segment, with the points recorded into it.
        CHECKED(pressRecord("newSegmentButton"));
        QTRY_VERIFY(location()->isRecording());
        QCOMPARE(tracks()->getCurrentTrack(), track);
        for (int step = 10; step < 13; ++step)
            QVERIFY(sendPosition(step));
        QTRY_COMPARE_WITH_TIMEOUT(storedPoints(id), 5, BusyMachine::TimeoutMs);
        CHECKED(pressStop());
        QCOMPARE(pointsPerSegment(id), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(track->segments.size(), 2);
        const QString problem = figuresProblem(id);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_MAIN(TestMainWindowHeldRecording)
#include "tst_mainwindowheldrecording.moc"
