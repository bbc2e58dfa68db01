// A waypoint's photo and sound note in the real main window under Xvfb,
// driven with the mouse in the waypoint editor: a stored one replaced by
// another photo or sound note and saved leaves on disk only what the
// waypoint's row names, unless another row names the old file too; a save
// that a database held by sqlite3 for all its reads refuses keeps the old
// file and row, and the new file goes as a cancelled editor's does; one held
// for writes only keeps the waypoint's change, whose row takes the new file
// and lets the old one go once the database is free; a restart finds nothing
// left over. Sound notes are recorded for real from a private PulseAudio
// null sink. Screenshots stay in the test output folder.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "FileDialogAnswer.h"
#include "HeldDatabase.h"
#include "MainWindowTestSupport.h"
#include "NullSinkSoundServer.h"
#include "TrackManagerTestSupport.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <PendingFiles.h>
#include <TrackManagerObject.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtPlugin>

#include <chrono>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace std::chrono_literals;

namespace {

/// What a waypoint is given in the editor: a chosen photo (its picture kept) or a recorded sound note.
enum class Medium { Photo, Sound };

/// How the database is held while the editor saves.
using Lock = HeldDatabase::Hold;

} // namespace

Q_DECLARE_METATYPE(Medium)
Q_DECLARE_METATYPE(HeldDatabase::Hold)

