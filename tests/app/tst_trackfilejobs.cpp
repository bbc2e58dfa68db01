// Importing, exporting, combining and cloning tracks through the track
// manager, on a real database file, with failures injected by sqlite3
// triggers and hostile files.

#include "BusyMachine.h"
#include "FifoFile.h"
#include "FileDialogAnswer.h"
#include "TestFiles.h"
#include "TrackFileTestSupport.h"
#include "TrackManagerTestSupport.h"
#include "WarningRecorder.h"

#include <GlobalLanguageHandler.h>
#include <KMLTrackReader.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

using namespace TrackManagerTestSupport;

namespace {

/// The files in @p folder, by name.
QStringList filesIn(const QString &folder)
{
    // Without the System and Hidden flags Qt leaves out FIFOs and dot files, which
    // cloneCopiesNoFifo() relies on. The order by name lets tests compare with a literal list. A
    // folder that does not exist gives an empty list too.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A file that cannot be opened reads as empty, so compare with content that is not empty if a
// missing file has to fail the test.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using TestFiles::writeFile;

/// A waypoint at the start of a test track with the media @p attachment and
/// the picture copy @p attachment2.
TrackWaypoint *mediaWaypoint(const QString &name, const QString &attachment, const QString &attachment2,
                             TrackWaypoint::WaypointAttachment type)
{
    // The tests pass a full path or an empty string as the attachment, but only a bare file name
    // as the picture copy, which lies in the icon folder.
    return new TrackWaypoint(47, 8, -1, name, QString(), QString(), 0, 0, -1, QString(), true, attachment,
                             attachment2, type);
}

// One string per row of the result. Several columns are joined with '|', so a track "First" in
// category 4 comes out as "First|4".
QStringList column(const QString &path, const QString &sql)
{
    return DatabaseTestSupport::rows(path, sql);
}

} // namespace

// Most tests follow one pattern: store tracks or write files, put a QSignalSpy on the closing
// signal, start the job, wait for the signal, then compare memory, database and folders. The
// closing signals of import and export carry an error flag first, where true means that something
// failed, and then the message. The database, handler and track manager are new for each test; the
// settings and m_files are shared by all of them.
class TestTrackFileJobs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void importLeavesOutTheHostileFile();
    void importedSingleTrackOpensWhenAsked();
    void importOfTwoFilesOpensNone();
    void failedStoreLeavesNothing();
    void unopenableFileNamesTheFormats();
    void fifoNamedLikeATrackIsRefusedAtOnce();
    void requestsWaitTheirTurn();
    void importAsksForFilesWhenGivenNone();

    void exportNeverOverwrites();
    void exportNamedAfterDates();
    void exportOfSeveralTracksNamesEachAfterItsTrack();
    void dialogPathWithoutSuffixIsWrittenAsGpx();
    void exportAsKml();
    void singleExportKeepsNameBeforeLastDot();
    void exportCreatesTheFolder();
    void failedReadRemovesNothingAndNamesThePath();
    void unopenableExportFileIsReported();
    void failedWriteLeavesNoFile();
    void exportFolderIsChosenAndRemembered();

    void combinesSegments_data();
    void combinesSegments();
    void failedCombinationLeavesNoFiles();
    void combinationIsDatedOnlyByRecordedTimes_data();
    void combinationIsDatedOnlyByRecordedTimes();

    void cloneHasMediaOfItsOwn();
    void failedCloneLeavesNoFiles();
    void cloneCopiesNoFifo();

private:
    // Looked up through the fixture on each call, since init() replaces the fixture and a kept
    // pointer would belong to the test before.
    TrackManagerObject *tracks() { return m_fixture->handler.getTrackManager(); }
    QString dbPath() { return databasePath(*m_fixture); }
    /// Writes a GPX file of a track made by makeTrack().
    QString gpxFile(const QString &fileName, const QString &trackName, const QVector<int> &segments);
    /// A stored, listed track with a photo and an audio note in the media
    /// folder and a link to a file elsewhere.
    GpsTrack *trackWithMedia(const QString &name);
    // Names in the media folder followed by those in the icon folder. Tests take the list before
    // and after a job, so a copy left in either folder shows up as a difference.
    QStringList mediaFiles() const;

    // Holds the isolated user folders for the whole run, which is why init() has to empty the
    // media folders and set the settings back.
    QTemporaryDir m_home;
    // Input files and files outside the media folders. It is not emptied between tests, so a new
    // test needs file names of its own or must write the file again.
    QTemporaryDir m_files;
    // Made in init() and destroyed in cleanup(). Track pointers and signal spies must not be used
    // beyond the test that took them.
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

void TestTrackFileJobs::initTestCase()
{
    // Has to come before init() first asks for GlobalSettings, or the settings and media paths
    // used by the tests would not be the isolated ones.
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_files.isValid());
}

void TestTrackFileJobs::init()
{
    // The settings outlive a test, and several tests change them: some turn on opening after an
    // import, one sets category 4. Each test starts from these values.
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->set_openTrackAfterLoading(false);
    settings->set_defaultTrackCategoryId(-1);
    // combinesSegments() checks points in the row order that sortTracks() gives, so criterion and
    // direction are fixed here.
    settings->set_trackSortCriteria(0);
    settings->set_trackSortAscending(1);
    // Leftover media would shift the numbered names. With an old photo_0.jpg in the folder, the
    // copy that cloneHasMediaOfItsOwn() expects under that name could not get it.
    for (const QString &folder : {settings->mediaCachePath(), settings->defaultIconPath()}) {
        for (const QString &file : filesIn(folder))
            QFile::remove(folder + QLatin1Char('/') + file);
    }
    m_fixture = freshFixture();
}

