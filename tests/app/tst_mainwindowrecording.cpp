// Recording in the real main window as a new user meets it, under Xvfb. The
// position source is a serial receiver on a socat pair, fed the sentences
// that gpsbabel writes from a GPX walk. The record button starts a new track
// (at once, or after its metadata page); the positions the recording filter
// keeps are the stored TRACK_POINT rows (read with sqlite3) and the points of
// the exported GPX file (read with gpsbabel). Recording into the stored track
// adds no segment; a track the database refuses is not recorded. Live
// tracking uploads to the loopback server only while recording with its
// service enabled, at the upload interval of the moment; live polling starts
// and stops with its service; the window's status symbols follow both.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "NmeaFixtures.h"
#include "PtyPair.h"
#include "TrackManagerObject.h"

#include <AbstractLivePollingService.h>
#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <LocationManager.h>
#include <OnlineLivePollingService.h>
#include <OnlineLiveTrackingService.h>
#include <QQmlObjectListModel.h>
#include <TrackSegment.h>

#include <QDir>
#include <QGeoCoordinate>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>

#include <memory>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// The smallest distance in metres between two recorded points of these tests.
constexpr int minimumStep = 150;

/// One position: where and when.
struct Position
{
    double latitude;
    double longitude;
    qint64 time; // ms since the epoch, UTC

    QString text() const { return QStringLiteral("%1,%2 at %3").arg(latitude, 0, 'f', 7).arg(longitude, 0, 'f', 7).arg(time); }
};

/// Whether @p actual is @p expected, the coordinates to @p tolerance degrees.
bool samePositions(const QVector<Position> &actual, const QVector<Position> &expected, double tolerance, QString *why)
{
    if (actual.size() != expected.size()) {
        *why = QStringLiteral("%1 positions instead of %2").arg(actual.size()).arg(expected.size());
        return false;
    }
    for (int i = 0; i < actual.size(); ++i) {
        const Position &a = actual.at(i);
        const Position &e = expected.at(i);
        if (qAbs(a.latitude - e.latitude) > tolerance || qAbs(a.longitude - e.longitude) > tolerance || a.time != e.time) {
            *why = QStringLiteral("position %1 is %2 instead of %3").arg(i).arg(a.text(), e.text());
            return false;
        }
    }
    return true;
}

/// The points of the tracks in the GPX file @p path as gpsbabel reads them.
QVector<Position> gpsbabelTrackPoints(const QString &path)
{
    QProcess gpsbabel;
    gpsbabel.start(QStringLiteral(GPSBABEL_PROGRAM),
                   {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), path,
                    QStringLiteral("-o"), QStringLiteral("unicsv,utc=0"), QStringLiteral("-F"), QStringLiteral("-")});
    if (!gpsbabel.waitForFinished(BusyMachine::TimeoutMs) || gpsbabel.exitCode() != 0) {
        qWarning("gpsbabel failed: %s", gpsbabel.readAllStandardError().constData());
        return {};
    }
    const QStringList lines = QString::fromUtf8(gpsbabel.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    const QStringList header = lines.first().trimmed().split(QLatin1Char(','));
    const int latitude = header.indexOf(QStringLiteral("Latitude"));
    const int longitude = header.indexOf(QStringLiteral("Longitude"));
    const int date = header.indexOf(QStringLiteral("Date"));
    const int time = header.indexOf(QStringLiteral("Time"));
    QVector<Position> points;
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = line.trimmed().split(QLatin1Char(','));
        QDateTime when = QDateTime::fromString(fields.value(date) + QLatin1Char(' ') + fields.value(time).left(8),
                                               QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        when.setTimeSpec(Qt::UTC);
        points.append({fields.value(latitude).toDouble(), fields.value(longitude).toDouble(), when.toMSecsSinceEpoch()});
    }
    return points;
}

} // namespace