class TestMainWindowWaypointMedia : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    NullSinkSoundServer m_sound;
    /// Why no sound note can be recorded here; empty when one can.
    QString m_noSound;
    GpsTrack *m_walk = nullptr;
    /// Photos chosen so far: each a new file, a new colour.
    int m_photos = 0;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    QString database() const { return m_handler->getDatabaseManager()->databaseFilePath(); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    QString icons() const { return GlobalSettings::getInstance()->defaultIconPath(); }
    QString media() const { return GlobalSettings::getInstance()->mediaCachePath(); }

    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

    /// The stored attachment, its picture and its kind of the waypoint named @p name, joined by "|".
    QString storedMedia(const QString &name) const
    {
        return DatabaseTestSupport::rows(database(), QStringLiteral("SELECT ifnull(poi_attachment, '') || '|' || "
                                                                    "ifnull(poi_attachment2, '') || '|' || "
                                                                    "poi_attachment_type FROM POI "
                                                                    "WHERE poi_name = '%1'")
                                                         .arg(name))
            .value(0);
    }

    /**
     * The file on disk that the program placed for the stored waypoint named
     * @p name: its picture, or else its sound note.
     */
    QString placedFile(const QString &name) const
    {
        const QStringList stored = storedMedia(name).split(QLatin1Char('|'));
        if (stored.size() != 3)
            return QString();
        return stored.at(1).isEmpty() ? stored.at(0) : icons() + QLatin1Char('/') + stored.at(1);
    }

    /// What the program's picture and media folders hold that no stored row names, notes included.
    QStringList unnamedFiles() const
    {
        const QStringList named = DatabaseTestSupport::rows(
            database(), QStringLiteral("SELECT poi_attachment FROM POI UNION SELECT poi_attachment2 FROM POI "
                                       "UNION SELECT cat_icon FROM GENERIC_CATEGORY"));
        QStringList unnamed;
        for (const QString &folder : {icons(), media()}) {
            for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                const QString path = folder + QLatin1Char('/') + entry;
                if (!named.contains(entry) && !named.contains(path))
                    unnamed << path;
            }
        }
        return unnamed;
    }

    /// Opens the waypoint manager of the walk from its entry in the right menu.
    void openWaypoints()
    {
        CHECKED(trackMenuClick(m_window, m_walk->name(), QStringLiteral("Waypoints")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QTRY_VERIFY(itemNamed(m_window, "waypointList", currentPage()));
    }

    /// The waypoint of the walk named @p name.
    TrackWaypoint *waypointNamed(const QString &name) const
    {
        for (TrackWaypoint *waypoint : m_walk->qmlWaypoints()->toList()) {
            if (waypoint->name() == name)
                return waypoint;
        }
        return nullptr;
    }

    /// Opens the editor of the stored waypoint named @p name from its row's Edit button.
    void editWaypoint(const QString &name)
    {
        TrackWaypoint *waypoint = waypointNamed(name);
        QVERIFY2(waypoint, qPrintable(name));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith(itemNamed(m_window, "waypointList", currentPage()), "waypointRow", "waypoint",
                                    QVariant::fromValue(waypoint))));
        QQuickItem *edit = itemNamed(m_window, "waypointEditButton", row);
        QVERIFY(edit && waitUntilSettled(edit));
        CHECKED(click(edit));
        QTRY_VERIFY(item("waypointMetadataView"));
        QTRY_COMPARE(item("waypointName")->property("text").toString(), name);
    }

    /// A new photo file of its own colour.
    QString newPhoto(const char *suffix)
    {
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv((m_photos * 47) % 360, 200, 200));
        const QString path = m_files.filePath(QStringLiteral("photo%1.%2").arg(m_photos++).arg(QLatin1String(suffix)));
        return photo.save(path) ? path : QString();
    }

    /// Gives the waypoint of the open editor @p medium, as a user does; a photo of the file type @p suffix.
    void give(Medium medium, const char *suffix = "jpg")
    {
        QQuickItem *editor = item("waypointMetadataView");
        QVERIFY(editor);
        const QString before = editor->property("attachment").toString();
        if (medium == Medium::Photo) {
            const QString photo = newPhoto(suffix);
            QVERIFY(!photo.isEmpty());
            answerFileDialog(photo);
            CHECKED(click(item("choosePhotoButton")));
            QTRY_COMPARE(editor->property("attachment").toString(), photo);
            QTRY_VERIFY(item("waypointPicture")->isVisible());
            return;
        }
        QQuickItem *record = item("soundNoteRecordButton");
        const QString target = editor->property("audioTarget").toString();
        QVERIFY(!target.isEmpty() && record->isEnabled());
        CHECKED(click(record));
        QTRY_COMPARE(record->property("text").toString(), QStringLiteral("Stop"));
        // At once: the recorder may still be starting, and the note keeps what it heard all the same.
        CHECKED(click(record));
        QTRY_VERIFY(editor->property("attachment").toString() == target
                    || !item("recorderMessage")->property("text").toString().isEmpty());
        QCOMPARE(item("recorderMessage")->property("text").toString(), QString());
        QCOMPARE(editor->property("attachment").toString(), target);
        QVERIFY(editor->property("attachment").toString() != before);
    }

    /// A new waypoint of the walk named @p name with @p medium, saved; the file placed for it.
    QString newWaypointWith(const QString &name, Medium medium)
    {
        CHECKED_OR_RETURN({}, pageMenuClick(currentPage(), QStringLiteral("New waypoint")));
        if (!QTest::qWaitFor([this] { return item("waypointMetadataView") != nullptr; }, BusyMachine::TimeoutMs))
            return QString();
        item("waypointName")->setProperty("text", name);
        CHECKED_OR_RETURN({}, give(medium));
        CHECKED_OR_RETURN({}, click(item("waypointSave")));
        if (!QTest::qWaitFor([this] { return itemNamed(m_window, "waypointList", currentPage()); },
                             BusyMachine::TimeoutMs))
            return QString();
        return placedFile(name);
    }

    /// A waypoint edited anew: its name, the file placed for it before, and what was left over then.
    struct Edit
    {
        QString name;
        QString old;
        QStringList leftBefore;
    };

    /**
     * A new waypoint named after the case, stored with @p stored, then open
     * in the editor again and given @p replacement, not yet saved.
     */
    Edit editAnew(Medium stored, Medium replacement)
    {
        Edit edit;
        edit.name = QString::fromLatin1(QTest::currentDataTag());
        CHECKED_OR_RETURN(edit, edit.old = newWaypointWith(edit.name, stored));
        if (!QFileInfo::exists(edit.old)) {
            QTest::qFail(qPrintable(QStringLiteral("no file stored for the waypoint: ") + edit.old), __FILE__, __LINE__);
            return edit;
        }
        edit.leftBefore = unnamedFiles();
        CHECKED_OR_RETURN(edit, editWaypoint(edit.name));
        CHECKED_OR_RETURN(edit, give(replacement, "png"));
        return edit;
    }

    /// Accepts the message shown, once it says @p text.
    void acceptMessageSaying(const QString &text)
    {
        QQuickItem *message = item("messageDialog");
        QTRY_VERIFY(message->isVisible());
        QVERIFY2(message->property("text").toString().contains(text), qPrintable(message->property("text").toString()));
        CHECKED(click(itemNamed(m_window, "messageAcceptButton", message)));
        QTRY_VERIFY(!message->isVisible());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        QVERIFY(m_files.isValid());
        // Before anything in the process meets a sound server.
        m_noSound = m_sound.start();
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_lastMapId(-1);
        settings->set_openTrackAfterLoading(false);
        settings->set_zoomButtonsVisible(false);
        QVERIFY(startMainWindow());

        const QString file = m_files.filePath(QStringLiteral("walk.gpx"));
        QFile gpx(file);
        QVERIFY(gpx.open(QIODevice::WriteOnly));
        gpx.write(TrackManagerTestSupport::walkGpx(QStringLiteral("Media walk"), 47.0, 8.0));
        gpx.close();
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks({file});
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        m_walk = TrackManagerTestSupport::trackNamed(tracks(), QStringLiteral("Media walk"));
        QVERIFY(m_walk);
        tracks()->openGpsTrackInMap(m_walk);
        QTRY_VERIFY(m_walk->loaded());
    }

    void cleanupTestCase() { m_app.reset(); }

    void init()
    {
        // The cases with a sound note need the sound server.
        if (QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("sound")) && !m_noSound.isEmpty())
            QSKIP(qPrintable(m_noSound));
        CHECKED(bringToKnownState(m_window));
        openWaypoints();
    }

    void cleanup()
    {
        // Whatever a failed case left open goes, as the back button takes it.
        if (m_window && pageStackAt(m_window, 2))
            CHECKED(click(item("pageBackButton")));
    }

    void aSavedReplacementLeavesOnlyWhatTheRowNames_data()
    {
        QTest::addColumn<Medium>("stored");
        QTest::addColumn<Medium>("replacement");
        QTest::addColumn<bool>("otherRowNamesTheOld");

        QTest::newRow("photo by photo") << Medium::Photo << Medium::Photo << false;
        QTest::newRow("sound note by photo") << Medium::Sound << Medium::Photo << false;
        QTest::newRow("sound note by sound note") << Medium::Sound << Medium::Sound << false;
        QTest::newRow("photo by sound note") << Medium::Photo << Medium::Sound << false;
        QTest::newRow("photo by photo, its picture named by another waypoint") << Medium::Photo << Medium::Photo << true;
        QTest::newRow("sound note by photo, the note named by another waypoint") << Medium::Sound << Medium::Photo << true;
    }

    /**
     * Once the row that names the new file is stored, the file it no longer
     * names goes, unless another row names it.
     */
    void aSavedReplacementLeavesOnlyWhatTheRowNames()
    {
        QFETCH(Medium, stored);
        QFETCH(Medium, replacement);
        QFETCH(bool, otherRowNamesTheOld);
        CHECKED_INIT(const Edit edit, editAnew(stored, replacement));
        if (otherRowNamesTheOld) {
            // A second waypoint whose row names the same file, as an imported database may have it.
            DatabaseTestSupport::execute(
                database(), QStringLiteral("INSERT INTO POI (track_id, poi_name, poi_attachment, poi_attachment2) "
                                           "SELECT track_id, poi_name || ' twin', poi_attachment, poi_attachment2 "
                                           "FROM POI WHERE poi_name = '%1';")
                                .arg(edit.name));
        }
        CHECKED(screenshot(QStringLiteral("waypoint-media-replaced")));
        CHECKED(click(item("waypointSave")));
        QTRY_VERIFY(itemNamed(m_window, "waypointList", currentPage()));

        const QString now = placedFile(edit.name);
        QVERIFY2(now != edit.old && QFileInfo::exists(now), qPrintable(now));
        QCOMPARE(storedMedia(edit.name).section(QLatin1Char('|'), 2), QString::number(replacement == Medium::Photo
                                                                                       ? TrackWaypoint::AttachmentImage
                                                                                       : TrackWaypoint::AttachmentAudio));
        QCOMPARE(QFileInfo::exists(edit.old), otherRowNamesTheOld);
        QCOMPARE(unnamedFiles(), edit.leftBefore);
    }

    void aRefusedSaveKeepsTheOldFileAndRow_data()
    {
        QTest::addColumn<Medium>("stored");
        QTest::addColumn<Medium>("replacement");
        QTest::addColumn<Lock>("lock");
        QTest::addColumn<bool>("thenSaved");

        QTest::newRow("sound note by sound note, held exclusively, then Cancel")
            << Medium::Sound << Medium::Sound << Lock::Everything << false;
        QTest::newRow("photo by photo, held exclusively, then Cancel")
            << Medium::Photo << Medium::Photo << Lock::Everything << false;
        QTest::newRow("photo by sound note, held exclusively, then saved again")
            << Medium::Photo << Medium::Sound << Lock::Everything << true;
        QTest::newRow("sound note by photo, held exclusively, then saved again")
            << Medium::Sound << Medium::Photo << Lock::Everything << true;
    }

    /**
     * A save the database refuses, held for its reads too, keeps the old
     * file and the row that names it; the editor stays open with the new
     * file, which goes when the editor is given up, or takes the old one's
     * place when it is saved again.
     */
    void aRefusedSaveKeepsTheOldFileAndRow()
    {
        QFETCH(Medium, stored);
        QFETCH(Medium, replacement);
        QFETCH(Lock, lock);
        QFETCH(bool, thenSaved);
        CHECKED_INIT(const Edit edit, editAnew(stored, replacement));
        const QString storedBefore = storedMedia(edit.name);
        QQuickItem *editor = item("waypointMetadataView");
        const QString made = replacement == Medium::Photo
            ? icons() + QLatin1Char('/') + editor->property("attachment2").toString()
            : editor->property("attachment").toString();
        QVERIFY(QFileInfo::exists(made));
        {
            const LockWaitsForTest waits(500ms, 2s);
            HeldDatabase held(database(), 0ms, lock);
            QVERIFY(held.isHeld());
            CHECKED(click(item("waypointSave")));
            CHECKED(acceptMessageSaying(edit.name));
            CHECKED(screenshot(QStringLiteral("waypoint-media-refused")));
        }
        // The editor stays with what was given; the stored waypoint is as it was.
        QCOMPARE(item("waypointMetadataView"), editor);
        QCOMPARE(storedMedia(edit.name), storedBefore);
        QCOMPARE(waypointNamed(edit.name)->attachment(), storedBefore.section(QLatin1Char('|'), 0, 0));
        QVERIFY(QFileInfo::exists(edit.old));
        QVERIFY(QFileInfo::exists(made));

        CHECKED(click(item(thenSaved ? "waypointSave" : "waypointCancel")));
        QTRY_VERIFY(itemNamed(m_window, "waypointList", currentPage()));
        QCOMPARE(QFileInfo::exists(made), thenSaved);
        QCOMPARE(QFileInfo::exists(edit.old), !thenSaved);
        QCOMPARE(placedFile(edit.name), thenSaved ? made : edit.old);
        QCOMPARE(unnamedFiles(), edit.leftBefore);
    }

    void aSaveRefusedForWritesIsKeptAndTakesTheNewFileOnceFree_data()
    {
        QTest::addColumn<Medium>("stored");
        QTest::addColumn<Medium>("replacement");

        QTest::newRow("photo by photo, held for writes") << Medium::Photo << Medium::Photo;
        QTest::newRow("sound note by photo, held for writes") << Medium::Sound << Medium::Photo;
        QTest::newRow("photo by sound note, held for writes") << Medium::Photo << Medium::Sound;
    }

    /**
     * A save the database refuses for its writes only counts as saved: the
     * editor closes on the new file, which the waypoint holds, the row and
     * the old file wait, and once the other program lets go the row takes
     * the new file and the old one goes, with no other press.
     */
    void aSaveRefusedForWritesIsKeptAndTakesTheNewFileOnceFree()
    {
        QFETCH(Medium, stored);
        QFETCH(Medium, replacement);
        CHECKED_INIT(const Edit edit, editAnew(stored, replacement));
        if (QTest::currentTestFailed())
            return;
        const QString storedBefore = storedMedia(edit.name);
        const QPointer<QQuickItem> editor = item("waypointMetadataView");
        const QString made = replacement == Medium::Photo
            ? icons() + QLatin1Char('/') + editor->property("attachment2").toString()
            : editor->property("attachment").toString();
        QVERIFY(QFileInfo::exists(made));
        {
            const LockWaitsForTest waits(500ms, 2s);
            HeldDatabase held(database(), 0ms, Lock::Writing);
            QVERIFY(held.isHeld());
            CHECKED(click(item("waypointSave")));
            CHECKED(acceptMessageSaying(QStringLiteral("Not stored yet: the changes of the waypoint \"%1\". Kept beside the "
                                               "database").arg(edit.name)));
            CHECKED(screenshot(QStringLiteral("waypoint-media-kept")));
            QTRY_VERIFY(itemNamed(m_window, "waypointList", currentPage()));
            QVERIFY(!editor || !editor->isVisible());
            QCOMPARE(storedMedia(edit.name), storedBefore);
            QVERIFY(QFileInfo::exists(edit.old));
            QVERIFY(QFileInfo::exists(made));
        }
        QTRY_COMPARE_WITH_TIMEOUT(placedFile(edit.name), made, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!QFileInfo::exists(edit.old));
        QVERIFY(QFileInfo::exists(made));
        QCOMPARE(unnamedFiles(), edit.leftBefore);
    }

    /// The next start finds every picture and sound note named by a row, and no note of a file waiting for one.
    void acrossARestartNothingIsLeftOver()
    {
        const QStringList iconsBefore = QDir(icons()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        const QStringList mediaBefore = QDir(media()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QVERIFY(!mediaBefore.isEmpty() || !m_noSound.isEmpty());
        QCOMPARE(unnamedFiles(), QStringList());
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pageStackAt(m_window, 1));
        m_app.reset();
        m_window = nullptr;
        QVERIFY(startMainWindow());
        m_walk = TrackManagerTestSupport::trackNamed(tracks(), QStringLiteral("Media walk"));
        QVERIFY(m_walk);
        QCOMPARE(QDir(icons()).entryList(QDir::Files | QDir::Hidden | QDir::System), iconsBefore);
        QCOMPARE(QDir(media()).entryList(QDir::Files | QDir::Hidden | QDir::System), mediaBefore);
        QCOMPARE(unnamedFiles(), QStringList());
    }
};

QTEST_MAIN(TestMainWindowWaypointMedia)
#include "tst_mainwindowwaypointmedia.moc"
