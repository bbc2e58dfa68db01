// The start of the real window under Xvfb with a file of unstored work beside
// the database whose records are whole but do not read: a kept track that
// counts 0x10000000 deleted points and a mark of stored records that counts
// as many numbers, among a note and a track that read. The program starts,
// stores what reads (the database holds the track, read back with sqlite3),
// tells what it stored and the work that was not done, then names the track
// that does not read in a message of its own, each answered with its button;
// the file goes, and the next start tells nothing. Bytes after the last record
// that frame none are named in that message too, by their count.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "MainWindowTestSupport.h"
#include "TrackManagerObject.h"
#include "UnstoredWorkFrames.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <NamedWork.h>
#include <UnstoredWork.h>

#include <QDataStream>
#include <QFile>
#include <QtPlugin>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

TrackPoint *pointAt(int step)
{
    return new TrackPoint(47.0 + step * 0.001, 8.0, 400, 1'700'000'000'000 + step * 60'000, 0, 0, 111.2f, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0, -1);
}

/// A track drawn as @p name, not stored yet, of two points; with one point deleted from it.
std::unique_ptr<GpsTrack> drawnTrack(const QString &name, qint64 time)
{
    auto track = std::make_unique<GpsTrack>(time, name);
    track->appendNewSegment();
    track->segments.last()->points << pointAt(0) << pointAt(1);
    track->deletedTrackPoints << pointAt(2);
    track->deletedTrackPoints.last()->id = 4'000'001;
    return track;
}

} // namespace

class TestMainWindowUnreadableWork : public MainWindowTest
{
    Q_OBJECT

    QString m_database;

    bool startKnown()
    {
        m_window = startKnownWindow(m_app, QStringLiteral("en"), 0);
        m_handler = m_window ? handlerOf(m_window) : nullptr;
        return m_window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        QVERIFY(startKnown());
        m_database = m_handler->getDatabaseManager()->databaseFilePath();
    }

    void init()
    {
        QVERIFY(keepAnInterface());
        bringToKnownState(m_window);
    }

    void cleanupTestCase() { m_app.reset(); }

    void workThatDoesNotReadIsNamedAndTheRestStored()
    {
        // What is kept is read at the start.
        QVERIFY(closeInterface());
        // What an earlier run kept as the program writes it.
        const std::unique_ptr<GpsTrack> route = drawnTrack(QStringLiteral("Route"), 1'700'000'000'000);
        const std::unique_ptr<GpsTrack> walk = drawnTrack(QStringLiteral("Walk"), 1'700'000'100'000);
        {
            UnstoredWork work(m_database);
            QVERIFY(work.keepNote(NamedWork::asWritten(QStringLiteral("Deleting tracks"))));
            QVERIFY(work.keepTrack(*route, NamedWork::asWritten(QStringLiteral("the route \"Route\""))));
            QVERIFY(work.keepTrack(*walk, NamedWork::asWritten(QStringLiteral("the route \"Walk\""))));
            // A mark of a record stored: the file holds it, and the note.
            work.trackStored(*walk);
            QVERIFY(work.keepTrack(*walk, NamedWork::asWritten(QStringLiteral("the route \"Walk\""))));
        }
        const QString unstored = m_database + QStringLiteral("-unstored");
        QFile file(unstored);
        QVERIFY(file.open(QIODevice::ReadOnly));
        UnstoredWorkFrames frames = UnstoredWorkFrames::of(file.readAll());
        file.close();
        // The note, the route, the walk, the mark, the walk again.
        QCOMPARE(frames.bodies.size(), 5);
        // Whole records with a count that the rest of each cannot hold: the route's deleted points, the mark's numbers.
        QByteArray deleted;
        QDataStream stream(&deleted, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_15);
        stream << quint32(1) << qint64(4'000'001);
        const int at = frames.bodies.at(1).indexOf(deleted);
        QVERIFY(at > 0);
        qToBigEndian<quint32>(0x10000000u, frames.bodies[1].data() + at);
        qToBigEndian<quint32>(0x10000000u, frames.bodies[3].data() + 9);
        // And after the last record, bytes that frame none: dropped unread, and named by their count.
        const QByteArray bytes = frames.bytes() + QByteArray(1500, 'x');
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();

        // The program starts, tells what it stored and what was not done, then names what does not read.
        QVERIFY(startKnown());
        CHECKED_INIT(QString problem, answerMessage(m_window,
            QStringLiteral("Stored what the last run of Ombrelin could not store:\n\u2022 the route \"Walk\""),
            MessageText::Begins));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        CHECKED(problem = answerMessage(m_window,
            QStringLiteral("Not done by the last run of Ombrelin, the database refused it:\n\u2022 Deleting tracks"),
            MessageText::Begins));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        CHECKED(problem = answerMessage(m_window,
            QStringLiteral("Kept by an earlier run of Ombrelin but unreadable in its file, and dropped:\n\u2022 the route "
                           "\"Route\"\n\u2022 1,500 bytes at the end of the file that do not read"),
            MessageText::Begins));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // What reads is stored, once, and listed.
        QCOMPARE(DatabaseTestSupport::sqlite3Rows(m_database, QStringLiteral("SELECT track_name FROM TRACKS ORDER BY track_name")),
                 QStringList{QStringLiteral("Walk")});
        QTRY_COMPARE(m_handler->getTrackManager()->count(), 1);
        QVERIFY(!QFile::exists(unstored));

        // Told once.
        QVERIFY(closeInterface());
        QVERIFY(startKnown());
        QVERIFY(!itemNamed(m_window, "messageDialog")->isVisible());
        QCOMPARE(DatabaseTestSupport::sqlite3Rows(m_database, QStringLiteral("SELECT COUNT(*) FROM TRACKS")),
                 QStringList{QStringLiteral("1")});
    }
};

QTEST_MAIN(TestMainWindowUnreadableWork)
#include "tst_mainwindowunreadablework.moc"
