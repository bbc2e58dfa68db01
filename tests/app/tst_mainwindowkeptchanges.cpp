// Changes of a track saved in its editor while another program holds the
// database (a real sqlite3 process in a write transaction), in the real main
// window under Xvfb, read back with sqlite3. The window says the change is
// kept; when the window closes while the database is still held, the end's
// notice names it as kept, and the next start stores it and names it in the
// language of that start, whatever the language of the run that kept it;
// one that waits for the database at that start too shows in the track list
// once it is stored.
// When the name of the file that keeps such work is taken by a folder of the
// user's, the window says, the first time, that the work is held in memory
// only and why, naming the file; the end names the change as not done, the
// next start names it again, and the folder stays as it was.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "MainWindowTestSupport.h"
#include "TrackManagerObject.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QtPlugin>

#include <chrono>
#include <memory>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace std::chrono_literals;

namespace {

/// The changes of the track @p name as the window names them in @p language.
QString changesOf(const QString &name, const QString &language)
{
    return language == QLatin1String("de") ? QStringLiteral("die \u00c4nderungen des Tracks \u201e%1\u201c").arg(name)
                                           : QStringLiteral("the changes of the track \"%1\"").arg(name);
}

} // namespace

class TestMainWindowKeptChanges : public MainWindowTest
{
    Q_OBJECT

    QString m_database;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    QStringList rows(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(m_database, sql); }
    QString unstored() const { return m_database + QStringLiteral("-unstored"); }

    /// A stored track named @p name in the track list.
    GpsTrack *storedTrack(const QString &name)
    {
        GpsTrack *track = tracks()->createNewEmptyTrack();
        track->set_name(name);
        if (!m_handler->getDatabaseManager()->addTrack(track)) {
            delete track;
            return nullptr;
        }
        tracks()->append(track);
        return track;
    }

