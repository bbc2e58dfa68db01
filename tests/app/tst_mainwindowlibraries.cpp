// The libraries and catalogues in the main window of the real start-up under
// Xvfb: the maps page imports an offline map through its file dialog (which
// Escape leaves without taking the page with it), edits an offline map and
// refreshes its metadata from its grown file, the styles page imports,
// edits, clones and deletes styles and removes those whose theme is gone,
// failed imports show their message, the lists highlight the selected row
// and move it with a click and the keys, and the catalogue entries open
// their pages, which read our server's catalogue on loopback and give their
// catalogue up when they close.

#include "AppTestSupport.h"
#include "DatabaseTestSupport.h"
#include "FileDialogAnswer.h"
#include "LibraryTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "MapFixtureWriter.h"
#include "MapManagerObject.h"
#include "MapStyleManagerObject.h"
#include "TileFileFixtures.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <MapInfoDownloader.h>
#include <MapStyleDownloader.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtPlugin>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

class TestMainWindowLibraries : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    LoopbackHttpServer m_server;
    GlobalSettings *m_settings = nullptr;
    std::unique_ptr<MainAppObject> m_app;
    QQuickWindow *m_window = nullptr;
    GlobalMapHandler *m_handler = nullptr;
    MapManagerObject *m_maps = nullptr;
    MapStyleManagerObject *m_styles = nullptr;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }

    template <class T>
    T *contextObject(const char *name) const
    {
        return qobject_cast<T *>(qmlEngine(m_window)->rootContext()->contextProperty(QLatin1String(name)).value<QObject *>());
    }

    void openPage(const QString &url)
    {
        QVariant page;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, url),
                                  Q_ARG(QVariant, false));
        QTRY_VERIFY(pagesAt(2));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
    }

    /// The page's menu entries: "section: label" in order.
    QStringList pageEntries() const
    {
        QStringList entries;
        for (BaseMenuItem *entry : currentPage()->property("menuModel").value<BaseMenuItemListModel *>()->toList()) {
            if (entry->visible())
                entries << entry->section() + QStringLiteral(": ") + entry->label();
        }
        return entries;
    }

    /// Clicks the row of the open page's menu labelled @p label.
    void clickEntry(const QString &label)
    {
        QQuickItem *row = nullptr;
        QTRY_VERIFY([&] {
            QList<QQuickItem *> pending = {item("managerMenu", currentPage())};
            while (!pending.isEmpty() && !row) {
                QQuickItem *candidate = pending.takeFirst();
                if (candidate->objectName() == QLatin1String("menuEntry") && candidate->property("label") == label)
                    row = candidate;
                pending += candidate->childItems();
            }
            return row && row->isVisible() && row->height() > 0;
        }());
        click(row);
    }

    /// The first item named @p name whose property @p key reads @p value.
    QQuickItem *itemWith(const char *name, const char *key, const QVariant &value) const
    {
        QList<QQuickItem *> pending = {m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            if (candidate->objectName() == QLatin1String(name) && candidate->property(key) == value)
                return candidate;
            pending += candidate->childItems();
        }
        return nullptr;
    }

    /// Opens the actions menu of @p row with its button and clicks its entry @p entryName.
    void chooseAction(QQuickItem *row, const char *entryName)
    {
        // The menu and its entries are the row's children, shown in the window's overlay while open.
        QQuickItem *entry = row->findChild<QQuickItem *>(QLatin1String(entryName));
        QVERIFY(entry);
        click(item("styleActionsButton", row));
        QTRY_VERIFY(entry->isVisible() && entry->height() > 0 && entry->window());
        QVERIFY(waitUntilSettled(entry)); // the menu's opening transition
        click(entry);
    }

    /// Opens the actions menu of the map row @p row and clicks its entry labelled @p text.
    void chooseMapAction(QQuickItem *row, const QString &text)
    {
        QQuickItem *button = item("mapActionsButton", row);
        QVERIFY(waitUntilSettled(button));
        click(button);
        QObject *menu = row->findChild<QObject *>(QStringLiteral("mapActionsMenu"));
        QVERIFY(menu);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = popupMenuEntry(menu, text)) && entry->isVisible() && entry->height() > 0);
        QVERIFY(waitUntilSettled(entry)); // the menu's opening transition
        click(entry);
    }

    /// The row of the list @p list whose place is @p index, made and scrolled into view; null when none.
    QQuickItem *rowAt(QQuickItem *list, int index) const
    {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4 /* ListView.Contain */));
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    }

    /// The stored row of @p map in the table MAPS, as the sqlite3 program reads it: @p columns joined by "|".
    QString storedMap(const MapFileObject *map, const QString &columns) const
    {
        return DatabaseTestSupport::sqlite3Rows(
                   QDir(m_settings->mainDatabasePath()).filePath(QStringLiteral("maindb.sqlite")),
                   QStringLiteral("SELECT %1 FROM MAPS WHERE map_id = %2;").arg(columns).arg(map->dbRowId()))
            .value(0);
    }

    /// The message dialog's title and text once it shows; it is closed then.
    QStringList takeMessage()
    {
        QQuickItem *dialog = item("messageDialog");
        if (!QTest::qWaitFor([dialog] { return dialog->isVisible(); }, 10000))
            return {};
        const QStringList message{dialog->property("title").toString(), dialog->property("text").toString()};
        QMetaObject::invokeMethod(dialog, "reject");
        return message;
    }

    QString styleTheme(const QString &archiveName, const QString &themeName)
    {
        const QString folder = m_work.filePath(archiveName + QStringLiteral("-content"));
        const QByteArray theme = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rendertheme version=\"5\"/>\n";
        if (!writeFile(folder + QLatin1Char('/') + themeName, theme)
            || !writeFile(folder + QStringLiteral("/symbols/peak.png"), readFile(QStringLiteral(":/caticons/marker_red.png"))))
            return QString();
        const QString archive = m_work.filePath(archiveName);
        return zipFolder(QStringLiteral("python3"), folder, archive) ? archive : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        qApp->setQuitOnLastWindowClosed(false);
        QVERIFY(m_server.start());
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        m_settings = GlobalSettings::getInstance();
        m_settings->set_lastMapId(-1);
        m_window = start(m_app);
        QVERIFY(m_window);
        m_handler = handlerOf(m_window);
        m_maps = contextObject<MapManagerObject>("mapsList");
        m_styles = contextObject<MapStyleManagerObject>("mapStyles");
        QVERIFY(m_maps && m_styles);
    }

    void cleanupTestCase() { m_app.reset(); }

    void mapsPageImportsAZippedMapThroughItsDialog()
    {
        const QString folder = m_work.filePath(QStringLiteral("zipped"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(TileFileFixtures::writeCity(folder + QStringLiteral("/city.map")));
        const QString archive = m_work.filePath(QStringLiteral("city.zip"));
        QVERIFY(zipFolder(QStringLiteral("python3"), folder, archive));

        openPage(QStringLiteral("qrc:/qml/MapsManagerPage.qml"));
        QCOMPARE(pageEntries(), (QStringList{QStringLiteral("Maps: Maps"), QStringLiteral("Maps: Import offline map"),
                                             QStringLiteral("Maps: Add online map"),
                                             QStringLiteral("Maps: Add mapsforge multi-map"),
                                             QStringLiteral("Downloads: Mapsforge basic"),
                                             QStringLiteral("Downloads: Mapsforge advanced"),
                                             QStringLiteral("Downloads: File download")}));
        const int before = m_maps->count();
        answerFileDialog(archive);
        clickEntry(QStringLiteral("Import offline map"));
        QTRY_COMPARE(m_maps->count(), before + 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        MapFileObject *imported = m_maps->at(0);
        QCOMPARE(imported->mapType(), MapFileObject::MapType_Mapsforge);
        QCOMPARE(QFileInfo(imported->mapFilePath()).fileName(), QStringLiteral("city.map"));
        QCOMPARE(m_maps->selectedIndex(), 0);
        // The page shows the list again, the new map on top, highlighted.
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Maps"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith("mapRow", "map", QVariant::fromValue(imported))) && row->isVisible());
        QTRY_SELECTED_ROW(item("mapList"), 0);

        // A file no handler reads: the message, with the error title.
        const QString notes = m_work.filePath(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(notes, "not a map"));
        answerFileDialog(notes);
        clickEntry(QStringLiteral("Import offline map"));
        const QStringList message = takeMessage();
        QCOMPARE(message.value(0), GlobalLanguageHandler::getInstance()->errorTitle());
        QVERIFY2(message.value(1).startsWith(QStringLiteral("The format of the offline map could not be detected")),
                 qPrintable(message.value(1)));
        QCOMPARE(m_maps->count(), before + 1);

        // A cancelled dialog does nothing.
        answerFileDialog(QString());
        clickEntry(QStringLiteral("Import offline map"));
        // Time for an import or a message that must not come.
        QTest::qWait(300);
        QCOMPARE(m_maps->count(), before + 1);
        QVERIFY(!item("messageDialog")->isVisible());

        // Escape closes the dialog alone: the page that opened it stays.
        escapeFileDialog();
        clickEntry(QStringLiteral("Import offline map"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Time for the window's Back, which must not come.
        QTest::qWait(300);
        QVERIFY(pagesAt(2));
        QCOMPARE(currentPage()->property("title").toString(), QStringLiteral("Maps"));
        QCOMPARE(m_maps->count(), before + 1);
    }

    void mapListMovesTheSelectionByClickAndKeys()
    {
        QQuickItem *list = item("mapList");
        QVERIFY(list);
        // Enough maps for Page Up and Page Down to go ten rows: online maps stored below the others.
        for (int number = m_maps->count(); number < 14; ++number) {
            MapFileObject *map = m_handler->createNewEmptyOnlineMapFileObject();
            map->set_name(QStringLiteral("Tiles %1").arg(number));
            map->set_mapFilePath(QStringLiteral("http://127.0.0.1:9/%1/{z}/{x}/{y}.png").arg(number));
            QVERIFY(m_handler->getDatabaseManager()->addMap(map));
            m_maps->append(map);
        }
        const int count = m_maps->count();
        QCOMPARE(m_maps->selectedIndex(), 0);

        // A click on the third row, away from its texts and buttons.
        QQuickItem *third = rowAt(list, 2);
        QVERIFY(third && waitUntilSettled(third));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                          third->mapToScene(QPointF(third->width() / 3, 6)).toPoint());
        QTRY_COMPARE(m_maps->selectedIndex(), 2);
        QTRY_SELECTED_ROW(list, 2);
        QVERIFY(list->hasActiveFocus());

        // The keys from there: pages of ten rows, kept within the list.
        const QVector<QPair<Qt::Key, int>> steps = {
            {Qt::Key_PageDown, 12}, {Qt::Key_PageUp, 2},          {Qt::Key_PageUp, 0},
            {Qt::Key_End, count - 1}, {Qt::Key_PageDown, count - 1}, {Qt::Key_PageUp, count - 11},
            {Qt::Key_Home, 0},
        };
        for (const auto &step : steps) {
            QTest::keyClick(m_window, step.first);
            QTRY_COMPARE(m_maps->selectedIndex(), step.second);
            QTRY_SELECTED_ROW(list, step.second);
        }
    }

    void offlineMapEditorRefreshesTheMetadataAndStoresItOnSave()
    {
        // A Mapsforge map outside the offline maps folder, used where it lies.
        MapFixture::MapDescription first;
        first.languagesPreference = QStringLiteral("en");
        first.pois.append({{52.52, 13.4}, 5, {QStringLiteral("amenity=cafe")}, {}, {}});
        const QString path = m_work.filePath(QStringLiteral("valley.map"));
        QVERIFY(MapFixture::writeFile(first, path));
        const qint64 firstSize = QFileInfo(path).size();
        const int before = m_maps->count();
        answerFileDialog(path);
        clickEntry(QStringLiteral("Import offline map"));
        QTRY_COMPARE(m_maps->count(), before + 1);
        MapFileObject *valley = m_maps->at(0);
        QCOMPARE(valley->name(), QStringLiteral("valley"));
        // Selected on top as the map before it was: the highlight stays on the top row.
        QTRY_SELECTED_ROW(item("mapList"), 0);
        const QString columns = QStringLiteral("map_name, map_type, map_comment, map_filename, map_filesize, map_timeadded, "
                                               "map_minzoom, map_maxzoom, map_bb_tl_latitude, map_bb_tl_longitude, "
                                               "map_bb_br_latitude, map_bb_br_longitude, map_languages");
        const QString imported = QStringLiteral("valley|1||%1|%2|1700000000000|12|21|52.55|13.3|52.5|13.45|en")
                                     .arg(path).arg(firstSize);
        QCOMPARE(storedMap(valley, columns), imported);

        // A newer, larger edition of the file over another area.
        MapFixture::MapDescription second;
        second.mapDate = 1710000000000;
        second.minLatitude = 47.1;
        second.maxLatitude = 47.3;
        second.minLongitude = 11.2;
        second.maxLongitude = 11.6;
        second.subFiles = {MapFixture::subFile(7, 3, 11), MapFixture::subFile(14, 12, 19)};
        second.languagesPreference = QStringLiteral("de,en");
        for (int index = 0; index < 50; ++index)
            second.pois.append({{47.15 + index * 0.002, 11.25 + index * 0.006}, 5, {QStringLiteral("amenity=cafe")}, {}, {}});
        QVERIFY(MapFixture::writeFile(second, path));
        const qint64 secondSize = QFileInfo(path).size();
        QVERIFY(secondSize > firstSize);

        // "Edit" in the row's menu: the offline type picker and what the file told at the import.
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith("mapRow", "map", QVariant::fromValue(valley))) && row->isVisible());
        chooseMapAction(row, QStringLiteral("Edit"));
        if (QTest::currentTestFailed())
            return;
        QQuickItem *editor = nullptr;
        QTRY_VERIFY((editor = item("offlineMapEditor")) && editor->isVisible());
        QQuickItem *types = item("mapTypeBox", editor);
        QCOMPARE(types->property("model").toStringList(),
                 (QStringList{QStringLiteral("Mapsforge map"), QStringLiteral("MBTiles SQLite map"),
                              QStringLiteral("Mapsforge multi-map"), QStringLiteral("Locus SQLite map"),
                              QStringLiteral("Offline hillshader (EXPERIMENTAL!)")}));
        QCOMPARE(types->property("currentText").toString(), QStringLiteral("Mapsforge map"));
        const auto fact = [&](const char *name) { return item(name, editor)->property("value").toString(); };
        QCOMPARE(fact("mapSize"), m_handler->getFilesizeStringFromBytes(firstSize));
        QCOMPARE(fact("mapZoom"), QStringLiteral("12 – 21"));

        // The refresh: a background job under its text; the record and the editor show the file anew.
        // The text that showed, taken as the indicator goes; the watch ends with this function.
        QStringList progress;
        QObject watch;
        connect(m_handler, &GlobalMapHandler::showProgressIndicatorChanged, &watch, [&](bool shown) {
            if (!shown)
                progress << m_handler->progressIndicatorText();
        });
        QQuickItem *refresh = item("refreshMapButton", editor);
        QVERIFY(refresh && waitUntilSettled(refresh));
        click(refresh);
        QTRY_COMPARE(valley->filesize(), secondSize);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(progress, QStringList{QStringLiteral("Refreshing map metadata...")});
        QCOMPARE(fact("mapSize"), m_handler->getFilesizeStringFromBytes(secondSize));
        QCOMPARE(fact("mapDate"), m_handler->getDateStringFromTime(1710000000000));
        QCOMPARE(fact("mapZoom"), QStringLiteral("3 – 19"));
        QCOMPARE(fact("mapArea"), QStringLiteral("47.30000, 11.20000 – 47.10000, 11.60000"));
        QCOMPARE(fact("mapLanguages"), QStringLiteral("de,en"));
        // Not stored before "Save".
        QCOMPARE(storedMap(valley, columns), imported);

        // A new name and description, then "Save": the refreshed and edited record is stored.
        item("mapNameField", editor)->setProperty("text", QStringLiteral("Valley 2024"));
        item("mapCommentsField", editor)->setProperty("text", QStringLiteral("the spring edition"));
        QQuickItem *save = item("mapSaveButton", editor);
        QVERIFY(waitUntilSettled(save));
        click(save);
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Maps"));
        QCOMPARE(storedMap(valley, columns),
                 QStringLiteral("Valley 2024|1|the spring edition|%1|%2|1710000000000|3|19|47.3|11.2|47.1|11.6|de,en")
                     .arg(path).arg(secondSize));
        QCOMPARE(m_maps->at(0), valley);
        QTRY_SELECTED_ROW(item("mapList"), 0);
    }

    void mapCatalogueReadsTheOwnServerAndGoesWithItsPage()
    {
        const QJsonArray products{
            QJsonObject{{"cat", "europe"}, {"pid", "Alps"}, {"fn", "alps.map"}, {"fs", "1000"}},
            QJsonObject{{"cat", "asia"}, {"pid", "Japan"}, {"fn", "japan.map"}, {"fs", "2000"}},
        };
        m_server.route(QStringLiteral("/iap/getProducts"),
                       LoopbackHttpServer::Response::withBody("application/json",
                                                              QJsonDocument(products).toJson(QJsonDocument::Compact)));
        m_server.clearRequests();
        QCOMPARE(m_handler->findChildren<MapInfoDownloader *>().size(), 0);
        clickEntry(QStringLiteral("Mapsforge basic"));
        QQuickItem *cataloguePage = nullptr;
        QTRY_VERIFY((cataloguePage = item("mapCataloguePage")));
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Mapsforge basic"));
        QCOMPARE(m_handler->findChildren<MapInfoDownloader *>().size(), 1);
        QTRY_VERIFY(itemWith("productName", "text", QStringLiteral("Japan")));
        QVERIFY(itemWith("productName", "text", QStringLiteral("Alps")));
        QVERIFY(itemWith("sectionHeading", "text", QStringLiteral("Europe")));
        QCOMPARE(m_server.requests(QStringLiteral("/iap/getProducts")).first().query.queryItemValue("product"),
                 QStringLiteral("mapsforge"));
        QTRY_VERIFY(!item("progress", cataloguePage)->isVisible());

        // The list again: the catalogue goes with its page, and a cancel finds nothing.
        clickEntry(QStringLiteral("Maps"));
        QTRY_COMPARE(m_handler->findChildren<MapInfoDownloader *>().size(), 0);
        m_handler->requestToCancelCurrentOperation();

        // A page that closes while its list is on the way: the same.
        LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", "[]");
        slow.delayMs = 2000;
        m_server.route(QStringLiteral("/iap/getProducts"), slow);
        clickEntry(QStringLiteral("Mapsforge basic"));
        QTRY_VERIFY(item("mapCataloguePage") && item("progress", item("mapCataloguePage"))->isVisible());
        QMetaObject::invokeMethod(currentPage(), "close");
        QTRY_VERIFY(pagesAt(1));
        QTRY_COMPARE(m_handler->findChildren<MapInfoDownloader *>().size(), 0);
        m_handler->requestToCancelCurrentOperation();
        // The late answer arrives after its catalogue has gone, and must find nothing to touch.
        QTest::qWait(2500);
    }

    void stylesPageImportsEditsClonesAndDeletes()
    {
        const QString archive = styleTheme(QStringLiteral("alpine.zip"), QStringLiteral("alpine/alpine.xml"));
        QVERIFY(!archive.isEmpty());
        openPage(QStringLiteral("qrc:/qml/StylesManagerPage.qml"));
        QCOMPARE(pageEntries(), (QStringList{QStringLiteral("Styles: Styles"), QStringLiteral("Styles: Import style"),
                                             QStringLiteral("Styles: Download styles")}));
        const int before = m_styles->count();
        answerFileDialog(archive);
        clickEntry(QStringLiteral("Import style"));
        QTRY_COMPARE(m_styles->count(), before + 1);
        MapStyleObject *alpine = m_styles->at(0);
        QCOMPARE(alpine->name(), QStringLiteral("alpine"));
        const QString stylesFolder = m_settings->defaultMapStylesPath();
        const QString themePath = QDir(stylesFolder).filePath(alpine->filename());
        QVERIFY(QFileInfo::exists(themePath));
        QVERIFY(QFileInfo::exists(QFileInfo(themePath).dir().filePath(QStringLiteral("../symbols/peak.png")))
                || QFileInfo::exists(QFileInfo(themePath).dir().filePath(QStringLiteral("symbols/peak.png"))));

        // Edited: a new name, stored.
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = itemWith("styleRow", "style", QVariant::fromValue(alpine))) && row->isVisible());
        chooseAction(row, "editStyleEntry");
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = item("styleNameField")) && name->isVisible());
        name->setProperty("text", QStringLiteral("Alpine summer"));
        click(item("styleSaveButton"));
        QTRY_COMPARE(alpine->name(), QStringLiteral("Alpine summer"));
        QTRY_COMPARE(currentPage()->property("title").toString(), QStringLiteral("Styles"));

        // Cloned: a copy of the theme beside it, first in the list.
        QTRY_VERIFY((row = itemWith("styleRow", "style", QVariant::fromValue(alpine))) && row->isVisible());
        chooseAction(row, "cloneStyleEntry");
        QTRY_COMPARE(m_styles->count(), before + 2);
        MapStyleObject *clone = m_styles->at(0);
        QCOMPARE(clone->name(), QStringLiteral("Alpine summer (Clone)"));
        // On top, highlighted; a click on the original moves the highlight there.
        QQuickItem *list = item("styleList");
        QTRY_SELECTED_ROW(list, 0);
        // The keys reach the list although the row's menu had the focus.
        QTest::keyClick(m_window, Qt::Key_End);
        QTRY_COMPARE(m_styles->selectedIndex(), m_styles->count() - 1);
        QTRY_SELECTED_ROW(list, m_styles->count() - 1);
        QTRY_VERIFY((row = itemWith("styleRow", "style", QVariant::fromValue(alpine))) && row->isVisible());
        QVERIFY(waitUntilSettled(row));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, row->mapToScene(QPointF(row->width() / 3, 6)).toPoint());
        QTRY_COMPARE(m_styles->selectedIndex(), 1);
        QTRY_SELECTED_ROW(list, 1);
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_COMPARE(m_styles->selectedIndex(), 0);
        QTRY_SELECTED_ROW(list, 0);
        const QString clonePath = QDir(stylesFolder).filePath(clone->filename());
        QVERIFY(clonePath != themePath);
        QVERIFY(QFileInfo::exists(clonePath));

        // Deleted after the question: the clone's theme goes, the original's stays.
        QTRY_VERIFY((row = itemWith("styleRow", "style", QVariant::fromValue(clone))) && row->isVisible());
        chooseAction(row, "deleteStyleEntry");
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_COMPARE(m_styles->count(), before + 1);
        QVERIFY(!QFileInfo::exists(clonePath));
        QVERIFY(QFileInfo::exists(themePath));

        // A style whose theme is gone is removed by the page's button; the others stay.
        QVERIFY(QFile::remove(themePath));
        click(item("removeEmptyStylesButton"));
        QTRY_COMPARE(m_styles->count(), before);
        QVERIFY(!m_styles->toList().contains(alpine));

        // An archive without a theme or symbol: the extraction message, no style.
        const QString folder = m_work.filePath(QStringLiteral("empty-style"));
        QVERIFY(writeFile(folder + QStringLiteral("/readme.txt"), "nothing to draw"));
        const QString empty = m_work.filePath(QStringLiteral("empty.zip"));
        QVERIFY(zipFolder(QStringLiteral("python3"), folder, empty));
        answerFileDialog(empty);
        clickEntry(QStringLiteral("Import style"));
        const QStringList message = takeMessage();
        QCOMPARE(message.value(0), GlobalLanguageHandler::getInstance()->errorTitle());
        QCOMPARE(message.value(1), QStringLiteral("Error extracting zip file '%1'.").arg(empty));
        QCOMPARE(m_styles->count(), before);
    }

    void styleCatalogueDownloadsAndImports()
    {
        const QString archive = styleTheme(QStringLiteral("hiking.zip"), QStringLiteral("hiking.xml"));
        QVERIFY(!archive.isEmpty());
        LoopbackHttpServer::FileRoute file;
        file.content = readFile(archive);
        m_server.route(QStringLiteral("/styles/hiking.zip"), LoopbackHttpServer::fileHandler(file));
        const QJsonArray styles{QJsonObject{{"cat", "Hiking"},
                                            {"pid", "Hiking"},
                                            {"zip_fn", m_server.url(QStringLiteral("/styles/hiking.zip")).toString()},
                                            {"d", "2024-05-01"}}};
        m_server.route(QStringLiteral("/iap/getProducts"),
                       LoopbackHttpServer::Response::withBody("application/json",
                                                              QJsonDocument(styles).toJson(QJsonDocument::Compact)));
        clickEntry(QStringLiteral("Download styles"));
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = item("styleCataloguePage")));
        QCOMPARE(m_handler->findChildren<MapStyleDownloader *>().size(), 1);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = item("styleRow", page)) && row->isVisible() && row->isEnabled());
        QTRY_VERIFY(!item("progress", page)->isVisible());

        const int before = m_styles->count();
        click(row);
        QTRY_COMPARE(m_styles->count(), before + 1);
        QCOMPARE(m_styles->at(0)->name(), QStringLiteral("hiking"));
        QVERIFY(QFileInfo::exists(QDir(m_settings->defaultMapStylesPath()).filePath(m_styles->at(0)->filename())));

        QMetaObject::invokeMethod(currentPage(), "close");
        QTRY_VERIFY(pagesAt(1));
        QTRY_COMPARE(m_handler->findChildren<MapStyleDownloader *>().size(), 0);
        m_handler->requestToCancelCurrentOperation();
    }
};

QTEST_MAIN(TestMainWindowLibraries)
#include "tst_mainwindowlibraries.moc"
