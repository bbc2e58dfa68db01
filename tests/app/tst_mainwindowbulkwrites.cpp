// Work on several ticked items in the real window under Xvfb, while the
// sqlite3 program holds the database in a transaction begun with "begin
// immediate;", as a user's database browser may: deleting three ticked
// tracks, deleting five ticked waypoints, copying five ticked waypoints into
// another track ("Import checked waypoints") and combining three ticked
// tracks. Each is one write, waited for once in the background under the
// progress overlay while the window goes on answering: the database ends
// unchanged or wholly changed, never in between. When it is refused, one
// message names what was not done, the ticks stay and the same press
// goes through once the other program lets go; a refusal of thousands names
// ten, counts the rest (in English and in German as each writes a count) and
// ends with its reason. Three GPX files handed over
// together (the command line, a second start) while the database is held are
// each named in one message, and once it is free each is imported. (A drop
// takes only its first file.) Work that waits for the database when the
// window closes (an import of handed-over files among it, a zipped map
// handed over a moment before, and an overlay being made from a track file)
// is done within the
// end's wait or named as not done, by the end and by the next start; also
// when the window closes a moment after the press and the work's own wait
// ends within the end's: it waits on, and is done once the other program
// lets go.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "CommandLineRequests.h"
#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "MainWindowTestSupport.h"
#include "TileFileFixtures.h"
#include "TrackManagerTestSupport.h"
#include "WindowHoldWatch.h"

#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrl>
#include <QtPlugin>

#include <chrono>
#include <functional>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace TrackManagerTestSupport;

namespace {

/**
 * How long the program waits for a held database here, off the window's
 * thread: the work's own wait, the end's and the other program's hold are
 * made of it. On a machine kept busy on purpose a close comes late after the
 * press and the notice shows late: the times grow with it, as they are.
 */
const std::chrono::milliseconds LockWait = std::chrono::milliseconds(2000) * BusyMachine::timeFactor();

const QString refusalReason = QStringLiteral(" The database could not be written: another program may be using it.");

/// A GPX file of one short track named @p name with a waypoint for each of @p waypoints.
QByteArray trackGpx(const QString &name, const QStringList &waypoints, int hour)
{
    QByteArray gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    const QDateTime first(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);
    for (int i = 0; i < waypoints.size(); ++i) {
        gpx += "<wpt lat=\"" + QByteArray::number(46.60 + i * 0.001, 'f', 6) + "\" lon=\"8.300000\"><time>"
            + first.addSecs(60 * i).toString(Qt::ISODate).toUtf8() + "</time><name>" + waypoints.at(i).toUtf8()
            + "</name></wpt>\n";
    }
    gpx += "<trk><name>" + name.toUtf8() + "</name><trkseg>\n";
    for (int i = 0; i < 4; ++i) {
        gpx += "<trkpt lat=\"" + QByteArray::number(46.60 + i * 0.001, 'f', 6) + "\" lon=\"8.300000\"><time>2024-06-"
            + QByteArray::number(10 + hour % 18) + "T" + QByteArray::number(10 + hour % 10) + ":0" + QByteArray::number(i)
            + ":00Z</time></trkpt>\n";
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

} // namespace

class TestMainWindowBulkWrites : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    int m_fileCount = 0;
    /// Numbers the rows, whose items take it in their names.
    int m_rowCount = 0;

    /// One kind of work on ticked items, pressed with the window's controls.
    struct Work
    {
        /// Makes the items, opens the page and ticks them; returns their names.
        std::function<QStringList(const QString &tag)> prepare;
        /// What the database holds of the work, as names.
        std::function<QStringList(const QString &tag)> stored;
        /// What it holds once the work is wholly done.
        std::function<QStringList(const QString &tag)> done;
        /// Presses the control (and answers its question).
        std::function<void(const QString &tag)> press;
        /// The ticked items that are still ticked (the work not done); and whether the page still shows them.
        std::function<QStringList(const QString &tag)> ticked;
        /// The start of the message of a refusal, before the names.
        QString notDone;
    };
    QHash<QString, Work> m_work;
    /// The files of the works "import tracks" and "create overlay", by the tag of their row.
    QHash<QString, QStringList> m_handedOver;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    QString databasePath() const { return m_handler->getDatabaseManager()->databaseFilePath(); }
    QStringList stored(const QString &sql) const { return DatabaseTestSupport::rows(databasePath(), sql); }

    /// Writes a GPX file of the track @p name with the waypoints @p waypoints; its path.
    QString gpxFile(const QString &name, const QStringList &waypoints = {})
    {
        const QString path = m_files.filePath(QStringLiteral("track-%1.gpx").arg(++m_fileCount));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(trackGpx(name, waypoints, m_fileCount)) < 0)
            return QString();
        return path;
    }