    /// The editor of @p track, from the track manager, with @p name typed into its name field.
    QQuickItem *editorTyping(GpsTrack *track, const QString &name)
    {
        CHECKED_OR_RETURN({}, sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
        if (!QTest::qWaitFor([this] { return pageStackAt(m_window, 2); }, BusyMachine::TimeoutMs))
            return nullptr;
        auto *page = item("pageStack")->property("currentItem").value<QQuickItem *>();
        QMetaObject::invokeMethod(page, "editTrack", Q_ARG(QVariant, QVariant::fromValue<QObject *>(track)),
                                  Q_ARG(QVariant, QStringLiteral("Edit")));
        QQuickItem *editor = nullptr;
        if (!QTest::qWaitFor([&] { return (editor = item("trackMetadataView")) && editor->isVisible(); },
                             BusyMachine::TimeoutMs))
            return nullptr;
        CHECKED_OR_RETURN({}, typeInto(item("trackNameField", editor), name));
        return editor;
    }

    /// Closes the window while @p held holds the database to the end of the end's wait; what the end's notice said last.
    QString closeWhileHeld()
    {
        EndingNoticeWatch notice;
        // Long enough for its notice to show on a busy machine: it shows once the writes give up, until a moment before the end.
        const LockWaitsForTest ending(300ms, 4s);
        const bool closed = closeInterface();
        notice.stop();
        return closed ? notice.said() : QStringLiteral("the window stayed");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        QVERIFY(startMainWindow());
        m_database = m_handler->getDatabaseManager()->databaseFilePath();
    }

    void init()
    {
        QVERIFY(keepAnInterface());
        GlobalSettings::getInstance()->selectLanguage(QStringLiteral("en"));
        bringToKnownState(m_window);
    }

    void cleanupTestCase() { m_app.reset(); }

    void aChangeKeptAtTheEndIsStoredByTheNextStartInItsLanguage_data()
    {
        QTest::addColumn<QString>("keeping");
        QTest::addColumn<QString>("starting");
        QTest::newRow("kept in English, stored in German") << QStringLiteral("en") << QStringLiteral("de");
        QTest::newRow("kept in German, stored in English") << QStringLiteral("de") << QStringLiteral("en");
    }

    void aChangeKeptAtTheEndIsStoredByTheNextStartInItsLanguage()
    {
        QFETCH(QString, keeping);
        QFETCH(QString, starting);
        const QString before = QStringLiteral("Walk %1").arg(keeping);
        const QString after = QStringLiteral("Held tour %1").arg(keeping);
        GpsTrack *track = storedTrack(before);
        QVERIFY(track);
        const qint64 id = track->dbRowId();
        CHECKED_INIT(const QPointer<QQuickItem> editor, editorTyping(track, after));
        QVERIFY(editor);
        // The run that keeps it speaks its language from here on.
        GlobalSettings::getInstance()->selectLanguage(keeping);

        HeldDatabase held(m_database);
        QVERIFY(held.isHeld());
        CHECKED(click(item("trackSaveButton", editor)));
        CHECKED_INIT(const QString answered, answerMessage(m_window, changesOf(after, keeping)));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));
        // Saved as far as the user goes: the list names the track as typed, the row waits.
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(track->name(), after);
        QCOMPARE(rows(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1").arg(id)), QStringList{before});

        // Still held when the window closes: the end names it as kept.
        const QString said = closeWhileHeld();
        QVERIFY2(said.contains(QStringLiteral("\u2022 ") + changesOf(after, keeping)), qPrintable(said));
        QVERIFY2(said.contains(keeping == QLatin1String("de")
                                   ? QStringLiteral("Neben der Datenbank aufbewahrt und beim n\u00e4chsten Start gespeichert:")
                                   : QStringLiteral("Kept beside the database and stored at the next start:")),
                 qPrintable(said));
        QVERIFY(held.release());
        QCOMPARE(rows(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1").arg(id)), QStringList{before});

        // The next start, in its own language.
        GlobalSettings::getInstance()->selectLanguage(starting);
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        const QString heading = starting == QLatin1String("de")
            ? QStringLiteral("Gespeichert, was der letzte Lauf von Ombrelin nicht speichern konnte:")
            : QStringLiteral("Stored what the last run of Ombrelin could not store:");
        CHECKED_INIT(const QString told, answerMessage(m_window, heading + QStringLiteral("\n\u2022 ") + changesOf(after, starting)));
        QVERIFY2(told.isEmpty(), qPrintable(told));
        QCOMPARE(rows(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1").arg(id)), QStringList{after});
        QVERIFY(!QFileInfo::exists(unstored()));
    }

    void aChangeKeptAtTheEndShowsOnceTheNextStartStoresIt()
    {
        GpsTrack *track = storedTrack(QStringLiteral("Shown walk"));
        QVERIFY(track);
        const qint64 id = track->dbRowId();
        CHECKED_INIT(const QPointer<QQuickItem> editor, editorTyping(track, QStringLiteral("Shown tour")));
        QVERIFY(editor);
        auto held = std::make_unique<HeldDatabase>(m_database);
        QVERIFY(held->isHeld());
        CHECKED(click(item("trackSaveButton", editor)));
        CHECKED_INIT(QString answered, answerMessage(m_window, changesOf(QStringLiteral("Shown tour"), QStringLiteral("en"))));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));
        const QString said = closeWhileHeld();
        QVERIFY2(said.contains(QStringLiteral("\u2022 ") + changesOf(QStringLiteral("Shown tour"), QStringLiteral("en"))),
                 qPrintable(said));

        // Still held at the next start: the list shows the row as it is, and the change waits; the view of
        // the map, which the end could not store either, is named first.
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        CHECKED(answered = answerMessage(m_window, QStringLiteral("Not done by the last run of Ombrelin, the database refused it:\n"
                                                      "\u2022 the view of the map")));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));
        CHECKED(answered = answerMessage(m_window, QStringLiteral("Not stored yet, another program holds the database. Kept beside "
                                                      "the database and stored as soon as it is free:\n\u2022 the "
                                                      "changes of the track \"Shown tour\"")));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));
        const auto listed = [this, id]() -> GpsTrack * {
            for (GpsTrack *shown : tracks()->toList()) {
                if (shown->dbRowId() == id)
                    return shown;
            }
            return nullptr;
        };
        QVERIFY(listed());
        QCOMPARE(listed()->name(), QStringLiteral("Shown walk"));