void TestTrackFileJobs::cleanup()
{
    // The old handler is gone before the next init() clears the media folders and makes a new
    // fixture.
    m_fixture.reset();
}

// Each number in segments is the point count of one segment: {2, 3} makes two segments with five
// points. The result is an empty path when the file could not be written.
QString TestTrackFileJobs::gpxFile(const QString &fileName, const QString &trackName, const QVector<int> &segments)
{
    const QString path = m_files.filePath(fileName);
    // The track serves only as the source for the file. It is never stored or listed, so it is
    // freed here.
    const std::unique_ptr<GpsTrack> track(makeTrack(trackName, 1700000000000, segments));
    return writeGpx(path, track.get()) ? path : QString();
}

// Sets up the three cases that copying has to tell apart: a photo with a picture copy, an audio
// note without one, and a photo outside the media folder. A full copy therefore adds exactly three
// files: photo, note and picture copy.
GpsTrack *TestTrackFileJobs::trackWithMedia(const QString &name)
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    const QString photo = settings->mediaCachePath() + QStringLiteral("/photo.jpg");
    const QString audio = settings->mediaCachePath() + QStringLiteral("/note.m4a");
    const QString small = settings->defaultIconPath() + QStringLiteral("/photo_small.jpg");
    const QString elsewhere = m_files.filePath(QStringLiteral("elsewhere.jpg"));
    // Each file has a different content, so a test can tell from the bytes which file a copy was
    // made of.
    writeFile(photo, "photo");
    writeFile(audio, "audio");
    writeFile(small, "small");
    // Lies outside the media and icon folders, so mediaFiles() never counts it and its path is
    // expected to stay the same in a clone.
    writeFile(elsewhere, "elsewhere");
    GpsTrack *track = makeTrack(name, 1000, {2});
    track->waypoints << mediaWaypoint(QStringLiteral("Photo"), photo, QStringLiteral("photo_small.jpg"),
                                      TrackWaypoint::AttachmentImage)
                     << mediaWaypoint(QStringLiteral("Audio"), audio, QString(), TrackWaypoint::AttachmentAudio)
                     << mediaWaypoint(QStringLiteral("Elsewhere"), elsewhere, QString(),
                                      TrackWaypoint::AttachmentImage);
    return storeAndList(*m_fixture, track);
}

QStringList TestTrackFileJobs::mediaFiles() const
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    return filesIn(settings->mediaCachePath()) + filesIn(settings->defaultIconPath());
}

// --- Import ------------------------------------------------------------------

void TestTrackFileJobs::importLeavesOutTheHostileFile()
{
    const QString first = gpxFile(QStringLiteral("first.gpx"), QStringLiteral("First"), {3});
    const QString hostile = m_files.filePath(QStringLiteral("hostile.gpx"));
    // The waypoint's name refers to the outermost of the nested entities, so a reader that
    // accepted the declarations would have to expand them all. The file stands between two good
    // ones to show that neither the one before nor the one after it is lost.
    QVERIFY(writeFile(hostile, TrackFileTestSupport::billionLaughs("gpx")
                                   + "<gpx><wpt lat=\"1\" lon=\"2\"><name>&lol9;</name></wpt></gpx>"));
    const QString third = gpxFile(QStringLiteral("third.gpx"), QStringLiteral("Third"), {2});
    // Differs from the -1 set in init(), so the rows "First|4" and "Third|4" below can only have
    // their category from this setting.
    GlobalSettings::getInstance()->set_defaultTrackCategoryId(4);
    QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);

    tracks()->importTracks({first, hostile, third});
    // Checked before the event loop runs again: the overlay must already be up when importTracks()
    // returns.
    QVERIFY(m_fixture->handler.showProgressIndicator());
    QCOMPARE(m_fixture->handler.progressIndicatorText(), QStringLiteral("Importing tracks..."));
    QVERIFY(!m_fixture->handler.progressIndicatorCancelable());
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QVERIFY(!m_fixture->handler.showProgressIndicator());

    QCOMPARE(finished.count(), 1);
    // The flag is true as soon as one file fails, although the two others were imported. The
    // message names the file, the reason and the formats.
    QCOMPARE(finished.first().at(0).toBool(), true);
    const QString message = finished.first().at(1).toString();
    QVERIFY2(message.contains(QStringLiteral("'%1'").arg(hostile)), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("declares entities")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("(supported formats: gpx,kml)")), qPrintable(message));
    // The files beside it are imported all the same.
    QStringList names = tracks()->getTrackNamesAsList();
    // Sorted because the test is about which tracks arrived, not about their place in the list.
    names.sort();
    QCOMPARE(names, (QStringList{"First", "Third"}));
    QCOMPARE(column(dbPath(), QStringLiteral("SELECT track_name, track_cat_id FROM TRACKS ORDER BY track_name")),
             (QStringList{"First|4", "Third|4"}));
    // Three points of First and two of Third; the hostile file adds none.
    QCOMPARE(rowCount(dbPath(), QStringLiteral("TRACK_POINT")), 5);
    // The folder of the imported files is remembered, even though one of them failed.
    QCOMPARE(GlobalSettings::getInstance()->lastTrackImportPath(), m_files.path());
}