    /// Imports the tracks @p names (each with the waypoints @p waypoints) as setup, through the track manager.
    bool importTracks(const QStringList &names, const QStringList &waypoints = {})
    {
        QStringList paths;
        for (const QString &name : names)
            paths << gpxFile(name, waypoints);
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks(paths);
        return QTest::qWaitFor([&] { return imported.count() == 1; }, BusyMachine::TimeoutMs)
            && !imported.first().first().toBool()
            && QTest::qWaitFor([this] { return !m_handler->showProgressIndicator(); }, BusyMachine::TimeoutMs);
    }

    QQuickItem *shownPage()
    {
        if (!QTest::qWaitFor([this] { return pageStackAt(m_window, 2); }, BusyMachine::TimeoutMs))
            return nullptr;
        return currentPage();
    }

    /// The track manager, with the rows of the tracks named @p names ticked by their boxes.
    void tickInTrackManager(const QStringList &names)
    {
        CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
        QQuickItem *page = shownPage();
        QVERIFY(page);
        QQuickItem *list = item("trackList", page);
        QVERIFY(list);
        for (const QString &name : names) {
            GpsTrack *track = trackNamed(tracks(), name);
            QVERIFY2(track, qPrintable(name));
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, tracks()->indexOf(track)),
                                      Q_ARG(int, 0 /* Beginning */));
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = itemWith(page, "trackRow", "track", QVariant::fromValue(track))) != nullptr);
            QQuickItem *tick = item("trackTick", row);
            QVERIFY(tick && waitUntilSettled(tick));
            CHECKED(click(tick));
            QTRY_VERIFY(track->checked());
        }
    }

    /// The names of the listed tracks named @p names that are ticked.
    QStringList tickedTracks(const QStringList &names) const
    {
        QStringList ticked;
        for (const QString &name : names) {
            const GpsTrack *track = trackNamed(tracks(), name);
            if (track && track->checked())
                ticked << name;
        }
        return ticked;
    }

    /// The names of the waypoints of @p track that are ticked.
    static QStringList tickedWaypoints(GpsTrack *track)
    {
        QStringList ticked;
        for (const TrackWaypoint *waypoint : track ? track->qmlWaypoints()->toList() : QList<TrackWaypoint *>()) {
            if (waypoint->checked())
                ticked << waypoint->name();
        }
        return ticked;
    }

    /// The waypoint manager of the track named @p name, opened from its entry in the right menu.
    void openWaypointManager(const QString &name)
    {
        GpsTrack *track = trackNamed(tracks(), name);
        QVERIFY(track);
        tracks()->openGpsTrackInMap(track);
        QTRY_VERIFY(track->loaded());
        CHECKED(trackMenuClick(m_window, name, QStringLiteral("Waypoints")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QTRY_VERIFY(item("waypointList", currentPage()));
    }

    /// Ticks, with the box of its row in the waypoint list @p list, each waypoint of @p track named in @p names.
    void tickWaypointBoxes(QQuickItem *list, const QStringList &names, GpsTrack *track)
    {
        for (TrackWaypoint *waypoint : track->qmlWaypoints()->toList()) {
            if (!names.contains(waypoint->name()))
                continue;
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = itemWith(list, "waypointRow", "waypoint", QVariant::fromValue(waypoint))) != nullptr);
            QQuickItem *box = nullptr;
            for (QQuickItem *child : row->childItems()) {
                if (child->inherits("QQuickCheckBox"))
                    box = child;
            }
            QVERIFY(box && waitUntilSettled(box));
            CHECKED(click(box));
            QTRY_VERIFY(waypoint->checked());
        }
    }

    /// Answers the question that shows with its accept button; m_question keeps what it asked.
    void acceptQuestion()
    {
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible() && !dialog->property("rejectText").toString().isEmpty());
        m_question = dialog->property("text").toString();
        click(item("messageAcceptButton", dialog));
    }

    /// The question last answered by acceptQuestion().
    QString m_question;

    void buildWork()
    {
        const QStringList fiveWaypoints{QStringLiteral("Well"), QStringLiteral("Gate"), QStringLiteral("Hut"),
                                        QStringLiteral("Bench"), QStringLiteral("Cairn")};
        const auto threeTracks = [](const char *kind, const QString &tag) {
            return QStringList{QStringLiteral("%1 A %2").arg(QLatin1String(kind), tag),
                               QStringLiteral("%1 B %2").arg(QLatin1String(kind), tag),
                               QStringLiteral("%1 C %2").arg(QLatin1String(kind), tag)};
        };
        const auto trackRows = [this](const QStringList &names) {
            QStringList rows;
            for (const QString &name : names)
                rows << stored(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_name = '%1'").arg(name));
            return rows;
        };
        const auto waypointRows = [this](const QString &track) {
            GpsTrack *listed = trackNamed(tracks(), track);
            return listed ? stored(QStringLiteral("SELECT poi_name FROM POI WHERE track_id = %1 ORDER BY poi_name")
                                       .arg(listed->dbRowId()))
                          : QStringList{QStringLiteral("(no track %1)").arg(track)};
        };
        QStringList sortedFive = fiveWaypoints;
        sortedFive.sort();

        m_work.insert(QStringLiteral("delete tracks"), {
            [=](const QString &tag) {
                const QStringList names = threeTracks("Gone", tag);
                if (!importTracks(names))
                    return QStringList();
                CHECKED_OR_RETURN(QStringList(), tickInTrackManager(names));
                return names;
            },
            [=](const QString &tag) { return trackRows(threeTracks("Gone", tag)); },
            [](const QString &) { return QStringList(); },
            [this](const QString &) {
                CHECKED(pageMenuClick(currentPage(), QStringLiteral("Delete")));
                acceptQuestion();
            },
            [=](const QString &tag) { return tickedTracks(threeTracks("Gone", tag)); },
            QStringLiteral("These tracks were not deleted: ")});

        m_work.insert(QStringLiteral("delete waypoints"), {
            [=](const QString &tag) {
                const QString name = QStringLiteral("Marked walk %1").arg(tag);
                if (!importTracks({name}, fiveWaypoints))
                    return QStringList();
                CHECKED_OR_RETURN(QStringList(), openWaypointManager(name));
                CHECKED_OR_RETURN(QStringList(), tickWaypointBoxes(item("waypointList", currentPage()), fiveWaypoints, trackNamed(tracks(), name)));
                return fiveWaypoints;
            },
            [=](const QString &tag) { return waypointRows(QStringLiteral("Marked walk %1").arg(tag)); },
            [](const QString &) { return QStringList(); },
            [this](const QString &) {
                // The entry as the page names it in the interface's language.
                CHECKED(pageMenuClick(currentPage(), QCoreApplication::translate("WaypointManagerPage", "Delete")));
                acceptQuestion();
            },
            [=](const QString &tag) { return tickedWaypoints(trackNamed(tracks(), QStringLiteral("Marked walk %1").arg(tag))); },
            QStringLiteral("These waypoints were not deleted: ")});

        m_work.insert(QStringLiteral("copy waypoints"), {
            [=](const QString &tag) {
                const QString source = QStringLiteral("Source walk %1").arg(tag);
                const QString destination = QStringLiteral("Target walk %1").arg(tag);
                if (!importTracks({source}, fiveWaypoints) || !importTracks({destination}))
                    return QStringList();
                CHECKED_OR_RETURN(QStringList(), openWaypointManager(destination));
                CHECKED_OR_RETURN(QStringList(), pageMenuClick(currentPage(), QStringLiteral("Import waypoints")));
                QQuickItem *box = nullptr;
                CHECKED_OR_RETURN(QStringList(), [&] {
                    QTRY_VERIFY((box = item("waypointImportSource", currentPage())) && waitUntilSettled(box));
                }());
                CHECKED_OR_RETURN(QStringList(), chooseInBox(box, source));
                QQuickItem *page = currentPage();
                if (!QTest::qWaitFor([&] { return item("importWaypoint", page) != nullptr; }, BusyMachine::TimeoutMs))
                    return QStringList();
                QList<QQuickItem *> boxes;
                QList<QQuickItem *> pending{page};
                while (!pending.isEmpty()) {
                    QQuickItem *next = pending.takeFirst();
                    if (next->objectName() == QLatin1String("importWaypoint"))
                        boxes << next;
                    pending += next->childItems();
                }
                for (QQuickItem *waypointBox : boxes) {
                    if (!waitUntilSettled(waypointBox))
                        return QStringList();
                    CHECKED_OR_RETURN(QStringList(), click(waypointBox));
                }
                if (!QTest::qWaitFor([&] { return tickedWaypoints(trackNamed(tracks(), source)).size() == 5; },
                                     BusyMachine::TimeoutMs))
                    return QStringList();
                return fiveWaypoints;
            },
            [=](const QString &tag) { return waypointRows(QStringLiteral("Target walk %1").arg(tag)); },
            [=](const QString &) { return sortedFive; },
            [this](const QString &) { click(item("importCheckedWaypointsButton", currentPage())); },
            [=](const QString &tag) {
                // The import view and its ticks stay.
                if (!item("waypointImportSource", currentPage()))
                    return QStringList{QStringLiteral("(the import view closed)")};
                return tickedWaypoints(trackNamed(tracks(), QStringLiteral("Source walk %1").arg(tag)));
            },
            QStringLiteral("These waypoints were not copied: ")});

        // Handed over as the command line and a second start hand over files: no ticks, no message of its own here.
        m_work.insert(QStringLiteral("import tracks"), {
            [=](const QString &tag) {
                const QStringList names = threeTracks("Arrived", tag);
                QStringList paths;
                for (const QString &name : names)
                    paths << gpxFile(name);
                m_handedOver.insert(tag, paths);
                return paths.contains(QString()) ? QStringList() : names;
            },
            [=](const QString &tag) { return trackRows(threeTracks("Arrived", tag)); },
            [=](const QString &tag) { return threeTracks("Arrived", tag); },
            [this](const QString &tag) { CommandLineRequests::post(m_handedOver.value(tag)); },
            [](const QString &) { return QStringList(); },
            QStringLiteral("These track files were not imported: ")});

        // Made from the waypoints of a track file, as the overlay manager's control does once the file is chosen.
        const auto overlayName = [](const QString &tag) { return QStringLiteral("Made %1").arg(tag); };
        m_work.insert(QStringLiteral("create overlay"), {
            [=](const QString &tag) {
                const QString path = gpxFile(QStringLiteral("Markers %1").arg(tag), fiveWaypoints);
                m_handedOver.insert(tag, {path});
                return path.isEmpty() ? QStringList() : QStringList{overlayName(tag)};
            },
            [=](const QString &tag) {
                return stored(QStringLiteral("SELECT overlay_name FROM OVERLAYS WHERE overlay_name = '%1'")
                                  .arg(overlayName(tag)));
            },
            [=](const QString &tag) { return QStringList{overlayName(tag)}; },
            [=](const QString &tag) {
                m_handler->createOverlayFromTrackFile(m_handedOver.value(tag).value(0),
                                                      QUrl(QStringLiteral("qrc:/caticons/marker_red.png")),
                                                      overlayName(tag));
            },
            [](const QString &) { return QStringList(); },
            QStringLiteral("The overlay ")});

        // A zipped map handed over as the command line does; above the size of a style archive.
        m_work.insert(QStringLiteral("import map"), {
            [=](const QString &tag) {
                const QString content = m_files.filePath(QStringLiteral("map-%1").arg(tag));
                const QString zip = m_files.filePath(QStringLiteral("map-%1.zip").arg(tag));
                if (!QDir().mkpath(content) || !TileFileFixtures::writeCity(content + QStringLiteral("/valley-%1.map").arg(tag)))
                    return QStringList();
                // Stored, with incompressible padding beside the map.
                QProcess writer;
                writer.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"), QStringLiteral("import os, sys, zipfile\n"
                        "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_STORED) as z:\n"
                        "    z.write(sys.argv[1], os.path.basename(sys.argv[1]))\n"
                        "    z.writestr('padding.txt', os.urandom(6 * 1024 * 1024))\n"),
                     content + QStringLiteral("/valley-%1.map").arg(tag), zip});
                const bool made = writer.waitForFinished(BusyMachine::TimeoutMs)
                    && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
                m_handedOver.insert(tag, {zip});
                return made ? QStringList{QStringLiteral("valley-%1").arg(tag)} : QStringList();
            },
            [=](const QString &) { return stored(QStringLiteral("SELECT COUNT(*) FROM MAPS")); },
            [=](const QString &) {
                const QStringList count = stored(QStringLiteral("SELECT COUNT(*) FROM MAPS"));
                return QStringList{QString::number(count.value(0).toInt() + 1)};
            },
            [this](const QString &tag) { CommandLineRequests::post(m_handedOver.value(tag)); },
            [](const QString &) { return QStringList(); },
            QStringLiteral("The map ")});

        m_work.insert(QStringLiteral("combine tracks"), {
            [=](const QString &tag) {
                const QStringList names = threeTracks("Part", tag);
                if (!importTracks(names))
                    return QStringList();
                CHECKED_OR_RETURN(QStringList(), tickInTrackManager(names));
                CHECKED_OR_RETURN(QStringList(), pageMenuClick(currentPage(), QStringLiteral("Combine tracks")));
                QQuickItem *field = nullptr;
                if (!QTest::qWaitFor([&] { return (field = item("combineNameField", currentPage())) != nullptr; },
                                     BusyMachine::TimeoutMs))
                    return QStringList();
                CHECKED_OR_RETURN(QStringList(), typeInto(field, QStringLiteral("Whole %1").arg(tag)));
                return QStringList{QStringLiteral("Whole %1").arg(tag)};
            },
            [=](const QString &tag) { return trackRows({QStringLiteral("Whole %1").arg(tag)}); },
            [](const QString &tag) { return QStringList{QStringLiteral("Whole %1").arg(tag)}; },
            [this](const QString &) { click(item("combineButton", currentPage())); },
            [=](const QString &tag) {
                if (!item("combineButton", currentPage()))
                    return QStringList{QStringLiteral("(the combine view closed)")};
                return tickedTracks(threeTracks("Part", tag));
            },
            QStringLiteral("The combined track ")});
    }

    /**
     * Presses the control of @p work while the database is held for
     * @p holdMs (0: until released here); the window answers meanwhile and
     * shows the progress overlay. Whether the work was refused.
     */
    bool pressWhileHeld(const Work &work, const QString &tag, int holdMs)
    {
        HeldDatabase hold(databasePath(), std::chrono::milliseconds(holdMs));
        CHECKED_OR_RETURN(false, [&] { QVERIFY(hold.isHeld()); }());
        QSignalSpy overlay(m_handler, &GlobalMapHandler::showProgressIndicatorChanged);
        WindowHoldWatch holds(m_window);
        CHECKED_OR_RETURN(false, work.press(tag));
        // One wait, shown with the overlay, which goes once the work is done or refused.
        CHECKED_OR_RETURN(false, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!overlay.isEmpty() && !m_handler->showProgressIndicator(), BusyMachine::TimeoutMs);
        }());
        CHECKED_OR_RETURN(false, [&] {
            QVERIFY2(!overlay.isEmpty() && overlay.first().first().toBool(), "the work waited without the progress overlay");
        }());
        // The window goes on answering: its thread is not held for a good part of the program's
        // wait, working or waiting. The time it waited for a processor beside other work is no hold.
        const qint64 held = holds.longestHold();
        CHECKED_OR_RETURN(false, [&] {
            QVERIFY2(held < LockWait.count() / 2, qPrintable(QStringLiteral("the window was held for %1 ms").arg(held)));
        }());
        return item("messageDialog")->isVisible();
    }

    /**
     * The message that shows, answered, then checked to name each of @p names
     * after @p notDone: a wrong text leaves no message open over the checks after it.
     */
    void refusalNames(const QString &notDone, const QStringList &names)
    {
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        const QString text = dialog->property("text").toString();
        // One message for all of them.
        const int waiting = dialog->property("waitingCount").toInt();
        CHECKED(click(item("messageAcceptButton", dialog)));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(waiting, 0);
        QVERIFY2(text.startsWith(notDone) && text.endsWith(refusalReason), qPrintable(text));
        for (const QString &name : names)
            QVERIFY2(text.contains(QLatin1Char('"') + name + QLatin1Char('"')), qPrintable(text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(isolateUserFolders(m_home));
        // Before the window opens its database.
        DatabaseManager::setLockWaits({LockWait, LockWait});
        m_window = startKnownWindow(m_app, QStringLiteral("en"), 0);
        QVERIFY(m_window);
        m_handler = handlerOf(m_window);
        buildWork();
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    /// A row that failed half-way leaves the rows after it no ticked track or waypoint.
    void cleanup()
    {
        for (GpsTrack *track : tracks()->toList()) {
            track->set_checked(false);
            for (TrackWaypoint *waypoint : track->qmlWaypoints()->toList())
                waypoint->set_checked(false);
        }
    }

    void workOnTickedItemsIsOneWrite_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("mayBeRefused");
        QTest::addColumn<bool>("mayBeDone");
        for (const char *kind : {"delete tracks", "delete waypoints", "copy waypoints", "combine tracks"}) {
            // Held until the message has come.
            QTest::addRow("%s, held throughout", kind) << QString::fromLatin1(kind) << 0 << true << false;
            // Let go within the one wait: all of it is done.
            QTest::addRow("%s, let go within the wait", kind)
                << QString::fromLatin1(kind) << int(LockWait.count() / 2) << false << true;
            // Let go after the one wait, part-way through a wait per item: all or nothing.
            QTest::addRow("%s, let go after the wait", kind)
                << QString::fromLatin1(kind) << int(LockWait.count() * 3 / 2) << true << true;
        }
    }

    void workOnTickedItemsIsOneWrite()
    {
        QFETCH(QString, kind);
        QFETCH(int, holdMs);
        QFETCH(bool, mayBeRefused);
        QFETCH(bool, mayBeDone);
        const Work &work = m_work[kind];
        const QString tag = QStringLiteral("r%1").arg(++m_rowCount);
        CHECKED_INIT(const QStringList names, work.prepare(tag));
        QVERIFY2(!names.isEmpty(), "the ticked items could not be made");
        const QStringList before = work.stored(tag);
        const QStringList done = work.done(tag);
        QVERIFY(before != done);
        const QStringList ticked = work.ticked(tag);
        QVERIFY(ticked.size() >= names.size());

        CHECKED_INIT(const bool refused, pressWhileHeld(work, tag, holdMs));
        const QStringList after = work.stored(tag);
        if (refused) {
            QVERIFY2(mayBeRefused, "refused although the other program let go within the wait");
            QCOMPARE(after, before);
            CHECKED(refusalNames(work.notDone, names));
            // The ticks stay, so that the same press does it once the database is free.
            QCOMPARE(work.ticked(tag), ticked);
            CHECKED(work.press(tag));
            QTRY_VERIFY_WITH_TIMEOUT(!m_handler->showProgressIndicator(), BusyMachine::TimeoutMs);
            QTRY_COMPARE(work.stored(tag), done);
        } else {
            QVERIFY2(mayBeDone, "done although the database was held throughout");
            QCOMPARE(after, done);
        }
        QVERIFY(!item("messageDialog")->isVisible());
    }

    /// The work @p kind as the overlay shows it in @p language, without its dots: as the end names it.
    static QString workNamed(const QString &kind, const QString &language)
    {
        static const QHash<QString, QPair<QString, QString>> names{
            {QStringLiteral("delete tracks"), {QStringLiteral("Deleting tracks"), QStringLiteral("Tracks werden gel\u00f6scht")}},
            {QStringLiteral("copy waypoints"), {QStringLiteral("Copying waypoints"), QStringLiteral("Wegpunkte werden kopiert")}},
            {QStringLiteral("combine tracks"),
             {QStringLiteral("Merging tracks"), QStringLiteral("Tracks werden zusammengef\u00fcgt")}},
            {QStringLiteral("import tracks"), {QStringLiteral("Importing tracks"), QStringLiteral("Tracks werden importiert")}},
            {QStringLiteral("import map"), {QStringLiteral("Importing map"), QStringLiteral("Karte wird importiert")}},
            {QStringLiteral("create overlay"), {QStringLiteral("Creating overlay"), QStringLiteral("Overlay wird erstellt")}},
        };
        const QPair<QString, QString> named = names.value(kind);
        return language == QLatin1String("de") ? named.second : named.first;
    }

    void workUnderWayWhenTheWindowClosesIsDoneOrNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("letGo");
        QTest::addColumn<bool>("closedLater");
        // The language of the run that ends, and of the next start.
        QTest::addColumn<QString>("endingLanguage");
        QTest::addColumn<QString>("nextLanguage");
        // Closed at once after the hand-over, before the event loop took the files in.
        QTest::addColumn<bool>("atOnce");
        const QString en = QStringLiteral("en");
        const QString de = QStringLiteral("de");
        for (const char *kind : {"delete tracks", "copy waypoints", "combine tracks", "import tracks"}) {
            QTest::addRow("%s, let go within the end's wait", kind)
                << QString::fromLatin1(kind) << true << false << en << en << false;
            QTest::addRow("%s, held beyond it", kind) << QString::fromLatin1(kind) << false << false << en << en << false;
        }
        // Closed a moment after the press, as a user closes it: the work's own
        // wait for the database ends within the end's, which it waits on for.
        for (const char *kind : {"delete tracks", "import tracks", "import map"}) {
            QTest::addRow("%s, closed later, let go after the work's own wait", kind)
                << QString::fromLatin1(kind) << true << true << en << en << false;
            QTest::addRow("%s, closed later, held beyond the end's wait", kind)
                << QString::fromLatin1(kind) << false << true << en << en << false;
        }
        QTest::newRow("import tracks, closed at once, let go within the end's wait")
            << QStringLiteral("import tracks") << true << false << en << en << true;
        QTest::newRow("import tracks, closed at once, held beyond the end's wait")
            << QStringLiteral("import tracks") << false << false << en << en << true;
        // Its row is stored on the window's thread, which refuses at once while the program runs: what the end
        // meets is an overlay being made as the window closes, its import included.
        QTest::newRow("create overlay, closed at once, let go within the end's wait")
            << QStringLiteral("create overlay") << true << false << en << en << true;
        QTest::newRow("create overlay, closed at once, held beyond the end's wait")
            << QStringLiteral("create overlay") << false << false << en << en << true;
        QTest::newRow("create overlay, closed at once, held beyond the end's wait, German, then English")
            << QStringLiteral("create overlay") << false << false << de << en << true;
        // The next start names what the end named in its own language, not in that of the run that kept it.
        QTest::newRow("import tracks, held beyond the end's wait, German, then English")
            << QStringLiteral("import tracks") << false << false << de << en << false;
        QTest::newRow("import tracks, held beyond the end's wait, English, then German")
            << QStringLiteral("import tracks") << false << false << en << de << false;
        QTest::newRow("copy waypoints, held beyond the end's wait, German, then English")
            << QStringLiteral("copy waypoints") << false << false << de << en << false;
    }

    void workUnderWayWhenTheWindowClosesIsDoneOrNamed()
    {
        QFETCH(QString, kind);
        QFETCH(bool, letGo);
        QFETCH(bool, closedLater);
        QFETCH(QString, endingLanguage);
        QFETCH(QString, nextLanguage);
        QFETCH(bool, atOnce);
        const Work &work = m_work[kind];
        const QString tag = QStringLiteral("e%1").arg(++m_rowCount);
        CHECKED_INIT(const QStringList names, work.prepare(tag));
        QVERIFY2(!names.isEmpty(), "the ticked items could not be made");
        const QStringList before = work.stored(tag);
        const QStringList done = work.done(tag);

        // Closed later: the work waits a second of its own, the end four; the other program lets go after two.
        const auto ownWait = closedLater ? LockWait / 2 : LockWait;
        const LockWaitsForTest waits(ownWait, closedLater ? LockWait * 3 : LockWait);
        // Held for a moment the end waits out, or until the test lets go after the end.
        HeldDatabase held(databasePath(), letGo ? (closedLater ? LockWait : LockWait / 2) : std::chrono::milliseconds(0));
        QVERIFY(held.isHeld());
        // The user works in the language chosen now; the tests after it, and the window of the next start once it is
        // checked, in English. A selection of the language shown already would put the pages' texts anew.
        const QString en = QStringLiteral("en");
        if (endingLanguage != en)
            GlobalSettings::getInstance()->selectLanguage(endingLanguage);
        const auto inEnglish = qScopeGuard([switched = endingLanguage != en || nextLanguage != en, en] {
            if (switched)
                GlobalSettings::getInstance()->selectLanguage(en);
        });
        work.press(tag);
        if (!atOnce) {
            QTRY_VERIFY(m_handler->showProgressIndicator());
            // Shown with its dots, named without them.
            QCOMPARE(m_handler->progressIndicatorText(), workNamed(kind, endingLanguage) + QStringLiteral("..."));
        }
        // A pause, as the user's: the work's own wait has begun, and ends after the close.
        if (closedLater)
            QTest::qWait(int(ownWait.count() / 2));
        // What the notice of the end says last.
        EndingNoticeWatch notice;
        // The user closes the window while the work waits for the database.
        m_window->close();
        m_app.reset();
        notice.stop();
        const QString said = notice.said();
        held.release();

        // Done, or named as not done by the end and by the next start, each in its language.
        m_window = startKnownWindow(m_app, nextLanguage, 0);
        QVERIFY(m_window);
        m_handler = handlerOf(m_window);
        const bool endedInGerman = endingLanguage == QLatin1String("de");
        const QString notDone = (endedInGerman ? QStringLiteral("Nicht erledigt, die Datenbank hat es abgelehnt:\n\u2022 ")
                                               : QStringLiteral("Not done, the database refused it:\n\u2022 "))
            + workNamed(kind, endingLanguage);
        if (letGo)
            QVERIFY2(!said.contains(endedInGerman ? QStringLiteral("Nicht erledigt") : QStringLiteral("Not done")),
                     qPrintable(said));
        else
            QVERIFY2(said.contains(notDone), qPrintable(said));
        if (!letGo) {
            QQuickItem *dialog = item("messageDialog");
            QTRY_VERIFY(dialog->isVisible());
            QCOMPARE(dialog->property("text").toString(),
                     (nextLanguage == QLatin1String("de")
                          ? QStringLiteral("Vom letzten Lauf von Ombrelin nicht erledigt, die Datenbank hat es abgelehnt:\n\u2022 ")
                          : QStringLiteral("Not done by the last run of Ombrelin, the database refused it:\n\u2022 "))
                         + workNamed(kind, nextLanguage));
            CHECKED(click(item("messageAcceptButton", dialog)));
            QTRY_VERIFY(!dialog->isVisible());
        }
        QCOMPARE(work.stored(tag), letGo ? done : before);
    }

    void aRefusalNamingManyItemsEndsWithItsReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("language");
        // The question asked, and how the refusal counts those it leaves unnamed.
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("rest");
        QTest::newRow("delete waypoints")
            << QStringLiteral("delete waypoints") << 2000 << QStringLiteral("en")
            << QStringLiteral("Delete the 2,000 checked waypoints with their photos and sound notes?")
            << QStringLiteral(" and 1,990 more");
        QTest::newRow("copy waypoints") << QStringLiteral("copy waypoints") << 1000 << QStringLiteral("en") << QString()
                                        << QStringLiteral(" and 990 more");
        // Counts of a thousand and more read as the language writes them.
        QTest::newRow("delete waypoints, English")
            << QStringLiteral("delete waypoints") << 1011 << QStringLiteral("en")
            << QStringLiteral("Delete the 1,011 checked waypoints with their photos and sound notes?")
            << QStringLiteral(" and 1,001 more");
        QTest::newRow("delete waypoints, German")
            << QStringLiteral("delete waypoints") << 1011 << QStringLiteral("de")
            << QStringLiteral("Die 1.011 markierten Wegpunkte mit ihren Fotos und Sprachnotizen l\u00F6schen?")
            << QStringLiteral(" und 1.001 weitere");
    }

    /**
     * Thousands of ticked waypoints with long names, refused while the
     * database is held: the message names ten, each cut short, counts the
     * rest and ends with the reason, all of it within the message box. The
     * question before it and the message count as the interface language
     * writes a count.
     */
    void aRefusalNamingManyItemsEndsWithItsReason()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, language);
        QFETCH(QString, question);
        QFETCH(QString, rest);
        const QString tag = QStringLiteral("m%1").arg(++m_rowCount);
        // Ten such names whole would fill the message box.
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << QStringLiteral("WP%1 ").arg(i, 4, 10, QLatin1Char('0')) + QStringLiteral("x").repeated(1000);
        const QString source = QStringLiteral("Many %1").arg(tag);
        QVERIFY(importTracks({source}, names));
        GpsTrack *track = trackNamed(tracks(), source);
        QVERIFY(track);
        const auto tickAll = [track](bool ticked) {
            for (TrackWaypoint *waypoint : track->qmlWaypoints()->toList())
                waypoint->set_checked(ticked);
        };
        const auto untick = qScopeGuard([&] { tickAll(false); });
        const Work &work = m_work[kind];
        if (kind == QLatin1String("delete waypoints")) {
            CHECKED(openWaypointManager(source));
            // All but the first row ticked through the list, the first by its box: the page counts them all.
            TrackWaypointItemListModel *waypoints = track->qmlWaypoints();
            QCOMPARE(waypoints->count(), count);
            const QString firstName = waypoints->at(0)->name();
            tickAll(true);
            waypoints->at(0)->set_checked(false);
            CHECKED(tickWaypointBoxes(item("waypointList", currentPage()), {firstName}, track));
        } else {
            const QString destination = QStringLiteral("Target of many %1").arg(tag);
            QVERIFY(importTracks({destination}));
            CHECKED(openWaypointManager(destination));
            CHECKED(pageMenuClick(currentPage(), QStringLiteral("Import waypoints")));
            QQuickItem *box = nullptr;
            QTRY_VERIFY((box = item("waypointImportSource", currentPage())) && waitUntilSettled(box));
            CHECKED(chooseInBox(box, source));
            QTRY_VERIFY(item("importWaypoint", currentPage()));
            QCOMPARE(track->qmlWaypoints()->count(), count);
            tickAll(true);
        }

        // The user works in the language chosen now, with the page open.
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->selectLanguage(language);
        const auto inEnglish = qScopeGuard([settings] { settings->selectLanguage(QStringLiteral("en")); });
        m_question.clear();
        CHECKED_INIT(const bool refused, pressWhileHeld(work, tag, 0));
        QVERIFY(refused);
        if (!question.isEmpty())
            QCOMPARE(m_question, question);
        QQuickItem *dialog = item("messageDialog");
        const QString text = dialog->property("text").toString();
        const QString shown = text.left(300) + QStringLiteral(" [...] ") + text.right(300);
        // What was not done and why, in the interface's language.
        const QString wording = QCoreApplication::translate(
            "GlobalMapHandler", kind == QLatin1String("delete waypoints") ? "These waypoints were not deleted: %1."
                                                                          : "These waypoints were not copied: %1.");
        const QString notDone = wording.left(wording.indexOf(QLatin1String("%1")));
        const QString reason =
            language == QLatin1String("en") ? refusalReason : GlobalLanguageHandler::refusedWriteMessage(QString());
        QVERIFY2(text.startsWith(notDone), qPrintable(shown));
        QVERIFY2(text.endsWith(rest + QLatin1Char('.') + reason), qPrintable(shown));
        // Ten names, each cut short, and the whole of it within the message box.
        const QString quoted = language == QLatin1String("de") ? QStringLiteral("\u201EWP") : QStringLiteral("\"WP");
        QCOMPARE(text.count(quoted), 10);
        QCOMPARE(text.count(QChar(0x2026)), 10);
        QVERIFY2(text.size() < dialog->property("maximumLength").toInt(), qPrintable(QString::number(text.size())));
        CHECKED(click(item("messageAcceptButton", dialog)));
        QTRY_VERIFY(!dialog->isVisible());
    }

    void trackFilesHandedOverTogetherAreEachImportedOrNamed()
    {
        const QString tag = QStringLiteral("handed");
        QStringList names;
        QStringList paths;
        for (const char *letter : {"A", "B", "C"}) {
            names << QStringLiteral("Arrived %1 %2").arg(QLatin1String(letter), tag);
            paths << gpxFile(names.last());
            QVERIFY(!paths.last().isEmpty());
        }
        // As the command line and a second start hand them to the window.
        const auto handOver = [&] { CommandLineRequests::post(paths); };
        const auto storedNames = [&] {
            QStringList found;
            for (const QString &name : names)
                found << stored(QStringLiteral("SELECT track_name FROM TRACKS WHERE track_name = '%1'").arg(name));
            return found;
        };

        {
            HeldDatabase hold(databasePath());
            QVERIFY(hold.isHeld());
            QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);
            handOver();
            QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), BusyMachine::TimeoutMs);
            QTRY_VERIFY(item("messageDialog")->isVisible());
            const QString text = item("messageDialog")->property("text").toString();
            for (const QString &path : paths)
                QVERIFY2(text.contains(QLatin1Char('"') + path + QLatin1Char('"')), qPrintable(text));
            QVERIFY2(text.endsWith(refusalReason), qPrintable(text));
            // One import, one message, for all of them.
            QCOMPARE(finished.count(), 1);
            QCOMPARE(item("messageDialog")->property("waitingCount").toInt(), 0);
            QCOMPARE(storedNames(), QStringList());
            CHECKED(click(item("messageAcceptButton")));
            QTRY_VERIFY(!item("messageDialog")->isVisible());
            QVERIFY(hold.release());
        }

        // Handed over again with the database free: each is imported, once.
        QSignalSpy finished(tracks(), &TrackManagerObject::trackImportFinished);
        handOver();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(storedNames(), names);
        for (const QString &name : names)
            QVERIFY2(trackNamed(tracks(), name), qPrintable(name));
        QVERIFY(!item("messageDialog")->isVisible());
    }
};

QTEST_MAIN(TestMainWindowBulkWrites)
#include "tst_mainwindowbulkwrites.moc"
