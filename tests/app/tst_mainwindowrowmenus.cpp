// The menus of list rows in the real window under Xvfb while their list
// changes: the "…" menu of a row of the track list, the maps page or the
// styles page open, the pointer resting on one of its entries, a file handed
// over as a second start hands it over arrives above the row, or below it.
// The menu closes where it showed, and the press aimed at the entry runs nothing: the
// settings file keeps the current track, the database holds no copy and
// loses no row, no question or editor opens and the page stays. And a list
// box's list closed by a handed-over file's refusal: the message that opens
// where the list was takes the first press.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "LibraryPageTestSupport.h"
#include "PopupPlaces.h"
#include "TileFileFixtures.h"
#include "TrackManagerTestSupport.h"

#include <CommandLineRequests.h>
#include <MapManagerObject.h>
#include <MapStyleManagerObject.h>

#include <QCursor>

#include <functional>

using namespace MainWindowTestSupport;

namespace {

/// A library page with a list whose rows have a "…" menu.
struct Library
{
    QString table;             // its rows in the database
    QString nameColumn;        // and their names
    const char *list;          // the list's object name
    const char *actionsButton; // the row's "…" button
    const char *menu;          // the row's menu
};

} // namespace

class TestMainWindowRowMenus : public LibraryPageTest
{
    Q_OBJECT

    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }

    /// The entry of the open list of the list box @p box that shows at @p point; null when none does.
    static QQuickItem *openListEntryAt(QQuickItem *box, const QPoint &point)
    {
        auto *list = box->property("popup").value<QObject *>()->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *entry : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (entry->isVisible() && entry->contains(entry->mapFromScene(point)))
                return entry;
        }
        return nullptr;
    }

    /// The page of @p name ("tracks", "maps" or "styles").
    static Library library(const QString &name)
    {
        if (name == QLatin1String("tracks"))
            return {QStringLiteral("TRACKS"), QStringLiteral("track_name"), "trackList", "trackActionsButton",
                    "trackActionsMenu"};
        if (name == QLatin1String("maps"))
            return {QStringLiteral("MAPS"), QStringLiteral("map_name"), "mapList", "mapActionsButton", "mapActionsMenu"};
        return {QStringLiteral("MAPSTYLES"), QStringLiteral("style_name"), "styleList", "styleActionsButton",
                "styleActionsMenu"};
    }

    /// The number of rows of @p library in the database, as the sqlite3 program reads them.
    int storedRows(const Library &library, const QString &where = QStringLiteral("1"))
    {
        return stored(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2;").arg(library.table, where)).value(0).toInt();
    }

    /// Hands @p files over as a second start of the program does, and waits until their imports have ended.
    void handOver(const QStringList &files, const std::function<int()> &count)
    {
        const int before = count();
        CommandLineRequests::post(files);
        QTRY_COMPARE_WITH_TIMEOUT(count(), before + files.size(), BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
    }

    /// A GPX file of the track @p name recorded at @p time (ms since 1970).
    QString trackFile(const QString &name, qint64 time)
    {
        const QString path = m_work.filePath(name + QStringLiteral(".gpx"));
        std::unique_ptr<GpsTrack> track(TrackManagerTestSupport::makeTrack(name, time, {3}));
        return TrackManagerTestSupport::writeGpx(path, track.get()) ? path : QString();
    }

    /// An MBTiles map named @p name, of one tile.
    QString mapFile(const QString &name)
    {
        const QString path = m_work.filePath(name + QStringLiteral(".mbtiles"));
        const bool written = TileFileFixtures::writeMBTiles(
            path, {{13, 4270, 5190, TileFileFixtures::pngTile(Qt::darkGreen)}},
            {{QStringLiteral("name"), name}, {QStringLiteral("format"), QStringLiteral("png")}});
        return written ? path : QString();
    }

    /// A zipped style of one theme named @p name.
    QString styleFile(const QString &name)
    {
        const QString folder = m_work.filePath(name + QStringLiteral("-content"));
        const QString archive = m_work.filePath(name + QStringLiteral(".zip"));
        const bool written = writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".xml"), linesTheme(Qt::darkRed))
            && zipFolder(QStringLiteral("python3"), folder, archive);
        return written ? archive : QString();
    }

    /**
     * Opens the page of @p name with rows in its list, and gives a row to aim
     * at, with rows above it, and the file of a new row that the list then
     * shows on top, or at the bottom when not @p above (tracks only).
     */
    void prepare(const QString &name, bool above, QString *arriving, QQuickItem **row)
    {
        const Library shown = library(name);
        const auto stored = [this, shown] { return storedRows(shown); };
        int aimedAt = 2;
        if (name == QLatin1String("tracks")) {
            // A day apart, the latest on top, the third aimed at.
            const qint64 day = 86400000;
            QStringList files;
            for (int walk = 1; walk <= 8 && stored() == 0; ++walk)
                files << trackFile(QStringLiteral("Walk %1").arg(walk, 2, 10, QLatin1Char('0')), 1700000000000 + walk * day);
            if (!files.isEmpty())
                CHECKED(handOver(files, stored));
            const int count = stored();
            *arriving = above ? trackFile(QStringLiteral("Walk %1").arg(count + 1, 2, 10, QLatin1Char('0')),
                                          1700000000000 + (count + 1) * day)
                              : trackFile(QStringLiteral("Earlier walk %1").arg(count), 1700000000000 - count * day);
            CHECKED(sideMenuClick(m_window, SideMenu::Right, QStringLiteral("Track manager")));
            QTRY_VERIFY(pageStackAt(m_window, 2));
        } else if (name == QLatin1String("maps")) {
            // The online maps the program lists from its start; an offline map arrives on top.
            *arriving = mapFile(QStringLiteral("Arriving map"));
            CHECKED(openFromLeftMenu(QStringLiteral("Maps")));
            QTRY_VERIFY(item(shown.list));
            const QList<QQuickItem *> rows = listRows(item(shown.list));
            // One whose menu offers all its entries: a copy, the cache, the deletion.
            const auto full = std::find_if(rows.cbegin(), rows.cend(), [](const QQuickItem *listed) {
                return listed->property("clonable").toBool() && listed->property("deletable").toBool()
                    && listed->property("map").value<QObject *>()->property("supportsCaching").toBool();
            });
            QVERIFY2(full != rows.cend() && full != rows.cbegin(), "an online map below the first row");
            aimedAt = int(full - rows.cbegin());
            // As the page opened: the list at its top.
            QMetaObject::invokeMethod(item(shown.list), "positionViewAtBeginning");
        } else {
            // Each arrives on top: "Style 2" third.
            for (int style = 1; style <= 4; ++style)
                CHECKED(handOver({styleFile(QStringLiteral("Style %1").arg(style))}, stored));
            *arriving = styleFile(QStringLiteral("Arriving style"));
            CHECKED(openFromLeftMenu(QStringLiteral("Map styles")));
        }
        QVERIFY(!arriving->isEmpty());
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = item(shown.list)));
        QTRY_VERIFY((*row = rowAt(list, aimedAt)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startWindow());
        m_settings->set_openTrackAfterLoading(false);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void aRowMenuWhoseListChangesUnderThePointerRunsNothing_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("aimedAt");
        QTest::addColumn<bool>("above");
        // Moved down one row with its row, the menu would bring the entry
        // above the one aimed at under the pointer: a current track set, a
        // copy made, an editor opened.
        QTest::newRow("track list") << "tracks" << "Clone" << true;
        QTest::newRow("maps page") << "maps" << "Delete" << true;
        QTest::newRow("styles page") << "styles" << "Delete" << true;
        // The row and its menu stay; the list the user saw has changed all the same.
        QTest::newRow("track list, a row arriving below") << "tracks" << "Clone" << false;
    }

    void aRowMenuWhoseListChangesUnderThePointerRunsNothing()
    {
        QFETCH(QString, page);
        QFETCH(QString, aimedAt);
        QFETCH(bool, above);
        const Library shown = library(page);
        QString arriving;
        QQuickItem *row = nullptr;
        CHECKED(prepare(page, above, &arriving, &row));
        m_settings->set_currentTrackId(-1);
        const QString currentTrack = settingsFile().value(QStringLiteral("currentTrackId")).toString();
        const int rowsBefore = storedRows(shown);
        const QString title = pageTitle();

        // Opened where the user's pointer is, as a user opens it.
        QQuickItem *button = item(shown.actionsButton, row);
        QVERIFY(button && waitUntilSettled(button));
        const QPoint onButton = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QCursor::setPos(m_window->mapToGlobal(onButton));
        CHECKED(press(button));
        const QPointer<QObject> menu = row->findChild<QObject *>(QLatin1String(shown.menu));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *entry = popupMenuEntry(menu, aimedAt);
        QVERIFY2(entry && waitUntilSettled(entry), qPrintable(aimedAt));
        const QPoint point = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint();
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window, point));

        // A file that sorts above the row moves the rows down under the menu.
        const QPointer<QQuickItem> aimedRow(row);
        const qreal rowTop = row->mapToScene(QPointF()).y();
        QQuickItem *list = item(shown.list);
        const int listed = list->property("count").toInt();
        const PopupPlaces places(m_window, menu);
        CHECKED(handOver({arriving}, [this, shown] { return storedRows(shown); }));
        QTRY_COMPARE(list->property("count").toInt(), listed + 1);
        QTRY_VERIFY(aimedRow && qFuzzyCompare(aimedRow->mapToScene(QPointF()).y(), rowTop + (above ? aimedRow->height() : 0))
                    && waitUntilSettled(aimedRow));
        CHECKED(screenshot(QStringLiteral("row-menu-closed-") + page + (above ? QString() : QStringLiteral("-below"))));

        // The click aimed at the entry, without a move.
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(storedRows(shown), rowsBefore + 1);
        QCOMPARE(storedRows(shown, shown.nameColumn + QStringLiteral(" LIKE '%(Clone)%'")), 0);
        QCOMPARE(settingsFile().value(QStringLiteral("currentTrackId")).toString(), currentTrack);
        QVERIFY(!item("messageDialog")->isVisible());
        QVERIFY(pageStackAt(m_window, 2));
        QCOMPARE(pageTitle(), title);
        // The menu closed, and never showed anywhere but where the user saw it.
        QVERIFY(openPopups(m_window).isEmpty());
        QVERIFY(!places.moved());
        if (page == QLatin1String("tracks")) {
            for (GpsTrack *track : tracks()->toList())
                QVERIFY2(!track->loaded(), qPrintable(track->name()));
        }
    }

    /**
     * The language list open, the pointer at rest on the entry that lies
     * where the refusal's "OK" will show; a handed-over track file that
     * cannot be read closes the list (its import disables the page) and its
     * refusal opens: the first click, without a move, answers it.
     */
    void aMessageOpenedWhereAListClosedTakesTheFirstPress()
    {
        const QString unreadable = m_work.filePath(QStringLiteral("unreadable.gpx"));
        QVERIFY(writeFile(unreadable, "<gpx><trk><name>Cut"));
        CHECKED(openFromLeftMenu(QStringLiteral("Settings")));
        CHECKED(clickEntry(QStringLiteral("General")));
        QQuickItem *dialog = item("messageDialog");
        // Where the refusal shows its "OK": the same text shows in the same place.
        const auto refused = [&] {
            CommandLineRequests::post({unreadable});
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), BusyMachine::TimeoutMs);
            QTRY_VERIFY(!m_handler->showProgressIndicator());
        };
        CHECKED(refused());
        QQuickItem *ok = item("messageAcceptButton", dialog);
        QVERIFY(ok && waitUntilSettled(ok));
        const QPoint onOk = ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint();
        CHECKED(press(ok));
        QTRY_VERIFY(!dialog->isVisible());

        QQuickItem *box = item("languageBox");
        QVERIFY(box);
        CHECKED(press(box));
        QObject *list = box->property("popup").value<QObject *>();
        QTRY_VERIFY(list->property("opened").toBool());
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = openListEntryAt(box, onOk)) && waitUntilSettled(entry));
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window, onOk));

        CHECKED(refused());
        QVERIFY(!list->property("visible").toBool());
        QVERIFY(waitUntilSettled(ok));
        CHECKED(screenshot(QStringLiteral("message-where-a-list-closed")));
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, onOk));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(box->property("currentIndex").toInt(), 0);
    }
};

QTEST_MAIN(TestMainWindowRowMenus)
#include "tst_mainwindowrowmenus.moc"