class TestMainWindowRecording : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    PtyPair m_receiver;
    LoopbackHttpServer m_server;
    /// The walk the receiver reports, fed piece by piece.
    QVector<NmeaFixtures::Fix> m_walk = NmeaFixtures::walk(120);
    int m_fed = 0;
    /// The track the first recording made.
    QPointer<GpsTrack> m_firstTrack;
    /// The last position recorded since recording started; invalid before the first.
    QGeoCoordinate m_lastRecorded;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    LocationManager *location() const { return m_handler->getLocationManager(); }
    QString database() const { return m_handler->getDatabaseManager()->databaseFilePath(); }
    QQuickItem *recordButton() const { return item("recordButton"); }
    QQuickItem *options() const { return m_window->findChild<QQuickItem *>(QStringLiteral("recordingOptionsDialog")); }
    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }

    /// The stored points of the track with row id @p trackId, in recording order.
    QVector<Position> storedPoints(qint64 trackId) const
    {
        const QStringList rows = DatabaseTestSupport::sqlite3Rows(
            database(), QStringLiteral("SELECT tp_lat, tp_lon, tp_time FROM TRACK_POINT JOIN TRACK_SEGMENT "
                                       "USING (segment_id) WHERE track_id = %1 ORDER BY tp_id")
                            .arg(trackId));
        QVector<Position> points;
        for (const QString &row : rows) {
            const QStringList columns = row.split(QLatin1Char('|'));
            points.append({columns.value(0).toDouble(), columns.value(1).toDouble(), columns.value(2).toLongLong()});
        }
        return points;
    }

    int segmentRows(qint64 trackId) const
    {
        return DatabaseTestSupport::sqlite3Rows(
                   database(), QStringLiteral("SELECT COUNT(*) FROM TRACK_SEGMENT WHERE track_id = %1").arg(trackId))
            .value(0)
            .toInt();
    }

    /**
     * The receiver reports the next @p count fixes of the walk, as gpsbabel
     * writes them. Returns the epochs that recording keeps: the first since
     * recording started, then each at least the minimum distance from the
     * last one kept (the minimum interval is 0 here).
     */
    QVector<Position> feed(int count, bool recording = true)
    {
        const QVector<NmeaFixtures::Fix> fixes = m_walk.mid(m_fed, count);
        m_fed += count;
        const QString gpx = m_files.filePath(QStringLiteral("feed-%1.gpx").arg(m_fed));
        if (!NmeaFixtures::writeGpx(gpx, fixes))
            return {};
        const QByteArray nmea = NmeaFixtures::gpsbabelNmea(gpx, gpx + QStringLiteral(".nmea"));
        const QVector<NmeaFixtures::Epoch> epochs = NmeaFixtures::readEpochs(nmea);
        if (epochs.size() != fixes.size())
            return {};
        for (const QByteArray &line : NmeaFixtures::lines(nmea))
            m_receiver.feed(line);

        QVector<Position> kept;
        if (!recording)
            return kept;
        const double minimum = GlobalSettings::getInstance()->minGpsDistance();
        for (const NmeaFixtures::Epoch &epoch : epochs) {
            const QGeoCoordinate here(epoch.latitude, epoch.longitude);
            const double step = m_lastRecorded.isValid() ? m_lastRecorded.distanceTo(here) : minimum;
            // A step within a metre of the limit would make the fixture fragile, not the program wrong.
            if (m_lastRecorded.isValid() && minimum > 0 && qAbs(step - minimum) < 1.0) {
                qWarning("The walk has a step of %f m, too near the recording filter's %f m", step, minimum);
                return {};
            }
            if (step >= minimum) {
                kept.append({epoch.latitude, epoch.longitude, epoch.time.toMSecsSinceEpoch()});
                m_lastRecorded = here;
            }
        }
        return kept;
    }

    /// Presses the record button while nothing records; with a current track, takes @p choice in the options.
    void pressRecord(const char *choice = nullptr)
    {
        QVERIFY(!location()->isRecording());
        m_lastRecorded = QGeoCoordinate();
        CHECKED(click(recordButton()));
        if (choice) {
            QTRY_VERIFY(options()->isVisible());
            CHECKED(click(itemNamed(m_window, choice, options())));
            QTRY_VERIFY(!options()->isVisible());
        }
    }

    /// Stops the recording with the record button.
    void pressStop()
    {
        QVERIFY(location()->isRecording());
        CHECKED(click(recordButton()));
        QTRY_VERIFY(!location()->isRecording());
        QVERIFY(!recordButton()->property("checked").toBool());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        QVERIFY(m_receiver.isReady());
        QVERIFY(m_server.start());
        m_server.route(QStringLiteral("/"), LoopbackHttpServer::Response::withBody("text/plain", "ok"));
        m_server.route(QStringLiteral("/poll"), LoopbackHttpServer::Response::withBody("application/json", "[]"));
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_fadeOutMainMenus(false);
        settings->set_showMetadataPageOnCreateNewTrack(false);
        settings->set_gpsSource(QStringLiteral("serial_device"));
        settings->set_gpsCOMPort(m_receiver.sourcePath());
        // The walk's fixes are 5 s apart: the distance decides. A request
        // interval above 0 would also make the source skip sentences fed at once.
        settings->set_minGpsDistance(minimumStep);
        settings->set_minGpsInterval(0);
        QVERIFY(startMainWindow());
        QCOMPARE(tracks()->count(), 0);
    }

    void newTrackRecordsWhatTheFilterKeeps()
    {
        QQuickItem *button = recordButton();
        QVERIFY(button->isVisible());
        CHECKED(pressRecord());
        QTRY_VERIFY(location()->isRecording());
        QVERIFY(button->property("checked").toBool());
        QVERIFY(location()->isTracking());
        QCOMPARE(tracks()->count(), 1);
        GpsTrack *track = tracks()->getCurrentTrack();
        QVERIFY(track);
        QVERIFY(track->dbRowId() > 0);
        QVERIFY(track->loaded());
        QCOMPARE(segmentRows(track->dbRowId()), 1);
        m_firstTrack = track;

        const QVector<Position> kept = feed(16);
        QVERIFY2(kept.size() > 3 && kept.size() < 16, "the filter keeps some fixes, not all");
        QString why;
        QVERIFY2(QTest::qWaitFor([&] { return samePositions(storedPoints(track->dbRowId()), kept, 1e-7, &why); }, BusyMachine::TimeoutMs),
                 qPrintable(why));
        CHECKED(pressStop());
        // The stop stored the track's figures.
        QVERIFY(DatabaseTestSupport::sqlite3Rows(database(), QStringLiteral("SELECT track_distance FROM TRACKS WHERE track_id = %1")
                                                                 .arg(track->dbRowId()))
                    .value(0)
                    .toDouble()
                > (kept.size() - 1) * minimumStep);

        // The exported file holds the same points, for another program.
        const QString exported = m_files.filePath(QStringLiteral("recorded.gpx"));
        QSignalSpy exportFinished(tracks(), &TrackManagerObject::trackExportFinished);
        tracks()->exportTracks(track, exported, QStringLiteral("gpx"));
        QVERIFY(exportFinished.wait(BusyMachine::TimeoutMs));
        QCOMPARE(exportFinished.first().first().toBool(), false);
        QVERIFY2(samePositions(gpsbabelTrackPoints(exported), kept, 1e-6, &why), qPrintable(why));
    }

    void recordingIntoTheStoredTrackAddsNoSegment()
    {
        GpsTrack *track = tracks()->getCurrentTrack();
        QVERIFY(track);
        const QVector<Position> before = storedPoints(track->dbRowId());
        const int selected = tracks()->selectedIndex();

        CHECKED(pressRecord("continueTrackButton"));
        QTRY_VERIFY(location()->isRecording());
        QVERIFY(recordButton()->property("checked").toBool());
        QCOMPARE(tracks()->getCurrentTrack(), track);
        QCOMPARE(tracks()->count(), 1);
        QCOMPARE(tracks()->selectedIndex(), selected);
        QCOMPARE(segmentRows(track->dbRowId()), 1);
        QCOMPARE(track->segments.size(), 1);

        const QVector<Position> kept = feed(8);
        QVERIFY(!kept.isEmpty());
        QString why;
        QVERIFY2(QTest::qWaitFor([&] { return samePositions(storedPoints(track->dbRowId()), before + kept, 1e-7, &why); }, BusyMachine::TimeoutMs),
                 qPrintable(why));
        CHECKED(pressStop());
        QCOMPARE(segmentRows(track->dbRowId()), 1);
    }

    void newTrackGoesThroughItsMetadataPageFirst()
    {
        GlobalSettings::getInstance()->set_showMetadataPageOnCreateNewTrack(true);
        GpsTrack *older = tracks()->getCurrentTrack();
        const int listed = tracks()->count();

        // Cancelled on its page: nothing is stored or recorded.
        CHECKED(pressRecord("newTrackButton"));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *view = nullptr;
        QTRY_VERIFY((view = item("trackMetadataView")) != nullptr);
        QVERIFY(!location()->isRecording());
        QVERIFY(!recordButton()->property("checked").toBool());
        CHECKED(click(itemNamed(m_window, "trackCancelButton", view)));
        QTRY_VERIFY(pagesAt(1));
        QVERIFY(!location()->isRecording());
        QCOMPARE(tracks()->count(), listed);
        QCOMPARE(tracks()->getCurrentTrack(), older);

        // Saved on its page: stored under its name, shown in the map, recording.
        CHECKED(pressRecord("newTrackButton"));
        QTRY_VERIFY(pagesAt(2));
        QTRY_VERIFY((view = item("trackMetadataView")) != nullptr);
        QVERIFY(!location()->isRecording());
        itemNamed(m_window, "trackNameField", view)->setProperty("text", QStringLiteral("Evening walk"));
        CHECKED(click(itemNamed(m_window, "trackSaveButton", view)));
        QTRY_VERIFY(pagesAt(1));
        QTRY_VERIFY(location()->isRecording());
        QVERIFY(recordButton()->property("checked").toBool());
        GpsTrack *track = tracks()->getCurrentTrack();
        QVERIFY(track && track != older);
        QCOMPARE(track->name(), QStringLiteral("Evening walk"));
        QVERIFY(track->loaded());
        QVERIFY(!track->startRecording());
        QCOMPARE(tracks()->count(), listed + 1);
        QCOMPARE(tracks()->selectedIndex(), tracks()->getIndexForTrack(track, true));
        QCOMPARE(segmentRows(track->dbRowId()), 1);

        const QVector<Position> kept = feed(6);
        QString why;
        QVERIFY2(QTest::qWaitFor([&] { return samePositions(storedPoints(track->dbRowId()), kept, 1e-7, &why); }, BusyMachine::TimeoutMs),
                 qPrintable(why));
        CHECKED(pressStop());
        GlobalSettings::getInstance()->set_showMetadataPageOnCreateNewTrack(false);
    }

    void aTrackShownWithTheRecordingRequestRecords()
    {
        // The first track, not the current one, closed, then opened with the request to record.
        GpsTrack *track = m_firstTrack;
        QVERIFY(track && track != tracks()->getCurrentTrack());
        if (track->loaded())
            track->unload();
        const int segments = segmentRows(track->dbRowId());
        track->set_startRecording(true);
        m_lastRecorded = QGeoCoordinate();
        tracks()->openGpsTrackInMap(track, false, false);
        QTRY_VERIFY(location()->isRecording());
        QCOMPARE(tracks()->getCurrentTrack(), track);
        QVERIFY(!track->startRecording());
        QVERIFY(recordButton()->property("checked").toBool());
        QCOMPARE(segmentRows(track->dbRowId()), segments);
        pressStop();
    }

    void liveTrackingUploadsOnlyWhileRecordingWithItsService()
    {
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_backgroundBulkUploadInterval(1);
        auto *service = qobject_cast<OnlineLiveTrackingService *>(m_handler->getLiveTrackingServices()->at(0));
        QVERIFY(service);
        service->set_url(m_server.url(QStringLiteral("/live")).toString() + QStringLiteral("?pt={pt}"));
        service->set_minInterval(0);
        QQuickItem *symbol = item("liveTrackingSymbol");
        auto uploadedTimes = [this] {
            QList<qint64> times;
            for (const LoopbackHttpServer::Request &request : m_server.requests(QStringLiteral("/live")))
                times << request.query.queryItemValue(QStringLiteral("pt")).toLongLong() * 1000;
            return times;
        };
        auto timesOf = [](const QVector<Position> &positions) {
            QList<qint64> times;
            for (const Position &position : positions)
                times << position.time;
            return times;
        };
        m_server.clearRequests();

        // Enabled, but nothing records: the position moves, nothing goes out.
        service->set_isEnabled(true);
        QVERIFY(!m_handler->liveTrackingActive());
        QVERIFY(!symbol->isVisible());
        feed(3, false);
        // Longer than the upload interval, for an upload that must not come.
        QTest::qWait(2000);
        QCOMPARE(uploadedTimes(), QList<qint64>());

        // Recording with the service: each kept point goes out.
        CHECKED(pressRecord("continueTrackButton"));
        QTRY_VERIFY(location()->isRecording());
        QVERIFY(m_handler->liveTrackingActive());
        QVERIFY(symbol->isVisible());
        const QVector<Position> sent = feed(4);
        QVERIFY(!sent.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(uploadedTimes(), timesOf(sent), BusyMachine::TimeoutMs);
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/recording-live-tracking.png")));

        // Disabled while recording: points are kept, none goes out.
        service->set_isEnabled(false);
        QVERIFY(!m_handler->liveTrackingActive());
        QVERIFY(!symbol->isVisible());
        QVERIFY(!feed(4).isEmpty());
        // Longer than the upload interval, for an upload that must not come.
        QTest::qWait(2000);
        QCOMPARE(uploadedTimes(), timesOf(sent));

        // The upload interval of the moment holds: a long one keeps the point back, a short one sends it.
        settings->set_backgroundBulkUploadInterval(30);
        service->set_isEnabled(true);
        QVERIFY(m_handler->liveTrackingActive());
        const QVector<Position> held = feed(3);
        QVERIFY(!held.isEmpty());
        // Longer than the short interval, for an upload the long one holds back.
        QTest::qWait(2500);
        QCOMPARE(uploadedTimes(), timesOf(sent));
        settings->set_backgroundBulkUploadInterval(1);
        QTRY_COMPARE_WITH_TIMEOUT(uploadedTimes(), timesOf(sent) + timesOf(held), BusyMachine::TimeoutMs);

        CHECKED(pressStop());
        QVERIFY(!m_handler->liveTrackingActive());
        QVERIFY(!symbol->isVisible());
        service->set_isEnabled(false);
    }

    void livePollingStartsAndStopsWithItsService()
    {
        QCOMPARE(m_handler->getLivePollingServices()->count(), 1);
        auto *service = qobject_cast<OnlineLivePollingService *>(m_handler->getLivePollingServices()->at(0));
        QVERIFY(service);
        service->set_url(m_server.url(QStringLiteral("/poll")).toString() + QStringLiteral("?tf={tf}"));
        QQuickItem *symbol = item("livePollingSymbol");
        QVERIFY(!service->isRunning());
        QVERIFY(!m_handler->livePollingActive());
        QVERIFY(!symbol->isVisible());
        m_server.clearRequests();

        service->set_isEnabled(true);
        QVERIFY(service->isRunning());
        QVERIFY(m_handler->livePollingActive());
        QVERIFY(symbol->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests(QStringLiteral("/poll")).size(), 1, BusyMachine::TimeoutMs);

        service->set_isEnabled(false);
        QVERIFY(!service->isRunning());
        QVERIFY(!m_handler->livePollingActive());
        QVERIFY(!symbol->isVisible());
        // Time for a poll that must not come.
        QTest::qWait(1000);
        QCOMPARE(m_server.requests(QStringLiteral("/poll")).size(), 1);

        service->set_isEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests(QStringLiteral("/poll")).size(), 2, BusyMachine::TimeoutMs);
        service->set_isEnabled(false);
    }

    void deletingTickedTracksWhileRecordingCountsOnlyWhatGoes()
    {
        CHECKED(pressRecord("continueTrackButton"));
        QTRY_VERIFY(location()->isRecording());
        GpsTrack *recorded = tracks()->getCurrentTrack();
        QVERIFY(recorded);
        QPointer<GpsTrack> other;
        for (GpsTrack *track : tracks()->toList()) {
            if (track != recorded)
                other = track;
        }
        QVERIFY(other);
        const qlonglong otherId = other->dbRowId();
        CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *page = item("pageStack")->property("currentItem").value<QQuickItem *>();
        const auto rowOf = [page](GpsTrack *track) {
            return itemWith(page, "trackRow", "track", QVariant::fromValue(track));
        };
        // Ticks or unticks @p track with its row's tick box, shown so.
        const auto tick = [this, &rowOf](GpsTrack *track, bool ticked) {
            QQuickItem *box = nullptr;
            QTRY_VERIFY((box = itemNamed(m_window, "trackTick", rowOf(track))) && waitUntilSettled(box));
            CHECKED(click(box));
            QTRY_COMPARE(track->checked(), ticked);
            QTRY_COMPARE(box->property("checked").toBool(), ticked);
        };
        const auto deleteOffered = [this, page] {
            QQuickItem *entry = menuRow(itemNamed(m_window, "managerMenu", page), QStringLiteral("Delete"));
            return entry && entry->isVisible() && entry->height() > 0;
        };
        QTRY_VERIFY(!deleteOffered());

        // The recorded track alone ticked: nothing would go, so Delete is not offered.
        CHECKED(tick(recorded, true));
        QVERIFY(!deleteOffered());

        // With one more: the question counts that one, and only it goes.
        CHECKED(tick(other, true));
        QTRY_VERIFY(deleteOffered());
        QQuickItem *menu = itemNamed(m_window, "managerMenu", page);
        QQuickItem *entry = menuRow(menu, QStringLiteral("Delete"));
        // Rows shown just before may still be moving: the entry is scrolled to until it rests in view.
        QTRY_VERIFY(waitUntilSettled(scrolledTo(entry))
                    && menu->contains(entry->mapToItem(menu, QPointF(entry->width() / 2, entry->height() / 2))));
        CHECKED(click(entry));
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), BusyMachine::TimeoutMs);
        QCOMPARE(dialog->property("text").toString(), QStringLiteral("Delete the ticked track with its waypoints?"));
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/recording-delete-ticked.png")));
        CHECKED(click(item("messageAcceptButton")));
        QTRY_VERIFY(!other);
        QCOMPARE(DatabaseTestSupport::sqlite3Rows(database(), QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_id = %1")
                                                                  .arg(otherId)),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(DatabaseTestSupport::sqlite3Rows(database(), QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_id = %1")
                                                                  .arg(recorded->dbRowId())),
                 QStringList{QStringLiteral("1")});
        QVERIFY(location()->isRecording());
        QCOMPARE(tracks()->getCurrentTrack(), recorded);
        // The recorded track stays ticked and still offers no deletion.
        QVERIFY(recorded->checked());
        QTRY_VERIFY(!deleteOffered());
        CHECKED(tick(recorded, false));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
        pressStop();
    }

    void aRefusedTrackShowsTheErrorAndRecordsNothing()
    {
        QVERIFY(DatabaseTestSupport::sqlite3Rows(database(), QStringLiteral("CREATE TRIGGER refuse_tracks BEFORE INSERT ON TRACKS "
                                                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;"))
                    .isEmpty());
        auto *dialog = m_window->findChild<QQuickItem *>(QStringLiteral("messageDialog"));
        const int listed = tracks()->count();
        GpsTrack *current = tracks()->getCurrentTrack();

        CHECKED(pressRecord("newTrackButton"));
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY2(dialog->property("text").toString().startsWith(QStringLiteral("Error while storing the track")),
                 qPrintable(dialog->property("text").toString()));
        QVERIFY(!location()->isRecording());
        QVERIFY(!recordButton()->property("checked").toBool());
        QCOMPARE(tracks()->count(), listed);
        QCOMPARE(tracks()->getCurrentTrack(), current);
        QMetaObject::invokeMethod(dialog, "accept");
        QVERIFY(DatabaseTestSupport::sqlite3Rows(database(), QStringLiteral("DROP TRIGGER refuse_tracks")).isEmpty());
    }

    void init()
    {
        CHECKED(bringToKnownState(m_window));
        // Each function records from a stopped recorder: one that failed while recording does not fail the next.
        if (location()->isRecording())
            CHECKED(pressStop());
    }

    void cleanupTestCase()
    {
        m_app.reset();
    }
};

QTEST_MAIN(TestMainWindowRecording)
#include "tst_mainwindowrecording.moc"
