// The track parts of the real main window under Xvfb, driven with the mouse
// on a real database file: the track manager page (import, list, sort,
// filter, metadata), the track line on the map with its right-menu entry and
// pop-up menu, track drawing with its points list, and the category pages.
// Failures come from sqlite3 triggers on the open database.

#include "AppTestSupport.h"
#include "FileDialogAnswer.h"
#include "MainWindowTestSupport.h"
#include "TrackManagerTestSupport.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <GenericDBCategory.h>
#include <GpsTrack.h>
#include <QQmlObjectListModelBase.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtPlugin>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;
using namespace TrackManagerTestSupport;

class TestMainWindowTracks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<MainAppObject> m_app;
    QQuickWindow *m_window = nullptr;
    GlobalMapHandler *m_handler = nullptr;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    QQuickItem *map() const { return item("mapNormal"); }
    QString database() const { return m_handler->getDatabaseManager()->databaseFilePath(); }
    bool pagesAt(int depth) const
    {
        return item("pageStack")->property("depth").toInt() == depth && !item("pageStack")->property("busy").toBool();
    }

    /// The shown row labelled @p label of the menu panel @p panel.
    static QQuickItem *menuRow(QQuickItem *panel, const QString &label)
    {
        QList<QQuickItem *> pending = {panel};
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            if (candidate->objectName() == QLatin1String("menuEntry") && candidate->property("label") == label
                && candidate->isVisible())
                return candidate;
            pending += candidate->childItems();
        }
        return nullptr;
    }

    /// Clicks the entry @p label of the right menu.
    void rightMenuClick(const QString &label)
    {
        if (m_window->property("currentMenu").toInt() != 1)
            click(item("rightMenuButton"));
        QTRY_COMPARE(item("rightMenu")->x(), qreal(m_window->width() - item("rightMenu")->width()));
        QQuickItem *row = menuRow(item("rightMenu"), label);
        QVERIFY2(row, qPrintable(label));
        click(row);
    }

    /// The page shown over the map, once it has loaded.
    QQuickItem *shownPage() const
    {
        if (!QTest::qWaitFor([this] { return pagesAt(2); }, 5000))
            return nullptr;
        return item("pageStack")->property("currentItem").value<QQuickItem *>();
    }

    QQuickItem *openTrackManager()
    {
        rightMenuClick(QStringLiteral("Track manager"));
        return shownPage();
    }

    /// Clicks the entry @p label of the side menu of @p page.
    static void pageMenuClick(QQuickItem *page, const QString &label)
    {
        QQuickItem *row = menuRow(itemNamed(page->window(), "managerMenu", page), label);
        QVERIFY2(row, qPrintable(label));
        click(row);
    }

    /// A left click at @p point of the map.
    void clickMap(QPointF point)
    {
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, map()->mapToScene(point).toPoint());
    }

    /// The track lines on the map.
    QList<QObject *> trackLines() const
    {
        QList<QObject *> lines;
        for (QObject *mapItem : map()->property("mapItems").value<QList<QObject *>>()) {
            if (mapItem->objectName() == QLatin1String("trackLine"))
                lines.append(mapItem);
        }
        return lines;
    }

    static int pathLength(QObject *line)
    {
        int length = -1;
        QMetaObject::invokeMethod(line, "pathLength", Q_RETURN_ARG(int, length));
        return length;
    }

    BaseMenuItemListModel *rightMenuModel() const
    {
        return item("rightMenu")->property("model").value<BaseMenuItemListModel *>();
    }

    /// Whether the right menu shows its entry @p label.
    bool rightMenuShows(const QString &label) const
    {
        for (BaseMenuItem *entry : rightMenuModel()->toList()) {
            if (entry->label() == label)
                return entry->visible();
        }
        return false;
    }

    /// Labels of the right menu's entries in the section "Loaded tracks".
    QStringList loadedTrackEntries() const
    {
        QStringList labels;
        for (BaseMenuItem *entry : rightMenuModel()->toList()) {
            if (entry->section() == QLatin1String("Loaded tracks"))
                labels.append(entry->label());
        }
        return labels;
    }

    void screenshot(const QString &name)
    {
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
        QObject *menu = m_window->findChild<QObject *>(QLatin1String(name));
        QQuickItem *entry = popupMenuEntry(menu, text);
        QVERIFY2(entry, qPrintable(QStringLiteral("no pop-up entry ") + text));
        QMetaObject::invokeMethod(entry, "triggered");
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    QString messageText() const { return item("messageDialog")->property("text").toString(); }

    /// Accepts the shown message, whose handler may show the next one.
    void confirmMessage()
    {
        QTRY_VERIFY(item("messageDialog")->isVisible());
        click(item("messageAcceptButton"));
    }

    void acceptMessage()
    {
        QTRY_VERIFY(item("messageDialog")->isVisible());
        click(item("messageAcceptButton"));
        QTRY_VERIFY(!item("messageDialog")->isVisible());
    }

    /// The points stored for the track with row id @p trackId.
    QStringList storedPoints(qint64 trackId) const
    {
        return DatabaseTestSupport::rows(
            database(), QStringLiteral("SELECT tp_lat FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) "
                                       "WHERE track_id = %1 ORDER BY tp_time")
                            .arg(trackId));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        qApp->setQuitOnLastWindowClosed(false);
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_lastMapId(-1);
        settings->set_openTrackAfterLoading(false);
        settings->set_zoomButtonsVisible(false);
        m_window = start(m_app);
        QVERIFY(m_window);
        m_handler = handlerOf(m_window);
        map()->setProperty("zoomLevel", 12);
        map()->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.002, 8.002)));
    }

    void cleanupTestCase() { m_app.reset(); }

    void anImportedTrackOpensAsALineWithItsMenuEntry()
    {
        std::unique_ptr<GpsTrack> source(makeTrack(QStringLiteral("Ridge walk"), 1600000000000, {3, 2}));
        const QString file = m_files.filePath(QStringLiteral("ridge.gpx"));
        QVERIFY(writeGpx(file, source.get()));

        QQuickItem *page = openTrackManager();
        QVERIFY(page);
        answerFileDialog(file);
        pageMenuClick(page, QStringLiteral("Import track(s)"));
        QTRY_COMPARE(tracks()->count(), 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        GpsTrack *track = tracks()->at(0);
        QCOMPARE(track->name(), QStringLiteral("Ridge walk"));
        QCOMPARE(rowCount(database(), QStringLiteral("TRACK_POINT")), 5);

        QTRY_VERIFY(item("openTrackButton"));
        QTRY_VERIFY(item("openTrackButton")->isVisible());
        screenshot(QStringLiteral("track-manager-list"));
        click(item("openTrackButton"));
        QTRY_VERIFY(pagesAt(1));
        QVERIFY(track->loaded());
        QCOMPARE(trackLines().size(), 1);
        QCOMPARE(pathLength(trackLines().first()), 5);
        QCOMPARE(loadedTrackEntries(), QStringList{QStringLiteral("Ridge walk")});
        // The map has moved onto the track.
        QVERIFY(qAbs(map()->property("center").value<QGeoCoordinate>().latitude() - 47.002) < 0.01);
        screenshot(QStringLiteral("track-line"));

        // The entry follows the track's name.
        track->set_name(QStringLiteral("Ridge walk, renamed"));
        QCOMPARE(loadedTrackEntries(), QStringList{QStringLiteral("Ridge walk, renamed")});
    }

    void thePopupMenuOfALoadedTrackUnloadsIt()
    {
        GpsTrack *track = tracks()->at(0);
        QVERIFY(track->loaded());
        rightMenuClick(QStringLiteral("Ridge walk, renamed"));
        // The entry keeps the menu open.
        QCOMPARE(m_window->property("currentMenu").toInt(), 1);
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"))->property("visible").toBool());
        QCOMPARE(popupEntries("trackPopupMenu"),
                 (QStringList{"Set as current track", "Unload track", "Goto track start", "Goto track end",
                              "Fit to viewport", "Waypoints", "Edit track points", "Chart", "Statistics",
                              "Unload all tracks"}));

        triggerPopupEntry("trackPopupMenu", QStringLiteral("Set as current track"));
        QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), track->dbRowId());
        QVERIFY(rightMenuModel()->toList().last()->checked());

        rightMenuClick(QStringLiteral("Ridge walk, renamed"));
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("trackPopupMenu"))->property("visible").toBool());
        QVERIFY(!popupEntries("trackPopupMenu").contains(QStringLiteral("Set as current track")));
        triggerPopupEntry("trackPopupMenu", QStringLiteral("Unload track"));
        QVERIFY(!track->loaded());
        QTRY_COMPARE(trackLines().size(), 0);
        QCOMPARE(loadedTrackEntries(), QStringList());
        QCOMPARE(GlobalSettings::getInstance()->currentTrackId(), qint64(-1));
        QVERIFY(!GlobalSettings::getInstance()->loadedTrackIds.contains(track->dbRowId()));
        m_window->setProperty("currentMenu", -1);
    }

    void drawTrackThreeClicksAndTheCheckButtonStoreThreePoints()
    {
        const int before = tracks()->count();
        rightMenuClick(QStringLiteral("Draw track"));
        QTRY_COMPARE(m_window->property("currentMenu").toInt(), -1);
        QTRY_VERIFY(m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(tracks()->count(), before + 1);
        auto *track = m_window->property("drawingTrack").value<GpsTrack *>();
        QVERIFY(track);
        QVERIFY(track->dbRowId() > 0);
        QVERIFY(item("drawingUndoButton")->isVisible());
        QVERIFY(!rightMenuShows(QStringLiteral("Draw track")));

        // The closing menu would take the clicks on its side of the map.
        QTRY_VERIFY(!item("rightMenu")->isVisible());
        clickMap(QPointF(200, 200));
        clickMap(QPointF(300, 260));
        clickMap(QPointF(400, 200));
        auto *points = qmlEngine(m_window)->rootContext()->contextProperty(QStringLiteral("drawingTrackPoints"))
                           .value<QQmlObjectListModelBase *>();
        QTRY_COMPARE(points->count(), 3);
        QTRY_COMPARE(pathLength(trackLines().last()), 3);
        QCOMPARE(track->selectedTrackPointIndex(), 2);

        // The points list: its current row is the selected point.
        click(item("drawingPointsButton"));
        QTRY_VERIFY(item("drawingPointsList")->isVisible());
        QTRY_COMPARE(item("drawingPointsView")->property("currentIndex").toInt(), 2);
        screenshot(QStringLiteral("track-drawing"));
        // Nothing is stored before the check button.
        QCOMPARE(storedPoints(track->dbRowId()).size(), 0);

        click(item("drawingFinishButton"));
        QTRY_VERIFY(!m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(storedPoints(track->dbRowId()).size(), 3);
        QCOMPARE(points->count(), 0);
        QVERIFY(!item("drawingPointsList")->isVisible());
        QVERIFY(rightMenuShows(QStringLiteral("Draw track")));
    }

    void aRefusedFinishKeepsTheDrawingUntilItIsStored()
    {
        rightMenuClick(QStringLiteral("Draw track"));
        QTRY_VERIFY(m_window->property("trackDrawingEnabled").toBool());
        auto *track = m_window->property("drawingTrack").value<GpsTrack *>();
        QTRY_VERIFY(!item("rightMenu")->isVisible());
        clickMap(QPointF(150, 150));
        clickMap(QPointF(250, 150));
        // The undo button takes the selected (last) point away.
        clickMap(QPointF(350, 150));
        click(item("drawingUndoButton"));
        QCOMPARE(pathLength(trackLines().last()), 2);

        QVERIFY(runSqlite3(database(), failingTrigger(QStringLiteral("no_points"),
                                                      QStringLiteral("INSERT ON TRACK_POINT"))));
        click(item("drawingFinishButton"));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        QVERIFY(messageText().contains(track->name()));
        acceptMessage();
        QVERIFY(m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(storedPoints(track->dbRowId()).size(), 0);

        QVERIFY(runSqlite3(database(), QStringLiteral("DROP TRIGGER no_points;")));
        click(item("drawingFinishButton"));
        QTRY_VERIFY(!m_window->property("trackDrawingEnabled").toBool());
        QCOMPARE(storedPoints(track->dbRowId()).size(), 2);
    }

    void sortAndFilterFromTheirViews()
    {
        QQuickItem *page = openTrackManager();
        QVERIFY(page);
        pageMenuClick(page, QStringLiteral("Sort"));
        QTRY_VERIFY(item("trackSortView"));
        item("sortCriteriaBox")->setProperty("currentIndex", 1);
        item("sortAscendingSwitch")->setProperty("checked", true);
        click(item("sortButton"));
        QTRY_VERIFY(item("trackList"));
        QCOMPARE(GlobalSettings::getInstance()->trackSortCriteria(), 1);
        QStringList names;
        for (GpsTrack *track : tracks()->toList())
            names.append(track->name());
        QVERIFY(names.first().startsWith(QLatin1String("Drawing track ")));
        QCOMPARE(names.last(), QStringLiteral("Ridge walk, renamed"));

        pageMenuClick(page, QStringLiteral("Filter and search"));
        QTRY_VERIFY(item("trackFilterView"));
        item("filterNameCheck")->setProperty("checked", true);
        item("filterNameField")->setProperty("text", QStringLiteral("RIDGE"));
        click(item("applyFilterButton"));
        QTRY_VERIFY(item("trackList"));
        QVERIFY(GlobalSettings::getInstance()->trackFilterNameChecked());
        for (GpsTrack *track : tracks()->toList())
            QCOMPARE(track->visible(), track->name().startsWith(QLatin1String("Ridge")));
        screenshot(QStringLiteral("track-manager-filtered"));

        pageMenuClick(page, QStringLiteral("Filter and search"));
        QTRY_VERIFY(item("removeFilterButton"));
        click(item("removeFilterButton"));
        for (GpsTrack *track : tracks()->toList())
            QVERIFY(track->visible());
    }

    void theMetadataViewStoresOnlyWhatTheDatabaseTook()
    {
        QQuickItem *page = item("pageStack")->property("currentItem").value<QQuickItem *>();
        QVERIFY(page && pagesAt(2));
        GpsTrack *track = tracks()->toList().last();
        const QString oldName = track->name();
        QMetaObject::invokeMethod(page, "editTrack", Q_ARG(QVariant, QVariant::fromValue<QObject *>(track)),
                                  Q_ARG(QVariant, QStringLiteral("Edit")));
        QTRY_VERIFY(item("trackMetadataView"));

        QVERIFY(runSqlite3(database(), failingTrigger(QStringLiteral("no_track_update"),
                                                      QStringLiteral("UPDATE ON TRACKS"))));
        item("trackNameField")->setProperty("text", QStringLiteral("Refused name"));
        click(item("trackSaveButton"));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        acceptMessage();
        QCOMPARE(track->name(), oldName);
        QVERIFY(runSqlite3(database(), QStringLiteral("DROP TRIGGER no_track_update;")));

        click(item("trackSaveButton"));
        QTRY_COMPARE(track->name(), QStringLiteral("Refused name"));
        QCOMPARE(DatabaseTestSupport::rows(database(),
                                           QStringLiteral("SELECT track_name FROM TRACKS WHERE track_id = %1")
                                               .arg(track->dbRowId())),
                 QStringList{QStringLiteral("Refused name")});

        // A new empty track joins the list only once stored.
        const int before = tracks()->count();
        pageMenuClick(page, QStringLiteral("New empty track"));
        QTRY_VERIFY(item("trackNameField"));
        item("trackNameField")->setProperty("text", QStringLiteral("Planned tour"));
        click(item("trackSaveButton"));
        QTRY_COMPARE(tracks()->count(), before + 1);
        QCOMPARE(rowCount(database(), QStringLiteral("TRACKS")), before + 1);
        QCOMPARE(tracks()->at(tracks()->selectedIndex())->name(), QStringLiteral("Planned tour"));
        click(item("pageBackButton"));
        QTRY_VERIFY(pagesAt(1));
    }

    void categoriesAreSavedAndDeletedOnlyWhenTheDatabaseDidIt()
    {
        QVariant opened;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, opened),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/SettingsPage.qml")), Q_ARG(QVariant, false));
        QQuickItem *page = shownPage();
        QVERIFY(page);
        pageMenuClick(page, QStringLiteral("Edit track categories"));
        QTRY_VERIFY(item("newCategoryButton"));
        auto *model = qmlEngine(m_window)->rootContext()->contextProperty(QStringLiteral("trackCategoryModel"))
                          .value<QQmlObjectListModelBase *>();
        const int before = model->count();

        QVERIFY(runSqlite3(database(), failingTrigger(QStringLiteral("no_category"),
                                                      QStringLiteral("INSERT ON GENERIC_CATEGORY"))));
        click(item("newCategoryButton"));
        item("categoryNameField")->setProperty("text", QStringLiteral("Canoeing"));
        click(item("saveCategoryButton"));
        QTRY_VERIFY(item("messageDialog")->isVisible());
        acceptMessage();
        QCOMPARE(model->count(), before);
        // The editor stays for another try.
        QVERIFY(item("categoryEditor")->isVisible());

        QVERIFY(runSqlite3(database(), QStringLiteral("DROP TRIGGER no_category;")));
        click(item("saveCategoryButton"));
        QTRY_COMPARE(model->count(), before + 1);
        QVERIFY(!item("categoryEditor")->isVisible());
        GenericDBCategory *canoeing = nullptr;
        for (int row = 0; row < model->count(); ++row) {
            auto *category = qobject_cast<GenericDBCategory *>(model->get(row));
            if (category->name() == QLatin1String("Canoeing"))
                canoeing = category;
        }
        QVERIFY(canoeing && canoeing->dbRowId() > 0);
        screenshot(QStringLiteral("track-categories"));

        // Deleting, first refused, then done.
        QVERIFY(runSqlite3(database(), failingTrigger(QStringLiteral("keep_category"),
                                                      QStringLiteral("DELETE ON GENERIC_CATEGORY"))));
        QMetaObject::invokeMethod(item("categoriesPage"), "edit",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(canoeing)));
        click(item("deleteCategoryButton"));
        confirmMessage();
        QTRY_VERIFY(messageText().contains(QLatin1String("Canoeing")));
        acceptMessage();
        QCOMPARE(model->count(), before + 1);
        QCOMPARE(canoeing->dbRowId() > 0, true);
        QVERIFY(runSqlite3(database(), QStringLiteral("DROP TRIGGER keep_category;")));
        QMetaObject::invokeMethod(item("categoriesPage"), "edit",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(canoeing)));
        click(item("deleteCategoryButton"));
        confirmMessage();
        QTRY_COMPARE(model->count(), before);
        QVERIFY(!item("messageDialog")->isVisible());
        click(item("pageBackButton"));
        QTRY_VERIFY(pagesAt(1));
    }
};

QTEST_MAIN(TestMainWindowTracks)
#include "tst_mainwindowtracks.moc"
