// The track parts of the real main window under Xvfb, driven with the mouse
// on a real database file: the track manager page (import, list, sort,
// filter, metadata, export), the track line on the map with its right-menu
// entry and pop-up menu, the view fitted to a track, a track file dropped on
// the window, track drawing with its points list, the category pages, the
// right menu after a reload, and the track and waypoint filters leaving
// one row of hundreds, back on their lists at the first click. Failures come
// from sqlite3 triggers on the open database.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "FileDialogAnswer.h"
#include "MainWindowTestSupport.h"
#include "TestFiles.h"
#include "TrackManagerTestSupport.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <GenericDBCategory.h>
#include <GpsTrack.h>
#include <KMLTrackReader.h>
#include <QQmlObjectListModelBase.h>
#include <SearchResult.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QMimeData>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlError>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtPlugin>

// A static plugin takes part in a program only if the executable names it, so this line pulls the
// map provider's plugin class into the test binary and registers it with Qt. Without it the real
// main window would start with no such provider to load.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace TrackManagerTestSupport;

namespace {

using TestFiles::writeFile;

} // namespace

// The slots form one long story. Qt Test runs them in the order of their declaration, on one
// window and one database, and later ones use what earlier ones left: the fit, export, menu and
// reload tests need the loaded track "Dropped walk" of the drop test, and the waypoint tests need
// "Orchard walk" of the category test. Moving a slot, or running one alone, breaks the QVERIFY at
// the start of those that follow. Helpers that return a value report failure by null or an empty
// result, as QVERIFY cannot be used in them.
class TestMainWindowTracks : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    // The waypoint category "zoo" of the category tests, for the waypoint filter.
    qlonglong m_waypointZooId = -1;

    // Looks the item up anew at each call. Views and pages are replaced while the tests run, so a
    // pointer kept across a page change may point to an item that has gone. Several tests wait
    // with QTRY_VERIFY(item(...)) for a view to be made, and a null result just means not yet.
    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    QQuickItem *map() const { return item("mapNormal"); }
    // The path of the open database file. The tests read it with their own queries and put
    // triggers on it through runSqlite3(), beside the program's connection, so they compare with
    // what has really been stored and not with objects in memory.
    QString database() const { return m_handler->getDatabaseManager()->databaseFilePath(); }
    // Depth 1 is the map alone and depth 2 is one page over it. Tests wait for pagesAt(1) after a
    // Back click before they touch the map again.
    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }

    /// The shown row labelled @p label of the menu panel @p panel.
    static QQuickItem *menuRow(QQuickItem *panel, const QString &label)
    {
        // A breadth-first walk, as candidates come off the front and their children go to the
        // back. It follows childItems(), the visual tree, because the delegates of a view need not
        // be QObject children of it and findChild() could miss them. The other searches in this
        // class work in the same way.
        QList<QQuickItem *> pending = {panel};
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            // The label alone is not enough: an entry that is hidden at the moment must not be
            // returned for a click. A row outside the view may not exist at all in a list view, so
            // the caller scrolls there first if the entry can lie outside.
            if (candidate->objectName() == QLatin1String("menuEntry") && candidate->property("label") == label
                && candidate->isVisible())
                return candidate;
            pending += candidate->childItems();
        }
        return nullptr;
    }

    /// Clicks the entry @p label of the right menu.
    void rightMenuClick(const QString &label) { sideMenuClick(m_window, SideMenu::Right, label); }

    /// The page shown over the map, once it has loaded.
    QQuickItem *shownPage() const
    {
        // Waits for the page and gives null when it does not come in time. The failure is left to
        // the caller, who follows with QVERIFY(page): the macro contains a plain return, which a
        // function with a return value cannot hold.
        if (!QTest::qWaitFor([this] { return pagesAt(2); }, BusyMachine::TimeoutMs))
            return nullptr;
        return item("pageStack")->property("currentItem").value<QQuickItem *>();
    }

    QQuickItem *openTrackManager()
    {
        // The click helper is void and reports a failure to Qt Test by itself. Wrapped like this,
        // a failed click gives the empty value, here a null page, which the test's QVERIFY(page)
        // catches as well.
        CHECKED_OR_RETURN({}, rightMenuClick(QStringLiteral("Track manager")));
        return shownPage();
    }

    /// The list of the waypoints of @p track, a loaded one, opened from its row of the right menu.
    QQuickItem *openWaypointsOf(GpsTrack *track)
    {
        // Goes the way of a user: the track's row in the right menu, its pop-up menu, then
        // "Waypoints". The track must be loaded, because just loaded tracks have a row there. The
        // row is found by the track's present name, so a rename before the call is followed.
        CHECKED_OR_RETURN({}, rightMenuClick(track->name()));
        auto *menu = m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"));
        if (!QTest::qWaitFor([menu] { return menu->property("visible").toBool(); }, BusyMachine::TimeoutMs))
            return nullptr;
        CHECKED_OR_RETURN({}, triggerPopupEntry(menu, QStringLiteral("Waypoints")));
        // currentMenu is 1 while the right menu is open and -1 when no side menu is. A track's
        // entry leaves the right menu open behind its pop-up, so it is closed here by the program
        // before the waypoint page is used.
        m_window->setProperty("currentMenu", -1);
        return shownPage();
    }

    /// A left click at @p point of the map.
    void clickMap(QPointF point) { clickAt(map(), point); }

    /// The track lines on the map.
    QList<QObject *> trackLines() const
    {
        // The lines come in the order of the map's own item list. The drawing tests take last()
        // for the track that was begun last; where the order is not certain, lineOf() finds the
        // line by its track instead.
        QList<QObject *> lines;
        for (QObject *mapItem : map()->property("mapItems").value<QList<QObject *>>()) {
            if (mapItem->objectName() == QLatin1String("trackLine"))
                lines.append(mapItem);
        }
        return lines;
    }

    /// The rings of selected drawing points shown on the map.
    int shownDrawingRings() const
    {
        int shown = 0;
        for (QObject *mapItem : map()->property("mapItems").value<QList<QObject *>>()) {
            // Asks for visibility too, since a marker may stay among the map's items while it is
            // hidden. With a point selected in a drawing the result is 1, and after the check
            // button it is 0.
            if (mapItem->objectName() == QLatin1String("drawingMarker") && mapItem->property("visible").toBool())
                ++shown;
        }
        return shown;
    }

    static int pathLength(QObject *line)
    {
        // Stays -1 if the call cannot be made, for instance on an object without a pathLength
        // method. No real path has that length, so a broken call cannot pass for an empty line of
        // 0 points.
        int length = -1;
        QMetaObject::invokeMethod(line, "pathLength", Q_RETURN_ARG(int, length));
        return length;
    }

    // Holds the entries in menu order: the fixed ones first, then those of the section "Loaded
    // tracks". Entries that do not apply at the moment stay in the model with visible() false,
    // "Draw track" during a drawing for one, so the model can be longer than what is on screen.
    BaseMenuItemListModel *rightMenuModel() const
    {
        return item("rightMenu")->property("model").value<BaseMenuItemListModel *>();
    }

    /// Whether the right menu shows its entry @p label.
    bool rightMenuShows(const QString &label) const
    {
        for (BaseMenuItem *entry : rightMenuModel()->toList()) {
            // The first entry with the label decides. An entry that is missing and one that is
            // hidden both give false, so a negated check tells that the user cannot see it, not
            // why.
            if (entry->label() == label)
                return entry->visible();
        }
        return false;
    }

    /// Labels of the right menu's entries in the section "Loaded tracks".
    QStringList loadedTrackEntries() const
    {
        // The labels keep the order of the model, and callers compare whole lists, so a wrong
        // order fails as well as a missing or doubled entry. What is drawn on screen is a separate
        // question, which rightMenuDrawingProblem() answers.
        QStringList labels;
        for (BaseMenuItem *entry : rightMenuModel()->toList()) {
            if (entry->section() == QLatin1String("Loaded tracks"))
                labels.append(entry->label());
        }
        return labels;
    }

    void screenshot(const QString &name)
    {
        // QImage::save() makes no folders, so the output folder is made first; mkpath() is content
        // with one that exists. A picture that cannot be written fails the test. Calls with the
        // same name overwrite each other, so tests with data rows that want each picture put the
        // row's value into the name.
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

    /// The items of the open pop-up menu @p name, as their texts.
    QStringList popupEntries(const char *name) const
    {
        return popupMenuTexts(m_window->findChild<QObject *>(QLatin1String(name)));
    }

    void triggerPopupEntry(const char *name, const QString &text)
    {
        // Pop-up menus of Qt Quick Controls are QObjects and not items of the scene. They are
        // therefore found with findChild() by their object name, where item() is for things that
        // are drawn as items.
        triggerPopupEntry(m_window->findChild<QObject *>(QLatin1String(name)), text);
    }

    /// Clicks the entry @p text of the open pop-up @p menu, as a user chooses it, which closes the menu.
    void triggerPopupEntry(QObject *menu, const QString &text)
    {
        QVERIFY(menu);
        // "visible" is true from the moment the menu starts to appear, "opened" only once its
        // enter transition has ended. Waiting for the latter keeps the click from landing on an
        // entry that is still moving.
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *entry = popupMenuEntry(menu, text);
        QVERIFY2(entry, qPrintable(QStringLiteral("no pop-up entry ") + text));
        // Closed by the program, not by the user's click, the menu would leave its place under the pointer
        // to the window's guard, which keeps the next press there from what lies below.
        CHECKED(click(entry));
        // Waits until the menu has gone completely, so that the next click of the test meets what
        // lies below and not a menu that is just closing.
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    QString messageText() const { return item("messageDialog")->property("text").toString(); }

    /// Drops the file @p path on the middle of the map, as a file manager does.
    void dropFile(const QString &path)
    {
        // Lives on the stack for both events. sendEvent() delivers at once and returns after the
        // window has handled the event, so the data outlasts every use of it here. The import
        // itself goes on afterwards, and the callers wait for its finished signal.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint point = map()->mapToScene(QPointF(map()->width() / 2, map()->height() / 2)).toPoint();
        // A drop must be announced: a Qt Quick window hands the drop to the item that accepted the
        // drag when it entered. Sent alone, the drop event would reach nobody. The check of
        // isAccepted() tells a window that refuses the file from an import that fails later.
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &drop);
    }

    /// The listed track named @p name, or null.
    GpsTrack *listedTrack(const QString &name) const { return trackNamed(tracks(), name); }

    /// The number of points stored for the track named @p name.
    int storedPointsOf(const QString &name) const
    {
        // Counts over the two joins, from points through segments to the track. The name goes into
        // the SQL text as it is, so it must hold no apostrophe. Tracks that share the name are
        // counted together, and a query without a result reads as 0.
        return DatabaseTestSupport::rows(
                   database(), QStringLiteral("SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) "
                                              "JOIN TRACKS USING (track_id) WHERE track_name = '%1'")
                                   .arg(name))
            .value(0)
            .toInt();
    }

    /// The line of @p track on the map, or null.
    QObject *lineOf(const GpsTrack *track) const
    {
        // Compares the track object itself and not its name or its place in the list, since names
        // can be shared and the order of the lines changes as tracks come and go.
        for (QObject *line : trackLines()) {
            if (line->property("track").value<GpsTrack *>() == track)
                return line;
        }
        return nullptr;
    }

    /// Where @p coordinate lies in the window.
    QPointF inWindow(const QGeoCoordinate &coordinate) const
    {
        QPointF point;
        // The last argument, false, switches off clipping to the view. With clipping, a coordinate
        // outside the visible map gives no usable point; without it a track that lies outside gets
        // a place outside the window, and clearOfTheControls() can report by how much it is off.
        QMetaObject::invokeMethod(map(), "fromCoordinate", Q_RETURN_ARG(QPointF, point),
                                  Q_ARG(QGeoCoordinate, coordinate), Q_ARG(bool, false));
        return map()->mapToScene(point);
    }

    /**
     * Whether everything of @p track, its box and the markers of its
     * waypoints, lies in the window's free part: below the toolbar, above
     * the control row and between the side-menu buttons, with @p margin.
     */
    bool clearOfTheControls(GpsTrack *track, qreal margin, QString *why) const
    {
        // Starts from the geographic box of the track, turned into window pixels. Both corners are
        // needed because the size in pixels depends on the zoom level, which is just what fitting
        // is to choose.
        const QGeoRectangle box = track->getTrackViewport();
        QRectF shown(inWindow(box.topLeft()), inWindow(box.bottomRight()));
        for (QObject *mapItem : map()->property("mapItems").value<QList<QObject *>>()) {
            // Other tracks may have markers on the map as well, and those may lie anywhere, so
            // only the markers of this track are taken into the area.
            if (mapItem->objectName() != QLatin1String("waypointMarker")
                || mapItem->property("track").value<GpsTrack *>() != track)
                continue;
            auto *marker = mapItem->property("sourceItem").value<QQuickItem *>();
            // A marker keeps its size in pixels at any zoom level and can reach beyond the track's
            // box. Its drawn rectangle is united with the box, so a view that fits the line but
            // cuts off a waypoint's symbol is not accepted.
            shown |= QRectF(marker->mapToScene(QPointF(0, 0)), marker->mapToScene(QPointF(marker->width(), marker->height())));
        }
        QQuickItem *toolbar = item("topToolbar");
        QQuickItem *controls = item("controlRow");
        // A hidden toolbar takes no room, so the free part then begins at the top edge of the
        // window, at 0.
        const qreal top = toolbar->isVisible() ? toolbar->mapToScene(QPointF(0, toolbar->height())).y() : 0;
        const qreal bottom = controls->mapToScene(QPointF(0, 0)).y();
        // The menu buttons at the two sides bound the free part with their widths over its whole
        // height, although a button covers just a piece of its edge.
        const qreal left = item("leftMenuButton")->width();
        const qreal right = m_window->width() - item("rightMenuButton")->width();
        *why = QStringLiteral("shown (%1, %2) to (%3, %4), free (%5, %6) to (%7, %8)")
                   .arg(shown.left()).arg(shown.top()).arg(shown.right()).arg(shown.bottom())
                   .arg(left).arg(top).arg(right).arg(bottom);
        // The margin is kept on each of the four sides. With a free part from y 50 to y 550 and a
        // margin of 5, the track must lie between 55 and 545.
        const bool inside = shown.top() >= top + margin && shown.bottom() <= bottom - margin
            && shown.left() >= left + margin && shown.right() <= right - margin;
        // Fitted, not merely somewhere inside: the box fills the free part in one direction.
        const bool filling = shown.width() >= 0.8 * (right - left - 2 * margin)
            || shown.height() >= 0.6 * (bottom - top - 2 * margin);
        // Both conditions are needed. In a free part 710 wide and 510 high with a margin of 5, the
        // box must be at least 560 wide (0.8 of 700) or 300 high (0.6 of 500). A track shrunk to a
        // dot in the middle would be inside, but would fail this second test.
        return inside && filling;
    }

    /// Whether the pop-up menu @p menu lies wholly in the window, with room for the text of every entry.
    bool popupInWindow(QObject *menu, QString *why) const
    {
        // The menu's background item stands for its frame: it is drawn, so it can be mapped to
        // window coordinates, while the pop-up itself is no item.
        auto *frame = menu->property("background").value<QQuickItem *>();
        const QRectF shape(frame->mapToScene(QPointF(0, 0)), frame->mapToScene(QPointF(frame->width(), frame->height())));
        qreal widest = 0;
        // Implicit width is what an entry would need for its whole text, whatever width it has
        // been given. Hidden entries count as 0, so a long entry that does not apply at the moment
        // does not ask for room.
        for (QQuickItem *entry : popupMenuEntries(menu))
            widest = std::max(widest, entry->isVisible() ? entry->implicitWidth() : 0.0);
        *why = QStringLiteral("%1 at (%2, %3) %4 x %5 in a window of %6 x %7, widest entry %8")
                   .arg(menu->objectName()).arg(shape.x()).arg(shape.y()).arg(shape.width()).arg(shape.height())
                   .arg(m_window->width()).arg(m_window->height()).arg(widest);
        // Two separate demands: the frame lies within the window, and it is as wide as its widest
        // shown entry. A menu pushed inside by being squeezed would meet the first and cut off its
        // text, which the second finds.
        return QRectF(0, 0, m_window->width(), m_window->height()).contains(shape) && shape.width() >= widest;
    }

    /// The list row of @p track on the track manager page @p page, or null.
    static QQuickItem *rowOf(QQuickItem *page, const GpsTrack *track)
    {
        // Finds the row by its track and does not ask whether it is visible; the filter tests look
        // at that themselves. Null is normal for a track scrolled far away, because the list makes
        // rows just around the part it shows, so callers wait, or scroll to the track first.
        QList<QQuickItem *> pending = {page};
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (next->objectName() == QLatin1String("trackRow") && next->property("track").value<GpsTrack *>() == track)
                return next;
            pending += next->childItems();
        }
        return nullptr;
    }

    /// Accepts the shown message, whose handler may show the next one.
    void confirmMessage()
    {
        // Does not wait for the dialog to close, unlike acceptMessage(). If the answer leads to a
        // second message, the same dialog is shown again and a wait for it to vanish could fail
        // without reason. Used for the question before a category is deleted.
        QTRY_VERIFY(item("messageDialog")->isVisible());
        click(item("messageAcceptButton"));
    }

    void acceptMessage()
    {
        // For a message that is the last one: it waits until the dialog has gone, so the next
        // click does not hit it. A failed QVERIFY in a helper leaves that helper and not the
        // calling test, so the tests call this one through CHECKED.
        QTRY_VERIFY(item("messageDialog")->isVisible());
        CHECKED(click(item("messageAcceptButton")));
        QTRY_VERIFY(!item("messageDialog")->isVisible());
    }

    /// The text of entry @p index of the combo box @p box.
    static QString entryText(QQuickItem *box, int index)
    {
        QString text;
        // Asks the box for the text it displays, not for the model's data, so the tests see what a
        // user reads in the list. An index outside the list gives an empty text.
        QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, index));
        return text;
    }

    // For an empty box the index is -1 and the text empty, which fails a comparison with
    // "Undefined" as it should. The category boxes are checked with this for keeping "Undefined"
    // at their end.
    static QString lastEntryText(QQuickItem *box) { return entryText(box, box->property("count").toInt() - 1); }

    /// The shown item named @p name below @p from whose property @p property holds @p value, or null.
    static QQuickItem *itemWith(QQuickItem *from, const char *name, const char *property, QObject *value)
    {
        QList<QQuickItem *> pending = {from};
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            // The property is read as a plain QObject pointer and compared by identity, so one
            // function serves rows of different record classes. Whether the item can be seen is
            // not asked.
            if (next->objectName() == QLatin1String(name) && next->property(property).value<QObject *>() == value)
                return next;
            pending += next->childItems();
        }
        return nullptr;
    }

    /// What the waypoint list of @p page shows under the name of @p waypoint: its time and category.
    static QString shownWaypointDetails(QQuickItem *page, TrackWaypoint *waypoint)
    {
        // Gives an empty text while the list has not yet made the row, so a caller can wait for
        // the right text with QTRY_COMPARE. For a waypoint without time and category the result is
        // "-  Undefined", with two spaces between the parts.
        QQuickItem *row = itemWith(page, "waypointRow", "waypoint", waypoint);
        QQuickItem *details = row ? itemNamed(row->window(), "waypointDetails", row) : nullptr;
        return details ? details->property("text").toString() : QString();
    }

    /// The name shown by the lowest row of the category list @p list, scrolled to its end.
    static QString lastCategoryShown(QQuickItem *list)
    {
        // The list makes rows just around the visible part. Without scrolling to the end, the last
        // category would have no row, and the lowest one found would be some category in the
        // middle.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QQuickItem *lowest = nullptr;
        for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            // The children of a list's content item come in no promised order, so the lowest row
            // is found by its y and not by taking the last child. The name test leaves out other
            // items, such as headings or a highlight.
            if (row->objectName() == QLatin1String("categoryRow") && row->isVisible()
                && (!lowest || row->y() > lowest->y()))
                lowest = row;
        }
        QQuickItem *name = lowest ? itemNamed(lowest->window(), "categoryName", lowest) : nullptr;
        return name ? name->property("text").toString() : QString();
    }

    /// One stored value of the database, by an SQL query.
    QString stored(const QString &sql) const { return DatabaseTestSupport::rows(database(), sql).value(0); }

    /// The points stored for the track with row id @p trackId.
    QStringList storedPoints(qint64 trackId) const
    {
        // Reads through the segments, as points belong to a segment and not directly to a track.
        // Callers use just the number of rows; by the time order they would also come as they were
        // recorded.
        return DatabaseTestSupport::rows(
            database(), QStringLiteral("SELECT tp_lat FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) "
                                       "WHERE track_id = %1 ORDER BY tp_time")
                            .arg(trackId));
    }


    /// The first shown item of the class @p className under @p from, or null.
    static QQuickItem *firstOfKind(QQuickItem *from, const char *className)
    {
        QList<QQuickItem *> pending = {from};
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            // Controls written in QML have private C++ classes that a test cannot name in a cast.
            // inherits() goes by the class name as text and also accepts derived types. The first
            // match from the top of the tree wins, so the caller passes an item that holds one
            // such control, or the one wanted first.
            if (candidate->inherits(className) && candidate->isVisible())
                return candidate;
            pending += candidate->childItems();
        }
        return nullptr;
    }

    /// The shown button labelled @p text under @p from, or null.
    QQuickItem *buttonLabelled(QQuickItem *from, const QString &text) const
    {
        QList<QQuickItem *> pending = {from};
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            // The base class of all buttons is asked for, so check boxes are found as well. The
            // import of waypoints relies on it: "Summit" is the check box of a waypoint there, and
            // the click is followed by a look at its "checked" property.
            if (candidate->inherits("QQuickAbstractButton") && candidate->isVisible()
                && candidate->property("text").toString() == text)
                return candidate;
            pending += candidate->childItems();
        }
        return nullptr;
    }

    /// Presses the entry @p text of the pop-up menu of the right menu's row @p label.
    void trackMenuClick(const QString &label, const QString &text)
    {
        // The right menu stays open afterwards unless the chosen entry closes it. The steps of
        // theRightMenuInAUsersOrder() therefore run one such click after another, and each wait
        // for the closed pop-up keeps the next click from being swallowed.
        CHECKED(rightMenuClick(label));
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *entry = popupMenuEntry(menu, text);
        QVERIFY2(entry, qPrintable(text));
        CHECKED(click(entry));
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    /// What the right menu draws that its model does not hold: rows of entries
    /// that have gone, rows over one another, headings of empty groups.
    QString rightMenuDrawingProblem() const
    {
        QQuickItem *list = itemNamed(m_window, "menuList", item("rightMenu"));
        QStringList expected;
        // The expected picture: the labels of the visible entries, in the order of the model.
        // Everything below reads what the list has really put on screen and compares it with this.
        for (BaseMenuItem *entry : rightMenuModel()->toList()) {
            if (entry->visible())
                expected.append(entry->label());
        }
        // A list view arranges its rows at the next frame and not at the moment the model changes.
        // Forced here, so that the positions read below belong to the present model and a correct
        // menu is not reported for being read too early.
        QMetaObject::invokeMethod(list, "forceLayout");
        // The delegates the list shows, by their place.
        QMap<qreal, QQuickItem *> shown;
        auto *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *slot : content->childItems()) {
            QQuickItem *row = itemNamed(m_window, "menuEntry", slot);
            // Slots kept by the list for reuse, folded to no height or faded out completely are
            // not what a user sees and are left out. A slot that is still drawn for an entry that
            // has gone passes this test, and its label then shows up as one too many.
            if (row && slot->isVisible() && row->isVisible() && row->height() > 0 && slot->opacity() > 0)
                shown.insert(slot->y(), slot);
        }
        QStringList drawn;
        qreal end = 0;
        for (QQuickItem *slot : shown) {
            // Rows must follow one another without overlapping, with half a pixel allowed for
            // rounding. If one ends at 80, the next may begin at 79.6, while one that begins at 79
            // is reported with both numbers.
            if (slot->y() < end - 0.5)
                return QStringLiteral("a row at %1 over the one ending at %2").arg(slot->y()).arg(end);
            end = slot->y() + slot->height();
            drawn.append(itemNamed(m_window, "menuEntry", slot)->property("label").toString());
        }
        // Catches the remaining cases in one comparison: a missing row, one that stayed behind, a
        // wrong order or an old label. Both lists go into the message.
        if (drawn != expected)
            return QStringLiteral("drawn [%1], held [%2]").arg(drawn.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
        return QString();
    }

    /// The labels of the right menu's loaded tracks, if they are @p labels both in the model and on screen.
    QString loadedTracksProblem(const QStringList &labels) const
    {
        // The model is compared first, so a wrong list of tracks is told apart from a right one
        // that is drawn wrongly. As with the other "problem" helpers, an empty text means that all
        // is well, the form in which the checks of a step answer.
        if (loadedTrackEntries() != labels)
            return QStringLiteral("entries [%1]").arg(loadedTrackEntries().join(QStringLiteral(", ")));
        return rightMenuDrawingProblem();
    }

    /// Opens the tracks named @p names one after another, as from the track manager.
    void openTracks(const QStringList &names)
    {
        for (const QString &name : names) {
            GpsTrack *track = listedTrack(name);
            QVERIFY2(track, qPrintable(name));
            tracks()->openGpsTrackInMap(track);
            // Waits for each track before the next is opened, so the order in which the tracks
            // become loaded is the order of the names.
            QTRY_VERIFY(track->loaded());
        }
    }

    /// The title of the page shown over the map, if it is @p title.
    QString pageProblem(const QString &title) const
    {
        // Asks once and does not wait, as does pageMenuMarkProblem(). In the test of the right
        // menu these functions serve as checks of its steps, handed to runSteps().
        if (!pagesAt(2))
            return QStringLiteral("no page");
        const QString shown = item("pageStack")->property("currentItem").value<QQuickItem *>()->property("title").toString();
        return shown == title ? QString() : QStringLiteral("the page \"%1\"").arg(shown);
    }

    /// Whether the side menu of the page shown marks @p label as its current row, and no other.
    QString pageMenuMarkProblem(const QString &label) const
    {
        auto *page = item("pageStack")->property("currentItem").value<QQuickItem *>();
        QStringList marked;
        QList<QQuickItem *> pending = {itemNamed(m_window, "managerMenu", page)};
        // Collects every marked row before judging, since the error looked for is often a second
        // mark that stayed on the entry chosen earlier. Stopping at the first match would miss it.
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            if (candidate->objectName() == QLatin1String("menuEntry") && candidate->property("current").toBool())
                marked.append(candidate->property("label").toString());
            pending += candidate->childItems();
        }
        // The list must hold exactly this one label. No mark, a mark on another entry and two
        // marks all fail, and the message names the rows that were marked.
        return marked == QStringList{label} ? QString() : QStringLiteral("marked [%1]").arg(marked.join(QStringLiteral(", ")));
    }

    /**
     * Walks in June 2023, in local time, imported from files at their first
     * call: at the first moment of the 15th, on the morning of the 17th (with
     * the waypoints "Gate" at 07:59:59, "Bakery" at 08:00:30 and "Bridge" at
     * 08:01:00) and at the first moment of the 18th. Empty when they are not
     * listed as the files give them.
     */
    QList<std::pair<QString, QDateTime>> juneWalks()
    {
        const QDate seventeenth(2023, 6, 17);
        const QList<std::pair<QString, QDateTime>> walks{
            {QStringLiteral("June walk at dawn"), QDateTime(QDate(2023, 6, 15), QTime(0, 0))},
            {QStringLiteral("June walk in the morning"), QDateTime(seventeenth, QTime(8, 0))},
            {QStringLiteral("June walk at midnight"), QDateTime(QDate(2023, 6, 18), QTime(0, 0))},
        };
        // GPX files hold their times in UTC, while the walks are defined by local days. In a zone
        // two hours ahead, the first moment of 15 June is written as 2023-06-14T22:00:00Z. The
        // date filter has to count that walk to the 15th, so the test holds in any zone the
        // machine is set to.
        const auto utc = [](const QDateTime &time) { return time.toUTC().toString(Qt::ISODate).toLatin1(); };
        // The import happens once in a run. Later calls, from other data rows and other tests,
        // find the first walk in the list and go straight to the comparison of the times.
        if (!listedTrack(walks.first().first)) {
            QStringList files;
            for (const auto &[name, time] : walks) {
                QByteArray waypoints;
                if (time.date() == seventeenth) {
                    // The three times sit around the minute from 08:00: one second before it, in
                    // its middle and at its end. All three waypoints are at the same place, so
                    // just the time can separate them in a filter.
                    for (const auto &[waypoint, at] : {std::make_pair("Gate", QTime(7, 59, 59)),
                                                       std::make_pair("Bakery", QTime(8, 0, 30)),
                                                       std::make_pair("Bridge", QTime(8, 1))}) {
                        waypoints += "<wpt lat=\"47.1005\" lon=\"8.1005\"><time>" + utc(QDateTime(seventeenth, at))
                            + "</time><name>" + waypoint + "</name></wpt>";
                    }
                }
                files.append(m_files.filePath(name + QStringLiteral(".gpx")));
                // Two points 60 seconds apart are the shortest track with a start and an end. The
                // walk's time is that of the first point, which the check at the end compares.
                if (!writeFile(files.last(),
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                               + waypoints + "<trk><name>" + name.toUtf8() + "</name><trkseg>"
                               "<trkpt lat=\"47.1\" lon=\"8.1\"><time>" + utc(time) + "</time></trkpt>"
                               "<trkpt lat=\"47.101\" lon=\"8.101\"><time>" + utc(time.addSecs(60)) + "</time></trkpt>"
                               "</trkseg></trk></gpx>\n"))
                    return {};
            }
            // The spy is set up before the import starts, or a signal sent early would be missed.
            // The count is taken for all files together: one finished signal comes for the whole
            // list and not one per file.
            QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
            tracks()->importTracks(files);
            if (!QTest::qWaitFor([&] { return imported.count() == 1; }, BusyMachine::TimeoutMs))
                return {};
        }
        for (const auto &[name, time] : walks) {
            // Compares the time read back from the import with the one meant, in milliseconds. An
            // error in converting the zone shows here, as an empty result, and not later as a
            // filter that seems wrong.
            if (!listedTrack(name) || listedTrack(name)->time() != time.toMSecsSinceEpoch())
                return {};
        }
        return walks;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        // The settings are set before the window is started, so it comes up with them. The user
        // folders are prepared earlier still, before the settings object is first asked for.
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_lastMapId(-1);
        // An imported track is to be listed and no more, as the tests open tracks themselves and
        // count the lines on the map. The drop test switches this on for its own use and off again
        // at its end.
        settings->set_openTrackAfterLoading(false);
        settings->set_zoomButtonsVisible(false);
        QVERIFY(startMainWindow());
        map()->setProperty("zoomLevel", 12);
        // A fixed start for the view, near the place of the first tracks, so clicks at given
        // pixels of the map fall on the same coordinates in each run.
        map()->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.002, 8.002)));
    }

    void cleanupTestCase() { m_app.reset(); }

    // Qt Test calls this before each test function and again before each data row. It deals with
    // the window; tracks, categories and the database keep what earlier tests did to them, on
    // which later tests rely.
    void init() { bringToKnownState(m_window); }

    void anImportedTrackOpensAsALineWithItsMenuEntry()
    {
        // Made just to be written to a file and then freed; the program reads its own copy from
        // there. The segments have 3 and 2 points, which gives the 5 rows and the path of length 5
        // below.
        std::unique_ptr<GpsTrack> source(makeTrack(QStringLiteral("Ridge walk"), 1600000000000, {3, 2}));
        const QString file = m_files.filePath(QStringLiteral("ridge.gpx"));
        QVERIFY(writeGpx(file, source.get()));

        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        // The answer is laid ready before the click, because the file dialog opens as a result of
        // that click and waits for an answer.
        answerFileDialog(file);
        CHECKED(pageMenuClick(page, QStringLiteral("Import track(s)")));
        // The database begins empty, so the count is exactly 1 and the imported track is at index
        // 0.
        QTRY_COMPARE(tracks()->count(), 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        GpsTrack *track = tracks()->at(0);
        QCOMPARE(track->name(), QStringLiteral("Ridge walk"));
        // The five points of both segments are in the file, so the import has stored them and does
        // not merely hold them in memory.
        QCOMPARE(rowCount(database(), QStringLiteral("TRACK_POINT")), 5);

        QTRY_VERIFY(item("openTrackButton"));
        QTRY_VERIFY(item("openTrackButton")->isVisible());
        CHECKED(screenshot(QStringLiteral("track-manager-list")));
        CHECKED(click(item("openTrackButton")));
        QTRY_VERIFY(pagesAt(1));
        QVERIFY(track->loaded());
        QCOMPARE(trackLines().size(), 1);
        // One line for the whole track: the points of the two segments are joined into a single
        // path on the map and do not give two lines.
        QCOMPARE(pathLength(trackLines().first()), 5);
        QCOMPARE(loadedTrackEntries(), QStringList{QStringLiteral("Ridge walk")});
        // The map has moved onto the track.
        QVERIFY(qAbs(map()->property("center").value<QGeoCoordinate>().latitude() - 47.002) < 0.01);
        CHECKED(screenshot(QStringLiteral("track-line")));

        // The entry follows the track's name.
        track->set_name(QStringLiteral("Ridge walk, renamed"));
        QCOMPARE(loadedTrackEntries(), QStringList{QStringLiteral("Ridge walk, renamed")});
    }

    void thePopupMenuOfALoadedTrackUnloadsIt()
    {
        GpsTrack *track = tracks()->at(0);
        QVERIFY(track && track->loaded());
        CHECKED(rightMenuClick(QStringLiteral("Ridge walk, renamed")));
        // The entry keeps the menu open.
        QCOMPARE(m_window->property("currentMenu").toInt(), 1);
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"))->property("visible").toBool());
        QCOMPARE(popupEntries("trackPopupMenu"),
                 (QStringList{"Set as current track", "Unload track", "Goto track start", "Goto track end",
                              "Fit to viewport", "Waypoints", "Edit track points", "Chart", "Statistics",
                              "Unload all tracks"}));

        // The first of two visits to the pop-up menu. It makes the track the current one, which is
        // what makes the unloading below meaningful: it has to clear the current track as well.
        CHECKED(triggerPopupEntry("trackPopupMenu", QStringLiteral("Set as current track")));
        QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), track->dbRowId());
        // A loaded track's entry stands after the fixed ones, and this is the single loaded track,
        // so its entry is the last. The check mark on it shows the current track.
        QVERIFY(rightMenuModel()->toList().last()->checked());

        CHECKED(rightMenuClick(QStringLiteral("Ridge walk, renamed")));
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"))->property("visible").toBool());
        QVERIFY(!popupEntries("trackPopupMenu").contains(QStringLiteral("Set as current track")));
        // The menu's rows read their neighbours while the entry goes: no script error.
        QStringList scriptErrors;
        // QML errors do not fail a test by themselves, they are only reported by the engine.
        // Collected here for the one moment in which the entry is removed while its neighbours are
        // bound to it.
        const QMetaObject::Connection collecting = connect(
            qmlEngine(m_window), &QQmlEngine::warnings, this, [&scriptErrors](const QList<QQmlError> &errors) {
                for (const QQmlError &error : errors)
                    scriptErrors.append(error.toString());
            });
        CHECKED(triggerPopupEntry("trackPopupMenu", QStringLiteral("Unload track")));
        QVERIFY(!track->loaded());
        QTRY_COMPARE(trackLines().size(), 0);
        QCOMPARE(loadedTrackEntries(), QStringList());
        // The collecting function writes into a local list, so the connection is cut before that
        // list goes out of scope. Warnings of later tests are of no interest here anyway.
        disconnect(collecting);
        QVERIFY2(scriptErrors.isEmpty(), qPrintable(scriptErrors.join(QLatin1Char('\n'))));
        // Unloading takes away everything that says the track is open: the line, the menu entry,
        // the current track (-1 means none) and the id in the list from which tracks are reopened
        // at the next start.
        QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), qint64(-1));
        QVERIFY(!GlobalSettings::getInstance()->loadedTrackIds.contains(track->dbRowId()));
        m_window->setProperty("currentMenu", -1);
    }

    void drawTrackThreeClicksAndTheCheckButtonStoreThreePoints()
    {
        const int before = tracks()->count();
        CHECKED(rightMenuClick(QStringLiteral("Draw track")));
        QTRY_COMPARE(m_window->property("currentMenu").toInt(), -1);
        QTRY_VERIFY(m_window->property("trackDrawingEnabled").toBool());
        // The new track joins the list at once when drawing begins, and it has a row in the
        // database already, as its id above 0 shows. Its points are held back until the check
        // button, which is checked further down.
        QCOMPARE(tracks()->count(), before + 1);
        auto *track = m_window->property("drawingTrack").value<GpsTrack *>();
        QVERIFY(track);
        QVERIFY(track->dbRowId() > 0);
        QVERIFY(item("drawingUndoButton")->isVisible());
        QVERIFY(!rightMenuShows(QStringLiteral("Draw track")));

        // The closing menu would take the clicks on its side of the map.
        QTRY_VERIFY(!item("rightMenu")->isVisible());
        // Three separate places, given in pixels of the map. Far enough apart not to be taken for
        // a double click or for a click on a point that is already there.
        CHECKED(clickMap(QPointF(200, 200)));
        CHECKED(clickMap(QPointF(300, 260)));
        CHECKED(clickMap(QPointF(400, 200)));
        auto *points = qmlEngine(m_window)->rootContext()->contextProperty(QStringLiteral("drawingTrackPoints"))
                           .value<QQmlObjectListModelBase *>();
        QTRY_COMPARE(points->count(), 3);
        QTRY_COMPARE(pathLength(trackLines().last()), 3);
        // Each new point becomes the selected one, so after three clicks the index is 2, counted
        // from 0. The single ring on the map belongs to it.
        QCOMPARE(track->selectedTrackPointIndex(), 2);
        QCOMPARE(shownDrawingRings(), 1);

        // The points list: its current row is the selected point.
        CHECKED(click(item("drawingPointsButton")));
        QTRY_VERIFY(item("drawingPointsList")->isVisible());
        QTRY_COMPARE(item("drawingPointsView")->property("currentIndex").toInt(), 2);
        CHECKED(screenshot(QStringLiteral("track-drawing")));
        // Nothing is stored before the check button.
        QCOMPARE(storedPoints(track->dbRowId()).size(), 0);

        CHECKED(click(item("drawingFinishButton")));
        QTRY_VERIFY(!m_window->property("trackDrawingEnabled").toBool());
        // The same three points that the model and the line showed are now rows of the database.
        // The model of the drawing is emptied afterwards, so its count of 0 below does not mean
        // that points were lost.
        QCOMPARE(storedPoints(track->dbRowId()).size(), 3);
        QCOMPARE(points->count(), 0);
        QVERIFY(!item("drawingPointsList")->isVisible());
        QVERIFY(rightMenuShows(QStringLiteral("Draw track")));
        // The finished track has no selected point left to ring.
        QCOMPARE(track->selectedTrackPointIndex(), -1);
        QCOMPARE(shownDrawingRings(), 0);
    }

    void aRefusedFinishKeepsTheDrawingUntilItIsStored()
    {
        CHECKED(rightMenuClick(QStringLiteral("Draw track")));
        QTRY_VERIFY(m_window->property("trackDrawingEnabled").toBool());
        auto *track = m_window->property("drawingTrack").value<GpsTrack *>();
        QTRY_VERIFY(!item("rightMenu")->isVisible());
        CHECKED(clickMap(QPointF(150, 150)));
        CHECKED(clickMap(QPointF(250, 150)));
        // The undo button takes the selected (last) point away.
        CHECKED(clickMap(QPointF(350, 150)));
        CHECKED(click(item("drawingUndoButton")));
        // Three clicks and one undo leave two points on the line. The same number has to be in the
        // database at the end, after the refused attempt.
        QCOMPARE(pathLength(trackLines().last()), 2);

        // The trigger makes every insert of a point fail inside the database that the program has
        // open, so the real error path runs: the statement is refused by SQLite itself and not by
        // a replaced class.
        QVERIFY(runSqlite3(database(), failingTrigger(QStringLiteral("no_points"),
                                                      QStringLiteral("INSERT ON TRACK_POINT"))));
        CHECKED(click(item("drawingFinishButton")));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        QVERIFY(messageText().contains(track->name()));
        CHECKED(acceptMessage());
        // A refused finish must not throw the drawing away. The window stays in drawing mode with
        // the points, and no part of them is left in the database, so the same button can be
        // pressed again.
        QVERIFY(m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(storedPoints(track->dbRowId()).size(), 0);

        // The trigger goes before the second attempt. It is part of the database file, so if it
        // stayed, every later test that stores points would fail.
        QVERIFY(runSqlite3(database(), QStringLiteral("DROP TRIGGER no_points;")));
        CHECKED(click(item("drawingFinishButton")));
        QTRY_VERIFY(!m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(storedPoints(track->dbRowId()).size(), 2);
        QCOMPARE(shownDrawingRings(), 0);

        // Editing the points of the first drawn track again, from its pop-up menu.
        GpsTrack *first = tracks()->at(tracks()->count() - 2);
        QVERIFY(first->loaded() && first != track);
        // Named apart from the second, which may have been made in the same second.
        first->set_name(QStringLiteral("First drawing"));
        CHECKED(rightMenuClick(first->name()));
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"))->property("visible").toBool());
        CHECKED(triggerPopupEntry("trackPopupMenu", QStringLiteral("Edit track points")));
        m_window->setProperty("currentMenu", -1);
        QTRY_VERIFY(m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(m_window->property("drawingTrack").value<GpsTrack *>(), first);
        // A track taken up again for editing starts with one point selected, so a ring has to
        // appear without any click on the map. Finishing at once, with nothing changed, must take
        // the ring away again.
        QTRY_COMPARE(shownDrawingRings(), 1);
        QTRY_VERIFY(!item("rightMenu")->isVisible());
        CHECKED(click(item("drawingFinishButton")));
        QTRY_VERIFY(!m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(shownDrawingRings(), 0);
        screenshot(QStringLiteral("track-drawings-finished"));
    }

    void sortAndFilterFromTheirViews()
    {
        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        CHECKED(pageMenuClick(page, QStringLiteral("Sort")));
        QTRY_VERIFY(item("trackSortView"));
        // The box and the switch are set by property, and the button is then clicked, so the
        // sorting goes the way the page does it. Criterion 1 orders by name, as the names checked
        // below show.
        item("sortCriteriaBox")->setProperty("currentIndex", 1);
        item("sortAscendingSwitch")->setProperty("checked", true);
        CHECKED(click(item("sortButton")));
        QTRY_VERIFY(item("trackList"));
        QCOMPARE(GlobalSettings::getInstance()->trackSortCriteria(), 1);
        QStringList names;
        for (GpsTrack *track : tracks()->toList())
            names.append(track->name());
        // Sorted by name, the order is "Drawing track …", "First drawing", "Ridge walk, renamed",
        // so the first and the last name are known although the middle of the drawn track's name
        // depends on when it was made.
        QVERIFY(names.first().startsWith(QLatin1String("Drawing track ")));
        QCOMPARE(names.last(), QStringLiteral("Ridge walk, renamed"));

        CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
        QTRY_VERIFY(item("trackFilterView"));
        item("filterNameCheck")->setProperty("checked", true);
        // Written in capitals on purpose of the check below: it expects "Ridge walk, renamed" to
        // stay, so the search must ignore case and accept a part of the name.
        item("filterNameField")->setProperty("text", QStringLiteral("RIDGE"));
        CHECKED(click(item("applyFilterButton")));
        QTRY_VERIFY(item("trackList"));
        QVERIFY(GlobalSettings::getInstance()->trackFilterNameChecked());
        // The filter sets a flag on each track and takes none out of the list. Counts and indexes
        // of the list therefore still speak of all tracks while a filter is in force.
        for (GpsTrack *track : tracks()->toList())
            QCOMPARE(track->visible(), track->name().startsWith(QLatin1String("Ridge")));
        CHECKED(screenshot(QStringLiteral("track-manager-filtered")));

        CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
        QTRY_VERIFY(item("removeFilterButton"));
        // Removing the filter has to make all tracks visible again. It also leaves a clean list
        // for the next tests, which look for rows of tracks the name filter would hide.
        CHECKED(click(item("removeFilterButton")));
        for (GpsTrack *track : tracks()->toList())
            QVERIFY(track->visible());
    }

    void aSectionWhoseEntriesWaitForATickShowsNoHeading()
    {
        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        CHECKED(pageMenuClick(page, QStringLiteral("Track manager")));
        QTRY_VERIFY(item("trackTick"));
        QQuickItem *menu = itemNamed(m_window, "managerMenu", page);
        // A list view makes rows and headings just near its visible part. All are made here, so a
        // heading that is not found is really missing and not merely out of sight.
        makeAllRows(menu);
        // The list shows every section heading it places; an empty one folds to nothing.
        const auto heading = [menu](const QString &title) -> QQuickItem * {
            QList<QQuickItem *> pending = {menu};
            while (!pending.isEmpty()) {
                QQuickItem *candidate = pending.takeFirst();
                // Matches by title and returns the item whatever its height, because the height is
                // what the test is about: a heading of an empty section exists but is 0 high.
                if (candidate->objectName() == QLatin1String("menuSection") && candidate->property("title") == title)
                    return candidate;
                pending += candidate->childItems();
            }
            return nullptr;
        };
        // Export, delete and combine wait for ticked tracks, and so does their heading.
        QTRY_VERIFY(heading(QStringLiteral("Misc")));
        QCOMPARE(heading(QStringLiteral("Misc"))->height(), 0.0);
        QVERIFY(heading(QStringLiteral("Filter and search"))->height() > 0);
        CHECKED(screenshot(QStringLiteral("track-manager-nothing-ticked")));

        QQuickItem *tick = item("trackTick");
        CHECKED(click(tick));
        // The tick makes three hidden entries apply, so their section has something to show and
        // its heading unfolds. The second click further down takes the tick away, folds it again
        // and leaves no ticked track for later tests.
        QTRY_VERIFY(heading(QStringLiteral("Misc"))->height() > 0);
        QTRY_VERIFY(menuRow(menu, QStringLiteral("Export"))->isVisible());
        CHECKED(screenshot(QStringLiteral("track-manager-one-ticked")));
        CHECKED(click(tick));
        QTRY_COMPARE(heading(QStringLiteral("Misc"))->height(), 0.0);
        // The manager stays open for the metadata view.
    }

    void theMetadataViewStoresOnlyWhatTheDatabaseTook()
    {
        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        // After the sorting of an earlier test the last track is the renamed ridge walk. Its name
        // is kept, because the refused save must leave exactly that one in place.
        GpsTrack *track = tracks()->toList().last();
        const QString oldName = track->name();
        // Functions written in QML take their arguments as QVariant, so the track pointer is
        // wrapped as one that holds a QObject pointer. Called directly, this opens the editor for
        // this track without a search for its row.
        QMetaObject::invokeMethod(page, "editTrack", Q_ARG(QVariant, QVariant::fromValue<QObject *>(track)),
                                  Q_ARG(QVariant, QStringLiteral("Edit")));
        QTRY_VERIFY(item("trackMetadataView"));

        // Refuses every update of a track, while reading goes on working. The page can be used as
        // usual and fails just at the moment of saving.
        QVERIFY(runSqlite3(database(), failingTrigger(QStringLiteral("no_track_update"),
                                                      QStringLiteral("UPDATE ON TRACKS"))));
        item("trackNameField")->setProperty("text", QStringLiteral("Refused name"));
        CHECKED(click(item("trackSaveButton")));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        CHECKED(acceptMessage());
        // The object in memory keeps the old name. If it were changed before the database agreed,
        // the list would show a name that is gone after the next start.
        QCOMPARE(track->name(), oldName);
        QVERIFY(runSqlite3(database(), QStringLiteral("DROP TRIGGER no_track_update;")));

        // The name is not typed again: the editor still holds the refused text, and the second
        // Save has to store it. That also shows that a refusal does not close or reset the editor.
        CHECKED(click(item("trackSaveButton")));
        QTRY_COMPARE(track->name(), QStringLiteral("Refused name"));
        QCOMPARE(DatabaseTestSupport::rows(database(),
                                           QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1")
                                               .arg(track->dbRowId())),
                 QStringList{QStringLiteral("Refused name")});

        // A new empty track joins the list only once stored.
        const int before = tracks()->count();
        CHECKED(pageMenuClick(page, QStringLiteral("New empty track")));
        QTRY_VERIFY(item("trackNameField"));
        item("trackNameField")->setProperty("text", QStringLiteral("Planned tour"));
        CHECKED(click(item("trackSaveButton")));
        QTRY_COMPARE(tracks()->count(), before + 1);
        // Compares the list with the table, so each listed track has its row and no row is left
        // without one. The new track is also the selected one, which the next line reads through
        // the selected index.
        QCOMPARE(rowCount(database(), QStringLiteral("TRACKS")), before + 1);
        QCOMPARE(tracks()->at(tracks()->selectedIndex())->name(), QStringLiteral("Planned tour"));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }

    void categoriesAreSavedAndDeletedOnlyWhenTheDatabaseDidIt()
    {
        QVariant opened;
        // Opens the page by calling the window's own function and not through a menu, as the way
        // to the settings is not the subject here. shownPage() then waits for it as after a click.
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, opened),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/SettingsPage.qml")), Q_ARG(QVariant, false));
        QQuickItem *page = shownPage();
        QVERIFY(page);
        CHECKED(pageMenuClick(page, QStringLiteral("Edit track categories")));
        QTRY_VERIFY(item("newCategoryButton"));
        auto *model = qmlEngine(m_window)->rootContext()->contextProperty(QStringLiteral("trackCategoryModel"))
                          .value<QQmlObjectListModelBase *>();
        const int before = model->count();

        // Refuses a new category. The trigger is dropped after the failed attempt, and the same
        // editor is then saved again without typing.
        QVERIFY(runSqlite3(database(), failingTrigger(QStringLiteral("no_category"),
                                                      QStringLiteral("INSERT ON GENERIC_CATEGORY"))));
        CHECKED(click(item("newCategoryButton")));
        item("categoryNameField")->setProperty("text", QStringLiteral("Canoeing"));
        CHECKED(click(item("saveCategoryButton")));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        CHECKED(acceptMessage());
        // The model may grow only together with the table. A category that is shown but not stored
        // would have no valid id and could still be given to tracks.
        QCOMPARE(model->count(), before);
        // The editor stays for another try.
        QVERIFY(item("categoryEditor")->isVisible());

        QVERIFY(runSqlite3(database(), QStringLiteral("DROP TRIGGER no_category;")));
        CHECKED(click(item("saveCategoryButton")));
        QTRY_COMPARE(model->count(), before + 1);
        QVERIFY(!item("categoryEditor")->isVisible());
        GenericDBCategory *canoeing = nullptr;
        // Searches by name, since the place in the model depends on the alphabet and on the
        // categories that were there before. The id above 0 tells a stored category from the
        // built-in "Undefined", whose id is -1.
        for (int row = 0; row < model->count(); ++row) {
            auto *category = qobject_cast<GenericDBCategory *>(model->get(row));
            if (category->name() == QLatin1String("Canoeing"))
                canoeing = category;
        }
        QVERIFY(canoeing && canoeing->dbRowId() > 0);
        // The new category takes its place by name; "Undefined" stays last, in the list and on screen.
        QCOMPARE(qobject_cast<GenericDBCategory *>(model->get(model->count() - 1))->dbRowId(), qlonglong(-1));
        // The model's order was checked one line above; this looks at the drawn list, scrolled to
        // its end. The two can differ if the view has not followed a move in the model, and it may
        // need a moment, so the test waits.
        QTRY_COMPARE(lastCategoryShown(item("categoryList")), QStringLiteral("Undefined"));
        CHECKED(screenshot(QStringLiteral("track-categories")));

        // Deleting, first refused, then done.
        QVERIFY(runSqlite3(database(), failingTrigger(QStringLiteral("keep_category"),
                                                      QStringLiteral("DELETE ON GENERIC_CATEGORY"))));
        QMetaObject::invokeMethod(item("categoriesPage"), "edit",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(canoeing)));
        CHECKED(click(item("deleteCategoryButton")));
        // Answers the question whether to delete. The refused deletion then shows its own message
        // in the same dialog, so this call must not wait for the dialog to close; the
        // acceptMessage() below does.
        CHECKED(confirmMessage());
        QTRY_VERIFY(messageText().contains(QLatin1String("Canoeing")));
        CHECKED(acceptMessage());
        // Nothing has changed after the refusal: the category is still in the model and keeps its
        // valid id, so it can be edited and deleted again a few lines later.
        QCOMPARE(model->count(), before + 1);
        QCOMPARE(canoeing->dbRowId() > 0, true);
        QVERIFY(runSqlite3(database(), QStringLiteral("DROP TRIGGER keep_category;")));
        QMetaObject::invokeMethod(item("categoriesPage"), "edit",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(canoeing)));
        CHECKED(click(item("deleteCategoryButton")));
        CHECKED(confirmMessage());
        QTRY_COMPARE(model->count(), before);
        // After a successful deletion the question is the one and only message. If the dialog were
        // still open, an error would have followed.
        QVERIFY(!item("messageDialog")->isVisible());
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }

    void aTrackFileDroppedOnTheWindowIsStoredAndShown()
    {
        // With this setting an imported track is opened as well. The test needs that for the line
        // and the menu entry, and several later tests need the loaded track, so it stays open when
        // the setting is switched back.
        GlobalSettings::getInstance()->set_openTrackAfterLoading(true);
        const QString file = m_files.filePath(QStringLiteral("dropped walk.gpx"));
        QVERIFY(writeFile(file, walkGpx(QStringLiteral("Dropped walk"), 46.2, 7.3)));
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        CHECKED(dropFile(file));
        QTRY_COMPARE(imported.count(), 1);
        // The first argument of the finished signal is true when the import had an error. The
        // broken file further down gives true, which shows that the flag is really set.
        QCOMPARE(imported.first().first().toBool(), false);
        // The file holds 30 points. They are counted twice, once as rows of the database and once
        // on the line of the map, so a loss between storing and loading would show.
        QCOMPARE(storedPointsOf(QStringLiteral("Dropped walk")), 30);
        QTRY_VERIFY(listedTrack(QStringLiteral("Dropped walk")));
        GpsTrack *track = listedTrack(QStringLiteral("Dropped walk"));
        QTRY_VERIFY(track->loaded());
        QTRY_VERIFY(lineOf(track));
        QCOMPARE(pathLength(lineOf(track)), 30);
        QVERIFY(loadedTrackEntries().contains(QStringLiteral("Dropped walk")));
        QVERIFY(!item("messageDialog")->isVisible());

        // A file that holds no track: the import says so.
        const QString broken = m_files.filePath(QStringLiteral("broken.gpx"));
        // Has the right suffix, so the window accepts the drop, but no GPX content. The failure
        // has to come from reading the file, and the message must name it, since several files can
        // be dropped at once.
        QVERIFY(writeFile(broken, "no track in here"));
        const int before = tracks()->count();
        CHECKED(dropFile(broken));
        QTRY_COMPARE(imported.count(), 2);
        QCOMPARE(imported.last().first().toBool(), true);
        QTRY_VERIFY(item("messageDialog")->isVisible());
        QVERIFY2(messageText().contains(broken), qPrintable(messageText()));
        CHECKED(acceptMessage());
        QCOMPARE(tracks()->count(), before);
        GlobalSettings::getInstance()->set_openTrackAfterLoading(false);
    }

    void fitToViewportShowsTheTrackClearOfTheControls()
    {
        GpsTrack *track = listedTrack(QStringLiteral("Dropped walk"));
        QVERIFY(track && track->loaded());
        QString why;
        // From the track's pop-up menu, with the view far away and zoomed out.
        map()->setProperty("zoomLevel", 5);
        map()->setProperty("center", QVariant::fromValue(QGeoCoordinate(40.0, 0.0)));
        CHECKED(rightMenuClick(QStringLiteral("Dropped walk")));
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"))->property("visible").toBool());
        // Opened at the right edge of the window, it stays inside.
        QTRY_VERIFY2(popupInWindow(m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu")), &why),
                     qPrintable(why));
        CHECKED(screenshot(QStringLiteral("track-popup-menu")));
        CHECKED(triggerPopupEntry("trackPopupMenu", QStringLiteral("Fit to viewport")));
        m_window->setProperty("currentMenu", -1);
        // The view may move with an animation, so the condition is tried again until it holds. On
        // failure the text shows both rectangles, the one drawn and the free one, as they were at
        // the last attempt.
        QTRY_VERIFY2(clearOfTheControls(track, 5, &why), qPrintable(why));
        CHECKED(screenshot(QStringLiteral("track-fit-to-viewport")));

        // Opened from the track list, which fits the view as well.
        map()->setProperty("zoomLevel", 16);
        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        QQuickItem *row = nullptr;
        // The assignment stands inside the macro because the expression is evaluated again and
        // again until the list has made the row; the pointer then holds the last, successful
        // result.
        QTRY_VERIFY((row = rowOf(page, track)) != nullptr);
        CHECKED(click(itemNamed(m_window, "openTrackButton", row)));
        QTRY_VERIFY(pagesAt(1));
        QTRY_VERIFY2(clearOfTheControls(track, 5, &why), qPrintable(why));
        screenshot(QStringLiteral("track-opened-fitted"));
    }

    void exportWritesTheFileTypeChosenInTheDialog_data()
    {
        // An empty typed name means that the dialog's offered name is kept. The root is the start
        // of the first element of the format, which tells by content, and not by the suffix, what
        // was written.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("expectedFile");
        QTest::addColumn<QByteArray>("root");
        // The offered name kept: the chosen type decides format and suffix.
        QTest::newRow("KML chosen") << "KML (*.kml)" << QString() << "Dropped walk.kml" << QByteArray("<kml");
        QTest::newRow("GPX chosen") << "GPX (*.gpx)" << QString() << "Dropped walk.gpx" << QByteArray("<gpx");
        // A typed suffix says what the user wants.
        QTest::newRow("KML typed, GPX chosen") << "GPX (*.gpx)" << "typed.kml" << "typed.kml" << QByteArray("<kml");
    }

    void exportWritesTheFileTypeChosenInTheDialog()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typedName);
        QFETCH(QString, expectedFile);
        QFETCH(QByteArray, root);
        // A new folder for each data row, made the last export folder so that the dialog offers
        // its name in there. It is removed at the end of the row, and whatever is found in it was
        // written by this export.
        QTemporaryDir folder;
        GlobalSettings::getInstance()->set_lastTrackExportPath(folder.path());
        GpsTrack *track = listedTrack(QStringLiteral("Dropped walk"));
        QVERIFY(track);

        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        QTRY_VERIFY(rowOf(page, track));
        // Held by guarded pointers, as the row and its menu belong to the list and may be
        // destroyed while the test waits. They then turn null and the checks fail, where plain
        // pointers would be read after the objects were gone.
        QPointer<QQuickItem> row = rowOf(page, track);
        // The row's "…" at the right edge of the window.
        CHECKED(click(itemNamed(m_window, "trackActionsButton", row)));
        QPointer<QObject> menu = row->findChild<QObject *>(QStringLiteral("trackActionsMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu && menu->property("visible").toBool());
        QString why;
        QTRY_VERIFY2(popupInWindow(menu, &why), qPrintable(why));
        QSignalSpy exported(tracks(), &TrackManagerObject::trackExportFinished);
        // Chooses the file type in the dialog as well as the name. With no typed name the offered
        // one stays, and the expected file shows that the suffix then follows the chosen type.
        answerFileDialog(typedName.isEmpty() ? QString() : folder.filePath(typedName), filter);
        CHECKED(triggerPopupEntry(menu, QStringLiteral("Export")));
        QTRY_COMPARE(exported.count(), 1);
        QCOMPARE(exported.first().first().toBool(), false);
        QTRY_VERIFY(item("messageDialog")->isVisible());
        CHECKED(acceptMessage());
        // The whole content of the folder is compared and not just the presence of the file, so a
        // second file or a doubled suffix such as "Dropped walk.gpx.kml" fails.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{expectedFile});
        QFile written(folder.filePath(expectedFile));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray content = written.readAll();
        QVERIFY2(content.contains(root), content.left(200).constData());
        QVERIFY(content.contains("Dropped walk"));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }

    void theExportPageWritesOneVisibleFileInTheChosenFolder_data()
    {
        QTest::addColumn<QString>("trackName");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("expectedFile");
        QTest::addColumn<bool>("timed"); // else its points have the stand-in times of a file without times
        const qint64 time = 1700000000000;
        // The name expected for a track without a usable one: its start in local time, formatted
        // here as the rows need it. It is computed and not written out, so the rows hold in any
        // time zone. There are no colons in it, which file names cannot have on every system.
        const QString timeName = QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd hhmmss"));
        // A typed name is a file name: a separator makes no subfolder, a dot no hidden file.
        QTest::newRow("slash") << "Walk" << "trips/monday" << "trips monday.gpx" << true;
        QTest::newRow("backslash") << "Walk" << "trips\\monday" << "trips monday.gpx" << true;
        // The colon becomes a space and the space behind it stays, hence the two spaces in "day
        // one". The replaced characters are not joined into one.
        QTest::newRow("colon") << "Walk" << "day: one" << "day  one.gpx" << true;
        QTest::newRow("leading dot") << "Walk" << ".x" << "x.gpx" << true;
        QTest::newRow("parent folder") << "Walk" << "../up" << "up.gpx" << true;
        // A typed name with nothing usable left gives way to the track's name.
        QTest::newRow("only dots") << "Walk" << "..." << "Walk.gpx" << true;
        // Dot, space, dot. Without its first dot it is " .", and trimmed it is a dot again, so
        // cleaning the name just once would end with a name of dots. Nothing usable is left, and
        // the track's name takes over.
        QTest::newRow("dot bared by trimming") << "Walk" << ". ." << "Walk.gpx" << true;
        // CON is a reserved device name on Windows, where it cannot be a file's name even with a
        // suffix. It is refused on the test's system as well, so an export folder can be carried
        // to another one.
        QTest::newRow("device name") << "Walk" << "CON" << "Walk.gpx" << true;
        // Nothing typed: the track's name, made a file name the same way, else its time.
        QTest::newRow("track name with slash") << "Alps/North" << "" << "Alps North.gpx" << true;
        QTest::newRow("track name with leading dot") << ".hidden walk" << "" << "hidden walk.gpx" << true;
        QTest::newRow("track name with dots inside") << "Walk v1.2" << "" << "Walk v1.2.gpx" << true;
        QTest::newRow("track name of dots") << "..." << "" << timeName + ".gpx" << true;
        QTest::newRow("track name bared to a dot") << ". ." << "" << timeName + ".gpx" << true;
        // Written without times, which would read as real ones on the first day of 1970.
        QTest::newRow("track without times") << "Untimed" << "" << "Untimed.gpx" << false;
    }

    void theExportPageWritesOneVisibleFileInTheChosenFolder()
    {
        QFETCH(QString, trackName);
        QFETCH(QString, typedName);
        QFETCH(QString, expectedFile);
        QFETCH(bool, timed);
        QTemporaryDir folder;
        // A file without times gives its points stand-in times a second apart from 1 s.
        auto *track = makeTrack(trackName, timed ? 1700000000000 : 1000, {3});
        QVERIFY(m_handler->getDatabaseManager()->fullAddTrack(track));
        // After storing, the points are dropped again, so the track stands in the list like one
        // read from the database at the start. The export then has to load them itself.
        track->unload();
        tracks()->append(track);
        // Only this track is ticked.
        for (GpsTrack *listed : tracks()->toList())
            listed->set_checked(listed == track);
        // Takes the tick away however the test ends, also when a check fails and returns early. A
        // tick left behind would change the side menu of the page in later tests.
        const auto untick = qScopeGuard([track] { track->set_checked(false); });

        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        QQuickItem *exportEntry = nullptr;
        // The qualified name picks the shared function of the test support. Inside the class, its
        // own static menuRow() hides that one.
        QTRY_VERIFY((exportEntry = MainWindowTestSupport::menuRow(itemNamed(m_window, "managerMenu", page),
                                                                  QStringLiteral("Export"))));
        CHECKED(click(exportEntry));
        QTRY_VERIFY(item("trackExportView"));
        QQuickItem *nameField = item("exportNameField");
        QTRY_VERIFY(nameField->isVisible());
        item("exportFolderField")->setProperty("text", folder.path());
        CHECKED(click(nameField));
        QTRY_VERIFY(nameField->hasActiveFocus());
        // Typed key by key into the focused field, so the field's own handling of input is part of
        // the test, which setting the property would skip. toLatin1() limits the rows to
        // characters of that set; an empty name sends no key at all.
        for (const QChar character : typedName)
            QTest::keyClick(m_window, character.toLatin1());
        QCOMPARE(nameField->property("text").toString(), typedName);
        CHECKED(screenshot(QStringLiteral("track-export-page")));

        QSignalSpy exported(tracks(), &TrackManagerObject::trackExportFinished);
        CHECKED(click(item("exportButton")));
        QTRY_COMPARE(exported.count(), 1);
        QCOMPARE(exported.first().first().toBool(), false);
        CHECKED(acceptMessage());
        // Hidden entries and folders are listed too. That is the point of the dot and separator
        // rows: a file ".x.gpx" or a folder "trips" would be overlooked by a plain listing, and
        // here it breaks the comparison.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{expectedFile});
        QFile written(folder.filePath(expectedFile));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray content = written.readAll();
        QCOMPARE(content.count("<trkpt"), 3);
        // Counts the elements in the text of the file: each of the three points has a time, or
        // none has. Three points are demanded either way, so leaving out times cannot be confused
        // with leaving out points.
        QCOMPARE(content.count("<time>"), timed ? 3 : 0);
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }

    void popupMenusAtTheRightEdgeShowAllTheirText()
    {
        // A current track gives the map's and a search result's menus their
        // longest entries; both open at the window's right edge.
        GpsTrack *track = listedTrack(QStringLiteral("Dropped walk"));
        QVERIFY(track && track->loaded());
        tracks()->setTrackAsCurrentTrack(track);
        QString why;
        // Three pixels from the right edge, at half height: too little room for any menu to open
        // to the right, so it has to move to the left to stay in the window.
        const QPointF edge(map()->width() - 3, map()->height() / 2);
        // Uses the right mouse button, which opens the map's own menu for the place under the
        // pointer.
        CHECKED(clickAt(map(), edge, Qt::RightButton));
        QObject *mapMenu = m_window->findChild<QObject *>(QStringLiteral("mapPopupMenu"));
        QTRY_VERIFY(mapMenu->property("visible").toBool());
        QVERIFY(popupMenuTexts(mapMenu).contains(QStringLiteral("Add waypoint")));
        QTRY_VERIFY2(popupInWindow(mapMenu, &why), qPrintable(why));
        CHECKED(screenshot(QStringLiteral("map-popup-menu-at-the-edge")));
        QMetaObject::invokeMethod(mapMenu, "close");
        QTRY_VERIFY(!mapMenu->property("visible").toBool());

        SearchResult result(QStringLiteral("Café at the lake"), QGeoCoordinate(46.21, 7.31));
        QObject *resultMenu = m_window->findChild<QObject *>(QStringLiteral("searchResultMenu"));
        // The menu is opened by its own function and given a result and a point of the window, so
        // no search in the network is needed to test its place and its text.
        QMetaObject::invokeMethod(resultMenu, "openFor", Q_ARG(QVariant, QVariant::fromValue<QObject *>(&result)),
                                  Q_ARG(QVariant, QPointF(m_window->width() - 3, m_window->height() / 2)));
        QTRY_VERIFY(resultMenu->property("visible").toBool());
        QCOMPARE(popupMenuTexts(resultMenu),
                 (QStringList{"Details", "Center map", "Add as waypoint to current track"}));
        QTRY_VERIFY2(popupInWindow(resultMenu, &why), qPrintable(why));
        CHECKED(screenshot(QStringLiteral("search-result-menu-at-the-edge")));
        // The search result is a local object that the menu has been given. The menu is closed,
        // and its closing awaited, before the function ends and the object goes.
        QMetaObject::invokeMethod(resultMenu, "close");
        QTRY_VERIFY(!resultMenu->property("visible").toBool());
    }

    void afterAReloadTheLoadedTracksFollowTheFixedEntries()
    {
        GpsTrack *dropped = listedTrack(QStringLiteral("Dropped walk"));
        QVERIFY(dropped && dropped->loaded());
        // The interface is rebuilt from this list of ids, so the track must be in it before the
        // rebuild. Otherwise a missing entry afterwards would say nothing about the order of the
        // menu.
        QVERIFY(GlobalSettings::getInstance()->loadedTrackIds.contains(dropped->dbRowId()));
        QVERIFY(rebuildInterface());

        // The reopened track follows every fixed entry, "Live tracking" included.
        QStringList labels;
        QStringList sections;
        // Reads all entries of the model, also hidden ones: "Clear route" is among the six
        // although no route is loaded. The order is therefore that of the whole menu and not of
        // what happens to be shown.
        for (BaseMenuItem *entry : rightMenuModel()->toList()) {
            labels.append(entry->label());
            sections.append(entry->section());
        }
        QCOMPARE(labels.mid(0, 6), (QStringList{"Track manager", "Clear route", "Goto route start", "Draw track",
                                                "Measure distance", "Live tracking"}));
        QCOMPARE(sections.mid(0, 6), QVector<QString>(6, QStringLiteral("Tracks and Routes")).toList());
        QVERIFY(labels.mid(6).contains(QStringLiteral("Dropped walk")));
        // Everything from the seventh entry on must belong to the loaded tracks, so no fixed entry
        // may come behind a track. The expected list is built to the same length, however many
        // tracks were reopened.
        QCOMPARE(sections.mid(6), QVector<QString>(labels.size() - 6, QStringLiteral("Loaded tracks")).toList());
        CHECKED(click(item("rightMenuButton")));
        // The menu slides in. It is fully open when its left edge is at the window's width less
        // its own, and the picture is taken at that moment.
        QTRY_COMPARE(item("rightMenu")->x(), qreal(m_window->width() - item("rightMenu")->width()));
        CHECKED(screenshot(QStringLiteral("track-right-menu-after-reload")));
        m_window->setProperty("currentMenu", -1);
    }

    void tracksWithoutTimesShowNoDateAndNoDuration()
    {
        // Files of our own writers: a KML file, which holds no times, and a
        // GPX file of waypoints alone; beside them a recorded GPX track.
        std::unique_ptr<GpsTrack> walk(makeTrack(QStringLiteral("Undated walk"), 1700000000000, {8}, 47.01));
        const QString kml = m_files.filePath(QStringLiteral("undated.kml"));
        {
            // The file object lives in its own block, so it is closed and its buffer written
            // before the import opens the file by name.
            QFile file(kml);
            QVERIFY(file.open(QIODevice::WriteOnly) && KMLTrackReader().saveTrack(&file, walk.get()));
        }
        GpsTrack places(0, QStringLiteral("Waypoints only"));
        // Three places 0.001 degrees apart and no track point at all. The waypoints get no time
        // either, so nothing in this file can serve as a date.
        for (int i = 0; i < 3; ++i) {
            auto *waypoint = new TrackWaypoint(47.02 + i * 0.001, 8.02);
            waypoint->set_name(QStringLiteral("Place %1").arg(i));
            places.waypoints.append(waypoint);
        }
        places.finializeTrack();
        const QString waypointsOnly = m_files.filePath(QStringLiteral("places.gpx"));
        QVERIFY(writeGpx(waypointsOnly, &places));
        std::unique_ptr<GpsTrack> run(makeTrack(QStringLiteral("Recorded run"), 1700000000000, {6}, 47.03));
        const QString recorded = m_files.filePath(QStringLiteral("recorded.gpx"));
        QVERIFY(writeGpx(recorded, run.get()));

        const int before = tracks()->count();
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks({kml, waypointsOnly, recorded});
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        // One finished signal stands for all three files, so by now each of them must have given
        // its track. Had one failed, the look-ups by name below would be harder to understand.
        QCOMPARE(tracks()->count(), before + 3);

        // The rows as the track manager shows them: date, distance, duration, category.
        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        // Scrolls to the track's row, reads the line under its name and splits it at the middle
        // dots into date, distance, duration and category. An empty list means that the row has
        // not been made yet, so callers first wait for a size of 4 before they take single parts.
        const auto shownDetails = [this, page](GpsTrack *track) {
            // The earlier tests left more tracks than the page shows at once.
            QMetaObject::invokeMethod(itemNamed(m_window, "trackList", page), "positionViewAtIndex",
                                      Q_ARG(int, tracks()->indexOf(track)), Q_ARG(int, 0));
            QQuickItem *row = rowOf(page, track);
            return row ? itemNamed(row->window(), "trackDetails", row)->property("text").toString().split(
                             QStringLiteral("  \u00b7  "))
                       : QStringList();
        };
        for (const QString &name : {QStringLiteral("Undated walk"), QStringLiteral("Waypoints only")}) {
            GpsTrack *track = listedTrack(name);
            QVERIFY2(track, qPrintable(name));
            QVERIFY(!track->hasRecordedTimes());
            QTRY_COMPARE(shownDetails(track).size(), 4);
            // Part 0 is the date and part 2 the duration, and both show "-". A track without times
            // would otherwise show a day in 1970 and a length of time that nobody measured.
            QCOMPARE(shownDetails(track).at(0), QStringLiteral("-"));
            QCOMPARE(shownDetails(track).at(2), QStringLiteral("-"));
        }
        GpsTrack *kept = listedTrack(QStringLiteral("Recorded run"));
        QVERIFY(kept);
        QTRY_COMPARE(shownDetails(kept).size(), 4);
        QCOMPARE(shownDetails(kept).at(0), GlobalSettings::getInstance()->interfaceNotation().dateTime(1700000000000));
        // The recorded run has 6 points one second apart, which makes 5 seconds between the first
        // and the last. It proves that the dashes above come from the missing times and not from
        // the file format, since one of the two other files is GPX as well.
        QCOMPARE(shownDetails(kept).at(2), QStringLiteral("00:00:05"));
        CHECKED(screenshot(QStringLiteral("track-manager-without-times")));

        // Sorted by date, the tracks without a date come first, as the oldest.
        GlobalSettings::getInstance()->set_trackSortCriteria(0);
        GlobalSettings::getInstance()->set_trackSortAscending(1);
        tracks()->sortTracks();
        QStringList firstTwo{tracks()->at(0)->name(), tracks()->at(1)->name()};
        // The order of the two undated tracks between themselves is left open, as both count as
        // equally old. Their names are sorted before the comparison, which then asks just that
        // these two are in front.
        firstTwo.sort();
        QCOMPARE(firstTwo, (QStringList{"Undated walk", "Waypoints only"}));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }

    void rowsOfAMultiFileImportAreUsableAtOnce()
    {
        // Newest first, and the imported tracks newer than every other: their rows go on top.
        GlobalSettings *settings = GlobalSettings::getInstance();
        // Kept and put back at the end of the test, because later tests inherit the settings and
        // the order of the list.
        const int sortCriteria = settings->trackSortCriteria();
        const int sortAscending = settings->trackSortAscending();
        settings->set_trackSortCriteria(GpsTrack::SortTime);
        settings->set_trackSortAscending(0);
        GpsTrack *earlier = makeTrack(QStringLiteral("Lake walk before"), 1600000000000, {4}, 46.49);
        QVERIFY(m_handler->getDatabaseManager()->fullAddTrack(earlier));
        earlier->unload();
        tracks()->append(earlier);
        tracks()->sortTracks();
        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            names << QStringLiteral("Lake walk %1").arg(i + 1);
            // The times start at 1900000000000 and go up by 3600000 ms, one hour, from file to
            // file. All lie after the 1.7 million million of the other tracks, so with the newest
            // first the three new rows go on top, above the row chosen below.
            std::unique_ptr<GpsTrack> walk(
                makeTrack(names.last(), 1900000000000 + i * 3600000, {4}, 46.5 + i * 0.01));
            QVERIFY(writeGpx(m_files.filePath(QStringLiteral("lake-%1.gpx").arg(i + 1)), walk.get()));
        }
        // The user chose the top row before the import. The rows of the new tracks go above it, and the list
        // follows the chosen row while the page still waits for the import: it makes their rows then.
        QMetaObject::invokeMethod(itemNamed(m_window, "trackList", page), "positionViewAtBeginning");
        QQuickItem *topRow = nullptr;
        QTRY_VERIFY((topRow = rowOf(page, tracks()->at(0))) != nullptr);
        CHECKED(click(topRow));
        QTRY_COMPARE(tracks()->selectedIndex(), 0);
        // The three files chosen together in one dialog, as a user ticks them.
        onNextFileDialog([this](QFileDialog *dialog) {
            if (QWidget *focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->setDirectory(m_files.path());
            // "fileNameEdit" is the object name of the name field in Qt's own file dialog. Several
            // names, each in quotation marks and separated by spaces, are read there as a
            // selection of several files in the dialog's folder.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("\"lake-1.gpx\" \"lake-2.gpx\" \"lake-3.gpx\""));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        CHECKED(pageMenuClick(page, QStringLiteral("Import track(s)")));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        // The tick box and the Open button of each new row as the window draws them, and as it draws them
        // once the page is opened anew.
        const auto drawnControls = [this](QQuickItem *shownPage, const QStringList &tracksNamed) {
            QList<QImage> drawn;
            QQuickItem *list = itemNamed(m_window, "trackList", shownPage);
            for (const QString &name : tracksNamed) {
                GpsTrack *track = listedTrack(name);
                if (!track)
                    return QList<QImage>();
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, tracks()->indexOf(track)),
                                          Q_ARG(int, 0 /* Beginning */));
                QQuickItem *row = nullptr;
                if (!QTest::qWaitFor([&] { return (row = rowOf(shownPage, track)) != nullptr; }, BusyMachine::TimeoutMs))
                    return QList<QImage>();
                for (const char *control : {"trackTick", "openTrackButton"}) {
                    QQuickItem *shown = itemNamed(m_window, control, row);
                    // A control may still be fading or moving when its row appears. Two pictures
                    // taken in different phases would differ although nothing is wrong.
                    if (!waitUntilSettled(shown))
                        return QList<QImage>();
                    const QRect place = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())).toRect();
                    // The whole window is grabbed and the control's area cut out, so the picture
                    // holds what really ends up on screen, including anything drawn over the
                    // control.
                    drawn << grabWhenSettled(m_window).copy(place);
                }
            }
            return drawn;
        };
        const QList<QImage> afterImport = drawnControls(page, names);
        QCOMPARE(afterImport.size(), 6);
        CHECKED(screenshot(QStringLiteral("track-manager-multi-import")));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
      CHECKED_INIT(  page, openTrackManager());
        QVERIFY(page);
        // The same rows on a page made anew serve as the pattern. No stored picture is needed,
        // which would depend on fonts and on the style of the machine.
        const QList<QImage> reopened = drawnControls(page, names);
        QCOMPARE(reopened.size(), 6);
        for (int index = 0; index < afterImport.size(); ++index) {
            // Not one pixel may differ. In the message the odd indexes are the Open buttons and
            // half the index is the track: index 3 is the Open button of "Lake walk 2".
            QVERIFY2(differingPixels(afterImport.at(index), reopened.at(index)) == 0,
                     qPrintable(QStringLiteral("%1 of \"%2\" drawn otherwise than after the page is opened anew")
                                    .arg(index % 2 ? "the Open button" : "the tick box", names.at(index / 2))));
        }
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
        settings->set_trackSortCriteria(sortCriteria);
        settings->set_trackSortAscending(sortAscending);
        tracks()->sortTracks();
    }

    void aDeletedCategoryStaysStoredUntilAnotherIsChosen()
    {
        // "Apples" and "zoo" of each kind; the track and one waypoint take "Apples", which then goes.
        GenericDBCategory *trackApples = m_handler->saveGenericDBCategory(QStringLiteral("Apples"), QString(), 1);
        GenericDBCategory *trackZoo = m_handler->saveGenericDBCategory(QStringLiteral("zoo"), QString(), 1);
        GenericDBCategory *waypointApples = m_handler->saveGenericDBCategory(QStringLiteral("Apples"), QString(), 0);
        GenericDBCategory *waypointZoo = m_handler->saveGenericDBCategory(QStringLiteral("zoo"), QString(), 0);
        QVERIFY(trackApples && trackZoo && waypointApples && waypointZoo);
        // Both ids are read now, as the category objects are handed over for deletion further down
        // and must not be used after that.
        const QString trackApplesId = QString::number(trackApples->dbRowId());
        const QString waypointApplesId = QString::number(waypointApples->dbRowId());
        // Kept in a member, since theWaypointManagerShowsWhatIsStored() filters by this category
        // in a test of its own. It stays -1 if this test has not run.
        m_waypointZooId = waypointZoo->dbRowId();

        GpsTrack *orchard = makeTrack(QStringLiteral("Orchard walk"), 1700000000000, {4}, 47.05);
        orchard->set_cat_activity_id(trackApples->dbRowId());
        // The well came from a file without times.
        orchard->waypoints << new TrackWaypoint(47.051, 8.001, -1, QStringLiteral("Old well"), QString(), QString(), 0,
                                                0, waypointApples->dbRowId())
                           << new TrackWaypoint(47.052, 8.002, -1, QStringLiteral("Gate"), QString(), QString(), 0,
                                                1700000000000, m_waypointZooId);
        QVERIFY(m_handler->getDatabaseManager()->fullAddTrack(orchard));
        orchard->unload();
        tracks()->append(orchard);
        // The categories go while the track and the waypoint still point to their ids. This is
        // done after both were stored, so the database then holds ids for which there is no
        // category any more.
        m_handler->deleteGenericDBCategory(trackApples);
        m_handler->deleteGenericDBCategory(waypointApples);
        const QString trackCategorySql =
            QStringLiteral("SELECT track_cat_id FROM TRACKS WHERE track_id = %1").arg(orchard->dbRowId());
        QCOMPARE(stored(trackCategorySql), trackApplesId);

        // The track editor shows "Undefined", the last entry, and a plain Save keeps what is stored.
        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        QMetaObject::invokeMethod(page, "editTrack", Q_ARG(QVariant, QVariant::fromValue<QObject *>(orchard)),
                                  Q_ARG(QVariant, QStringLiteral("Edit")));
        QTRY_VERIFY(item("trackCategoryBox"));
        QQuickItem *box = item("trackCategoryBox");
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("Undefined"));
        QCOMPARE(lastEntryText(box), QStringLiteral("Undefined"));
        CHECKED(screenshot(QStringLiteral("track-editor-deleted-category")));
        CHECKED(click(item("trackSaveButton")));
        QTRY_VERIFY(item("trackList"));
        // The box shows "Undefined" for an id it does not know. A Save that wrote what the box
        // shows would replace the stored id without the user having chosen anything, so the old id
        // must still be there, both in the file and in the object.
        QCOMPARE(stored(trackCategorySql), trackApplesId);
        QCOMPARE(orchard->cat_activity_id(), trackApplesId.toLongLong());

        // Another category, chosen, is stored.
        QMetaObject::invokeMethod(page, "editTrack", Q_ARG(QVariant, QVariant::fromValue<QObject *>(orchard)),
                                  Q_ARG(QVariant, QStringLiteral("Edit")));
        QTRY_VERIFY(item("trackCategoryBox"));
        box = item("trackCategoryBox");
        // Chooses by the text shown, because the place of "zoo" depends on the other categories.
        // If no entry had that name the index would stay, and the comparison after the loop would
        // fail.
        for (int row = 0; row < box->property("count").toInt(); ++row) {
            if (entryText(box, row) == QLatin1String("zoo"))
                box->setProperty("currentIndex", row);
        }
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("zoo"));
        CHECKED(click(item("trackSaveButton")));
        QTRY_VERIFY(item("trackList"));
        QCOMPARE(stored(trackCategorySql), QString::number(trackZoo->dbRowId()));

        // The track filter lists "Undefined" last as well.
        CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
        QTRY_VERIFY(item("filterCategoryBox"));
        QCOMPARE(lastEntryText(item("filterCategoryBox")), QStringLiteral("Undefined"));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));

        // The waypoint editor, opened from the list of the track's waypoints.
        tracks()->openGpsTrackInMap(orchard);
        QVERIFY(orchard->loaded());
      CHECKED_INIT(  page, openWaypointsOf(orchard));
        QVERIFY(page);
        TrackWaypoint *well = nullptr;
        for (TrackWaypoint *waypoint : orchard->qmlWaypoints()->toList()) {
            if (waypoint->name() == QLatin1String("Old well"))
                well = waypoint;
        }
        QVERIFY(well);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith(page, "waypointRow", "waypoint", well)) != nullptr);
        // The edit button is looked for inside the row of the well, since each row of the list has
        // a button with the same name.
        CHECKED(click(itemNamed(m_window, "waypointEditButton", row)));
        QTRY_VERIFY(item("waypointCategoryBox"));
        box = item("waypointCategoryBox");
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("Undefined"));
        QCOMPARE(lastEntryText(box), QStringLiteral("Undefined"));
        CHECKED(screenshot(QStringLiteral("waypoint-editor-deleted-category")));
        CHECKED(click(item("waypointSave")));
        QTRY_VERIFY(item("waypointList"));
        // Category and time are joined into one text, so both are compared at once: the id of the
        // deleted "Apples", a space and 0 for the missing time. Saving must not fill in the
        // present time.
        const QString wellSql = QStringLiteral("SELECT poi_type || ' ' || poi_time FROM POI WHERE poi_id = %1")
                                    .arg(well->dbRowId());
        // Its category and its missing time are kept.
        QCOMPARE(stored(wellSql), waypointApplesId + QStringLiteral(" 0"));
    }

    void theWaypointManagerShowsWhatIsStored()
    {
        GpsTrack *orchard = listedTrack(QStringLiteral("Orchard walk"));
        QVERIFY(orchard && orchard->loaded());
        CHECKED_INIT(QQuickItem *page, openWaypointsOf(orchard));
        QVERIFY(page);
        QTRY_VERIFY(item("waypointList"));
        // Reads the track's list anew at each call, so it also finds "Photo spot", which is added
        // near the end of the test.
        const auto waypointNamed = [orchard](const QString &name) -> TrackWaypoint * {
            for (TrackWaypoint *waypoint : orchard->qmlWaypoints()->toList()) {
                if (waypoint->name() == name)
                    return waypoint;
            }
            return nullptr;
        };
        TrackWaypoint *well = waypointNamed(QStringLiteral("Old well"));
        TrackWaypoint *gate = waypointNamed(QStringLiteral("Gate"));
        QVERIFY(well && gate);

        // A waypoint without a time shows "-" for it.
        QTRY_COMPARE(shownWaypointDetails(page, well), QStringLiteral("-  Undefined"));
        QCOMPARE(shownWaypointDetails(page, gate),
                 GlobalSettings::getInstance()->interfaceNotation().dateTime(1700000000000) + QStringLiteral("  zoo"));
        CHECKED(screenshot(QStringLiteral("waypoint-manager-without-time")));

        // Sorted by date, it is the oldest.
        GlobalSettings *settings = GlobalSettings::getInstance();
        // The track has two waypoints, the well without a time and the dated gate. Ascending, the
        // well is at index 0, descending at index 1, so a missing time counts as the oldest in
        // both directions and is not simply pushed to one end.
        for (const bool ascending : {true, false}) {
            CHECKED(pageMenuClick(page, QStringLiteral("Sort")));
            QTRY_VERIFY(item("waypointSortButton"));
            item("waypointSortCriteria")->setProperty("currentIndex", 0);
            settings->set_waypointSortCriteria(0);
            settings->set_waypointSortAscending(ascending ? 1 : 0);
            CHECKED(click(item("waypointSortButton")));
            QTRY_VERIFY(item("waypointList"));
            QCOMPARE(orchard->qmlWaypoints()->at(ascending ? 0 : 1), well);
        }

        // The filter's category box shows the stored filter, and a choice in it is stored at once.
        settings->set_waypointFilterCategoryId(m_waypointZooId);
        settings->set_waypointFilterCategoryIdChecked(true);
        CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
        QTRY_VERIFY(item("waypointFilterCategoryBox"));
        QQuickItem *box = item("waypointFilterCategoryBox");
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("zoo"));
        QCOMPARE(lastEntryText(box), QStringLiteral("Undefined"));
        CHECKED(screenshot(QStringLiteral("waypoint-filter-stored-category")));
        box->forceActiveFocus();
        // The Up key moves to the entry above "zoo" and the Down key further on moves back. After
        // each, the stored id must belong to the name the box shows, with no Apply in between.
        QTest::keyClick(m_window, Qt::Key_Up);
        QTRY_VERIFY(settings->waypointFilterCategoryId() != m_waypointZooId);
        QCOMPARE(m_handler->getWaypointCategoryForId(settings->waypointFilterCategoryId())->name(),
                 box->property("currentText").toString());
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_COMPARE(settings->waypointFilterCategoryId(), m_waypointZooId);
        CHECKED(click(item("waypointApplyFilterButton")));
        QTRY_VERIFY(item("waypointList"));
        // The filter by "zoo" keeps the gate, which has that category, and hides the well, whose
        // category has been deleted.
        QVERIFY(gate->qml_visible());
        QVERIFY(!well->qml_visible());

        // No date range holds a waypoint without a time.
        settings->set_waypointFilterCategoryIdChecked(false);
        settings->set_waypointFilterDateChecked(true);
        // The range runs from one day before the start of 1970 to the start of 2100 in UTC. A
        // missing time is stored as 0, the start of 1970, which lies inside, so a plain comparison
        // would let the well pass; it must be left out for having no time.
        settings->set_waypointFilterFromDate(QDateTime::fromMSecsSinceEpoch(-86400000));
        settings->set_waypointFilterToDate(QDateTime::fromMSecsSinceEpoch(4102444800000));
        CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
        QTRY_VERIFY(item("waypointApplyFilterButton"));
        CHECKED(click(item("waypointApplyFilterButton")));
        QTRY_VERIFY(item("waypointList"));
        QVERIFY(gate->qml_visible());
        QVERIFY(!well->qml_visible());
        CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
        QTRY_VERIFY(item("waypointShowAllButton"));
        // Shows all waypoints again before the date filter is switched off in the settings, so
        // neither hides the new waypoint that is made next.
        CHECKED(click(item("waypointShowAllButton")));
        QTRY_VERIFY(item("waypointList"));
        QVERIFY(well->qml_visible());
        settings->set_waypointFilterDateChecked(false);

        // A new waypoint with a photo stores it as a picture.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString photo = m_files.filePath(QStringLiteral("well.png"));
        QVERIFY(picture.save(photo));
        CHECKED(pageMenuClick(page, QStringLiteral("New waypoint")));
        QTRY_VERIFY(item("choosePhotoButton"));
        item("waypointName")->setProperty("text", QStringLiteral("Photo spot"));
        answerFileDialog(photo);
        CHECKED(click(item("choosePhotoButton")));
        QTRY_VERIFY(item("waypointPicture")->isVisible());
        CHECKED(screenshot(QStringLiteral("waypoint-editor-photo")));
        CHECKED(click(item("waypointSave")));
        QTRY_VERIFY(item("waypointList"));
        // The path of the chosen photo and the type are joined and compared at once. The 1 behind
        // the path is the type stored for a picture.
        QCOMPARE(stored(QStringLiteral("SELECT poi_attachment || ' ' || poi_attachment_type FROM POI "
                                       "WHERE poi_name = 'Photo spot'")),
                 photo + QStringLiteral(" 1"));
        TrackWaypoint *spot = waypointNamed(QStringLiteral("Photo spot"));
        // A waypoint made in the editor gets a real time, unlike the imported well, so its line in
        // the list begins with a date and not with "-".
        QVERIFY(spot && spot->hasRecordedTime());
        QTRY_VERIFY(shownWaypointDetails(page, spot).startsWith(
            GlobalSettings::getInstance()->interfaceNotation().dateTime(spot->time())));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }

    /**
     * The files a waypoint editor makes wait for the waypoint's row: given
     * up with Cancel, it leaves no picture of the photos chosen in it and no
     * sound note; saved, the waypoint keeps the picture of the last photo
     * chosen, and only that.
     */
    void aWaypointEditorLeavesOnlyWhatTheWaypointKeeps()
    {
        GpsTrack *orchard = listedTrack(QStringLiteral("Orchard walk"));
        QVERIFY(orchard);
        if (!orchard->loaded())
            tracks()->openGpsTrackInMap(orchard, false);
        QTRY_VERIFY(orchard->loaded());
        CHECKED_INIT(QQuickItem *page, openWaypointsOf(orchard));
        QVERIFY(page);
        QTRY_VERIFY(item("waypointList"));
        GlobalSettings *settings = GlobalSettings::getInstance();
        const QString icons = settings->defaultIconPath();
        const QString media = settings->mediaCachePath();
        const auto everythingIn = [](const QString &folder) {
            // Hidden and system files are included, and the order is fixed by name. Lists taken at
            // different times can then be compared as a whole, and no file left behind can escape
            // for being hidden.
            return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        };
        const QStringList iconsBefore = everythingIn(icons);
        const QStringList mediaBefore = everythingIn(media);
        const auto newIn = [&](const QString &folder, const QStringList &before) {
            // Takes the names that were there before out of the present ones. Other tests have put
            // files into the same folders, so just the difference belongs to this editor.
            QStringList added = everythingIn(folder);
            for (const QString &name : before)
                added.removeOne(name);
            return added;
        };
        const auto pictures = [&] {
            QStringList found;
            for (const QString &name : newIn(icons, iconsBefore)) {
                // The folder also holds other things, among them the note about files that wait
                // for a waypoint. The prefix picks out the copies of the photos.
                if (name.startsWith(QLatin1String("wpphoto")))
                    found << name;
            }
            return found;
        };
        const QString waypoints = QStringLiteral("SELECT COUNT(*) FROM POI WHERE track_id = %1").arg(orchard->dbRowId());
        const QString storedBefore = stored(waypoints);
        QStringList photos;
        // Two plain colours, red in "ff0000.png" and blue in "0000ff.png", as mid(1) drops the "#"
        // of the colour's name. One pixel of the kept copy is then enough to tell which photo it
        // came from.
        for (const QColor &colour : {QColor(Qt::red), QColor(Qt::blue)}) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(colour);
            photos << m_files.filePath(colour.name().mid(1) + QStringLiteral(".png"));
            QVERIFY(picture.save(photos.last()));
        }
        // choosePhoto N: chooses the N-th photo and waits for its picture in the editor.
        const auto choosePhoto = [&](int n) {
            // The picture shown before the choice is remembered. For the second photo a picture is
            // visible already, so waiting for visibility alone would end at once, before the new
            // one is there.
            const QString shownBefore = item("waypointPicture")->property("source").toString();
            answerFileDialog(photos.at(n));
            CHECKED(click(item("choosePhotoButton")));
            QTRY_VERIFY2(item("waypointPicture")->isVisible()
                             && item("waypointPicture")->property("source").toString() != shownBefore,
                         "the chosen photo does not show in the editor");
        };

        // Two photos, then Cancel.
        CHECKED(pageMenuClick(page, QStringLiteral("New waypoint")));
        QTRY_VERIFY(item("choosePhotoButton"));
        // The editor holds a sound note ready, with its note until a waypoint keeps it.
        QTRY_COMPARE(newIn(media, mediaBefore).size(), 2);
        CHECKED(choosePhoto(0));
        const QStringList first = pictures();
        QCOMPARE(first.size(), 1);
        CHECKED(choosePhoto(1));
        // The first picture has gone as the second came.
        QTRY_COMPARE(pictures().size(), 1);
        // One picture and another one than before: the copy of the first photo has been replaced,
        // and the two do not share a file name.
        QVERIFY(pictures() != first);
        CHECKED(screenshot(QStringLiteral("waypoint-editor-second-photo")));
        CHECKED(click(item("waypointCancel")));
        QTRY_VERIFY(item("waypointList"));
        // After Cancel both folders are exactly as before the editor was opened, with no picture,
        // no sound and no note in them, and the number of stored waypoints has not changed either.
        QTRY_COMPARE(everythingIn(icons), iconsBefore);
        QTRY_COMPARE(everythingIn(media), mediaBefore);
        QCOMPARE(stored(waypoints), storedBefore);

        // Two photos, then Save: the second picture stays, without its note.
        CHECKED(pageMenuClick(page, QStringLiteral("New waypoint")));
        QTRY_VERIFY(item("choosePhotoButton"));
        item("waypointName")->setProperty("text", QStringLiteral("Blue spot"));
        CHECKED(choosePhoto(0));
        CHECKED(choosePhoto(1));
        QTRY_COMPARE(pictures().size(), 1);
        const QString kept = pictures().first();
        CHECKED(click(item("waypointSave")));
        QTRY_VERIFY(item("waypointList"));
        // One file more than before, and it is the picture: the note that marked it as waiting has
        // gone, because a stored waypoint now owns it. The unused sound note has gone completely.
        QTRY_COMPARE(newIn(icons, iconsBefore), QStringList{kept});
        QTRY_COMPARE(everythingIn(media), mediaBefore);
        // The waypoint stores two names: the copy kept by the program and the full path of the
        // chosen photo. The name of the copy must be that of the one file left in the folder.
        QCOMPARE(stored(QStringLiteral("SELECT poi_attachment2 || ' ' || poi_attachment FROM POI "
                                       "WHERE poi_name = 'Blue spot'")),
                 kept + QLatin1Char(' ') + photos.at(1));
        // The copy shows the second photo. A file with the right name but the content of the first
        // one would pass every check above.
        QCOMPARE(QImage(icons + QLatin1Char('/') + kept).pixelColor(0, 0), QColor(Qt::blue));
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }

    void theRightMenuInAUsersOrder()
    {
        // Whatever the earlier cases left open goes first.
        for (GpsTrack *track : tracks()->toList()) {
            // Routes are left alone, as they are not among the loaded tracks of the menu. For the
            // others the id is also taken from the list of loaded tracks, or a rebuild would open
            // them again.
            if (track->loaded() && !track->isRoute()) {
                GlobalSettings::getInstance()->removeTrackFromLoadedTracksList(track->dbRowId());
                track->unload();
            }
        }
        GlobalSettings::getInstance()->set_currentTrackId(-1);
        const QString a = QStringLiteral("Walk A"), b = QStringLiteral("Walk B"), c = QStringLiteral("Walk C");
        QStringList files;
        // Written in the order C, B, A. The size is read after each file has been appended, so C
        // starts at latitude 46.65, B at 46.70 and A at 46.75: three places far enough apart for
        // the map to show which track it went to.
        for (const QString &name : {c, b, a}) {
            files.append(m_files.filePath(name + QStringLiteral(".gpx")));
            QVERIFY(writeFile(files.last(), walkGpx(name, 46.6 + files.size() * 0.05, 8.3)));
        }
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks(files);
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        GpsTrack *walkA = listedTrack(a);
        GpsTrack *walkB = listedTrack(b);
        QVERIFY(walkA && walkB);
        QObject *trackMenu = m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"));
        const auto waypointsOfA = [this, walkA] {
            return DatabaseTestSupport::rows(database(), QStringLiteral("SELECT poi_name FROM POI WHERE track_id = %1 "
                                                                        "ORDER BY poi_id").arg(walkA->dbRowId()));
        };
        // The waypoints that came with the file. The steps add to A and delete again, and each
        // check compares with this list plus the one name expected, in the order of storing.
        const QStringList waypointsBefore = waypointsOfA();
        // Looks in the list each time, as "Hut" is made by one step and deleted by another. A
        // pointer kept between the steps could point to a waypoint that no longer exists.
        const auto waypointOfA = [walkA](const char *name) -> TrackWaypoint * {
            for (TrackWaypoint *waypoint : walkA->qmlWaypoints()->toList()) {
                if (waypoint->name() == QLatin1String(name))
                    return waypoint;
            }
            return nullptr;
        };
        // Set by the check of one step and read by later ones. It is guarded, so it turns null if
        // the drawn track should be destroyed in between.
        QPointer<GpsTrack> drawn;
        const auto mapAt = [this](const QGeoCoordinate &place) {
            const double off = map()->property("center").value<QGeoCoordinate>().distanceTo(place);
            // Within one metre counts as arrived, which allows for rounding in the map's
            // projection. The distance goes into the message and shows whether the map moved to a
            // wrong place or did not move at all.
            return off < 1 ? QString() : QStringLiteral("the map centre %1 m away").arg(off);
        };
        const auto shownPageIs = [this](const QString &title, const QString &marked) {
            // Returns a function for later use, so title and marked entry are copied into it: the
            // references of the outer call are gone when the step runs. The title is checked
            // first, as the mark has no meaning on a wrong page.
            return [this, title, marked] {
                const QString problem = pageProblem(title);
                return problem.isEmpty() ? pageMenuMarkProblem(marked) : problem;
            };
        };
        const auto back = [this] { click(item("pageBackButton")); };
        const auto onMap = [this] { return pagesAt(1) ? QString() : QStringLiteral("a page over the map"); };
        // Read anew at each use, because the steps go from page to page and the one opened by an
        // earlier step may be gone.
        const auto currentPage = [this] { return item("pageStack")->property("currentItem").value<QQuickItem *>(); };

        // Each step has a name for the message, an action and a check. The check gives an empty
        // text when all is well, else what is wrong. The order is part of the test: every step
        // starts from the state the one before has left, including menus that are still open. The
        // functions refer to local variables, so the list must not outlive this test.
        const QVector<Step> steps = {
            {"Track manager", [&] { rightMenuClick(QStringLiteral("Track manager")); },
             shownPageIs(QStringLiteral("Track manager"), QStringLiteral("Track manager"))},
            {"Back", back, onMap},
            {"Draw track", [&] { rightMenuClick(QStringLiteral("Draw track")); },
             [&] {
                 drawn = m_window->property("drawingTrack").value<GpsTrack *>();
                 return drawn && drawn->dbRowId() > 0 && !rightMenuShows(QStringLiteral("Draw track"))
                     ? QString() : QStringLiteral("no drawing");
             }},
            {"two points on the map and the check button",
             [&] {
                 // The right menu covers a part of the map until it has slid out, and a click
                 // there would go to the menu.
                 QTRY_VERIFY(!item("rightMenu")->isVisible());
                 CHECKED(clickMap(QPointF(200, 200)));
                 CHECKED(clickMap(QPointF(300, 260)));
                 click(item("drawingFinishButton"));
             },
             [&] {
                 // Two conditions in one: both points are stored, and the entry for drawing is
                 // offered again, which means that the drawing mode has ended.
                 return storedPoints(drawn->dbRowId()).size() == 2 && rightMenuShows(QStringLiteral("Draw track"))
                     ? QString() : QStringLiteral("%1 points stored").arg(storedPoints(drawn->dbRowId()).size());
             }},
            {"the drawn track: Unload track", [&] { trackMenuClick(drawn->name(), QStringLiteral("Unload track")); },
             [&] { return drawn->loaded() ? QStringLiteral("still loaded") : loadedTracksProblem({}); }},
            {"C opened as the route", [&] { tracks()->openGpsTrackInMap(listedTrack(c), true); },
             [&] {
                 // The route's id is set and both entries that need a route have appeared. They
                 // are fixed entries, hidden as long as there is no route.
                 return GlobalSettings::getInstance()->loadedRouteId() == listedTrack(c)->dbRowId()
                         && rightMenuShows(QStringLiteral("Clear route")) && rightMenuShows(QStringLiteral("Goto route start"))
                     ? QString() : QStringLiteral("no route entries");
             }},
            {"Goto route start", [&] { rightMenuClick(QStringLiteral("Goto route start")); },
             [&] { return mapAt(listedTrack(c)->getTrackStart()); }},
            {"Clear route", [&] { rightMenuClick(QStringLiteral("Clear route")); },
             [&] {
                 // Clearing unloads the track as well and hides its entries. The drawing of the
                 // menu is compared too, as rows vanish from the middle of the list here.
                 return GlobalSettings::getInstance()->loadedRouteId() == -1 && !listedTrack(c)->loaded()
                         && !rightMenuShows(QStringLiteral("Clear route"))
                     ? rightMenuDrawingProblem() : QStringLiteral("the route is still there");
             }},
            {"C, B and A opened", [&] { openTracks({c, b, a}); }, [&] { return loadedTracksProblem({a, b, c}); }},
            // A click beside an open pop-up menu only closes it.
            {"A's pop-up menu, then a click on \"Track manager\" beside it",
             [&] {
                 CHECKED(rightMenuClick(a));
                 QTRY_VERIFY(trackMenu->property("opened").toBool());
                 click(menuRow(item("rightMenu"), QStringLiteral("Track manager")));
             },
             [&] {
                 if (trackMenu->property("visible").toBool())
                     return QStringLiteral("the pop-up menu is open");
                 // The click has closed the pop-up and done nothing else: no page is open over the
                 // map, and the right menu is still the open one, with the value 1. Had the click
                 // gone through, the track manager would be shown.
                 return pagesAt(1) && m_window->property("currentMenu").toInt() == 1
                     ? QString() : QStringLiteral("the click went through to the entry");
             }},
            {"A: Set as current track", [&] { trackMenuClick(a, QStringLiteral("Set as current track")); },
             [&] {
                 // The check mark is looked for in A's own row, as each row may have one. A
                 // missing mark gives null and is reported like a hidden one.
                 QQuickItem *marker = itemNamed(m_window, "checkMarker", menuRow(item("rightMenu"), a));
                 return GlobalSettings::getInstance()->currentTrackId() == walkA->dbRowId() && marker && marker->isVisible()
                     ? QString() : QStringLiteral("not current, or unmarked");
             }},
            {"A: Goto track start", [&] { trackMenuClick(a, QStringLiteral("Goto track start")); },
             [&] { return mapAt(walkA->getTrackStart()); }},
            {"A: Goto track end", [&] { trackMenuClick(a, QStringLiteral("Goto track end")); },
             [&] { return mapAt(walkA->getTrackEnd()); }},
            {"A: Fit to viewport", [&] { trackMenuClick(a, QStringLiteral("Fit to viewport")); },
             [&] {
                 QString why;
                 return clearOfTheControls(walkA, 5, &why) ? QString() : why;
             }},
            {"A: Chart", [&] { trackMenuClick(a, QStringLiteral("Chart")); },
             [&] { return pageProblem(QStringLiteral("Chart")); }},
            {"Back", back, onMap},
            {"A: Statistics", [&] { trackMenuClick(a, QStringLiteral("Statistics")); },
             [&] { return pageProblem(QStringLiteral("Statistics")); }},
            {"Back", back, onMap},
            {"A: Waypoints", [&] { trackMenuClick(a, QStringLiteral("Waypoints")); },
             shownPageIs(QStringLiteral("Waypoint manager"), QStringLiteral("Waypoint manager"))},
            {"New waypoint", [&] { pageMenuClick(currentPage(), QStringLiteral("New waypoint")); },
             shownPageIs(QStringLiteral("Waypoint"), QStringLiteral("New waypoint"))},
            // A click beside an open list box's list only closes the list.
            {"the category box's list, then a click on \"Sort\" beside it",
             [&] {
                 QQuickItem *box = nullptr;
                 QTRY_VERIFY((box = firstOfKind(currentPage(), "QQuickComboBox")) != nullptr);
                 CHECKED(click(box));
                 // The list of a combo box is a pop-up of its own, reached through the box's
                 // "popup" property. The click beside it must come when the list is completely
                 // open, as it would otherwise test a list that is still appearing.
                 QTRY_VERIFY(box->property("popup").value<QObject *>()->property("opened").toBool());
                 pageMenuClick(currentPage(), QStringLiteral("Sort"));
             },
             [&] {
                 QQuickItem *box = firstOfKind(currentPage(), "QQuickComboBox");
                 if (!box || box->property("popup").value<QObject *>()->property("visible").toBool())
                     return QStringLiteral("the list is open");
                 // Calls the returned check at once. The page must still be the waypoint editor:
                 // the click on "Sort" was used up by closing the list and did not change the
                 // page.
                 return shownPageIs(QStringLiteral("Waypoint"), QStringLiteral("New waypoint"))();
             }},
            {"Save", [&] {
                 QQuickItem *name = nullptr;
                 QTRY_VERIFY((name = item("waypointName")) != nullptr);
                 name->setProperty("text", QStringLiteral("Hut"));
                 click(item("waypointSave"));
             },
             [&] {
                 // The database is looked at first: the old names and then "Hut", which was stored
                 // last. The page is checked only if that is right, so the message names the first
                 // thing that went wrong.
                 const QString stored = waypointsOfA() == waypointsBefore + QStringList{"Hut"}
                     ? QString() : QStringLiteral("stored [%1]").arg(waypointsOfA().join(QStringLiteral(", ")));
                 return stored.isEmpty() ? shownPageIs(QStringLiteral("Waypoint manager"), QStringLiteral("Waypoint manager"))()
                                         : stored;
             }},
            {"Sort", [&] { pageMenuClick(currentPage(), QStringLiteral("Sort")); },
             shownPageIs(QStringLiteral("Sort"), QStringLiteral("Sort"))},
            {"the Sort button", [&] { click(buttonLabelled(currentPage(), QStringLiteral("Sort"))); },
             shownPageIs(QStringLiteral("Waypoint manager"), QStringLiteral("Waypoint manager"))},
            // The new waypoint checked, then gone with the page's "Delete" once the question is answered.
            {"Hut's check box",
             [&] {
                 QQuickItem *row = nullptr;
                 // The row is found by the waypoint and the check box inside that row, so a list
                 // sorted in another way does not lead to a different waypoint being ticked and
                 // then deleted.
                 QTRY_VERIFY((row = itemWith(currentPage(), "waypointRow", "waypoint", waypointOfA("Hut"))) != nullptr);
                 click(firstOfKind(row, "QQuickCheckBox"));
             },
             [&] {
                 TrackWaypoint *hut = waypointOfA("Hut");
                 return hut && hut->checked() ? QString() : QStringLiteral("Hut is not checked");
             }},
            {"Delete, answered \"Delete\"",
             [&] {
                 // The entry comes once a waypoint is checked, last in the menu: the menu scrolled to its end.
                 QQuickItem *menu = itemNamed(m_window, "menuList", itemNamed(m_window, "managerMenu", currentPage()));
                 QVERIFY(menu);
                 QMetaObject::invokeMethod(menu, "forceLayout");
                 QMetaObject::invokeMethod(menu, "positionViewAtEnd");
                 QQuickItem *entry = nullptr;
                 // The entry exists before it applies, folded to no height. Clicked at that point,
                 // it would hit its neighbour, so its height is awaited along with its visibility.
                 QTRY_VERIFY((entry = menuRow(menu, QStringLiteral("Delete"))) && entry->isVisible() && entry->height() > 0);
                 QVERIFY(waitUntilSettled(entry));
                 CHECKED(screenshot(QStringLiteral("waypoint-delete")));
                 CHECKED(click(entry));
                 acceptMessage();
             },
             [&] {
                 return waypointsOfA() == waypointsBefore
                     ? QString() : QStringLiteral("stored [%1]").arg(waypointsOfA().join(QStringLiteral(", ")));
             }},
            // B's waypoint copied into A, once checked in the list of B's waypoints.
            {"Import waypoints", [&] { pageMenuClick(currentPage(), QStringLiteral("Import waypoints")); },
             shownPageIs(QStringLiteral("Import waypoints"), QStringLiteral("Import waypoints"))},
            {"the track box: B, its Summit checked, Import checked waypoints",
             [&] {
                 // The source track is chosen in the box by its name, and the list below then
                 // shows B's waypoints. A's own waypoints also include a "Summit", if the files
                 // are alike, so the comparison of the stored list counts names and not just their
                 // presence.
                 CHECKED(chooseInBox(itemNamed(m_window, "waypointImportSource", currentPage()), b));
                 QQuickItem *summit = nullptr;
                 QTRY_VERIFY((summit = buttonLabelled(currentPage(), QStringLiteral("Summit"))) != nullptr);
                 CHECKED(click(summit));
                 QTRY_VERIFY(summit->property("checked").toBool());
                 click(buttonLabelled(currentPage(), QStringLiteral("Import checked waypoints")));
             },
             [&] {
                 return waypointsOfA() == waypointsBefore + QStringList{"Summit"}
                     ? shownPageIs(QStringLiteral("Waypoint manager"), QStringLiteral("Waypoint manager"))()
                     : QStringLiteral("stored [%1]").arg(waypointsOfA().join(QStringLiteral(", ")));
             }},
            {"Back", back, onMap},
            {"A: Edit track points", [&] { trackMenuClick(a, QStringLiteral("Edit track points")); },
             [&] {
                 return m_window->property("trackDrawingEnabled").toBool()
                         && m_window->property("drawingTrack").value<GpsTrack *>() == walkA
                     ? QString() : QStringLiteral("A is not being drawn");
             }},
            {"a click beside the menu, then the check button",
             [&] {
                 // The point is given in the window, 100 pixels from the left at half height, and
                 // mapped into the map, as clickAt() takes coordinates of the item. It lies on the
                 // side away from the right menu, which closes by it.
                 CHECKED(clickAt(map(), map()->mapFromScene(QPointF(100, m_window->height() / 2))));
                 QTRY_VERIFY(!item("rightMenu")->isVisible());
                 click(item("drawingFinishButton"));
             },
             [&] { return m_window->property("trackDrawingEnabled").toBool() ? QStringLiteral("still drawing") : QString(); }},
            {"Live tracking", [&] { rightMenuClick(QStringLiteral("Live tracking")); },
             [&] { return pageProblem(QStringLiteral("Sending services")); }},
            {"Back", back, onMap},
            // The middle row goes, then all: no row may stay behind.
            {"B: Unload track", [&] { trackMenuClick(b, QStringLiteral("Unload track")); },
             [&] { return walkB->loaded() ? QStringLiteral("B still loaded") : loadedTracksProblem({a, c}); }},
            {"A: Unload all tracks", [&] { trackMenuClick(a, QStringLiteral("Unload all tracks")); },
             [&] {
                 // Unloading all must clear the current track as well, since A was made the
                 // current one many steps ago. After that no row may be left, in the model or on
                 // screen.
                 return GlobalSettings::getInstance()->currentTrackId() == -1 ? loadedTracksProblem({})
                                                                             : QStringLiteral("a current track");
             }},
            {"C and B opened", [&] { openTracks({c, b}); }, [&] { return loadedTracksProblem({b, c}); }},
            {"B, the top row: Unload track", [&] { trackMenuClick(b, QStringLiteral("Unload track")); },
             [&] { return loadedTracksProblem({c}); }},
            {"B and A opened", [&] { openTracks({b, a}); }, [&] { return loadedTracksProblem({a, b, c}); }},
            {"A: Unload all tracks", [&] { trackMenuClick(a, QStringLiteral("Unload all tracks")); },
             [&] { return loadedTracksProblem({}); }},
        };
        // Runs the steps in order; an empty result means that each check was content. The text
        // that comes back otherwise goes into the failure of the test as it is.
        const QString problem = runSteps(steps);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        CHECKED(screenshot(QStringLiteral("right-menu-after-unloading")));
        m_window->setProperty("currentMenu", -1);
    }

    void theDateFilterTakesInItsLastDayWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The same two days, written as each language writes them. The German row makes sure that
        // typed dates are read in the form of the chosen language and not in a fixed one.
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("2023-06-15") << QStringLiteral("2023-06-17");
        QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("15.06.2023") << QStringLiteral("17.06.2023");
    }

    /// Days typed into the track filter take in the whole of the last day; the settings file keeps the
    /// days as typed, each at midnight at its start.
    void theDateFilterTakesInItsLastDayWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const QList<std::pair<QString, QDateTime>> walks = juneWalks();
        // An empty list means that the files could not be imported with the right times; the
        // filter would then be tested with wrong data.
        QCOMPARE(walks.size(), 3);
        GlobalSettings *settings = GlobalSettings::getInstance();
        const QString languageBefore = settings->userSelectedLanguage();
        settings->selectLanguage(language);
        // Puts language and filter back however the test ends. Without it, a failure in the German
        // row would leave a German window, in which the later tests would look for English labels
        // in vain.
        const auto restore = qScopeGuard([&] {
            settings->set_trackFilterDateChecked(false);
            tracks()->removeTrackFilter();
            settings->selectLanguage(languageBefore);
        });
        // The date alone filters, whatever an earlier filter left ticked.
        settings->set_trackFilterNameChecked(false);
        settings->set_trackFilterCategoryIdChecked(false);
        settings->set_trackFilterDistanceChecked(false);
        settings->set_trackFilterDurationChecked(false);
        settings->set_trackFilterDateChecked(false);
        // The texts on screen depend on the language of the row, so the labels to click are
        // translated in the same way as by the program, with the context in which each text is
        // defined.
        const auto translated = [](const char *context, const char *text) {
            return QCoreApplication::translate(context, text);
        };
        CHECKED(rightMenuClick(translated("MainRightMenuEntries", "Track manager")));
        QQuickItem *page = shownPage();
        QVERIFY(page);
        QQuickItem *entry = menuRow(itemNamed(m_window, "managerMenu", page), translated("TrackManagerPage", "Filter and search"));
        QVERIFY(entry && waitUntilSettled(scrolledTo(entry)));
        CHECKED(click(entry));
        QQuickItem *check = nullptr;
        // The pointer is fetched and judged in one expression that is repeated until it holds.
        // While the view is being made the item is null, and the second half is not evaluated.
        QTRY_VERIFY((check = item("filterDateCheck")) && waitUntilSettled(check));
        CHECKED(click(check));
        QTRY_VERIFY(check->property("checked").toBool());
        CHECKED(typeInto(item("filterFromDateField"), from));
        CHECKED(typeInto(item("filterToDateField"), to));
        QQuickItem *apply = item("applyFilterButton");
        QVERIFY(waitUntilSettled(scrolledTo(apply)));
        CHECKED(click(apply));
        QTRY_VERIFY(item("trackList"));

        QVERIFY(settings->trackFilterDateChecked());
        // Lists the walks that count as shown. A row that does not exist is no objection, because
        // the list makes rows just around its visible part; one that exists must be visible. So
        // the flag of the track and the drawn list must not contradict each other.
        const QStringList shown = [&] {
            QStringList names;
            for (const auto &walk : walks) {
                QQuickItem *row = rowOf(page, listedTrack(walk.first));
                if (listedTrack(walk.first)->visible() && (!row || row->isVisible()))
                    names << walk.first;
            }
            return names;
        }();
        // The first walk begins at the very first moment of the 15th and the second in the morning
        // of the 17th, so both belong. The third begins at the first moment of the 18th, right
        // behind the last day, and must be left out.
        QCOMPARE(shown, (QStringList{walks.at(0).first, walks.at(1).first}));
        // No other track of the list lies in those days.
        for (GpsTrack *track : tracks()->toList()) {
            if (track->visible())
                QVERIFY2(track == listedTrack(walks.at(0).first) || track == listedTrack(walks.at(1).first),
                         qPrintable(track->name()));
        }
        CHECKED(screenshot(QStringLiteral("track-filter-last-day-") + language));

        // The settings file keeps the days as typed: date-times at midnight at the start of each.
        QMetaObject::invokeMethod(page, "close");
        QTRY_VERIFY(pagesAt(1));
        settings->saveSettings();
        // A new settings object, made after saving, reads what has been stored and not the values
        // held by the program's own settings.
        QSettings stored;
        for (const auto &[key, day] : {std::make_pair(QStringLiteral("trackFilterFromDate"), QDate(2023, 6, 15)),
                                       std::make_pair(QStringLiteral("trackFilterToDate"), QDate(2023, 6, 17))}) {
            const QVariant value = stored.value(key);
            // The type is checked as well as the value: a date-time and not a text in the language
            // of the user. The value is midnight at the start of the day, also for the last day,
            // so the whole of that day is added when filtering and not when storing.
            QCOMPARE(value.userType(), int(QMetaType::QDateTime));
            QCOMPARE(value.toDateTime(), QDateTime(day, QTime(0, 0)));
        }
    }

    /// A distance filter applied in kilometres, then the units switched to imperial on the settings page:
    /// the filter's bounds, numbers of the unit that its page names, are miles now, and the list shows at
    /// once what they select; switched back, kilometres again.
    void aDistanceFilterInForceFollowsTheUnit()
    {
        GlobalSettings *settings = GlobalSettings::getInstance();
        // About 5 km and about 12 km: under 10 km; over 10 km, under 10 miles.
        const auto ride = [this](const QString &name, int points) -> GpsTrack * {
            if (GpsTrack *listed = listedTrack(name))
                return listed;
            GpsTrack *track = TrackManagerTestSupport::makeTrack(name, 1690000000000, {points}, 46.0);
            if (!m_handler->getDatabaseManager()->fullAddTrack(track))
                return nullptr;
            track->unload();
            tracks()->append(track);
            return track;
        };
        GpsTrack *nearRide = ride(QStringLiteral("Near ride"), 38);
        GpsTrack *farRide = ride(QStringLiteral("Far ride"), 90);
        QVERIFY(nearRide && farRide);
        // The lengths come from the test's track maker, so they are checked before anything is
        // built on them. 10 kilometres are 10000 m and 10 miles about 16093 m: the far ride has to
        // lie between the two, which the bound of 16000 ensures with a little to spare.
        QVERIFY2(nearRide->distance() < 10000, qPrintable(QString::number(nearRide->distance())));
        QVERIFY2(farRide->distance() > 10000 && farRide->distance() < 16000, qPrintable(QString::number(farRide->distance())));
        settings->set_mapUnit(MapUnitTypes::Metric);
        // The units are part of what is put back: with miles left on, the later tests would read
        // other texts and numbers on the pages.
        const auto restore = qScopeGuard([&] {
            settings->set_mapUnit(MapUnitTypes::Metric);
            settings->set_trackFilterDistanceChecked(false);
            tracks()->removeTrackFilter();
        });
        // The distance alone filters.
        settings->set_trackFilterNameChecked(false);
        settings->set_trackFilterCategoryIdChecked(false);
        settings->set_trackFilterDateChecked(false);
        settings->set_trackFilterDurationChecked(false);
        settings->set_trackFilterDistanceChecked(false);

        CHECKED_INIT(QQuickItem *page, openTrackManager());
        QVERIFY(page);
        CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
        QQuickItem *check = nullptr;
        QTRY_VERIFY((check = item("filterDistanceCheck")) && waitUntilSettled(check));
        QCOMPARE(check->property("text").toString(), QStringLiteral("Distance from and to (km)"));
        CHECKED(click(check));
        QTRY_VERIFY(check->property("checked").toBool());
        CHECKED(typeInto(item("filterFromDistanceField"), QStringLiteral("0")));
        CHECKED(typeInto(item("filterToDistanceField"), QStringLiteral("10")));
        QQuickItem *apply = item("applyFilterButton");
        QVERIFY(waitUntilSettled(scrolledTo(apply)));
        CHECKED(click(apply));
        QTRY_VERIFY(item("trackList"));
        // The stored bound is the number as typed, 10, and not a length in metres. That is why a
        // change of the unit changes what it selects: 10 km shut out the far ride of about 12 km,
        // 10 miles let it in.
        QCOMPARE(settings->trackFilterToDistance(), 10.0);
        QVERIFY(nearRide->visible());
        QVERIFY(!farRide->visible());
        QMetaObject::invokeMethod(page, "close");
        QTRY_VERIFY(pagesAt(1));

        // The units box of the settings page, as the user switches it.
        const auto switchUnits = [this](const QString &units) {
            CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Settings")));
            QQuickItem *settingsPage = shownPage();
            QVERIFY(settingsPage);
            CHECKED(pageMenuClick(settingsPage, QStringLiteral("General")));
            QQuickItem *box = nullptr;
            QTRY_VERIFY((box = item("unitBox")) && box->isVisible());
            CHECKED(chooseInBox(scrolledTo(box), units));
            QMetaObject::invokeMethod(settingsPage, "close");
            QTRY_VERIFY(pagesAt(1));
        };
        CHECKED(switchUnits(QStringLiteral("Imperial")));
        QTRY_COMPARE(settings->mapUnit(), MapUnitTypes::Imperial);
        // At once, without a new Apply.
        QVERIFY(nearRide->visible());
        QVERIFY(farRide->visible());
      CHECKED_INIT(  page, openTrackManager());
        QVERIFY(page);
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = item("trackList")));
        // Makes the rows of the whole list, as the far ride may stand below the visible part. Its
        // row has to exist and be visible, so the view has taken it back after it was filtered
        // out.
        makeAllRows(list);
        QTRY_VERIFY(rowOf(page, farRide) && rowOf(page, farRide)->isVisible());
        CHECKED(screenshot(QStringLiteral("track-distance-filter-in-miles")));
        CHECKED(pageMenuClick(page, QStringLiteral("Filter and search")));
        QTRY_VERIFY((check = item("filterDistanceCheck")) && check->isVisible());
        QCOMPARE(check->property("text").toString(), QStringLiteral("Distance from and to (mi)"));
        QMetaObject::invokeMethod(page, "close");
        QTRY_VERIFY(pagesAt(1));

        CHECKED(switchUnits(QStringLiteral("Metric")));
        QTRY_COMPARE(settings->mapUnit(), MapUnitTypes::Metric);
        QVERIFY(nearRide->visible());
        // Back in kilometres, the far ride is hidden again: the bound is still the number 10 and
        // was not converted by the two switches, which would have given about 16 or 6.
        QVERIFY(!farRide->visible());
    }

    void theWaypointFilterTakesInItsLastMinuteWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("minute");
        // The same minute in the form of each language, with the short time of day in which the
        // waypoint list shows it, without seconds.
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("6/17/2023 8:00 AM");
        QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("17.06.2023 08:00");
    }

    /// A minute typed as both bounds of the waypoint filter takes in the waypoints of that minute, which
    /// the list shows at that minute, and no other; the settings file keeps the minute as typed.
    void theWaypointFilterTakesInItsLastMinuteWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, minute);
        QVERIFY(juneWalks().size() == 3);
        GpsTrack *walk = listedTrack(QStringLiteral("June walk in the morning"));
        if (!walk->loaded())
            tracks()->openGpsTrackInMap(walk);
        QTRY_VERIFY(walk->loaded());
        QMap<QString, TrackWaypoint *> waypoints;
        for (TrackWaypoint *waypoint : walk->qmlWaypoints()->toList())
            waypoints.insert(waypoint->name(), waypoint);
        // The keys of a QMap come sorted, so the comparison does not depend on the order in the
        // file. It also makes sure that the three look-ups by name at the end find something.
        QCOMPARE(waypoints.keys(), (QStringList{"Bakery", "Bridge", "Gate"}));

        GlobalSettings *settings = GlobalSettings::getInstance();
        const QString languageBefore = settings->userSelectedLanguage();
        settings->selectLanguage(language);
        // The date alone filters, whatever an earlier filter left ticked.
        settings->set_waypointFilterNameChecked(false);
        settings->set_waypointFilterCategoryIdChecked(false);
        settings->set_waypointFilterDistanceChecked(false);
        settings->set_waypointFilterAltitudeChecked(false);
        settings->set_waypointFilterDateChecked(false);
        // The filter is removed from the track itself too, since the waypoints keep their hidden
        // flags after the setting is switched off. The next data row would otherwise start with
        // two of them hidden.
        const auto restore = qScopeGuard([&] {
            settings->set_waypointFilterDateChecked(false);
            m_handler->removeWaypointFilter(walk);
            settings->selectLanguage(languageBefore);
        });
        // The shared function of the test support, named in full because the class has a
        // trackMenuClick() of its own. This one is given the entry in the language of the data
        // row.
        CHECKED(MainWindowTestSupport::trackMenuClick(m_window, walk->name(), QCoreApplication::translate("TrackPopupMenu", "Waypoints")));
        QQuickItem *page = shownPage();
        QVERIFY(page);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = menuRow(itemNamed(m_window, "managerMenu", page),
                                     QCoreApplication::translate("WaypointManagerPage", "Filter and search"))));
        QVERIFY(waitUntilSettled(scrolledTo(entry)));
        CHECKED(click(entry));
        QQuickItem *check = nullptr;
        QTRY_VERIFY((check = item("waypointFilterDateCheck")) && waitUntilSettled(check));
        CHECKED(click(check));
        QTRY_VERIFY(settings->waypointFilterDateChecked());
        CHECKED(typeInto(item("waypointFilterFromDateField"), minute));
        // Both bounds get the same minute. Taken as two equal moments they would hold just a
        // waypoint at exactly 08:00:00, and none of the three is at that moment.
        CHECKED(typeInto(item("waypointFilterToDateField"), minute));
        QQuickItem *apply = item("waypointApplyFilterButton");
        QVERIFY(waitUntilSettled(scrolledTo(apply)));
        CHECKED(click(apply));
        QTRY_VERIFY(item("waypointList"));
        // "Bakery" at 08:00:30 lies within the minute. "Gate" at 07:59:59 is one second too early,
        // and "Bridge" at 08:01:00 is the first moment of the next minute, so both ends of the
        // range are tested to the second.
        QTRY_VERIFY(waypoints.value(QStringLiteral("Bakery"))->qml_visible());
        QVERIFY(!waypoints.value(QStringLiteral("Gate"))->qml_visible());
        QVERIFY(!waypoints.value(QStringLiteral("Bridge"))->qml_visible());
        CHECKED(screenshot(QStringLiteral("waypoint-filter-last-minute-") + language));

        QMetaObject::invokeMethod(page, "close");
        QTRY_VERIFY(pagesAt(1));
        settings->saveSettings();
        const QDateTime typed(QDate(2023, 6, 17), QTime(8, 0));
        for (const char *key : {"waypointFilterFromDate", "waypointFilterToDate"}) {
            const QVariant value = QSettings().value(QLatin1String(key));
            QCOMPARE(value.userType(), int(QMetaType::QDateTime));
            // The upper bound too is stored as 08:00:00. The rest of the minute is added when the
            // filter is applied, so saving and loading again does not move the bound.
            QCOMPARE(value.toDateTime(), typed);
        }
    }

    void aFilterLeavingOneOfManyRowsReturnsToTheListAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("language");
        QTest::newRow("waypoints, German") << QStringLiteral("waypoints") << QStringLiteral("de");
        QTest::newRow("tracks, English") << QStringLiteral("tracks") << QStringLiteral("en");
    }

    /// A filter that leaves one row of hundreds: its Apply returns to the list at the first click, and the
    /// list makes that one row only (a row for each hidden record kept the window still for many seconds,
    /// so that the click seemed lost). A click on the row selects its record.
    void aFilterLeavingOneOfManyRowsReturnsToTheListAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, language);
        const bool waypoints = kind == QLatin1String("waypoints");
        const int many = waypoints ? 600 : 200;
        // Pads the number to three digits, for example "Stop 007". The name filter accepts a part
        // of a name, and with equal lengths no name is contained in another, so the one wanted
        // matches a single record.
        const auto numbered = [](const char *name, int number) {
            return QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(number, 3, 10, QLatin1Char('0'));
        };
        const auto gpx = [](const QString &track, const QStringList &stops) {
            // One file's text with as many waypoints as there are stops, 0.0001 degrees apart, and
            // a track of two points without times. For the tracks the list of stops is empty,
            // which leaves just the track.
            QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
            for (int i = 0; i < stops.size(); ++i)
                text += "<wpt lat=\"" + QByteArray::number(46.6 + i * 0.0001, 'f', 6) + "\" lon=\"8.3\"><name>"
                    + stops.at(i).toUtf8() + "</name></wpt>\n";
            return text + "<trk><name>" + track.toUtf8() + "</name><trkseg>"
                + "<trkpt lat=\"46.6\" lon=\"8.3\"></trkpt><trkpt lat=\"46.61\" lon=\"8.31\"></trkpt>"
                + "</trkseg></trk></gpx>\n";
        };
        QStringList files;
        // Two ways to make a crowded list: one track with 600 waypoints, or 200 tracks in as many
        // files. From here on both kinds go through the same steps with other names.
        if (waypoints) {
            QStringList stops;
            for (int i = 1; i <= many; ++i)
                stops << numbered("Stop", i);
            files << m_files.filePath(QStringLiteral("crowded walk.gpx"));
            QVERIFY(writeFile(files.last(), gpx(QStringLiteral("Crowded walk"), stops)));
        } else {
            for (int i = 1; i <= many; ++i) {
                files << m_files.filePath(numbered("crowd", i) + QStringLiteral(".gpx"));
                QVERIFY(writeFile(files.last(), gpx(numbered("Crowd", i), {})));
            }
        }
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks(files);
        // Hundreds of files take their time, so the wait is as long as a busy machine may need.
        // One signal comes for the whole import.
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());

        GlobalSettings *settings = GlobalSettings::getInstance();
        const QString languageBefore = settings->userSelectedLanguage();
        settings->selectLanguage(language);
        GpsTrack *walk = waypoints ? listedTrack(QStringLiteral("Crowded walk")) : nullptr;
        // Clears both kinds of filter, whichever one the row used. There is no walk in the row for
        // tracks, hence the question before the waypoint filter is removed. The language goes
        // last.
        const auto restore = qScopeGuard([&] {
            settings->set_waypointFilterNameChecked(false);
            settings->set_trackFilterNameChecked(false);
            if (walk)
                m_handler->removeWaypointFilter(walk);
            tracks()->removeTrackFilter();
            settings->selectLanguage(languageBefore);
        });
        // The name alone filters, whatever an earlier filter left ticked.
        const QString wanted = waypoints ? numbered("Stop", many) : numbered("Crowd", many);
        // The filter is put into the settings before its view is opened, so it comes up filled in.
        // All that is left for the test is the one click on Apply, whose effect is the subject.
        if (waypoints) {
            settings->set_waypointFilterCategoryIdChecked(false);
            settings->set_waypointFilterDistanceChecked(false);
            settings->set_waypointFilterAltitudeChecked(false);
            settings->set_waypointFilterDateChecked(false);
            settings->set_waypointFilterName(wanted);
            settings->set_waypointFilterNameChecked(true);
        } else {
            settings->set_trackFilterCategoryIdChecked(false);
            settings->set_trackFilterDistanceChecked(false);
            settings->set_trackFilterDurationChecked(false);
            settings->set_trackFilterDateChecked(false);
            settings->set_trackFilterName(wanted);
            settings->set_trackFilterNameChecked(true);
        }
        const auto translated = [](const char *context, const char *text) {
            return QCoreApplication::translate(context, text);
        };
        if (waypoints) {
            QVERIFY(walk);
            tracks()->openGpsTrackInMap(walk);
            QTRY_VERIFY(walk->loaded());
            // All waypoints must be loaded before the filter is applied, or a list that is still
            // filling could show one row for the wrong reason.
            QTRY_COMPARE(walk->qmlWaypoints()->count(), many);
            CHECKED(MainWindowTestSupport::trackMenuClick(m_window, walk->name(), translated("TrackPopupMenu", "Waypoints")));
        } else {
            CHECKED(rightMenuClick(translated("MainRightMenuEntries", "Track manager")));
        }
        QQuickItem *page = shownPage();
        QVERIFY(page);
        const char *listName = waypoints ? "waypointList" : "trackList";
        QTRY_VERIFY(itemNamed(m_window, listName, page));
        CHECKED(pageMenuClick(page, translated(waypoints ? "WaypointManagerPage" : "TrackManagerPage", "Filter and search")));
        QQuickItem *apply = nullptr;
        QTRY_VERIFY((apply = itemNamed(m_window, waypoints ? "waypointApplyFilterButton" : "applyFilterButton", page))
                    && waitUntilSettled(scrolledTo(apply)));
        // One click and no second try. If the window were busy making rows, the list would not
        // come back within the wait of the next line.
        CHECKED(click(apply));
        QTRY_VERIFY(itemNamed(m_window, listName, page));

        // One row, for the one record that the filter shows.
        QObject *record = listedTrack(wanted);
        // In the row for tracks there is no walk, so an empty list is looped over and the track
        // found above stays the record. In the row for waypoints that track is null, and the loop
        // puts the waypoint in its place.
        for (TrackWaypoint *stop : waypoints ? walk->qmlWaypoints()->toList() : QList<TrackWaypoint *>()) {
            if (stop->name() == wanted)
                record = stop;
        }
        QVERIFY(record);
        // Its row in the whole list, in which the selection counts, is not its row in the view.
        const int wholeRow = waypoints ? walk->qmlWaypoints()->indexOf(record) : tracks()->indexOf(record);
        QVERIFY(wholeRow > 0);
        const char *rowName = waypoints ? "waypointRow" : "trackRow";
        // Counts all rows that exist under the list and does not ask whether they are visible.
        // Rows made for hidden records are the very thing to find, so leaving them out would make
        // the test blind to it.
        const auto rows = [&] {
            QList<QQuickItem *> found;
            QList<QQuickItem *> pending = {itemNamed(m_window, listName, page)};
            while (!pending.isEmpty()) {
                QQuickItem *next = pending.takeFirst();
                if (next->objectName() == QLatin1String(rowName))
                    found << next;
                pending += next->childItems();
            }
            return found;
        };
        QTRY_COMPARE(rows().size(), 1);
        // The single row must also be the right one, which the next line checks by its record. A
        // list with one row for another record would pass the count.
        QQuickItem *row = rows().constFirst();
        QCOMPARE(row->property(waypoints ? "waypoint" : "track").value<QObject *>(), record);
        CHECKED(screenshot(QStringLiteral("filter-one-of-many-") + kind));

        // Its click selects its record, which is not the list's first.
        QVERIFY(waitUntilSettled(row));
        CHECKED(click(row));
        QTRY_VERIFY(row->property("selected").toBool());
        // The selection has to be the record's place among all records, although the row clicked
        // is at the top of the view. Had the view's own index been stored, this would be 0 and
        // select a record that is hidden.
        QCOMPARE(waypoints ? walk->qmlWaypoints()->selectedIndex() : tracks()->selectedIndex(), wholeRow);
        QMetaObject::invokeMethod(page, "close");
        QTRY_VERIFY(pagesAt(1));
    }
};

// Makes the main function with a QApplication, which the file dialogs of these tests need, and
// runs all slots. The class is declared in this source file, so its moc output has to be included
// behind it; without that the signals and slots would have no definition.
QTEST_MAIN(TestMainWindowTracks)
#include "tst_mainwindowtracks.moc"
