// The libraries of the real window under Xvfb when a file arrives twice or a
// map that a multi-map uses goes: a product of our server's map catalogue
// downloaded twice (on loopback) and an offline map imported twice through
// the page's file dialog are one map, one row on one file, which keeps the
// user's settings and goes with its one row (and a product whose file the
// user renamed or deleted outside the program, downloaded again, is that row
// on a file of its name again), while another file of a listed
// map's name, copied in or unpacked from the user's archive, is a map of its
// own, and refused while sqlite3 holds the database it changes no file; a
// style and an overlay of their catalogues downloaded twice are one style
// and one overlay; a map deleted from the library leaves the multi-maps that
// held it, which forget the tiles drawn with it and, left empty, say so
// instead of drawing. A
// library left by an earlier version with two rows on one file loses
// nothing: each row deletes only what no other row uses. Each step is
// checked on the screen, in the database as the sqlite3 program reads it
// and in the folders.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "FileDialogAnswer.h"
#include "HeldDatabase.h"
#include "LibraryPageTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MapManagerObject.h"
#include "MapOverlayManagerObject.h"
#include "MapStyleManagerObject.h"
#include "OverlayFixtures.h"
#include "TileFileFixtures.h"

#include <AbstractOverlayProvider.h>
#include <BackgroundDownloadItem.h>
#include <GlobalLanguageHandler.h>
#include <MHMapsforge.h>
#include <ProductInfoDownloadItem.h>
#include <ProductInfoDownloader.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QtPlugin>

#include <memory>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