void TestTrackFileJobs::importedSingleTrackOpensWhenAsked()
{
    GlobalSettings::getInstance()->set_openTrackAfterLoading(true);
    // A track that is already listed, so that the checks on the loaded and selected track can tell
    // the new one from whatever was there before.
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Older"), 1000, {2}));
    const QString file = gpxFile(QStringLiteral("single.gpx"), QStringLiteral("Single"), {2, 3});
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);
    QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);

    tracks()->importTrack(file);
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    // The flag false together with "ok" is the result of a job without any failure.
    QCOMPARE(finished.first(), (QVariantList{false, QStringLiteral("ok")}));
    QCOMPARE(loaded.count(), 1);
    auto *track = loaded.first().first().value<GpsTrack *>();
    QCOMPARE(track->name(), QStringLiteral("Single"));
    QVERIFY(track->loaded());
    // The second argument is a script array with an entry for each point of all segments: 2 + 3 =
    // 5.
    QCOMPARE(loaded.first().at(1).value<QJSValue>().property(QStringLiteral("length")).toInt(), 5);
    QCOMPARE(tracks()->at(tracks()->selectedIndex()), track);
}

void TestTrackFileJobs::importOfTwoFilesOpensNone()
{
    // The setting is on here too, so it is the number of files that keeps the tracks closed. No
    // trackLoaded signal comes and the selection stays at -1.
    GlobalSettings::getInstance()->set_openTrackAfterLoading(true);
    const QString one = gpxFile(QStringLiteral("one.gpx"), QStringLiteral("One"), {2});
    const QString two = gpxFile(QStringLiteral("two.gpx"), QStringLiteral("Two"), {2});
    QSignalSpy loaded(tracks(), &TrackManagerObject::trackLoaded);
    QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);
    tracks()->importTracks({one, two});
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(finished.first(), (QVariantList{false, QStringLiteral("ok")}));
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(tracks()->count(), 2);
    QCOMPARE(tracks()->selectedIndex(), -1);
}

void TestTrackFileJobs::failedStoreLeavesNothing()
{
    const QString file = gpxFile(QStringLiteral("unstorable.gpx"), QStringLiteral("Unstorable"), {5});
    // The trigger refuses the points only. The zero counts for TRACKS and TRACK_SEGMENT below
    // therefore show that rows the trigger does not touch are not left behind either.
    QVERIFY(runSqlite3(dbPath(), failingTrigger(QStringLiteral("no_points"), QStringLiteral("INSERT ON TRACK_POINT"))));
    QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);
    {
        WarningRecorder warnings;
        tracks()->importTrack(file);
        QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    }
    QCOMPARE(finished.first().at(0).toBool(), true);
    QVERIFY(finished.first().at(1).toString().contains(file));
    // The list in memory has to agree with the database: a track that was not stored must not be
    // shown.
    QCOMPARE(tracks()->count(), 0);
    QCOMPARE(rowCount(dbPath(), QStringLiteral("TRACKS")), 0);
    QCOMPARE(rowCount(dbPath(), QStringLiteral("TRACK_SEGMENT")), 0);
}

void TestTrackFileJobs::unopenableFileNamesTheFormats()
{
    const QString missing = m_files.filePath(QStringLiteral("missing.gpx"));
    QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);
    tracks()->importTrack(missing);
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(finished.first().at(0).toBool(), true);
    // Only the start is compared, since a reason may follow on a line of its own, as in
    // fifoNamedLikeATrackIsRefusedAtOnce().
    QVERIFY(finished.first().at(1).toString().startsWith(
        QStringLiteral("Error while opening file '%1' for reading. Make sure that the file format is supported "
                       "(supported formats: gpx,kml)")
            .arg(missing)));
}

void TestTrackFileJobs::fifoNamedLikeATrackIsRefusedAtOnce()
{
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, so an import
    // that simply opened the path would hang here.
    const FifoFile fifo(m_files.filePath(QStringLiteral("fifo.gpx")));
    QVERIFY(fifo.isValid());
    QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);
    QElapsedTimer timer;
    timer.start();
    tracks()->importTrack(fifo.path());
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    // Arriving at all is not enough: an import that blocked until the FIFO was released would also
    // finish. Only a time below releaseAfter() shows that it never waited.
    QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(finished.first().at(0).toBool(), true);
    const QString message = finished.first().at(1).toString();
    QVERIFY2(message.startsWith(QStringLiteral("Error while opening file '%1' for reading.").arg(fifo.path())),
             qPrintable(message));
    // The reason is the last line of the message, after the text about the supported formats.
    QVERIFY2(message.endsWith(QLatin1String("\nnot a regular file")), qPrintable(message));
    QCOMPARE(tracks()->count(), 0);
    QVERIFY(!m_fixture->handler.showProgressIndicator());
}