        // Let go: stored, told, and shown as stored.
        QVERIFY(held->release());
        held.reset();
        CHECKED(answered = answerMessage(m_window, QStringLiteral("Stored now that the database is free:\n\u2022 the changes of the "
                                                      "track \"Shown tour\"")));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));
        QCOMPARE(rows(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1").arg(id)),
                 QStringList{QStringLiteral("Shown tour")});
        QTRY_COMPARE(listed()->name(), QStringLiteral("Shown tour"));
        QVERIFY(!QFileInfo::exists(unstored()));
    }

    void workThatCannotBeKeptIsSaidSoAndNamedAtTheNextStart()
    {
        // A folder of the user's under the name of the file that keeps refused work, before the start.
        QVERIFY(closeInterface());
        QVERIFY(QDir().mkpath(unstored()));
        QFile mine(unstored() + QStringLiteral("/mine.txt"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        QCOMPARE(mine.write("my own notes\n"), qint64(13));
        mine.close();
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        CHECKED(bringToKnownState(m_window));

        GpsTrack *track = storedTrack(QStringLiteral("Folder walk"));
        QVERIFY(track);
        const qint64 id = track->dbRowId();
        CHECKED_INIT(const QPointer<QQuickItem> editor, editorTyping(track, QStringLiteral("Unkept tour")));
        QVERIFY(editor);
        HeldDatabase held(m_database);
        QVERIFY(held.isHeld());
        CHECKED(click(item("trackSaveButton", editor)));
        // Not said to be kept: held in memory only, and why, naming the file.
        CHECKED_INIT(QString answered, answerMessage(m_window, QStringLiteral("Not stored yet: the changes of the track \"Unkept tour\". "
                                                              "They are stored as soon as the database is free, while "
                                                              "Ombrelin runs.")));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));
        CHECKED(answered = answerMessage(m_window, QStringLiteral("Work that the database refuses cannot be kept for the next start: "
                                                      "\"%1\" is not a file of Ombrelin's, and it is left as it is. It is "
                                                      "held in memory only until the database is free")
                                           .arg(unstored())));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));
        QTRY_VERIFY(!item("messageDialog")->isVisible());
        QTRY_VERIFY(!editor || !editor->isVisible());

        // The end cannot store it either: not done.
        const QString said = closeWhileHeld();
        const int notDone = said.indexOf(QStringLiteral("Not done, the database refused it:\n"));
        QVERIFY2(notDone >= 0 && said.indexOf(QStringLiteral("\u2022 the changes of the track \"Unkept tour\""), notDone) > notDone,
                 qPrintable(said));
        // And why it is not kept for the next start either, naming the file: the end may be the first to meet it.
        QVERIFY2(said.contains(QStringLiteral("It could not be kept for the next start: \"%1\" is not a file of "
                                              "Ombrelin's, and it is left as it is.")
                                   .arg(unstored())),
                 qPrintable(said));
        QVERIFY(held.release());

        // Named again by the next start, which has nothing to store.
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        CHECKED(answered = answerMessage(m_window, QStringLiteral("Not done by the last run of Ombrelin, the database refused it:\n"
                                                      "\u2022 the changes of the track \"Unkept tour\"")));
        QVERIFY2(answered.isEmpty(), qPrintable(answered));
        QTRY_VERIFY(!item("messageDialog")->isVisible());
        QCOMPARE(rows(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1").arg(id)),
                 QStringList{QStringLiteral("Folder walk")});
        // The user's folder as it was.
        QVERIFY(QFileInfo(unstored()).isDir());
        QCOMPARE(QDir(unstored()).entryList(QDir::Files), QStringList{QStringLiteral("mine.txt")});
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("my own notes\n"));
        QVERIFY(!QFileInfo::exists(m_database + QStringLiteral("-unkept")));
    }
};

QTEST_MAIN(TestMainWindowKeptChanges)
#include "tst_mainwindowkeptchanges.moc"