class TestMainWindowLibraryArrivals : public LibraryPageTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    MapManagerObject *m_maps = nullptr;

    QString offlineMaps() const { return m_settings->offlineMapsPath(); }

    /// Takes the lists of the window as it is now (after a restart).
    void takeLists() { m_maps = contextObject<MapManagerObject>("mapsList"); }

    void openLibraryPage(const QString &label)
    {
        if (!pageStackAt(m_window, 1))
            CHECKED(bringToKnownState(m_window));
        openFromLeftMenu(label);
    }

    MapFileObject *mapWithId(qint64 id) const
    {
        for (MapFileObject *map : m_maps->toList()) {
            if (map->dbRowId() == id)
                return map;
        }
        return nullptr;
    }

    /// The shown rows of the maps page's list, by the names they show.
    QStringList mapRowNames() const
    {
        QStringList names;
        for (QQuickItem *row : listRows(item("mapList")))
            names << item("mapName", row)->property("text").toString();
        return names;
    }

    /// Opens the "…" menu of the row of the map with row id @p id and clicks its entry @p text.
    void chooseMapAction(qint64 id, const QString &text)
    {
        const int index = m_maps->getIndexForMap(mapWithId(id));
        QVERIFY2(index >= 0, qPrintable(QString::number(id)));
        QQuickItem *row = scrolledTo(rowAt(item("mapList"), index));
        QVERIFY(row);
        CHECKED(press(item("mapActionsButton", row)));
        QObject *menu = row->findChild<QObject *>(QStringLiteral("mapActionsMenu"));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = popupMenuEntry(menu, text)) && entry->isVisible() && entry->height() > 0);
        press(entry);
    }

    /// What the question before a deletion says of the map's file.
    enum class MapFile { Goes, Stays };

    /**
     * Deletes the map with row id @p id from its row's menu, answering the
     * question, which names the map and says whether its file goes, with "Delete".
     */
    void deleteMapFromItsRow(qint64 id, MapFile file)
    {
        const int before = m_maps->count();
        const QString name = mapWithId(id)->name();
        CHECKED(chooseMapAction(id, QStringLiteral("Delete")));
        CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
        QCOMPARE(answered,
                 (QStringList{QStringLiteral("Delete map"),
                              (file == MapFile::Goes
                                   ? QStringLiteral("Delete the map \"%1\" with its files?")
                                   : QStringLiteral("Delete the map \"%1\" from the list? Its map file stays where it is."))
                                  .arg(name)}));
        QTRY_COMPARE(m_maps->count(), before - 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
    }

    /// Shows the map with row id @p id in the main layer with its row's button "Map"; the page closes.
    void showAsMap(qint64 id)
    {
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        QQuickItem *row = scrolledTo(rowAt(item("mapList"), m_maps->getIndexForMap(mapWithId(id))));
        QVERIFY(row);
        CHECKED(press(item("loadAsMapButton", row)));
        QTRY_VERIFY(pageStackAt(m_window, 1));
        QTRY_COMPARE(m_handler->mapNormal(), mapWithId(id));
    }

    void serve(const QString &path, const QByteArray &content)
    {
        LoopbackHttpServer::FileRoute file;
        file.content = content;
        m_server.route(path, LoopbackHttpServer::fileHandler(file));
    }

    void serveCatalogue(const QJsonArray &products)
    {
        m_server.route(QStringLiteral("/iap/getProducts"),
                       LoopbackHttpServer::Response::withBody("application/json",
                                                              QJsonDocument(products).toJson(QJsonDocument::Compact)));
    }

    /// The tiles stored in the tile-cache file of @p map, as the sqlite3 program counts them; -1 without the file.
    int cachedTiles(const MapFileObject *map) const
    {
        const QString cache = QDir(m_settings->cacheDatabasePath()).filePath(map->cacheDatabaseFile());
        if (!QFileInfo::exists(cache))
            return -1;
        return DatabaseTestSupport::sqlite3Rows(cache, QStringLiteral("SELECT COUNT(*) FROM TILES;")).value(0).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        QVERIFY(startWindow());
        takeLists();
        QVERIFY(m_maps);
        QVERIFY(waitForMapLayers(m_window));
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    /**
     * A product downloaded again, a newer edition of it, while the map shows
     * in the main layer: the one row keeps its name and takes what the new
     * file says; no second row, no message; deleting the row takes the file.
     */
    void mapProductDownloadedTwiceIsOneMap()
    {
        const QString west = m_work.filePath(QStringLiteral("edition-west.map"));
        const QString east = m_work.filePath(QStringLiteral("edition-east.map"));
        QVERIFY(TileFileFixtures::writeCitySplit(west, east));
        serve(QStringLiteral("/maps/mapsforge/alps.map"), readFile(west));
        serveCatalogue({QJsonObject{{"cat", "europe"}, {"pid", "Alps"}, {"fn", "alps.map"}, {"d", "2024-05-01"}}});
        const QString url = m_server.url().toString() + QStringLiteral("/maps/mapsforge/alps.map");
        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);

        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        const int before = m_maps->count();
        CHECKED(clickEntry(QStringLiteral("Mapsforge basic")));
        CHECKED(chooseProduct("mapCataloguePage", QStringLiteral("Alps"), QStringLiteral("Download")));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        QCOMPARE(m_maps->count(), before + 1);
        MapFileObject *alps = m_maps->at(0);
        const qint64 id = alps->dbRowId();
        // The user's own name for it, stored.
        alps->set_name(QStringLiteral("Alps summer"));
        m_handler->saveMapObject(alps);
        CHECKED(showAsMap(id));

        // The new edition, downloaded again from the catalogue.
        serve(QStringLiteral("/maps/mapsforge/alps.map"), readFile(east));
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        CHECKED(clickEntry(QStringLiteral("Mapsforge basic")));
        CHECKED(chooseProduct("mapCataloguePage", QStringLiteral("Alps"), QStringLiteral("Download")));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 2, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(imported.at(1).at(0).value<MapFileObject *>(), alps);

        std::unique_ptr<MapFileObject> edition(MHMapsforge::createMapFileObject(east, m_settings->dataFolders()));
        QVERIFY(edition);
        QCOMPARE(stored(QStringLiteral("SELECT map_id, map_name, map_timeadded, map_filesize FROM MAPS "
                                       "WHERE map_filename = 'alps.map';")),
                 QStringList{QStringLiteral("%1|Alps summer|%2|%3")
                                 .arg(id)
                                 .arg(edition->timeModified())
                                 .arg(edition->filesize())});
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM MAPS;")), QStringList{QString::number(before + 1)});
        QCOMPARE(stored(QStringLiteral("SELECT dl_state FROM DOWNLOAD_QUEUE WHERE dl_url = '%1';").arg(url)),
                 QStringList{QString::number(BackgroundDownloadItem::State_Downloaded)});
        QCOMPARE(filesListing(offlineMaps()), QStringList{QStringLiteral("alps.map")});
        QCOMPARE(readFile(QDir(offlineMaps()).filePath(QStringLiteral("alps.map"))), readFile(east));
        // The layer shows the map from its new file, without a word.
        QCOMPARE(m_handler->mapNormal(), alps);
        QVERIFY(!item("messageDialog")->isVisible());
        CHECKED(clickEntry(QStringLiteral("Maps")));
        QTRY_VERIFY(item("mapList"));
        // On top, highlighted; once in the list.
        QTRY_SELECTED_ROW(item("mapList"), 0);
        QTRY_COMPARE(item("mapName", rowAt(item("mapList"), 0))->property("text").toString(), QStringLiteral("Alps summer"));
        CHECKED(screenshot(QStringLiteral("arrivals-map-downloaded-twice")));
        QCOMPARE(mapRowNames().filter(QStringLiteral("alps"), Qt::CaseInsensitive), QStringList{"Alps summer"});

        // Its one row goes with its file.
        m_handler->unloadMap(0);
        CHECKED(deleteMapFromItsRow(id, MapFile::Goes));
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM MAPS WHERE map_filename = 'alps.map';")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(filesListing(offlineMaps()), QStringList());
    }

    /**
     * A downloaded product downloaded again: the map keeps its file, whole,
     * while the new one is on its way, and when that download is cancelled
     * from the queue; the next one that arrives whole takes its place, under
     * its name, for the same row.
     */
    void mapDownloadedAgainKeepsItsFileUntilTheNewOneIsWhole()
    {
        const QString west = m_work.filePath(QStringLiteral("kept-west.map"));
        const QString east = m_work.filePath(QStringLiteral("kept-east.map"));
        QVERIFY(TileFileFixtures::writeCitySplit(west, east));
        const QString path = QStringLiteral("/maps/mapsforge/kept.map");
        serve(path, readFile(west));
        serveCatalogue({QJsonObject{{"cat", "europe"}, {"pid", "Kept"}, {"fn", "kept.map"}}});
        const QString kept = QDir(offlineMaps()).filePath(QStringLiteral("kept.map"));
        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        CHECKED(clickEntry(QStringLiteral("Mapsforge basic")));
        // The catalogue states no date, size or version: the row shows none, rather than 1970 or 0 MB.
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = itemWith("productName", "text", QStringLiteral("Kept"), item("mapCataloguePage"))));
        QCOMPARE(item("productDate", name->parentItem())->property("text").toString(), QString());
        QVERIFY(!item("productDate", name->parentItem())->isVisible());
        QVERIFY(!item("productSize", name->parentItem())->isVisible());
        CHECKED(chooseProduct("mapCataloguePage", QStringLiteral("Kept"), QStringLiteral("Download")));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        const qint64 id = imported.at(0).at(0).value<MapFileObject *>()->dbRowId();
        const QStringList before = filesListing(offlineMaps());

        // The next edition stops halfway.
        LoopbackHttpServer::FileRoute stalling;
        stalling.content = readFile(east);
        stalling.shape.stallAfter = stalling.content.size() / 2;
        m_server.route(path, LoopbackHttpServer::fileHandler(stalling));
        CHECKED(chooseProduct("mapCataloguePage", QStringLiteral("Kept"), QStringLiteral("Download")));
        QCOMPARE(readFile(kept), readFile(west));
        CHECKED(clickEntry(QStringLiteral("File download")));
        QTRY_VERIFY(queueRow(QStringLiteral("kept.map")));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(BackgroundDownloadItem::partialFilenameFor(kept)).size() > 0,
                                 BusyMachine::TimeoutMs);
        QCOMPARE(readFile(kept), readFile(west));
        CHECKED(pressQueueButton(QStringLiteral("kept.map"), "cancelDownloadButton"));
        QTRY_COMPARE(stored(QStringLiteral("SELECT dl_state FROM DOWNLOAD_QUEUE WHERE dl_target = '%1';").arg(kept)),
                     QStringList{QString::number(BackgroundDownloadItem::State_Canceled)});
        QCOMPARE(filesListing(offlineMaps()), before);
        QCOMPARE(readFile(kept), readFile(west));
        QCOMPARE(stored(QStringLiteral("SELECT map_id FROM MAPS WHERE map_filename = 'kept.map';")),
                 QStringList{QString::number(id)});
        CHECKED(showAsMap(id));
        QVERIFY(!item("messageDialog")->isVisible());

        // Whole this time, downloaded from the queue's row.
        serve(path, readFile(east));
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        CHECKED(clickEntry(QStringLiteral("File download")));
        CHECKED(pressQueueButton(QStringLiteral("kept.map"), "downloadAgainButton"));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 2, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(imported.at(1).at(0).value<MapFileObject *>()->dbRowId(), id);
        QCOMPARE(filesListing(offlineMaps()), before);
        QCOMPARE(readFile(kept), readFile(east));
        QCOMPARE(stored(QStringLiteral("SELECT map_id FROM MAPS WHERE map_filename = 'kept.map';")),
                 QStringList{QString::number(id)});
        QVERIFY(!item("messageDialog")->isVisible());
        CHECKED(screenshot(QStringLiteral("arrivals-map-downloaded-again")));
        m_handler->unloadMap(0);
    }

    /**
     * A downloaded product whose file the user renamed outside the program
     * (gone.map to my_gone.map), then deleted, each time downloaded again
     * from the catalogue: the new file takes the product's row, which keeps
     * the user's name for the map, under the product's file name; one row
     * on one file, no second row, no "_0" name; the renamed file stays the
     * user's, as it was.
     */
    void mapDownloadedAgainAfterItsFileWentKeepsItsRow()
    {
        QStringList editions{m_work.filePath(QStringLiteral("gone-city.map")),
                             m_work.filePath(QStringLiteral("gone-west.map")),
                             m_work.filePath(QStringLiteral("gone-east.map"))};
        QVERIFY(TileFileFixtures::writeCity(editions.at(0)));
        QVERIFY(TileFileFixtures::writeCitySplit(editions.at(1), editions.at(2)));
        serve(QStringLiteral("/maps/mapsforge/gone.map"), readFile(editions.at(0)));
        serveCatalogue({QJsonObject{{"cat", "europe"}, {"pid", "Gone"}, {"fn", "gone.map"}}});
        const QString listed = QDir(offlineMaps()).filePath(QStringLiteral("gone.map"));
        const QString renamed = QDir(offlineMaps()).filePath(QStringLiteral("my_gone.map"));
        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        const int before = m_maps->count();
        QStringList folder = filesListing(offlineMaps());
        CHECKED(clickEntry(QStringLiteral("Mapsforge basic")));
        CHECKED(chooseProduct("mapCataloguePage", QStringLiteral("Gone"), QStringLiteral("Download")));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        MapFileObject *gone = m_maps->at(0);
        const qint64 id = gone->dbRowId();
        gone->set_name(QStringLiteral("Gone, mine"));
        QVERIFY(m_handler->saveMapObject(gone));
        const QByteArray usersBytes = readFile(listed);
        QVERIFY(QFile::rename(listed, renamed));
        folder << QStringLiteral("gone.map") << QStringLiteral("my_gone.map");
        folder.sort();

        for (int edition = 1; edition <= 2; ++edition) {
            serve(QStringLiteral("/maps/mapsforge/gone.map"), readFile(editions.at(edition)));
            CHECKED(chooseProduct("mapCataloguePage", QStringLiteral("Gone"), QStringLiteral("Download")));
            QTRY_COMPARE_WITH_TIMEOUT(imported.count(), edition + 1, BusyMachine::TimeoutMs);
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            QCOMPARE(imported.last().at(0).value<MapFileObject *>(), gone);
            QCOMPARE(m_maps->count(), before + 1);
            QCOMPARE(stored(QStringLiteral("SELECT map_id, map_name, map_filename FROM MAPS "
                                           "WHERE map_filename LIKE '%gone%';")),
                     QStringList{QStringLiteral("%1|Gone, mine|gone.map").arg(id)});
            QCOMPARE(stored(QStringLiteral("SELECT dl_state FROM DOWNLOAD_QUEUE WHERE dl_name = 'Gone';")),
                     QStringList{QString::number(BackgroundDownloadItem::State_Downloaded)});
            QCOMPARE(filesListing(offlineMaps()), folder);
            QCOMPARE(readFile(listed), readFile(editions.at(edition)));
            QCOMPARE(readFile(renamed), usersBytes);
            QVERIFY(!item("messageDialog")->isVisible());
            // Deleted outside the program for the next round.
            if (edition == 1)
                QVERIFY(QFile::remove(listed));
        }
        CHECKED(clickEntry(QStringLiteral("Maps")));
        QTRY_VERIFY(item("mapList"));
        QTRY_SELECTED_ROW(item("mapList"), 0);
        QTRY_COMPARE(mapRowNames().filter(QStringLiteral("gone"), Qt::CaseInsensitive), QStringList{"Gone, mine"});
        CHECKED(screenshot(QStringLiteral("arrivals-map-downloaded-after-its-file-went")));

        // Its one row goes with the file; the user's renamed file stays until the user takes it away.
        CHECKED(deleteMapFromItsRow(id, MapFile::Goes));
        QVERIFY(!QFileInfo::exists(listed));
        QCOMPARE(readFile(renamed), usersBytes);
        QVERIFY(QFile::remove(renamed));
    }

    /// How a map file comes to the page's dialog twice, and what the offline maps folder holds then.
    void mapImportedTwiceIsOneMap_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QStringList>("folder");
        QTest::newRow("a map of the offline maps folder") << "maps:valley.map" << false << QStringList{"valley.map"};
        QTest::newRow("a map copied in") << "work:valley.map" << true << QStringList{"valley.map"};
        QTest::newRow("a zipped map") << "zip:valley.map" << false << QStringList{"valley.map"};
    }

    void mapImportedTwiceIsOneMap()
    {
        QFETCH(QString, file);
        QFETCH(bool, copy);
        QFETCH(QStringList, folder);
        m_settings->set_copyFilesAlwaysToLocalDirectory(copy);
        const QString kind = file.section(QLatin1Char(':'), 0, 0);
        const QString name = file.section(QLatin1Char(':'), 1);
        QString path;
        if (kind == QLatin1String("maps")) {
            path = QDir(offlineMaps()).filePath(name);
            QVERIFY(TileFileFixtures::writeCity(path));
        } else {
            const QString content = m_work.filePath(QStringLiteral("content-") + QTest::currentDataTag());
            QVERIFY(QDir().mkpath(content));
            QVERIFY(TileFileFixtures::writeCity(content + QLatin1Char('/') + name));
            path = content + QLatin1Char('/') + name;
            if (kind == QLatin1String("zip")) {
                path = m_work.filePath(QStringLiteral("valley.zip"));
                QVERIFY(zipFolder(QStringLiteral("python3"), content, path));
            }
        }
        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        const int before = m_maps->count();
        QStringList filesBefore = filesListing(offlineMaps());
        filesBefore.removeAll(name);
        folder = (filesBefore + folder);
        folder.sort();
        for (int time = 1; time <= 2; ++time) {
            answerFileDialog(path);
            CHECKED(clickEntry(QStringLiteral("Import offline map")));
            QTRY_COMPARE_WITH_TIMEOUT(imported.count(), time, BusyMachine::TimeoutMs);
            QTRY_VERIFY(!m_handler->showProgressIndicator());
        }
        QCOMPARE(m_maps->count(), before + 1);
        const qint64 id = m_maps->at(0)->dbRowId();
        QCOMPARE(imported.at(1).at(0).value<MapFileObject *>(), m_maps->at(0));
        QCOMPARE(stored(QStringLiteral("SELECT map_id, map_filename FROM MAPS WHERE map_name = 'valley';")),
                 QStringList{QStringLiteral("%1|valley.map").arg(id)});
        QCOMPARE(filesListing(offlineMaps()), folder);
        QTRY_SELECTED_ROW(item("mapList"), 0);
        QTRY_COMPARE(mapRowNames().count(QStringLiteral("valley")), 1);

        // Before, a second row on the file deleted it for the first; now the one row takes it, when the
        // program placed it. The user's own map file stays where it lies, until the user takes it away.
        const bool usersFile = kind == QLatin1String("maps");
        CHECKED(deleteMapFromItsRow(id, usersFile ? MapFile::Stays : MapFile::Goes));
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM MAPS WHERE map_name = 'valley';")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(filesListing(offlineMaps()), usersFile ? folder : filesBefore);
        if (usersFile)
            QVERIFY(QFile::remove(path));
        m_settings->set_copyFilesAlwaysToLocalDirectory(false);
    }

    /// Two files of one name that differ, as they come to the page's dialog.
    void aDifferentFileOfAListedNameIsAMapOfItsOwn_data()
    {
        QTest::addColumn<bool>("zipped");
        QTest::newRow("region.map of two folders, copied in") << false;
        QTest::newRow("zipped_town.map of two archives of the user's") << true;
    }

    /**
     * region.map of one folder, then region.map of another, copied in with
     * "copy files" (or zipped_town.map unpacked from townzip.zip, then from
     * townzip_v2.zip): the second is a map of its own, under a free name,
     * with a row of its own; the first map's file and row stay as they
     * were. The second again, the same file or another archive of its bytes,
     * is that map, no third copy. A third edition of that name, while another program (sqlite3)
     * holds the database, is refused with a message that names it: no file
     * changes, nothing of it stays in the folder, the rows stay as they were.
     */
    void aDifferentFileOfAListedNameIsAMapOfItsOwn()
    {
        QFETCH(bool, zipped);
        m_settings->set_copyFilesAlwaysToLocalDirectory(!zipped);
        const QString name = zipped ? QStringLiteral("zipped_town") : QStringLiteral("region");
        const QString fileName = name + QStringLiteral(".map");
        // Three editions of one name, each in a folder of its own: the city, its west half and its east half.
        const QString work = m_work.filePath(name);
        QStringList editions;
        QStringList chosen;
        for (const QString &folder : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            QVERIFY(QDir().mkpath(work + QLatin1Char('/') + folder));
            editions << work + QLatin1Char('/') + folder + QLatin1Char('/') + fileName;
        }
        QVERIFY(TileFileFixtures::writeCity(editions.at(0)));
        QVERIFY(TileFileFixtures::writeCitySplit(editions.at(1), editions.at(2)));
        QList<QByteArray> bytes;
        for (int edition = 0; edition < editions.size(); ++edition) {
            bytes << readFile(editions.at(edition));
            QString file = editions.at(edition);
            if (zipped) {
                file = work + QStringLiteral("/townzip") + (edition > 0 ? QStringLiteral("_v%1").arg(edition + 1) : QString())
                    + QStringLiteral(".zip");
                QVERIFY(zipFolder(QStringLiteral("python3"), QFileInfo(editions.at(edition)).path(), file));
            }
            chosen << file;
        }
        QVERIFY(bytes.at(0) != bytes.at(1) && bytes.at(1) != bytes.at(2));
        const QString first = QDir(offlineMaps()).filePath(fileName);
        const QString second = QDir(offlineMaps()).filePath(name + QStringLiteral("_0.map"));
        const QString rows = QStringLiteral("SELECT map_filename, map_filesize FROM MAPS WHERE map_filename LIKE '%1%' "
                                            "ORDER BY map_filename;")
                                 .arg(name);
        const auto fileSize = [](const QByteArray &content) { return QString::number(content.size()); };

        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        const int before = m_maps->count();
        QStringList folder = filesListing(offlineMaps());
        QList<qint64> ids;
        for (int edition = 0; edition < 2; ++edition) {
            answerFileDialog(chosen.at(edition));
            CHECKED(clickEntry(QStringLiteral("Import offline map")));
            QTRY_COMPARE_WITH_TIMEOUT(imported.count(), edition + 1, BusyMachine::TimeoutMs);
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            ids << m_maps->at(0)->dbRowId();
        }
        QCOMPARE(m_maps->count(), before + 2);
        QVERIFY(ids.at(0) != ids.at(1));
        folder << fileName << name + QStringLiteral("_0.map");
        folder.sort();
        QCOMPARE(filesListing(offlineMaps()), folder);
        QCOMPARE(readFile(first), bytes.at(0));
        QCOMPARE(readFile(second), bytes.at(1));
        const QStringList listed{fileName + QLatin1Char('|') + fileSize(bytes.at(0)),
                                 name + QStringLiteral("_0.map|") + fileSize(bytes.at(1))};
        QCOMPARE(stored(rows), listed);
        QVERIFY(!item("messageDialog")->isVisible());

        // The second edition again, chosen again and in an archive of another name: the program's copy of it
        // under the name's free variant is that map, with its row; no third file, no third row.
        const QString rezipped = work + QStringLiteral("/again.zip");
        QVERIFY(zipFolder(QStringLiteral("python3"), QFileInfo(editions.at(1)).path(), rezipped));
        for (const QString &again : {chosen.at(1), rezipped}) {
            answerFileDialog(again);
            CHECKED(clickEntry(QStringLiteral("Import offline map")));
            QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 3 + (again == rezipped ? 1 : 0), BusyMachine::TimeoutMs);
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            QCOMPARE(imported.last().at(0).value<MapFileObject *>()->dbRowId(), ids.at(1));
            QCOMPARE(m_maps->count(), before + 2);
            QCOMPARE(filesListing(offlineMaps()), folder);
            QCOMPARE(stored(rows), listed);
            QVERIFY(!item("messageDialog")->isVisible());
        }

        // The third edition, while another program holds the database.
        {
            HeldDatabase holder(databasePath());
            QVERIFY(holder.isHeld());
            answerFileDialog(chosen.at(2));
            CHECKED(clickEntry(QStringLiteral("Import offline map")));
            CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
            QCOMPARE(answered,
                     (QStringList{GlobalLanguageHandler::getInstance()->errorTitle(),
                                  GlobalLanguageHandler::refusedWriteMessage(
                                      QStringLiteral("The map \"%1\" was not imported.").arg(chosen.at(2)))}));
            QTRY_VERIFY(!m_handler->showProgressIndicator());
        }
        QCOMPARE(imported.count(), 4);
        QCOMPARE(m_maps->count(), before + 2);
        QCOMPARE(filesListing(offlineMaps()), folder);
        QCOMPARE(readFile(first), bytes.at(0));
        QCOMPARE(readFile(second), bytes.at(1));
        QCOMPARE(stored(rows), listed);
        for (int edition = 0; edition < editions.size(); ++edition)
            QCOMPARE(readFile(editions.at(edition)), bytes.at(edition));
        CHECKED(screenshot(QStringLiteral("arrivals-two-files-of-one-name-") + name));

        // Each row goes with the file the program placed for it.
        CHECKED(deleteMapFromItsRow(ids.at(1), MapFile::Goes));
        QVERIFY(!QFileInfo::exists(second));
        QCOMPARE(readFile(first), bytes.at(0));
        CHECKED(deleteMapFromItsRow(ids.at(0), MapFile::Goes));
        QVERIFY(!QFileInfo::exists(first));
        m_settings->set_copyFilesAlwaysToLocalDirectory(false);
    }

    /**
     * A multi-map shown in the main layer, drawn in blue from its one
     * member: deleting the member from the library takes it out of the
     * multi-map, stored, and out of another multi-map that also holds it;
     * their cached tiles go; the layer draws nothing and says why, and says
     * it again when the multi-map is chosen again.
     */
    void deletingAMultiMapsOnlyMemberEmptiesIt()
    {
        const QString theme = m_work.filePath(QStringLiteral("blue.xml"));
        QVERIFY(writeFile(theme, linesTheme(QColor(0x20, 0x40, 0xc0))));
        QSignalSpy stylesImported(m_handler, &GlobalMapHandler::mapStylesImported);
        m_handler->importMapStyle(theme);
        QTRY_COMPARE(stylesImported.count(), 1);
        m_handler->openMapStyle(contextObject<MapStyleManagerObject>("mapStyles")->at(0), 0);

        const QString west = QDir(offlineMaps()).filePath(QStringLiteral("west.map"));
        const QString east = QDir(offlineMaps()).filePath(QStringLiteral("east.map"));
        QVERIFY(TileFileFixtures::writeCitySplit(west, east));
        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);
        m_handler->openOfflineMapImport(west);
        m_handler->openOfflineMapImport(east);
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 2, BusyMachine::TimeoutMs);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        MapFileObject *westMap = nullptr;
        MapFileObject *eastMap = nullptr;
        for (MapFileObject *map : m_maps->toList()) {
            if (map->name() == QLatin1String("west"))
                westMap = map;
            if (map->name() == QLatin1String("east"))
                eastMap = map;
        }
        QVERIFY(westMap && eastMap);
        const qint64 westId = westMap->dbRowId();
        const QString eastId = QString::number(eastMap->dbRowId());
        const auto multiMap = [this](const QString &name, const QString &members) {
            MapFileObject *map = m_handler->createNewEmptyMapsforgeMultiFileObject();
            map->set_name(name);
            map->set_mapFilePath(members);
            m_handler->saveMapObject(map);
            return map;
        };
        MapFileObject *westOnly = multiMap(QStringLiteral("West only"), QString::number(westId));
        // Where it shows its map when it is chosen.
        westOnly->set_lastLatitude(westMap->boundingBox().center().latitude());
        westOnly->set_lastLongitude(westMap->boundingBox().center().longitude());
        westOnly->set_lastZoom(16);
        m_handler->saveMapObject(westOnly);
        MapFileObject *both = multiMap(QStringLiteral("Both halves"), QString::number(westId) + QLatin1Char(',') + eastId);
        const QString bothCache = QDir(m_settings->cacheDatabasePath()).filePath(both->cacheDatabaseFile());
        QVERIFY(writeFile(bothCache, QByteArray()));

        CHECKED(showAsMap(westOnly->dbRowId()));
        QTRY_VERIFY_WITH_TIMEOUT(pixelsLeaningTo("mapNormal", Qt::blue) > 200, BusyMachine::TimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(cachedTiles(westOnly) > 0, BusyMachine::TimeoutMs);
        CHECKED(screenshot(QStringLiteral("arrivals-multimap-drawn")));

        // The deletion's question answered, the message follows it.
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        CHECKED(chooseMapAction(westId, QStringLiteral("Delete")));
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Delete map"));
        CHECKED(press(item("messageAcceptButton", dialog)));
        const QString empty = QStringLiteral("The multi-map \"West only\" holds no maps. Choose its maps with \"Edit\" "
                                             "on the maps page.");
        QTRY_VERIFY(dialog->isVisible() && dialog->property("text").toString() == empty);
        CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
        QCOMPARE(answered, (QStringList{QStringLiteral("Error"), empty}));
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(stored(QStringLiteral("SELECT map_name, map_filename FROM MAPS WHERE map_type = 4 ORDER BY map_name;")),
                 (QStringList{QStringLiteral("Both halves|") + eastId, QStringLiteral("West only|")}));
        QCOMPARE(westOnly->mapFilePath(), QString());
        QCOMPARE(both->mapFilePath(), eastId);
        QTRY_VERIFY(!QFileInfo::exists(bothCache));
        QTRY_COMPARE(cachedTiles(westOnly), -1);
        // Both map files are the user's, imported where they lie: they stay.
        QVERIFY(QFileInfo::exists(east));
        QVERIFY(QFileInfo::exists(west));

        // The layer keeps the multi-map and draws nothing of the deleted map.
        CHECKED(bringToKnownState(m_window));
        QCOMPARE(m_handler->mapNormal(), westOnly);
        item("mapNormal")->setProperty("zoomLevel", 15);
        QTRY_COMPARE(pixelsLeaningTo("mapNormal", Qt::blue), 0);
        CHECKED(screenshot(QStringLiteral("arrivals-multimap-empty")));

        // Chosen again, it says so again.
        CHECKED(showAsMap(westOnly->dbRowId()));
        CHECKED_INIT(const QStringList answeredAgain, answerMessage("messageAcceptButton"));
        QCOMPARE(answeredAgain, (QStringList{QStringLiteral("Error"), empty}));
    }

    /**
     * A style of the catalogue and an overlay of the catalogue, each
     * downloaded twice: one row each, the files of the second arrival in the
     * place of the first's.
     */
    void styleAndOverlayDownloadedTwiceAreOne()
    {
        const QString folder = m_work.filePath(QStringLiteral("hiking"));
        QVERIFY(writeFile(folder + QStringLiteral("/hiking.xml"), linesTheme(Qt::darkGreen)));
        QVERIFY(writeFile(folder + QStringLiteral("/symbols/peak.png"), readFile(QStringLiteral(":/caticons/marker_red.png"))));
        QVERIFY(zipFolder(QStringLiteral("python3"), folder, m_work.filePath(QStringLiteral("hiking.zip"))));
        serve(QStringLiteral("/styles/hiking.zip"), readFile(m_work.filePath(QStringLiteral("hiking.zip"))));
        serveCatalogue({QJsonObject{{"cat", "Hiking"},
                                    {"pid", "Hiking"},
                                    {"zip_fn", m_server.url(QStringLiteral("/styles/hiking.zip")).toString()}}});
        auto *styles = contextObject<MapStyleManagerObject>("mapStyles");
        QSignalSpy stylesImported(m_handler, &GlobalMapHandler::mapStylesImported);
        const int stylesBefore = styles->count();
        CHECKED(openLibraryPage(QStringLiteral("Map styles")));
        for (int time = 1; time <= 2; ++time) {
            CHECKED(clickEntry(QStringLiteral("Download styles")));
            QQuickItem *page = nullptr;
            QQuickItem *row = nullptr;
            QTRY_VERIFY((page = item("styleCataloguePage")) && (row = item("styleRow", page)) && row->isVisible()
                        && row->isEnabled());
            QTRY_VERIFY(!item("progress", page)->isVisible());
            // Neither a date nor a version stated: none shown.
            QVERIFY(!item("styleDate", row)->isVisible());
            CHECKED(press(row));
            QTRY_COMPARE_WITH_TIMEOUT(stylesImported.count(), time, BusyMachine::TimeoutMs);
            QTRY_VERIFY(!m_handler->showProgressIndicator());
        }
        QCOMPARE(styles->count(), stylesBefore + 1);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM MAPSTYLES WHERE style_name = 'hiking';")),
                 QStringList{QStringLiteral("1")});
        QStringList styleFiles = folderListing(m_settings->defaultMapStylesPath());
        styleFiles.removeAll(QStringLiteral("blue.xml"));
        // The archive's folder, beside its mark.
        QCOMPARE(styleFiles, (QStringList{".ombrelin-pending-<random>", "<random>/", "<random>/hiking.xml",
                                          "<random>/symbols/", "<random>/symbols/peak.png"}));

        const QString many = OverlayFixtures::copy(m_work, QStringLiteral("many"));
        QCOMPARE(QProcess::execute(QStringLiteral("python3"),
                                   {"-c", "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[2], 'w') as z:\n"
                                          "    z.write(sys.argv[1], 'many.overlaydb')\n",
                                    many, m_work.filePath(QStringLiteral("many.zip"))}),
                 0);
        serve(QStringLiteral("/downloads/overlays/many.zip"), readFile(m_work.filePath(QStringLiteral("many.zip"))));
        serveCatalogue({QJsonObject{{"cat", "winter"}, {"pid", "Many"}, {"fn", "many.overlaydb"}, {"zip_fn", "many.zip"}}});
        auto *overlays = contextObject<MapOverlayManagerObject>("overlayProviders");
        QSignalSpy overlayImported(m_handler, &GlobalMapHandler::offlineOverlayProviderImported);
        const int overlaysBefore = overlays->count();
        CHECKED(openLibraryPage(QStringLiteral("Overlays")));
        for (int time = 1; time <= 2; ++time) {
            CHECKED(clickEntry(QStringLiteral("Download overlays")));
            CHECKED(chooseProduct("overlayCataloguePage", QStringLiteral("Many"), QStringLiteral("Download")));
            QTRY_COMPARE_WITH_TIMEOUT(overlayImported.count(), time, BusyMachine::TimeoutMs);
            QTRY_VERIFY(!m_handler->showProgressIndicator());
        }
        QCOMPARE(overlays->count(), overlaysBefore + 1);
        QCOMPARE(overlayImported.at(1).at(0).value<AbstractOverlayProvider *>(), overlays->at(0));
        QCOMPARE(stored(QStringLiteral("SELECT overlay_name FROM OVERLAYS;")), QStringList{QStringLiteral("Many")});
        QCOMPARE(filesListing(m_settings->offlineOverlaysPath()), QStringList{QStringLiteral("many.overlaydb")});
        QVERIFY(!item("messageDialog")->isVisible());
        screenshot(QStringLiteral("arrivals-overlay-downloaded-twice"));
    }

    /**
     * A library that an earlier version left with two rows on one map file:
     * both rows come back; deleting one keeps the file, which the other
     * still shows without an error; the file imported again is that row;
     * deleting it too leaves the file, which the user put there.
     */
    void twoRowsOnOneFileFromBeforeLoseNothing()
    {
        const QString twin = QDir(offlineMaps()).filePath(QStringLiteral("twin.map"));
        QVERIFY(TileFileFixtures::writeCity(twin));
        std::unique_ptr<MapFileObject> twinFile(MHMapsforge::createMapFileObject(twin, m_settings->dataFolders()));
        QVERIFY(twinFile);
        const QString database = databasePath();
        m_app.reset();
        // The settings come back from their store; the next window starts without a map.
        m_settings = GlobalSettings::getInstance();
        m_settings->set_lastMapId(-1);
        m_settings->saveSettings();
        const QString insert = QStringLiteral(
            "INSERT INTO MAPS (map_type, map_name, map_cachefile, map_supportscaching, map_last_zoom, "
            "map_last_latitude, map_last_longitude, map_minzoom, map_maxzoom, map_filename, map_cachesize, "
            "map_bb_tl_latitude, map_bb_tl_longitude, map_bb_br_latitude, map_bb_br_longitude) "
            "VALUES (1, '%1', '%2', 1, 14, 0, 0, 1, 22, 'twin.map', 100, 85, -180, -85, 180);");
        for (const QString &row : {insert.arg(QStringLiteral("twin"), QStringLiteral("db_twin_first.sqlite")),
                                   insert.arg(QStringLiteral("twin again"), QStringLiteral("db_twin_second.sqlite"))})
            QVERIFY(DatabaseTestSupport::sqlite3Rows(database, row).isEmpty());
        QVERIFY(startMainWindow());
        takeLists();
        QVERIFY(waitForMapLayers(m_window));

        QCOMPARE(stored(QStringLiteral("SELECT map_name FROM MAPS WHERE map_filename = 'twin.map' ORDER BY map_id;")),
                 (QStringList{"twin", "twin again"}));
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        QTRY_COMPARE(mapRowNames().filter(QStringLiteral("twin")).size(), 2);
        qint64 first = -1;
        qint64 second = -1;
        for (MapFileObject *map : m_maps->toList()) {
            if (map->name() == QLatin1String("twin"))
                first = map->dbRowId();
            if (map->name() == QLatin1String("twin again"))
                second = map->dbRowId();
        }
        CHECKED(deleteMapFromItsRow(first, MapFile::Stays));
        QVERIFY(QFileInfo::exists(twin));
        QCOMPARE(stored(QStringLiteral("SELECT map_id FROM MAPS WHERE map_filename = 'twin.map';")),
                 QStringList{QString::number(second)});

        // The other row shows the file as before.
        CHECKED(showAsMap(second));
        item("mapNormal")->setProperty("center", QVariant::fromValue(twinFile->boundingBox().center()));
        item("mapNormal")->setProperty("zoomLevel", 16);
        QTRY_VERIFY_WITH_TIMEOUT(cachedTiles(mapWithId(second)) > 0, BusyMachine::TimeoutMs);
        QVERIFY(!item("messageDialog")->isVisible());
        m_handler->unloadMap(0);

        // Imported again: the same row.
        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);
        CHECKED(openLibraryPage(QStringLiteral("Maps")));
        answerFileDialog(twin);
        CHECKED(clickEntry(QStringLiteral("Import offline map")));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        QCOMPARE(imported.first().first().value<MapFileObject *>(), mapWithId(second));
        QCOMPARE(stored(QStringLiteral("SELECT map_id, map_name FROM MAPS WHERE map_filename = 'twin.map';")),
                 QStringList{QString::number(second) + QStringLiteral("|twin again")});
        // The last row goes; the file, which the user put in the folder, stays.
        CHECKED(deleteMapFromItsRow(second, MapFile::Stays));
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM MAPS WHERE map_filename = 'twin.map';")), QStringList{"0"});
        QVERIFY(QFileInfo::exists(twin));
    }
};

QTEST_MAIN(TestMainWindowLibraryArrivals)
#include "tst_mainwindowlibraryarrivals.moc"