void TestTrackFileJobs::requestsWaitTheirTurn()
{
    // The second request comes while the first import runs, as a file
    // dropped on the window would.
    const QString first = gpxFile(QStringLiteral("early.gpx"), QStringLiteral("Early"), {2000});
    const QString second = gpxFile(QStringLiteral("late.gpx"), QStringLiteral("Late"), {2});
    QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);
    tracks()->importTrack(first);
    // Called without a turn of the event loop in between. The second request must neither be
    // dropped nor mixed with the first, which has 2000 points to store.
    tracks()->importTrack(second);
    // Waits for the count rather than for a signal, because QSignalSpy::wait() returns after the
    // first signal and two are due.
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.at(0), (QVariantList{false, QStringLiteral("ok")}));
    QCOMPARE(finished.at(1), (QVariantList{false, QStringLiteral("ok")}));
    QStringList names = tracks()->getTrackNamesAsList();
    names.sort();
    QCOMPARE(names, (QStringList{"Early", "Late"}));
    QCOMPARE(rowCount(dbPath(), QStringLiteral("TRACKS")), 2);
    // The overlay must be down after the last job and not stay up because two requests raised it.
    QVERIFY(!m_fixture->handler.showProgressIndicator());
}

void TestTrackFileJobs::importAsksForFilesWhenGivenNone()
{
    const QString file = gpxFile(QStringLiteral("chosen.gpx"), QStringLiteral("Chosen"), {2});
    QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);
    // The answer has to be in place before importTracks() is called without files, since that call
    // brings up the dialog.
    answerFileDialog(file);
    tracks()->importTracks();
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(tracks()->getTrackNamesAsList(), QStringList{"Chosen"});

    // A cancelled dialog starts nothing and says nothing.
    QSignalSpy overlay(&m_fixture->handler, &GlobalMapHandler::showProgressIndicatorChanged);
    // An empty answer stands for the cancelled dialog.
    answerFileDialog(QString());
    tracks()->importTracks();
    // Gives anything that was queued a chance to run, so that the zero below does not merely mean
    // "not yet". The count of finished imports stays at the one from the first half.
    QCoreApplication::processEvents();
    QCOMPARE(overlay.count(), 0);
    QCOMPARE(finished.count(), 1);
}

// --- Export ------------------------------------------------------------------

void TestTrackFileJobs::exportNeverOverwrites()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Walk"), 1000, {3}));
    QTemporaryDir folder;
    // Takes the wanted name in advance. The content "old" is no track, so it shows later whether
    // the file was touched.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Walk.gpx")), "old"));
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);

    tracks()->exportTracks(track, folder.filePath(QStringLiteral("Walk.gpx")), QStringLiteral("gpx"));
    QCOMPARE(m_fixture->handler.progressIndicatorText(), QStringLiteral("Exporting tracks..."));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(finished.first(), (QVariantList{false, QStringLiteral("ok")}));
    // The first free name is the base name with "_0" before the suffix: Walk.gpx is taken, so the
    // track goes to Walk_0.gpx.
    QCOMPARE(filesIn(folder.path()), (QStringList{"Walk.gpx", "Walk_0.gpx"}));
    QCOMPARE(contentOf(folder.filePath(QStringLiteral("Walk.gpx"))), QByteArray("old"));
    const TrackFileTestSupport::Loaded written =
        TrackFileTestSupport::loadFile(folder.filePath(QStringLiteral("Walk_0.gpx")));
    QVERIFY2(written.track, qPrintable(written.error));
    QCOMPARE(TrackFileTestSupport::allPoints(*written.track).size(), 3);
    // The folder is remembered, not the file path.
    QCOMPARE(GlobalSettings::getInstance()->lastTrackExportPath(), folder.path());
}

void TestTrackFileJobs::exportNamedAfterDates()
{
    const qint64 time = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15)).toMSecsSinceEpoch();
    // Formatted from the same milliseconds that the tracks get, in local time, so the expected
    // names fit in any time zone. Here that gives "2024-05-01 083015", and a minute later
    // "2024-05-01 083115".
    const QString name = QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd hhmmss"));
    const QString later = QDateTime::fromMSecsSinceEpoch(time + 60000).toString(QStringLiteral("yyyy-MM-dd hhmmss"));
    // All three tracks share a name, so only the times can tell their files apart. The first two
    // share the time as well, which forces the "_0" on one of them.
    for (const qint64 t : {time, time, time + 60000})
        storeAndList(*m_fixture, makeTrack(QStringLiteral("Same name"), t, {2}))->set_checked(true);
    // Stand-in times one second apart from 1970, as a file without times gives.
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Undated walk"), 0, {2}))->set_checked(true);
    QTemporaryDir folder;
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);
    tracks()->exportTracks(nullptr, folder.path() + QStringLiteral("/%%date%%"), QStringLiteral("gpx"));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(finished.first(), (QVariantList{false, QStringLiteral("ok")}));
    // Four tracks give four files: the date, the same date with "_0", the date one minute later,
    // and the track's own name where there is no recorded time.
    QCOMPARE(filesIn(folder.path()), (QStringList{name + ".gpx", name + "_0.gpx", later + ".gpx", "Undated walk.gpx"}));

    // Alone, it is named after itself too, not after the marker.
    for (GpsTrack *track : tracks()->toList())
        track->set_checked(track->name() == QLatin1String("Undated walk"));
    QTemporaryDir alone;
    // The spy from above goes on counting, so wait() returns on this second export's signal.
    tracks()->exportTracks(nullptr, alone.path() + QStringLiteral("/%%date%%"), QStringLiteral("gpx"));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(filesIn(alone.path()), QStringList{"Undated walk.gpx"});
}

