// The menus of list rows in the real window under Xvfb while their list
// changes: the "…" menu of a row of the track list, the maps page or the
// styles page open, the pointer resting on one of its entries, a file handed
// over as a second start hands it over arrives above the row, or below it.
// The menu closes where it showed, as it does with the pointer beside it,
// and the press aimed at the entry runs nothing: the settings file keeps the current track, the database holds no copy and
// loses no row, no question or editor opens and the page stays. A press
// after the kept time, or after the pointer moved, does what it is aimed at:
// the "…" under it opens its row's menu; and so does the first press after
// the user closed a menu with Escape. A message that opens over an open row
// menu closes it, and the press on its entry runs nothing. And a list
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
#include <PopupPressGuard.h>

#include <QCursor>

#include <chrono>
#include <functional>
#include <optional>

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

/// Where a file handed over puts its row in the list, seen from the row aimed at.
enum class Arrival {
    // Above it, in view: the rows below move down under the menu.
    Above,
    // Below it: the row and its menu stay.
    Below,
};

} // namespace

Q_DECLARE_METATYPE(Arrival)

class TestMainWindowRowMenus : public LibraryPageTest
{
    Q_OBJECT

    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }

    // When the row menu watched last began to close (menuClosing()).
    std::optional<std::chrono::steady_clock::time_point> m_menuClosedAt;

    /// Notes, from now on, when @p menu begins to close.
    void watchClosing(QObject *menu)
    {
        m_menuClosedAt.reset();
        connect(menu, SIGNAL(aboutToHide()), this, SLOT(menuClosing()), Qt::UniqueConnection);
    }

    /// Whether a press now came later than the guard keeps a press after the watched menu closed.
    bool keptPressTimeOver() const
    {
        return !m_menuClosedAt || std::chrono::steady_clock::now() - *m_menuClosedAt >= PopupPressGuard::KeptPressTime;
    }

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
     * shows as @p arrival says (below: tracks only).
     */
    void prepare(const QString &name, Arrival arrival, QString *arriving, QQuickItem **row)
    {
        const bool above = arrival != Arrival::Below;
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
            // A file of its own for each case: the library takes a file once.
            *arriving = mapFile(QStringLiteral("Arriving map %1").arg(stored()));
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
            for (int style = 1; style <= 4 && stored() < 4; ++style)
                CHECKED(handOver({styleFile(QStringLiteral("Style %1").arg(style))}, stored));
            *arriving = styleFile(QStringLiteral("Arriving style"));
            CHECKED(openFromLeftMenu(QStringLiteral("Map styles")));
        }
        QVERIFY(!arriving->isEmpty());
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = item(shown.list)));
        QTRY_VERIFY((*row = rowAt(list, aimedAt)));
    }

    /**
     * Opens the menu of @p row of @p shown with a press on its "…" where the
     * user's pointer is, and rests the pointer inside the menu on the "…"
     * still: where that is. Notes when the menu begins to close.
     */
    QPoint openRowMenu(const Library &shown, QQuickItem *row, QObject **menu)
    {
        QQuickItem *button = item(shown.actionsButton, row);
        if (!button || !waitUntilSettled(button)) {
            QTest::qFail("no \"…\" at rest", __FILE__, __LINE__);
            return {};
        }
        const QPoint onButton = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        // The menu opens with its corner at the pointer.
        QCursor::setPos(m_window->mapToGlobal(onButton));
        CHECKED_OR_RETURN({}, press(button));
        *menu = row->findChild<QObject *>(QLatin1String(shown.menu));
        // Shown by the click itself, when it reached the "…"; opened once it has come in.
        if (!*menu || !(*menu)->property("visible").toBool()
            || !QTest::qWaitFor([menu] { return (*menu)->property("opened").toBool(); }, BusyMachine::TimeoutMs)) {
            QTest::qFail("the row's menu does not open", __FILE__, __LINE__);
            return {};
        }
        watchClosing(*menu);
        const QPoint point = onButton + QPoint(2, 6);
        CHECKED_OR_RETURN({}, QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window, QPoint(1, 1)));
        CHECKED_OR_RETURN({}, QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window, point));
        if (!PopupPlaces::areaOf(*menu).contains(point) || !button->contains(button->mapFromScene(point))) {
            QTest::qFail("the pointer rests on the menu over the \"…\"", __FILE__, __LINE__);
            return {};
        }
        return point;
    }

    /// The row menu of @p shown that is open now; null when none is.
    QObject *openRowMenuOf(const Library &shown) const
    {
        for (QObject *popup : openPopups(m_window)) {
            if (popup->objectName() == QLatin1String(shown.menu) && popup->property("visible").toBool())
                return popup;
        }
        return nullptr;
    }

