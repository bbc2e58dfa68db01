// What a run killed with SIGKILL leaves in the program's folders, read by the
// start after it: every file the run placed for a row that never came goes
// (an imported map, a style's folder, an overlay copy, a waypoint's picture
// and sound note, a cloned style's theme copy, an export's temporary), every
// file whose row was stored stays, and every file the program did not make
// (the user's own, an icon of the icon library) stays. No note is left but
// the marks of the library files that rows name, which go with their last
// row, at the next start when a kill came between.

#include "AppTestSupport.h"
#include "ChildTestRun.h"
#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "ImportFiles.h"
#include "LibraryTestSupport.h"
#include "MapStyleImporter.h"
#include "MapStyleManagerObject.h"
#include "OfflineMapImporter.h"
#include "SettingsTestSupport.h"
#include "TileFileFixtures.h"
#include "TrackManagerTestSupport.h"
#include "WarningRecorder.h"

#include <DataFolders.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <MapStyleObject.h>
#include <TrackManagerObject.h>
#include <TrackWaypoint.h>
#include <PendingFiles.h>
#include <WholeFile.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

const char *const childMarker = "OMBRELIN_LEFTOVER_FILES_CHILD";
// The folder of the test's own files, which the child run reads.
const char *const workVariable = "OMBRELIN_LEFTOVER_FILES_WORK";

/// One line "KEY PATH" of what the killed run says it left.
QString leftPath(const QString &output, const QString &key)
{
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(' ')))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

void say(const QString &key, const QString &path)
{
    fprintf(stderr, "%s %s\n", qPrintable(key), qPrintable(path));
    fflush(stderr);
}

/// How the database is held while a start runs: not at all, or with one of HeldDatabase's locks.
enum class StartHold { Free, Writes, Everything };

} // namespace

Q_DECLARE_METATYPE(StartHold)

class TestLeftoverFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_workFolder;
    QString m_work;
    DataFolders m_folders;
    QString m_exports;
    /// What the killed run said it left, by key.
    QHash<QString, QString> m_left;
    std::unique_ptr<MapHandlerFixture> m_app;

    QString folder(DataFolders::Kind kind) const { return m_folders.folder(kind); }
    QString work(const QString &name) const { return m_work + QLatin1Char('/') + name; }
    QString databaseFile() const
    {
        return QDir(GlobalSettings::getInstance()->mainDatabasePath()).filePath(QStringLiteral("maindb.sqlite"));
    }

    /// A start and its end while another program holds the database with the lock of @p hold; whether it was held.
    bool startHeld(StartHold hold) const
    {
        const LockWaitsForTest waits(200ms, 1s);
        HeldDatabase held(databaseFile(), 0ms,
                          hold == StartHold::Writes ? HeldDatabase::Hold::Writing : HeldDatabase::Hold::Everything);
        if (!held.isHeld())
            return false;
        // Each refused read and write says so.
        WarningRecorder refusals;
        MapHandlerFixture start;
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The child run works in the folders of the run that started it.
        const bool child = !qEnvironmentVariableIsEmpty(childMarker);
        if (child) {
            QCoreApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
            QCoreApplication::setApplicationName(QStringLiteral("Ombrelin"));
            m_work = qEnvironmentVariable(workVariable);
        } else {
            QVERIFY(isolateUserFolders(m_home));
            m_work = m_workFolder.path();
            qputenv(workVariable, QFile::encodeName(m_work));
        }
        GlobalSettings *settings = GlobalSettings::getInstance();
        m_folders = settings->dataFolders();
        m_exports = settings->getDefaultExportDirectory();
        if (child)
            return;
        QVERIFY(TileFileFixtures::writeCity(work(QStringLiteral("city.map"))));
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        QVERIFY(photo.save(work(QStringLiteral("photo.png"))));
        QVERIFY(writeFile(work(QStringLiteral("overlay.overlaydb")), "an overlay"));

        // The user's own files, which no row names and no run of the program made.
        for (DataFolders::Kind kind : {DataFolders::OfflineMaps, DataFolders::MapStyles, DataFolders::OfflineOverlays,
                                       DataFolders::Icons, DataFolders::MediaCache})
            QVERIFY(QDir().mkpath(folder(kind)));
        QVERIFY(writeFile(folder(DataFolders::OfflineMaps) + QStringLiteral("/mine.map"), "the user's"));
        QVERIFY(QDir().mkpath(folder(DataFolders::MapStyles) + QStringLiteral("/mine")));
        QVERIFY(writeFile(folder(DataFolders::MapStyles) + QStringLiteral("/mine/theme.xml"), "the user's"));
        QVERIFY(writeFile(folder(DataFolders::OfflineOverlays) + QStringLiteral("/mine.overlaydb"), "the user's"));
        QVERIFY(writeFile(folder(DataFolders::Icons) + QStringLiteral("/wpphoto_mine.png"), "the user's"));
        QVERIFY(writeFile(folder(DataFolders::MediaCache) + QStringLiteral("/audio_mine.audio"), "the user's"));
        QVERIFY(writeFile(m_exports + QStringLiteral("/mine.gpx"), "the user's"));
        // Files of the user's named as the program names its notes.
        QVERIFY(writeFile(folder(DataFolders::OfflineMaps) + QStringLiteral("/.ombrelin-pending-mine"), "the user's"));
        QVERIFY(QFile::link(folder(DataFolders::OfflineMaps) + QStringLiteral("/mine.map"),
                            folder(DataFolders::OfflineMaps) + QStringLiteral("/.ombrelin-pending-linktown.map")));
        QVERIFY(writeFile(folder(DataFolders::MapStyles) + QStringLiteral("/mine/.ombrelin-pending-mine"), "the user's"));

        const std::pair<int, QString> run = runChildTest("aKilledRunLeaves", childMarker, 120000);
        QVERIFY2(run.second.contains(QLatin1String("killed now")), qPrintable(run.second));
        QCOMPARE(run.first, -1);
        for (const char *name : {"map", "storedMap", "styleFolder", "storedStyleFolder", "cloneTheme", "overlay",
                                 "storedOverlay", "picture", "storedPicture", "libraryIcon", "audio", "storedAudio",
                                 "export"}) {
            const QString key = QString::fromLatin1(name);
            m_left.insert(key, leftPath(run.second, key));
            QVERIFY2(QFileInfo::exists(m_left.value(key)), qPrintable(key + QLatin1Char(' ') + m_left.value(key)));
        }

        // Rows the run stored just before the kill, and had no time to settle; a waypoint of no track.
        DatabaseTestSupport::execute(
            databaseFile(), QStringLiteral("INSERT INTO APP_PARAMETERS (par_hash, par_key, par_value) "
                                     "VALUES (4711, 'filepath', '%1');"
                                     "INSERT INTO POI (track_id, poi_name, poi_attachment, poi_attachment2) "
                                     "VALUES (-1, 'kept', '%2', '%3');")
                          .arg(QFileInfo(m_left.value("storedOverlay")).fileName(), m_left.value("storedAudio"),
                               QFileInfo(m_left.value("storedPicture")).fileName()));

        // The start after the kill.
        m_app.reset(new MapHandlerFixture);
    }

    void cleanupTestCase() { m_app.reset(); }

    void theStartKeepsWhatRowsNameAndWhatTheProgramDidNotMake_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("stays");

        const auto row = [](const char *name, const QString &path, bool stays) {
            QTest::newRow(name) << path << stays;
        };
        row("maps: imported, no row", m_left.value("map"), false);
        row("maps: imported, stored", m_left.value("storedMap"), true);
        row("maps: the user's", folder(DataFolders::OfflineMaps) + QStringLiteral("/mine.map"), true);
        row("maps: the user's, named like a note",
            folder(DataFolders::OfflineMaps) + QStringLiteral("/.ombrelin-pending-mine"), true);
        row("maps: the user's link, named like a note",
            folder(DataFolders::OfflineMaps) + QStringLiteral("/.ombrelin-pending-linktown.map"), true);
        row("styles: an archive's folder, no row", m_left.value("styleFolder"), false);
        row("styles: an archive's folder, stored", m_left.value("storedStyleFolder") + QStringLiteral("/style/theme.xml"),
            true);
        row("styles: the theme copy of an unsaved clone", m_left.value("cloneTheme"), false);
        row("styles: the user's", folder(DataFolders::MapStyles) + QStringLiteral("/mine/theme.xml"), true);
        row("styles: the user's, named like a note",
            folder(DataFolders::MapStyles) + QStringLiteral("/mine/.ombrelin-pending-mine"), true);
        row("overlays: copied, no row", m_left.value("overlay"), false);
        row("overlays: copied, stored", m_left.value("storedOverlay"), true);
        row("overlays: the user's", folder(DataFolders::OfflineOverlays) + QStringLiteral("/mine.overlaydb"), true);
        row("icons: a waypoint's picture, no row", m_left.value("picture"), false);
        row("icons: a waypoint's picture, stored", m_left.value("storedPicture"), true);
        row("icons: an icon of the library", m_left.value("libraryIcon"), true);
        row("icons: the user's", folder(DataFolders::Icons) + QStringLiteral("/wpphoto_mine.png"), true);
        row("media: the sound note of an open editor", m_left.value("audio"), false);
        row("media: a sound note, stored", m_left.value("storedAudio"), true);
        row("media: the user's", folder(DataFolders::MediaCache) + QStringLiteral("/audio_mine.audio"), true);
        row("exported tracks: an export's temporary", m_left.value("export"), false);
        row("exported tracks: the user's", m_exports + QStringLiteral("/mine.gpx"), true);
    }

    void theStartKeepsWhatRowsNameAndWhatTheProgramDidNotMake()
    {
        QFETCH(QString, path);
        QFETCH(bool, stays);
        QCOMPARE(QFileInfo::exists(path), stays);
    }

    /**
     * The only notes left are the marks of the library files that rows name
     * (the program placed them), and the user's files named like notes.
     */
    void noNoteIsLeftButTheMarksOfStoredLibraryFiles()
    {
        const QStringList marked{m_left.value("storedMap"), m_left.value("storedStyleFolder"),
                                 m_left.value("storedOverlay")};
        const int usersFiles = 3;
        int notes = 0;
        for (int kind = 0; kind < DataFolders::KindCount; ++kind) {
            for (const QString &entry : listing(folder(DataFolders::Kind(kind)))) {
                if (PendingFiles::isNoteName(QFileInfo(entry).fileName()))
                    ++notes;
            }
        }
        QCOMPARE(notes, marked.size() + usersFiles);
        for (const QString &path : marked)
            QVERIFY2(PendingFiles::isPlaced(path), qPrintable(path));
        for (const QString &path : {folder(DataFolders::OfflineMaps) + QStringLiteral("/mine.map"),
                                    folder(DataFolders::MapStyles) + QStringLiteral("/mine"),
                                    folder(DataFolders::OfflineOverlays) + QStringLiteral("/mine.overlaydb")})
            QVERIFY2(!PendingFiles::isPlaced(path), qPrintable(path));
        QCOMPARE(listing(m_exports), QStringList{"mine.gpx"});
    }

    /**
     * A run killed after it deleted the last row of a library file it had
     * placed, before the file went: the next start removes the file with its
     * mark, and leaves the user's files, which no row names either: those
     * the user put in a style's folder too, with the folders that hold them.
     */
    void aPlacedFileWhoseLastRowWentGoesAtTheNextStart()
    {
        m_app.reset();
        const QString map = m_left.value("storedMap");
        const QString styleFolder = m_left.value("storedStyleFolder");
        const QString overlay = m_left.value("storedOverlay");
        QVERIFY(QFileInfo::exists(map) && QFileInfo::exists(styleFolder) && QFileInfo::exists(overlay));
        QVERIFY(writeFile(styleFolder + QStringLiteral("/mynote.txt"), "the user's"));
        QVERIFY(writeFile(styleFolder + QStringLiteral("/style/mine_b.txt"), "the user's"));
        DatabaseTestSupport::execute(databaseFile(),
                                     QStringLiteral("DELETE FROM MAPS WHERE map_filename = '%1';"
                                                    "DELETE FROM MAPSTYLES WHERE style_filename LIKE '%2/%';"
                                                    "DELETE FROM APP_PARAMETERS WHERE par_hash = 4711;")
                                         .arg(QFileInfo(map).fileName(), QFileInfo(styleFolder).fileName()));
        m_app.reset(new MapHandlerFixture);
        for (const QString &path : {map, overlay}) {
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
            QVERIFY2(!PendingFiles::isPlaced(path), qPrintable(path));
        }
        QCOMPARE(listing(styleFolder), (QStringList{"mynote.txt", "style/", "style/mine_b.txt"}));
        QVERIFY(!PendingFiles::isPlaced(styleFolder));
        QVERIFY(QFileInfo::exists(folder(DataFolders::OfflineMaps) + QStringLiteral("/mine.map")));
        QVERIFY(QFileInfo::exists(folder(DataFolders::MapStyles) + QStringLiteral("/mine/theme.xml")));
        QVERIFY(QFileInfo::exists(folder(DataFolders::OfflineOverlays) + QStringLiteral("/mine.overlaydb")));
    }

    void aStartThatCannotReadTheRowsKeepsWhatTheyMayName_data()
    {
        QTest::addColumn<StartHold>("hold");
        QTest::newRow("held exclusively: no row can be read") << StartHold::Everything;
        QTest::newRow("held for writes: the rows are read") << StartHold::Writes;
    }

    /**
     * A run killed after it stored the row of a copied overlay, before its
     * note went: a start that cannot read the rows leaves both its overlays
     * noted, one that can tells them apart, and the first free start after
     * keeps the one a row names and removes the other.
     */
    void aStartThatCannotReadTheRowsKeepsWhatTheyMayName()
    {
        QFETCH(StartHold, hold);
        m_app.reset();
        const std::pair<int, QString> run = runChildTest("aKilledRunLeavesTwoOverlays", childMarker, 120000);
        QVERIFY2(run.second.contains(QLatin1String("killed now")), qPrintable(run.second));
        const QString named = leftPath(run.second, QStringLiteral("namedOverlay"));
        const QString unnamed = leftPath(run.second, QStringLiteral("unnamedOverlay"));
        QVERIFY(QFileInfo::exists(named) && QFileInfo::exists(unnamed));
        QVERIFY(PendingFiles::isPlaced(named) && PendingFiles::isPlaced(unnamed));
        DatabaseTestSupport::execute(databaseFile(), QStringLiteral("INSERT INTO APP_PARAMETERS (par_hash, par_key, par_value) "
                                                                    "VALUES (%1, 'filepath', '%2');")
                                                         .arg(4712 + int(hold))
                                                         .arg(QFileInfo(named).fileName()));

        QVERIFY(startHeld(hold));
        const bool read = hold == StartHold::Writes;
        QVERIFY(QFileInfo::exists(named));
        QCOMPARE(QFileInfo::exists(unnamed), !read);
        // The one a row names keeps its mark; the other stays noted while the rows cannot be read.
        QVERIFY(PendingFiles::isPlaced(named));
        QCOMPARE(PendingFiles::isPlaced(unnamed), !read);

        { MapHandlerFixture start; }
        QVERIFY(QFileInfo::exists(named));
        QVERIFY(PendingFiles::isPlaced(named));
        QVERIFY(!QFileInfo::exists(unnamed));
        QVERIFY(!PendingFiles::isPlaced(unnamed));
    }

    void aStartKeepsTheDrawingItsSettingNamesOnceItHoldsAnything_data()
    {
        QTest::addColumn<QVector<int>>("segments");
        QTest::addColumn<bool>("waypoint");
        QTest::addColumn<StartHold>("hold");
        QTest::addColumn<bool>("settingKept");

        const QVector<int> nothing;
        const QVector<int> points{3};
        QTest::newRow("nothing") << nothing << false << StartHold::Free << false;
        QTest::newRow("points") << points << false << StartHold::Free << false;
        QTest::newRow("a segment without points") << QVector<int>{0} << false << StartHold::Free << false;
        QTest::newRow("a waypoint") << nothing << true << StartHold::Free << false;
        QTest::newRow("nothing, held for writes") << nothing << false << StartHold::Writes << true;
        QTest::newRow("points, held for writes") << points << false << StartHold::Writes << false;
        QTest::newRow("nothing, held exclusively") << nothing << false << StartHold::Everything << true;
        QTest::newRow("points, held exclusively") << points << false << StartHold::Everything << true;
    }

    /**
     * The row of a drawing that the setting newDrawingTrackId still names at
     * a start: one the program was killed in the middle of (nothing in it
     * yet) goes; one stored with what was drawn, whose setting a kill kept
     * from being cleared, stays. A start that cannot remove a row or cannot
     * read it keeps both and leaves the setting to the next start.
     */
    void aStartKeepsTheDrawingItsSettingNamesOnceItHoldsAnything()
    {
        QFETCH(QVector<int>, segments);
        QFETCH(bool, waypoint);
        QFETCH(StartHold, hold);
        QFETCH(bool, settingKept);
        m_app.reset();
        GlobalSettings *settings = GlobalSettings::getInstance();
        qlonglong id = -1;
        {
            MapHandlerFixture run;
            DatabaseManager *database = run.handler.getDatabaseManager();
            std::unique_ptr<GpsTrack> drawing(
                TrackManagerTestSupport::makeTrack(QStringLiteral("Drawing track"), 1700000000000, segments));
            if (waypoint)
                drawing->waypoints.append(new TrackWaypoint(47.0, 8.0, -1, QStringLiteral("Spring")));
            // As the drawing began, or as its end stored it.
            QVERIFY(segments.isEmpty() && !waypoint ? database->addTrack(drawing.get())
                                                    : database->fullAddTrack(drawing.get()));
            id = drawing->dbRowId();
        }
        QVERIFY(id > 0);
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM TRACKS WHERE track_id = %1").arg(id);
        const QString points = QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) "
                                              "WHERE track_id = %1")
                                   .arg(id);
        const QString pointsBefore = DatabaseTestSupport::rows(databaseFile(), points).value(0);
        // As the settings store keeps it after the kill.
        settings->set_newDrawingTrackId(id);

        if (hold != StartHold::Free) {
            QVERIFY(startHeld(hold));
            QCOMPARE(DatabaseTestSupport::rows(databaseFile(), stored), QStringList{"1"});
            QCOMPARE(settings->newDrawingTrackId(), settingKept ? id : qlonglong(-1));
        }

        MapHandlerFixture start;
        const bool kept = !segments.isEmpty() || waypoint;
        QCOMPARE(DatabaseTestSupport::rows(databaseFile(), stored), QStringList{kept ? "1" : "0"});
        QCOMPARE(bool(start.handler.getTrackManager()->getTrackForId(id)), kept);
        QCOMPARE(DatabaseTestSupport::rows(databaseFile(), points).value(0), pointsBefore);
        QCOMPARE(settings->newDrawingTrackId(), qlonglong(-1));
    }

    /// The run that the test kills: it places a file of each kind, for some stores the row, and dies.
    void aKilledRunLeaves()
    {
        if (qEnvironmentVariableIsEmpty(childMarker))
            QSKIP("the child run of initTestCase");
        MapHandlerFixture app;
        GlobalMapHandler &handler = app.handler;
        DatabaseManager *database = handler.getDatabaseManager();

        // Maps copied in by their imports; the second one's row stored.
        OfflineMapImporter::Options options;
        options.folders = m_folders;
        options.copyFilesAlwaysToLocalDirectory = true;
        const OfflineMapImporter::Result map = OfflineMapImporter::import(
            work(QStringLiteral("city.map")), OfflineMapImporter::Source::UserFile, options,
            QThread::currentThread());
        QVERIFY(map.map);
        say(QStringLiteral("map"), map.ownedFile);
        const OfflineMapImporter::Result storedMap = OfflineMapImporter::import(
            work(QStringLiteral("city.map")), OfflineMapImporter::Source::UserFile, options,
            QThread::currentThread());
        QVERIFY(storedMap.map && database->addMap(storedMap.map));
        say(QStringLiteral("storedMap"), storedMap.ownedFile);

        // Two archives' folders; the second one's theme stored, and cloned unsaved.
        const QString styles = folder(DataFolders::MapStyles);
        QStringList placed;
        for (int i = 0; i < 2; ++i) {
            const QString staging = ImportFiles::makeStagingFolder(styles);
            QVERIFY(QDir().mkpath(staging + QStringLiteral("/style")));
            QVERIFY(writeFile(staging + QStringLiteral("/style/theme.xml"), "<rendertheme version=\"5\"/>"));
            placed << MapStyleImporter::placeArchive(staging, styles, QString(), {});
            QVERIFY(!placed.last().isEmpty());
        }
        say(QStringLiteral("styleFolder"), placed.first());
        const QString theme = placed.last() + QStringLiteral("/style/theme.xml");
        MapStyleObject *style = MapStyleImporter::createRecord(theme, MapStyleImporter::themeTime(theme), m_folders);
        QVERIFY(database->addMapStyle(style));
        handler.getStyleManager()->append(style);
        say(QStringLiteral("storedStyleFolder"), placed.last());
        handler.cloneStyle(style);
        say(QStringLiteral("cloneTheme"), GlobalSettings::getInstance()->convertMapStylesPathToFullPath(
                                              handler.getStyleManager()->at(0)->filename(), false));

        // Overlays copied in by their imports.
        say(QStringLiteral("overlay"), ImportFiles::copyIntoFolder(work(QStringLiteral("overlay.overlaydb")),
                                                                   folder(DataFolders::OfflineOverlays))
                                           .file);
        say(QStringLiteral("storedOverlay"),
            ImportFiles::copyIntoFolder(work(QStringLiteral("overlay.overlaydb")), folder(DataFolders::OfflineOverlays))
                .file);

        // Pictures of a chosen photo, an icon of the icon library.
        const QString icons = folder(DataFolders::Icons);
        const QString photo = work(QStringLiteral("photo.png"));
        say(QStringLiteral("picture"), GlobalMapHandler::scaleAndSaveIconForImage(
                                           icons, photo, 400, QStringLiteral("wpphoto"), WholeFile::Arrival::AwaitingRow));
        say(QStringLiteral("storedPicture"),
            GlobalMapHandler::scaleAndSaveIconForImage(icons, photo, 400, QStringLiteral("wpphoto"),
                                                       WholeFile::Arrival::AwaitingRow));
        handler.importNewIconsInternal({photo});
        const QStringList library = QDir(icons).entryList({QStringLiteral("icons*")}, QDir::Files);
        QCOMPARE(library.size(), 1);
        say(QStringLiteral("libraryIcon"), icons + QLatin1Char('/') + library.first());

        // The sound notes that two waypoint editors reserve as they open.
        say(QStringLiteral("audio"), handler.getNextAvailableAudioFilename());
        say(QStringLiteral("storedAudio"), handler.getNextAvailableAudioFilename());

        // An export cut short.
        WholeFile exported(m_exports);
        QVERIFY(exported.open(QIODevice::WriteOnly));
        QVERIFY(exported.write("<gpx>") > 0);
        QVERIFY(exported.flush());
        say(QStringLiteral("export"), exported.fileName());

        say(QStringLiteral("killed"), QStringLiteral("now"));
        ::raise(SIGKILL);
    }

    /// The run that the test kills as two overlays have just been copied in.
    void aKilledRunLeavesTwoOverlays()
    {
        if (qEnvironmentVariableIsEmpty(childMarker))
            QSKIP("the child run of aStartThatCannotReadTheRowsKeepsWhatTheyMayName");
        // A name of this run's own: the file of that name that an earlier run left would be the copy.
        const QString source = work(QStringLiteral("overlay-%1.overlaydb").arg(QCoreApplication::applicationPid()));
        QVERIFY(QFile::copy(work(QStringLiteral("overlay.overlaydb")), source));
        for (const QString &key : {QStringLiteral("namedOverlay"), QStringLiteral("unnamedOverlay")})
            say(key, ImportFiles::copyIntoFolder(source, folder(DataFolders::OfflineOverlays)).file);
        say(QStringLiteral("killed"), QStringLiteral("now"));
        ::raise(SIGKILL);
    }
};

QTEST_MAIN(TestLeftoverFiles)
#include "tst_leftoverfiles.moc"