void TestTrackFileJobs::exportOfSeveralTracksNamesEachAfterItsTrack()
{
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Alpha"), 1000, {2}))->set_checked(true);
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Beta"), 2000, {2}))->set_checked(true);
    GpsTrack *hidden = storeAndList(*m_fixture, makeTrack(QStringLiteral("Hidden"), 3000, {2}));
    // Checked but not visible: a null track exports the checked tracks that are also visible, so
    // this one stays out, just like the unchecked one below.
    hidden->set_checked(true);
    hidden->set_visible(false);
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Unchecked"), 4000, {2}));
    QTemporaryDir folder;
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);
    // With more than one track only the folder of the path counts. No format is given either, and
    // the files come out as gpx.
    tracks()->exportTracks(nullptr, folder.filePath(QStringLiteral("ignored.gpx")));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(filesIn(folder.path()), (QStringList{"Alpha.gpx", "Beta.gpx"}));
}

void TestTrackFileJobs::dialogPathWithoutSuffixIsWrittenAsGpx()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Dialog"), 1000, {2}));
    QTemporaryDir folder;
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);
    answerFileDialog(folder.filePath(QStringLiteral("plain")));
    // Without a path the target comes from the dialog. Its answer "plain" has no suffix, so the
    // file is expected as plain.gpx.
    tracks()->exportTracks(track);
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(finished.first(), (QVariantList{false, QStringLiteral("ok")}));
    QCOMPARE(filesIn(folder.path()), QStringList{"plain.gpx"});
    QVERIFY(TrackFileTestSupport::loadFile(folder.filePath(QStringLiteral("plain.gpx"))).track);

    // A cancelled dialog starts nothing.
    QSignalSpy overlay(&m_fixture->handler, &GlobalMapHandler::showProgressIndicatorChanged);
    answerFileDialog(QString());
    tracks()->exportTracks(track);
    QCoreApplication::processEvents();
    QCOMPARE(overlay.count(), 0);
}

void TestTrackFileJobs::exportAsKml()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Kml"), 1000, {2, 2}));
    QTemporaryDir folder;
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);
    tracks()->exportTracks(track, folder.filePath(QStringLiteral("out.kml")), QStringLiteral("kml"));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(filesIn(folder.path()), QStringList{"out.kml"});
    // Looks into the file, because the suffix alone would not show that the format was obeyed.
    QVERIFY(contentOf(folder.filePath(QStringLiteral("out.kml"))).contains("<kml"));
}

void TestTrackFileJobs::singleExportKeepsNameBeforeLastDot()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Dots"), 1000, {2}));
    QTemporaryDir folder;
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);
    // Only the last suffix may be cut off before the format's own is added. Cutting at the first
    // dot would turn "day.one.gpx" into "day.gpx".
    tracks()->exportTracks(track, folder.filePath(QStringLiteral("day.one.gpx")), QStringLiteral("gpx"));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(filesIn(folder.path()), QStringList{"day.one.gpx"});
}

void TestTrackFileJobs::exportCreatesTheFolder()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Nested"), 1000, {2}));
    QTemporaryDir folder;
    // Neither "a" nor "b" exists yet, so the export has to make both levels.
    const QString nested = folder.filePath(QStringLiteral("a/b"));
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);
    tracks()->exportTracks(track, nested + QStringLiteral("/Nested.gpx"), QStringLiteral("gpx"));
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    QCOMPARE(filesIn(nested), QStringList{"Nested.gpx"});
}

void TestTrackFileJobs::failedReadRemovesNothingAndNamesThePath()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Unreadable"), 1000, {2}));
    // Takes the points away while the track's own row stays, so the track is still listed but the
    // export cannot read it.
    QVERIFY(runSqlite3(dbPath(), QStringLiteral("ALTER TABLE TRACK_POINT RENAME TO TRACK_POINT_AWAY;")));
    QTemporaryDir folder;
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);
    {
        WarningRecorder warnings;
        tracks()->exportTracks(track, folder.filePath(QStringLiteral("Unreadable.gpx")), QStringLiteral("gpx"));
        QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    // The user gets the path of the file that was asked for, although the failure lies in the
    // database and no file is made.
    QVERIFY(finished.first().at(1).toString().contains(folder.filePath(QStringLiteral("Unreadable.gpx"))));
    QCOMPARE(filesIn(folder.path()), QStringList());
    QVERIFY(runSqlite3(dbPath(), QStringLiteral("ALTER TABLE TRACK_POINT_AWAY RENAME TO TRACK_POINT;")));
}

void TestTrackFileJobs::unopenableExportFileIsReported()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Blocked"), 1000, {2}));
    // A file where the folder should be: neither a folder nor a file can be made there.
    const QString blocker = m_files.filePath(QStringLiteral("blocker"));
    QVERIFY(writeFile(blocker, "a file"));
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);
    {
        WarningRecorder warnings;
        tracks()->exportTracks(track, blocker + QStringLiteral("/Blocked.gpx"), QStringLiteral("gpx"));
        QVERIFY(finished.wait(BusyMachine::TimeoutMs));
        // Asked inside the block, since the recorder exists only there. The folder's failure is
        // warned about once, while the signal reports the file that could not be opened.
        QCOMPARE(warnings.count(QStringLiteral("Error creating path: ") + blocker), 1);
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QVERIFY(finished.first().at(1).toString().startsWith(
        QStringLiteral("Error opening file '%1/Blocked.gpx' for writing.").arg(blocker)));
}