public Q_SLOTS:
    /// The row menu watched begins to close.
    void menuClosing()
    {
        if (!m_menuClosedAt)
            m_menuClosedAt = std::chrono::steady_clock::now();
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
        QTest::addColumn<Arrival>("arrival");
        QTest::addColumn<bool>("onMenu");
        // Moved down one row with its row, the menu would bring the entry
        // above the one aimed at under the pointer: a current track set, a
        // copy made, an editor opened.
        QTest::newRow("track list") << "tracks" << "Clone" << Arrival::Above << true;
        QTest::newRow("maps page") << "maps" << "Delete" << Arrival::Above << true;
        QTest::newRow("styles page") << "styles" << "Delete" << Arrival::Above << true;
        // The row and its menu stay; the list the user saw has changed all the same.
        QTest::newRow("track list, a row arriving below") << "tracks" << "Clone" << Arrival::Below << true;
        // The pointer resting on the row beside the menu: the menu is not the
        // one under the pointer, whose move the window keeps from showing, and
        // would go down with its row and stay, shown over rows it is not about.
        QTest::newRow("track list, the pointer beside the menu") << "tracks" << "Clone" << Arrival::Above << false;
        QTest::newRow("maps page, the pointer beside the menu") << "maps" << "Delete" << Arrival::Above << false;
        QTest::newRow("styles page, the pointer beside the menu") << "styles" << "Delete" << Arrival::Above << false;
    }

    void aRowMenuWhoseListChangesUnderThePointerRunsNothing()
    {
        QFETCH(QString, page);
        QFETCH(QString, aimedAt);
        QFETCH(Arrival, arrival);
        QFETCH(bool, onMenu);
        const bool moves = arrival == Arrival::Above;
        const Library shown = library(page);
        QString arriving;
        QQuickItem *row = nullptr;
        CHECKED(prepare(page, arrival, &arriving, &row));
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
        // Shown by the click itself, when it reached the "…".
        QVERIFY(menu && menu->property("visible").toBool());
        QTRY_VERIFY(menu->property("opened").toBool());
        watchClosing(menu);
        QQuickItem *entry = popupMenuEntry(menu, aimedAt);
        QVERIFY2(entry && waitUntilSettled(entry), qPrintable(aimedAt));
        const QPoint point = onMenu ? entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint()
                                    : row->mapToScene(QPointF(20, row->height() / 2)).toPoint();
        QVERIFY(!PopupPlaces::areaOf(menu).contains(point) || onMenu);
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window, point));

        // A file that sorts above the row moves the rows down under the menu.
        const QPointer<QQuickItem> aimedRow(row);
        const qreal rowTop = row->mapToScene(QPointF()).y();
        QQuickItem *list = item(shown.list);
        const int listed = list->property("count").toInt();
        const PopupPlaces places(m_window, menu);
        CHECKED(handOver({arriving}, [this, shown] { return storedRows(shown); }));
        QTRY_COMPARE(list->property("count").toInt(), listed + 1);
        QTRY_VERIFY(aimedRow && qFuzzyCompare(aimedRow->mapToScene(QPointF()).y(), rowTop + (moves ? aimedRow->height() : 0))
                    && waitUntilSettled(aimedRow));
        // Closed as the list changed, whether it moved or not.
        QVERIFY(!menu || !menu->property("opened").toBool());
        if (!onMenu)
            return;

        // The click aimed at the entry, without a move, before the user can have seen the menu go.
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
        if (keptPressTimeOver())
            QSKIP("the machine took longer than the kept time to press after the menu closed");
        CHECKED(screenshot(QStringLiteral("row-menu-closed-") + page
                           + QLatin1String(arrival == Arrival::Above ? "" : "-below")));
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

    void aPressAfterTheUserClosedARowMenuReachesWhatItIsAimedAt_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("sameRow");
        // Closed with Escape, the menu leaves the "…" under the pointer to the next press.
        QTest::newRow("maps page, the same row's \"…\"") << "maps" << true;
        QTest::newRow("maps page, the next row's \"…\"") << "maps" << false;
        QTest::newRow("track list, the same row's \"…\"") << "tracks" << true;
        QTest::newRow("styles page, the same row's \"…\"") << "styles" << true;
    }

    void aPressAfterTheUserClosedARowMenuReachesWhatItIsAimedAt()
    {
        QFETCH(QString, page);
        QFETCH(bool, sameRow);
        const Library shown = library(page);
        QString arriving;
        QQuickItem *row = nullptr;
        CHECKED(prepare(page, Arrival::Above, &arriving, &row));
        // The menus take Escape as a shortcut of the window that has the keys.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window, BusyMachine::TimeoutMs));
        QObject *menu = nullptr;
        CHECKED_INIT(const QPoint point, openRowMenu(shown, row, &menu));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(!menu->property("opened").toBool());
        QPoint target = point;
        if (!sameRow) {
            // The row below, under the menu.
            QQuickItem *below = nullptr;
            const QPointF inList = item(shown.list)->mapFromScene(row->mapToScene(QPointF(1, row->height() * 1.5)));
            QMetaObject::invokeMethod(item(shown.list), "itemAt", Q_RETURN_ARG(QQuickItem *, below),
                                      Q_ARG(qreal, inList.x() + item(shown.list)->property("contentX").toReal()),
                                      Q_ARG(qreal, inList.y() + item(shown.list)->property("contentY").toReal()));
            QQuickItem *button = below ? item(shown.actionsButton, below) : nullptr;
            QVERIFY(button && waitUntilSettled(button));
            target = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window, target));
        }
        // The first press opens the menu at once.
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, target));
        QVERIFY2(openRowMenuOf(shown), "no row menu opened at the first press");
        CHECKED(screenshot(QStringLiteral("row-menu-after-escape-") + page + (sameRow ? "" : "-next-row")));
    }

    void aPressAfterTheProgramClosedARowMenuReachesWhatItIsAimedAt_data()
    {
        QTest::addColumn<bool>("moved");
        // The user has seen the menu go: the "…" now under the pointer opens its row's menu.
        QTest::newRow("after the kept time, at the same place") << false;
        QTest::newRow("at once, the pointer moved to another row's \"…\"") << true;
    }

    /// The menu of a row of the maps page closed as a map arrives on top, the pointer inside it on the row's "…".
    void aPressAfterTheProgramClosedARowMenuReachesWhatItIsAimedAt()
    {
        QFETCH(bool, moved);
        const Library shown = library(QStringLiteral("maps"));
        QString arriving;
        QQuickItem *row = nullptr;
        CHECKED(prepare(QStringLiteral("maps"), Arrival::Above, &arriving, &row));
        QObject *menu = nullptr;
        CHECKED_INIT(QPoint point, openRowMenu(shown, row, &menu));
        const QPointer<QQuickItem> aimedRow(row);
        const qreal rowTop = row->mapToScene(QPointF()).y();
        CHECKED(handOver({arriving}, [this, shown] { return storedRows(shown); }));
        QTRY_VERIFY(aimedRow && qFuzzyCompare(aimedRow->mapToScene(QPointF()).y(), rowTop + aimedRow->height())
                    && waitUntilSettled(aimedRow));
        QVERIFY(!menu->property("opened").toBool());

        if (moved) {
            // The "…" of the row aimed at, one row further down now.
            QQuickItem *button = item(shown.actionsButton, aimedRow);
            QVERIFY(button && waitUntilSettled(button));
            point = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window, point));
        } else {
            QTest::qWait(int(PopupPressGuard::KeptPressTime.count()) + 200);
        }
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
        // A press within the kept time, the pointer moved, tells that the move lets it through.
        if (moved && keptPressTimeOver())
            QSKIP("the machine took longer than the kept time to press after the menu closed");
        QVERIFY2(openRowMenuOf(shown), "no row menu opened at the first press");
    }

    /**
     * A row's menu open on the maps page, the pointer on its entry "Delete";
     * a handed-over track file that cannot be read brings its refusal. The
     * menu closes as the message shows over it, and the click there reaches
     * the message, never the entry: no question, no map deleted.
     */
    void aMessageOverAnOpenRowMenuClosesIt()
    {
        const Library shown = library(QStringLiteral("maps"));
        const QString unreadable = m_work.filePath(QStringLiteral("unreadable.gpx"));
        QVERIFY(writeFile(unreadable, "<gpx><trk><name>Cut"));
        QString arriving;
        QQuickItem *row = nullptr;
        CHECKED(prepare(QStringLiteral("maps"), Arrival::Above, &arriving, &row));
        QObject *menu = nullptr;
        CHECKED(openRowMenu(shown, row, &menu));
        QQuickItem *entry = popupMenuEntry(menu, QStringLiteral("Delete"));
        QVERIFY(entry && waitUntilSettled(entry));
        const QPoint point = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint();
        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseMove, m_window, point));
        const int rowsBefore = storedRows(shown);

        QQuickItem *dialog = item("messageDialog");
        CommandLineRequests::post({unreadable});
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), BusyMachine::TimeoutMs);
        const QString refusal = dialog->property("text").toString();
        // Closed by the frame that shows the message, if not before.
        QVERIFY(waitUntilSettled(item("messageAcceptButton", dialog)));
        QVERIFY(!menu->property("visible").toBool());
        CHECKED(screenshot(QStringLiteral("row-menu-under-a-message")));

        CHECKED(QuickClicks::mouseAtWindowPoint(QTest::MouseClick, m_window, point));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QVERIFY2(!dialog->isVisible() || dialog->property("text").toString() == refusal,
                 qPrintable(dialog->property("text").toString()));
        QCOMPARE(storedRows(shown), rowsBefore);
        QVERIFY(openPopups(m_window).isEmpty());
        QVERIFY(pageStackAt(m_window, 2));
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