// Uses the file size limit of the process in place of a full disk. SIGXFSZ would end the process
// by default; once it is ignored, a write beyond the limit fails with an error that the export can
// report. The 3000 points need far more than 4096 bytes.
void TestTrackFileJobs::failedWriteLeavesNoFile()
{
    GpsTrack *track = storeAndList(*m_fixture, makeTrack(QStringLiteral("Long"), 1000, {3000}));
    QTemporaryDir folder;
    QSignalSpy finished(tracks(), &TrackManagerObject::trackExportFinished);
    // A disk that fills up: no file may grow beyond 4 KiB while the export runs.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Only the soft limit is lowered. A process may raise it again up to the hard limit without
    // special rights, which is what makes the way back possible.
    rlimit small = unlimited;
    small.rlim_cur = 4096;
    // The limit holds for the whole process, not just for the exported file, so as little as
    // possible should run while it is in force.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    tracks()->exportTracks(track, folder.filePath(QStringLiteral("Long.gpx")), QStringLiteral("gpx"));
    // Kept in a variable and checked after the limit is lifted. A failing QVERIFY returns from the
    // function at once and would leave the limit on for the tests that follow.
    const bool ended = finished.wait(BusyMachine::TimeoutMs);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    QVERIFY(ended);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QVERIFY2(finished.first().at(1).toString().startsWith(
                 QStringLiteral("Error while writing file '%1': ").arg(folder.filePath(QStringLiteral("Long.gpx")))),
             qPrintable(finished.first().at(1).toString()));
    // The part that fitted below the limit must not stay behind under the track's name.
    QCOMPARE(filesIn(folder.path()), QStringList());
}

void TestTrackFileJobs::exportFolderIsChosenAndRemembered()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    QTemporaryDir folder;
    answerFileDialog(folder.path());
    QCOMPARE(tracks()->selectTrackExportPath(), folder.path());
    QCOMPARE(settings->lastTrackExportPath(), folder.path());
    QCOMPARE(tracks()->getDefaultMultiTrackExportPath(), folder.path());
    answerFileDialog(QString());
    // Cancelling returns an empty path but leaves the remembered folder as it was.
    QCOMPARE(tracks()->selectTrackExportPath(), QString());
    QCOMPARE(settings->lastTrackExportPath(), folder.path());
}

// --- Combination -------------------------------------------------------------

void TestTrackFileJobs::combinesSegments_data()
{
    QTest::addColumn<bool>("createSegments");
    QTest::addColumn<int>("segments");
    // First has three segments and Second two, which makes five when they are kept. Otherwise all
    // points go into one. Hidden would add another, so the count also shows that it was left out.
    QTest::newRow("as segments") << true << 5;
    QTest::newRow("in one segment") << false << 1;
}

void TestTrackFileJobs::combinesSegments()
{
    QFETCH(bool, createSegments);
    QFETCH(int, segments);
    // Row order by date: First, Second, Hidden. First is open with a change
    // not stored yet, which the combination takes as it is in memory.
    GpsTrack *first = storeAndList(*m_fixture, makeTrack(QStringLiteral("First"), 1000, {2, 3, 1}, 10.0));
    // The last argument is the latitude of the first point; each further point lies 0.001 higher.
    // The starts at 10, 20 and 30 tell from a latitude which track a point came from.
    GpsTrack *second = storeAndList(*m_fixture, makeTrack(QStringLiteral("Second"), 500000, {4, 2}, 20.0));
    GpsTrack *hidden = storeAndList(*m_fixture, makeTrack(QStringLiteral("Hidden"), 900000, {7}, 30.0));
    tracks()->sortTracks();
    tracks()->openGpsTrackInMap(first);
    // Changed in memory only. A combination that read First from the database would find 10.0 here
    // instead of 11.5.
    first->segments.first()->points.first()->latitude = 11.5;
    for (GpsTrack *track : {first, second, hidden})
        track->set_checked(true);
    // Checked but hidden, so it must not be combined. Its seven points would turn the 12 below
    // into 19.
    hidden->set_visible(false);

    QSignalSpy combined(tracks(), &TrackManagerObject::trackCombined);
    tracks()->combineTracks(9, createSegments, QStringLiteral("Both"));
    QCOMPARE(m_fixture->handler.progressIndicatorText(), QStringLiteral("Merging tracks..."));
    QVERIFY(combined.wait(BusyMachine::TimeoutMs));
    QVERIFY(!m_fixture->handler.showProgressIndicator());

    GpsTrack *both = tracks()->at(tracks()->selectedIndex());
    QCOMPARE(both->name(), QStringLiteral("Both"));
    QCOMPARE(both->cat_activity_id(), qlonglong(9));
    // The new track is selected in the list but not opened, so its points are checked in the
    // database.
    QVERIFY(!both->loaded());
    const QString id = QString::number(both->dbRowId());
    // rowCount() gets the condition as part of the table text, which works because it goes into
    // the statement behind FROM.
    QCOMPARE(rowCount(dbPath(), QStringLiteral("TRACK_SEGMENT WHERE track_id = ") + id), segments);
    // Every point in source order: First's (with its change), then Second's.
    const QStringList latitudes = column(
        dbPath(), QStringLiteral("SELECT tp_lat FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) "
                                 "WHERE track_id = %1 ORDER BY segment_id, tp_id").arg(id));
    // 2 + 3 + 1 points of First and 4 + 2 of Second. Index 6 is therefore Second's first point
    // with 20.0, and the last is its sixth with 20.0 + 5 * 0.001 = 20.005.
    QCOMPARE(latitudes.size(), 12);
    QCOMPARE(latitudes.first().toDouble(), 11.5);
    QCOMPARE(latitudes.at(1).toDouble(), 10.001);
    QCOMPARE(latitudes.at(6).toDouble(), 20.0);
    QCOMPARE(latitudes.last().toDouble(), 20.005);
}

void TestTrackFileJobs::combinationIsDatedOnlyByRecordedTimes_data()
{
    QTest::addColumn<qint64>("secondTime");
    QTest::addColumn<bool>("dated");
    // The first source is undated, as a file without times gives a track.
    QTest::newRow("no source has recorded times") << qint64(0) << false;
    // One source with times is enough to date the whole combination, even though the other has
    // none.
    QTest::newRow("one source has recorded times") << qint64(1700000000000) << true;
}

void TestTrackFileJobs::combinationIsDatedOnlyByRecordedTimes()
{
    QFETCH(qint64, secondTime);
    QFETCH(bool, dated);
    storeAndList(*m_fixture, makeTrack(QStringLiteral("From a file"), 0, {5}))->set_checked(true);
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Second"), secondTime, {3}))->set_checked(true);
    // Lower bound for the date of the new track. Together with the clock read after the job it
    // encloses the moment of combining, which lies far from the sources' own times.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QSignalSpy combined(tracks(), &TrackManagerObject::trackCombined);
    tracks()->combineTracks(-1, true, QStringLiteral("Both"));
    QVERIFY(combined.wait(BusyMachine::TimeoutMs));
    GpsTrack *both = tracks()->at(tracks()->selectedIndex());
    QCOMPARE(both->name(), QStringLiteral("Both"));
    // Dated when it is made, unless no source has a time: then the stand-in times make no duration.
    QCOMPARE(both->hasRecordedTimes(), dated);
    if (dated)
        QVERIFY(both->time() >= before && both->time() <= QDateTime::currentMSecsSinceEpoch());
    else
        QCOMPARE(both->time(), qint64(0));
}

void TestTrackFileJobs::failedCombinationLeavesNoFiles()
{
    trackWithMedia(QStringLiteral("With media"))->set_checked(true);
    storeAndList(*m_fixture, makeTrack(QStringLiteral("Plain"), 2000, {3}))->set_checked(true);
    // Taken after trackWithMedia() has written its files and before the job, so any copy the
    // failed job leaves makes the lists differ.
    const QStringList mediaBefore = mediaFiles();
    const int tracksBefore = rowCount(dbPath(), QStringLiteral("TRACKS"));
    // The trigger refuses the waypoints, whose media a combination copies. Both the rows and the
    // files have to be gone afterwards.
    QVERIFY(runSqlite3(dbPath(), failingTrigger(QStringLiteral("no_poi"), QStringLiteral("INSERT ON POI"))));
    QSignalSpy combined(tracks(), &TrackManagerObject::trackCombined);
    QSignalSpy messages(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    {
        WarningRecorder warnings;
        tracks()->combineTracks(-1, true, QStringLiteral("Never"));
        // A failed combination shows a message box and sends no trackCombined, so the wait has to
        // be on the message.
        QVERIFY(messages.wait(BusyMachine::TimeoutMs));
    }
    QCOMPARE(combined.count(), 0);
    QVERIFY(messages.first().first().toString().contains(QLatin1String("Never")));
    QCOMPARE(messages.first().last().toString(), GlobalLanguageHandler::getInstance()->errorTitle());
    QCOMPARE(tracks()->count(), 2);
    QCOMPARE(rowCount(dbPath(), QStringLiteral("TRACKS")), tracksBefore);
    QCOMPARE(mediaFiles(), mediaBefore);
    QVERIFY(!m_fixture->handler.showProgressIndicator());

    // The same combination goes through once the database takes it.
    QVERIFY(runSqlite3(dbPath(), QStringLiteral("DROP TRIGGER no_poi;")));
    // Uses the same checked tracks, which also shows that the failed job left neither the list nor
    // the progress overlay in the way of a new one.
    tracks()->combineTracks(-1, true, QStringLiteral("Now"));
    QVERIFY(combined.wait(BusyMachine::TimeoutMs));
    QCOMPARE(rowCount(dbPath(), QStringLiteral("TRACKS")), tracksBefore + 1);
    // Photo, audio and picture copy once more; the file elsewhere is shared.
    QCOMPARE(mediaFiles().size(), mediaBefore.size() + 3);
}

// --- Cloning -----------------------------------------------------------------

void TestTrackFileJobs::cloneHasMediaOfItsOwn()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    GpsTrack *walk = trackWithMedia(QStringLiteral("Walk"));
    const QStringList originals = mediaFiles();
    // Everything below is checked without waiting: the clone is stored, listed and selected when
    // cloneTrack() returns.
    tracks()->cloneTrack(walk);

    QVERIFY(!walk->loaded());
    QCOMPARE(tracks()->count(), 2);
    GpsTrack *clone = tracks()->at(tracks()->selectedIndex());
    QCOMPARE(clone->name(), QStringLiteral("Walk (Clone)"));
    QVERIFY(clone->dbRowId() > 0 && clone->dbRowId() != walk->dbRowId());
    QVERIFY(!clone->loaded());
    // In SQL a NULL joined with || makes the whole text NULL, so ifnull() keeps the other column
    // readable. A waypoint without a picture copy ends in a bare '|'.
    const QStringList cloneMedia = column(
        dbPath(), QStringLiteral("SELECT ifnull(poi_attachment, '') || '|' || ifnull(poi_attachment2, '') FROM POI WHERE track_id = %1 "
                                 "ORDER BY poi_id").arg(clone->dbRowId()));
    QCOMPARE(cloneMedia.size(), 3);
    // The originals keep photo.jpg and photo_small.jpg, so the copies get "_0" before the suffix.
    // The database holds the full path for the attachment and only the file name for the picture
    // copy.
    const QString photoCopy = settings->mediaCachePath() + QStringLiteral("/photo_0.jpg");
    QCOMPARE(cloneMedia.at(0), photoCopy + QStringLiteral("|photo_small_0.jpg"));
    QCOMPARE(cloneMedia.at(1), settings->mediaCachePath() + QStringLiteral("/note_0.m4a|"));
    // A file outside the media folder is not copied; the clone points to the same path as its
    // source.
    QCOMPARE(cloneMedia.at(2), m_files.filePath(QStringLiteral("elsewhere.jpg")) + QLatin1Char('|'));
    QCOMPARE(contentOf(photoCopy), QByteArray("photo"));
    QCOMPARE(mediaFiles().size(), originals.size() + 3);

    // Deleting the clone takes only its own copies, once its rows have gone.
    tracks()->deleteTracks(clone);
    // Unlike cloning, deleting ends later, so the count is polled until the clone has left the
    // list.
    QTRY_COMPARE(tracks()->count(), 1);
    // The originals must survive even though the clone was made from them, and so must the shared
    // file elsewhere.
    QCOMPARE(mediaFiles(), originals);
    QVERIFY(QFile::exists(m_files.filePath(QStringLiteral("elsewhere.jpg"))));
    QCOMPARE(tracks()->getTrackNamesAsList(), QStringList{"Walk"});
}

void TestTrackFileJobs::failedCloneLeavesNoFiles()
{
    GpsTrack *walk = trackWithMedia(QStringLiteral("Walk"));
    // Opened first, so the clone is made from a track that is in use, and the checks at the end
    // can show that the failure did not close or change it.
    tracks()->openGpsTrackInMap(walk);
    const QStringList mediaBefore = mediaFiles();
    // Refuses the clone's own row in TRACKS, so nothing of the clone can be stored, and media
    // copied for it would belong to no track.
    QVERIFY(runSqlite3(dbPath(), failingTrigger(QStringLiteral("no_track"), QStringLiteral("INSERT ON TRACKS"))));
    QSignalSpy messages(&m_fixture->handler, &GlobalMapHandler::showGlobalMessageBox);
    {
        WarningRecorder warnings;
        tracks()->cloneTrack(walk);
    }
    // No wait is needed, as cloneTrack() reports its failure before it returns.
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().first().toString().contains(QLatin1String("Walk")));
    QCOMPARE(tracks()->getTrackNamesAsList(), QStringList{"Walk"});
    QCOMPARE(mediaFiles(), mediaBefore);
    QCOMPARE(rowCount(dbPath(), QStringLiteral("TRACKS")), 1);
    // The three waypoints of the source alone; a clone stored halfway would add to them.
    QCOMPARE(rowCount(dbPath(), QStringLiteral("POI")), 3);
    // The open source stays open and whole.
    QVERIFY(walk->loaded());
    QCOMPARE(walk->qmlWaypoints()->count(), 3);
}

void TestTrackFileJobs::cloneCopiesNoFifo()
{
    // A FIFO in the media folder where a waypoint's photo was.
    GlobalSettings *settings = GlobalSettings::getInstance();
    const QString photo = settings->mediaCachePath() + QStringLiteral("/photo.jpg");
    GpsTrack *track = makeTrack(QStringLiteral("Walk"), 1000, {2});
    track->waypoints << mediaWaypoint(QStringLiteral("Photo"), photo, QString(), TrackWaypoint::AttachmentImage);
    // Stored before the FIFO is made, so the waypoint already refers to the path that the FIFO
    // then takes.
    GpsTrack *walk = storeAndList(*m_fixture, track);
    const FifoFile fifo(photo);
    QVERIFY(fifo.isValid());

    QElapsedTimer timer;
    {
        WarningRecorder warnings;
        timer.start();
        tracks()->cloneTrack(walk);
        // Copying by reading the path would block on the FIFO until it is released, and
        // cloneTrack() runs in the calling thread. A time below releaseAfter() shows that the copy
        // was refused without waiting.
        QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(warnings.count(QStringLiteral("Error copying attachment to ")), 1);
    }
    // A medium that cannot be copied does not stop the clone: the track is made, with a warning.
    QCOMPARE(tracks()->count(), 2);
    GpsTrack *clone = tracks()->at(tracks()->selectedIndex());
    // One row with an empty text: the waypoint itself is cloned, but without an attachment, so it
    // refers neither to the FIFO nor to a copy that does not exist.
    QCOMPARE(column(dbPath(), QStringLiteral("SELECT ifnull(poi_attachment, '') FROM POI WHERE track_id = %1")
                                  .arg(clone->dbRowId())),
             QStringList{QString()});
    // filesIn() does not list the FIFO itself, so an empty list means that no regular file was
    // made from it.
    QCOMPARE(filesIn(settings->mediaCachePath()), QStringList());
}

QTEST_MAIN(TestTrackFileJobs)
#include "tst_trackfilejobs.moc"
