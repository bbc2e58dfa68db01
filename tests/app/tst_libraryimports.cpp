// Offline maps and render styles imported into the data folders: map files,
// MBTiles made by GDAL, Locus files and zip archives, good and hostile.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "CityMap.h"
#include "FifoFile.h"
#include "FileDialogAnswer.h"
#include "HeldDatabase.h"
#include "ImportChoice.h"
#include "LibraryTestSupport.h"
#include "MapManagerObject.h"
#include "MapStyleManagerObject.h"
#include "ThreadSafeMessages.h"
#include "TileFileFixtures.h"

#include <DataFolders.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <MHMapsforge.h>
#include <PendingFiles.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {

const QString extractionFailed = QStringLiteral("Error extracting zip file '%1'.");
const QString formatFailed = QStringLiteral(
    "The format of the offline map '%1' could not be detected, there is insufficient free disk space, or the map "
    "file is corrupt. Please check the website for supported formats and eventually try to re-download the "
    "map file.");
const QRegularExpression randomFolder(QStringLiteral("^[0-9a-f]{40}$"));

/**
 * What a download the queue hands over is to its import: named @p name, a
 * new edition of the file @p name in @p folder that the same download
 * brought before; of none without @p folder.
 */
ImportChoice downloadOf(const QString &name, const QString &folder)
{
    return {name, nullptr, QString(), false, folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name};
}

} // namespace

class TestLibraryImports : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    GlobalSettings *m_settings = nullptr;
    QString m_maps;
    QString m_styles;
    QString m_archives;
    QString m_outside;
    QString m_city;
    QString m_mbtiles;
    std::unique_ptr<MapHandlerFixture> m_app;

    GlobalMapHandler &handler() { return m_app->handler; }
    QString archive(const QString &name) const { return m_archives + QLatin1Char('/') + name; }
    QString work(const QString &name) const { return m_work.filePath(name); }

    /// The user's file @p spec names, made: "archive:…" from the archive
    /// helper, "file:…" in the work folder, "maps:…" in the offline maps
    /// folder; the content follows the suffix (".map" the city, ".mbtiles"
    /// and ".db" GDAL's MBTiles, ".sqlitedb" a Locus file), "broken" names
    /// hold garbage, "cut" names the city's first 5,000 bytes.
    QString prepare(const QString &spec)
    {
        const QString kind = spec.section(QLatin1Char(':'), 0, 0);
        const QString name = spec.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("archive"))
            return archive(name);
        const QString path = (kind == QLatin1String("maps") ? m_maps : m_work.path()) + QLatin1Char('/') + name;
        const QString suffix = QFileInfo(name).suffix().toLower();
        QByteArray data = "not a map at all";
        if (!name.startsWith(QLatin1String("broken"))) {
            if (suffix == QLatin1String("map"))
                data = name.startsWith(QLatin1String("cut")) ? readFile(m_city).left(5000) : readFile(m_city);
            else if (suffix == QLatin1String("mbtiles") || suffix == QLatin1String("db"))
                data = readFile(m_mbtiles);
            else if (suffix == QLatin1String("sqlitedb")) {
                const QString locus = work(QStringLiteral("made.sqlitedb"));
                QFile::remove(locus);
                TileFileFixtures::writeLocus(locus, {{13, 10, 20, TileFileFixtures::pngTile(Qt::red)}});
                data = readFile(locus);
            }
        }
        return writeFile(path, data) ? path : QString();
    }

    /// Waits until every running import has finished.
    void waitForImports()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!handler().showProgressIndicator(), 2 * BusyMachine::TimeoutMs);
    }

    /// Imports @p file as the map library page does; the new map, or null with @p error set.
    MapFileObject *importMap(const QString &file, QString *error)
    {
        QSignalSpy finished(&handler(), &GlobalMapHandler::offlineMapImportFinished);
        QSignalSpy failed(&handler(), &GlobalMapHandler::offlineMapImportFailed);
        handler().openOfflineMapImport(file);
        CHECKED_OR_RETURN({}, waitForImports());
        if (finished.count() + failed.count() != 1)
            return nullptr;
        *error = failed.isEmpty() ? QString() : failed.first().first().toString();
        return finished.isEmpty() ? nullptr : finished.first().first().value<MapFileObject *>();
    }

    /// Imports @p file as the style library page does; the new styles, first in the list first.
    QList<MapStyleObject *> importStyle(const QString &file, QString *error)
    {
        QSignalSpy imported(&handler(), &GlobalMapHandler::mapStylesImported);
        QSignalSpy failed(&handler(), &GlobalMapHandler::mapStyleImportFailed);
        const int before = handler().getStyleManager()->count();
        handler().importMapStyle(file);
        CHECKED_OR_RETURN({}, waitForImports());
        *error = failed.isEmpty() ? QString() : failed.first().first().toString();
        return handler().getStyleManager()->toList().mid(0, handler().getStyleManager()->count() - before);
    }

    /// The styles folder's random folders.
    QStringList styleFolders() const
    {
        return QDir(m_styles).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        m_settings = GlobalSettings::getInstance();
        const DataFolders folders = m_settings->dataFolders();
        m_maps = folders.folder(DataFolders::OfflineMaps);
        m_styles = folders.folder(DataFolders::MapStyles);
        m_archives = work(QStringLiteral("archives"));
        m_outside = work(QStringLiteral("outside"));
        m_city = work(QStringLiteral("source-city.map"));
        QVERIFY(QDir().mkpath(m_outside));
        QVERIFY(TileFileFixtures::writeCity(m_city));
        QString error;
        m_mbtiles = TileFileFixtures::writeGdalMBTiles(m_work.path(), QStringLiteral("source-gdal"), &error);
        QVERIFY2(!m_mbtiles.isEmpty(), qPrintable(error));

        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral(PYTHON3_PROGRAM),
                     {QStringLiteral(LIBRARY_ARCHIVES_SCRIPT), m_archives, m_outside, m_city});
        QVERIFY(script.waitForFinished(10 * BusyMachine::TimeoutMs));
        QCOMPARE(script.exitCode(), 0);
    }

    void init()
    {
        QVERIFY(emptyFolder(m_maps));
        QVERIFY(emptyFolder(m_styles));
        QVERIFY(emptyFolder(m_outside));
        QVERIFY(writeFile(m_outside + QStringLiteral("/sentinel"), "keep"));
        m_settings->set_copyFilesAlwaysToLocalDirectory(false);
        // Each test starts with the library of a new user: the files above are gone, and so are their rows.
        // (A test may have dropped a table.)
        const QString database = QDir(m_settings->mainDatabasePath()).filePath(QStringLiteral("maindb.sqlite"));
        QProcess::execute(QStringLiteral(SQLITE3_PROGRAM),
                          {database, QStringLiteral("DELETE FROM MAPS WHERE map_type NOT IN (0, 3, 5); "
                                                    "DELETE FROM MAPSTYLES WHERE style_filename NOT LIKE ':%';")});
        m_app.reset(new MapHandlerFixture);
    }

    void cleanup()
    {
        m_app.reset();
        // Nothing reaches outside, and no import leaves a temporary behind; the
        // marks of the files the program placed stay beside them.
        QCOMPARE(listing(m_outside), QStringList({"sentinel"}));
        QCOMPARE(readFile(m_outside + QStringLiteral("/sentinel")), QByteArray("keep"));
        for (const QString &folder : {m_maps, m_styles}) {
            for (const QString &entry : filesListing(folder))
                QVERIFY2(!entry.contains(QLatin1String("/.")) && !entry.startsWith(QLatin1Char('.')),
                         qPrintable(entry));
        }
    }

    void importsMaps_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QStringList>("mapsFolder"); // afterwards
        QTest::addColumn<QString>("error");

        const QString noError;
        QTest::newRow("zip") << "archive:map.zip" << false << QStringList{"city.map"} << noError;
        QTest::newRow("two maps: the first, flat") << "archive:two-maps.zip" << false
                                                   << QStringList{"first.map"} << noError;
        QTest::newRow("upper-case entry") << "archive:upper.zip" << false << QStringList() << extractionFailed;
        QTest::newRow("text only") << "archive:text.zip" << false << QStringList() << extractionFailed;
        QTest::newRow("unreadable entry is removed") << "archive:not-a-map.zip" << false << QStringList()
                                                     << formatFailed;
        QTest::newRow("map in place") << "file:alps.map" << false << QStringList() << noError;
        QTest::newRow("upper-case file in place") << "file:ALPS.MAP" << false << QStringList() << noError;
        QTest::newRow("copied as region.map") << "file:region.2016.map" << true << QStringList{"region.map"}
                                               << noError;
        QTest::newRow("GDAL MBTiles copied") << "file:gdal.mbtiles" << true << QStringList{"gdal.mbtiles"}
                                              << noError;
        QTest::newRow("Locus copied") << "file:tiles.sqlitedb" << true << QStringList{"tiles.sqlitedb"}
                                       << noError;
        QTest::newRow("user's broken file is kept") << "file:broken.map" << false << QStringList() << formatFailed;
        QTest::newRow("user's map cut off is kept") << "file:cut.map" << false << QStringList() << formatFailed;
        QTest::newRow("a copied map cut off goes") << "file:cut.map" << true << QStringList() << formatFailed;
        QTest::newRow("a copied broken file goes") << "file:broken.map" << true << QStringList() << formatFailed;
        QTest::newRow(".db in the maps folder is kept") << "maps:tiles.db" << false << QStringList{"tiles.db"}
                                                         << formatFailed;
        QTest::newRow("v-less map in the maps folder is kept") << "maps:broken.map" << false
                                                                << QStringList{"broken.map"} << formatFailed;
    }

    void importsMaps()
    {
        QFETCH(QString, source);
        QFETCH(bool, copy);
        QFETCH(QStringList, mapsFolder);
        QFETCH(QString, error);
        const QString file = prepare(source);
        QVERIFY(!file.isEmpty());
        m_settings->set_copyFilesAlwaysToLocalDirectory(copy);
        const int before = handler().getMapManager()->count();

        QString message;
        CHECKED_INIT(MapFileObject *map, importMap(file, &message));
        QCOMPARE(message, error.contains(QLatin1String("%1")) ? error.arg(file) : error);
        QCOMPARE(filesListing(m_maps), mapsFolder);
        if (!error.isEmpty()) {
            QVERIFY(!map);
            QCOMPARE(handler().getMapManager()->count(), before);
            // The user's own file stays; only what the import placed goes.
            if (!source.startsWith(QLatin1String("archive:")))
                QVERIFY(QFile::exists(file));
            return;
        }
        QVERIFY(map);
        QVERIFY(map->dbRowId() > 0);
        QCOMPARE(handler().getMapManager()->get(0), map);
        QCOMPARE(handler().getMapManager()->selectedIndex(), 0);
        QCOMPARE(map->mapFilePath(), mapsFolder.isEmpty() ? file : mapsFolder.first());
        QVERIFY(QFile::exists(file)); // a zip outside the maps folder stays too
        // Loaded, the new map opens on its own area at its own zoom.
        QVERIFY(map->boundingBox().contains(map->getLastPositionAsGeoCoordinate()));
        QCOMPARE(qRound(map->lastZoom()), map->defaultZoom());
    }

    void importsThroughTheFileDialogs()
    {
        const QString zip = archive(QStringLiteral("map.zip"));
        QSignalSpy finished(&handler(), &GlobalMapHandler::offlineMapImportFinished);
        answerFileDialog(zip);
        handler().openOfflineMapImport();
        CHECKED(waitForImports());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_settings->lastOfflineMapsImportPath(), m_archives);

        QSignalSpy imported(&handler(), &GlobalMapHandler::mapStylesImported);
        answerFileDialog(archive(QStringLiteral("style.zip")));
        handler().importMapStyle();
        CHECKED(waitForImports());
        QCOMPARE(imported.count(), 1);
        QCOMPARE(m_settings->lastMapStyleImportPath(), m_archives);

        // Cancelled: nothing happens.
        answerFileDialog(QString());
        handler().openOfflineMapImport();
        answerFileDialog(QString());
        handler().importMapStyle();
        QVERIFY(!handler().showProgressIndicator());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(imported.count(), 1);
    }

    void mapWithoutStartOpensOnItsWholeArea()
    {
        MapFixture::MapDescription city = CityMap::describe();
        city.hasStartPosition = false;
        city.startZoomLevel = -1;
        const QString file = work(QStringLiteral("nostart.map"));
        QVERIFY(MapFixture::writeFile(city, file));
        QString error;
        CHECKED_INIT(MapFileObject *map, importMap(file, &error));
        QVERIFY2(map, qPrintable(error));
        QCOMPARE(map->getLastPositionAsGeoCoordinate(), map->boundingBox().center());
        // The city's 3.6 km, 0.046 degrees of longitude, shown 267 pixels wide.
        QCOMPARE(map->lastZoom(), 13.0f);
    }

    /// A file's name and description of 20 MiB each reach the library and the database cut.
    void longMetadataTextsAreCutBeforeStoring()
    {
        const QString file = work(QStringLiteral("long-texts.mbtiles"));
        QVERIFY(TileFileFixtures::writeMBTiles(file, {{2, 1, 1, TileFileFixtures::pngTile(Qt::gray)}},
                                               {{QStringLiteral("name"), QString(20 << 20, QLatin1Char('n'))},
                                                {QStringLiteral("description"), QString(20 << 20, QLatin1Char('d'))}}));
        QString error;
        CHECKED_INIT(MapFileObject *map, importMap(file, &error));
        QVERIFY2(map, qPrintable(error));
        QCOMPARE(map->name(), QString(4096, QLatin1Char('n')));
        QCOMPARE(map->comments(), QString(65536, QLatin1Char('d')));

        QProcess sqlite3;
        sqlite3.start(QStringLiteral(SQLITE3_PROGRAM),
                      {handler().getDatabaseManager()->databaseFilePath(),
                       QStringLiteral("SELECT length(map_name), length(map_comment) FROM MAPS WHERE map_id = %1;")
                           .arg(map->dbRowId())});
        QVERIFY(sqlite3.waitForFinished(BusyMachine::TimeoutMs));
        QCOMPARE(sqlite3.readAllStandardOutput().trimmed(), QByteArray("4096|65536"));
    }

    /// A file of the offline maps folder that no listed map uses is no map of the library: it stays.
    void clashingNamesTakeTheNextFreeOne()
    {
        m_settings->set_copyFilesAlwaysToLocalDirectory(true);
        QVERIFY(writeFile(m_maps + QStringLiteral("/region.map"), "left by someone"));
        QVERIFY(writeFile(m_maps + QStringLiteral("/city.map"), "left by someone"));
        const QString file = prepare(QStringLiteral("file:region.2016.map"));
        QString error;
        CHECKED_INIT(const MapFileObject *region, importMap(file, &error));
        QVERIFY(region);
        CHECKED_INIT(const MapFileObject *city, importMap(archive(QStringLiteral("map.zip")), &error));
        QVERIFY(city);
        QCOMPARE(filesListing(m_maps), QStringList({"city.map", "city_0.map", "region.map", "region_0.map"}));
        QCOMPARE(handler().getMapManager()->at(0)->mapFilePath(), QStringLiteral("city_0.map"));
        QCOMPARE(readFile(m_maps + QStringLiteral("/region.map")), QByteArray("left by someone"));
    }

    /**
     * How a file arrives twice: as the first, then as the second, each
     * imported by the page, or handed over by a download ("download:<file>
     * as <name>", the name the download was meant to have); "at once"
     * starts both before either ends.
     */
    void aFileTheLibraryHoldsKeepsItsRow_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QStringList>("mapsFolder");
        QTest::newRow("the user's file, used where it lies") << "file:valley.map" << "file:valley.map" << false << false
                                                              << QStringList();
        QTest::newRow("a file of the offline maps folder")
            << "maps:valley.map" << "maps:valley.map" << false << false << QStringList{"valley.map"};
        QTest::newRow("unpacked twice") << "archive:map.zip" << "archive:map.zip" << false << false
                                        << QStringList{"city.map"};
        QTest::newRow("unpacked twice at once") << "archive:map.zip" << "archive:map.zip" << false << true
                                                << QStringList{"city.map"};
        QTest::newRow("imported twice at once") << "maps:valley.map" << "maps:valley.map" << false << true
                                                << QStringList{"valley.map"};
        QTest::newRow("downloaded again into its file")
            << "download:valley.map as valley.map" << "download:valley.map as valley.map" << false << false
            << QStringList{"valley.map"};
        QTest::newRow("downloaded again beside its file")
            << "download:valley.map as valley.map" << "download:valley_0.map as valley.map" << false << false
            << QStringList{"valley.map"};
    }

    void aFileTheLibraryHoldsKeepsItsRow()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, copy);
        QFETCH(bool, atOnce);
        QFETCH(QStringList, mapsFolder);
        m_settings->set_copyFilesAlwaysToLocalDirectory(copy);
        MapManagerObject *maps = handler().getMapManager();
        const int before = maps->count();
        const QString west = work(QStringLiteral("west-edition.map"));
        const QString east = work(QStringLiteral("east-edition.map"));
        QVERIFY(TileFileFixtures::writeCitySplit(west, east));
        // Puts the file @p arrival names in its place, the edition @p edition for a map file.
        const auto arrive = [&](const QString &arrival, const QString &edition) {
            const QString kind = arrival.section(QLatin1Char(':'), 0, 0);
            const QString name = arrival.section(QLatin1Char(':'), 1).section(QLatin1String(" as "), 0, 0);
            if (kind == QLatin1String("archive")) {
                handler().openOfflineMapImport(archive(name));
                return;
            }
            const QString folder = kind == QLatin1String("file") ? m_work.path() : m_maps;
            const QString path = folder + QLatin1Char('/') + name;
            // At once, the first import may still read the file.
            if (!atOnce || !QFile::exists(path)) {
                QFile::remove(path);
                QVERIFY(QFile::copy(edition, path));
            }
            if (kind == QLatin1String("download"))
                handler().importDownloadedOfflineMap(
                    path, downloadOf(arrival.section(QLatin1String(" as "), 1), m_maps));
            else
                handler().openOfflineMapImport(path);
        };
        QSignalSpy finished(&handler(), &GlobalMapHandler::offlineMapImportFinished);

        CHECKED(arrive(first, west));
        if (!atOnce) {
            CHECKED(waitForImports());
            QCOMPARE(finished.count(), 1);
            // The user's settings of the map.
            MapFileObject *listed = maps->at(0);
            listed->set_name(QStringLiteral("My valley"));
            listed->set_lastZoom(9);
            listed->set_preferedLanguage(QStringLiteral("de"));
            handler().saveMapObject(listed);
            maps->move(0, maps->count() - 1);
        }
        CHECKED(arrive(second, east));
        CHECKED(waitForImports());
        QCOMPARE(finished.count(), 2);

        // One row, the first; both imports name it, first in the list and selected.
        QCOMPARE(maps->count(), before + 1);
        auto *held = finished.at(0).at(0).value<MapFileObject *>();
        QCOMPARE(finished.at(1).at(0).value<MapFileObject *>(), held);
        QCOMPARE(maps->at(0), held);
        QCOMPARE(maps->selectedIndex(), 0);
        QList<MapFileObject *> stored;
        handler().getDatabaseManager()->getMaps(stored, -1);
        QCOMPARE(stored.size(), before + 1);
        qDeleteAll(stored);
        stored.clear();
        handler().getDatabaseManager()->getMaps(stored, held->dbRowId());
        QCOMPARE(stored.size(), 1);
        if (!atOnce) {
            QCOMPARE(stored.first()->name(), QStringLiteral("My valley"));
            QCOMPARE(stored.first()->lastZoom(), 9.0f);
            QCOMPARE(stored.first()->preferedLanguage(), QStringLiteral("de"));
            if (!first.startsWith(QLatin1String("archive"))) {
                // What the file says is the second edition's.
                std::unique_ptr<MapFileObject> edition(MHMapsforge::createMapFileObject(east, m_settings->dataFolders()));
                QVERIFY(edition);
                QCOMPARE(held->boundingBox(), edition->boundingBox());
                QCOMPARE(stored.first()->filesize(), edition->filesize());
                QCOMPARE(stored.first()->timeModified(), edition->timeModified());
                QCOMPARE(readFile(m_settings->dataFolders().toFullPath(DataFolders::OfflineMaps,
                                                                       stored.first()->mapFilePath(), false)),
                         readFile(east));
            }
        }
        qDeleteAll(stored);
        QCOMPARE(filesListing(m_maps), mapsFolder);
    }

    /**
     * A file of a listed map's name arrives again: the user's file copied in
     * ("copy files") or unpacked from the user's archive, or a download
     * beside the program's file of that name; "same" when it holds the
     * listed file's bytes, else another edition; "held" while another
     * program (sqlite3) holds the database.
     */
    void aFileOfAListedNameIsThatMapOnlyWhenItIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("same");
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("newRows");
        QTest::addColumn<QStringList>("mapsFolder");
        QTest::newRow("copied in, the same bytes") << "file" << true << false << 1 << QStringList{"valley.map"};
        QTest::newRow("copied in, another file") << "file" << false << false << 2
                                                 << QStringList{"valley.map", "valley_0.map"};
        QTest::newRow("copied in, another file, the database held")
            << "file" << false << true << 1 << QStringList{"valley.map"};
        QTest::newRow("unpacked, the same bytes") << "zip" << true << false << 1 << QStringList{"valley.map"};
        QTest::newRow("unpacked, another file") << "zip" << false << false << 2
                                                << QStringList{"valley.map", "valley_0.map"};
        QTest::newRow("unpacked, another file, the database held")
            << "zip" << false << true << 1 << QStringList{"valley.map"};
        QTest::newRow("downloaded again beside its file, the database held")
            << "download" << false << true << 1 << QStringList{"valley.map"};
    }

    void aFileOfAListedNameIsThatMapOnlyWhenItIs()
    {
        QFETCH(QString, kind);
        QFETCH(bool, same);
        QFETCH(bool, held);
        QFETCH(int, newRows);
        QFETCH(QStringList, mapsFolder);
        m_settings->set_copyFilesAlwaysToLocalDirectory(kind == QLatin1String("file"));
        MapManagerObject *maps = handler().getMapManager();
        const int before = maps->count();
        const QString west = work(QStringLiteral("west-valley.map"));
        const QString east = work(QStringLiteral("east-valley.map"));
        QVERIFY(TileFileFixtures::writeCitySplit(west, east));
        const QString listed = m_maps + QStringLiteral("/valley.map");
        // Brings @p edition as "valley.map" in its own folder @p folder, as @p kind says.
        const auto arrive = [&](const QString &edition, const QString &folder) {
            if (kind == QLatin1String("download")) {
                const QString path = m_maps + QLatin1Char('/') + folder + QStringLiteral(".map");
                QVERIFY(QFile::copy(edition, path));
                handler().importDownloadedOfflineMap(path, downloadOf(QStringLiteral("valley.map"), m_maps));
                return;
            }
            const QString content = work(kind + QLatin1Char('-') + folder);
            QVERIFY(emptyFolder(content));
            QVERIFY(QFile::copy(edition, content + QStringLiteral("/valley.map")));
            QString chosen = content + QStringLiteral("/valley.map");
            if (kind == QLatin1String("zip")) {
                chosen = work(folder + QStringLiteral(".zip"));
                QFile::remove(chosen);
                QVERIFY(zipFolder(QStringLiteral(PYTHON3_PROGRAM), content, chosen));
            }
            handler().openOfflineMapImport(chosen);
        };
        QSignalSpy finished(&handler(), &GlobalMapHandler::offlineMapImportFinished);
        QSignalSpy failed(&handler(), &GlobalMapHandler::offlineMapImportFailed);

        CHECKED(arrive(west, QStringLiteral("valley")));
        CHECKED(waitForImports());
        QCOMPARE(finished.count(), 1);
        MapFileObject *first = maps->at(0);
        QCOMPARE(first->mapFilePath(), QStringLiteral("valley.map"));
        const qlonglong westSize = first->filesize();
        {
            std::unique_ptr<HeldDatabase> holder;
            if (held) {
                holder = std::make_unique<HeldDatabase>(handler().getDatabaseManager()->databaseFilePath());
                QVERIFY(holder->isHeld());
            }
            CHECKED(arrive(same ? west : east, QStringLiteral("valley_0")));
            CHECKED(waitForImports());
        }
        QCOMPARE(finished.count() + failed.count(), 2);
        QCOMPARE(failed.count(), held ? 1 : 0);
        if (held)
            QVERIFY2(failed.first().first().toString().contains(QLatin1String("was not imported.")),
                     qPrintable(failed.first().first().toString()));
        QCOMPARE(maps->count(), before + newRows);
        QCOMPARE(filesListing(m_maps), mapsFolder);
        // The listed map's file and row as they were; another edition, when it stays, is a map of its own.
        QCOMPARE(readFile(listed), readFile(west));
        QList<MapFileObject *> stored;
        handler().getDatabaseManager()->getMaps(stored, first->dbRowId());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->mapFilePath(), QStringLiteral("valley.map"));
        QCOMPARE(stored.first()->filesize(), westSize);
        QCOMPARE(first->filesize(), westSize);
        qDeleteAll(stored);
        if (newRows == 2) {
            QVERIFY(maps->at(0) != first);
            QCOMPARE(maps->at(0)->mapFilePath(), QStringLiteral("valley_0.map"));
            QCOMPARE(readFile(m_maps + QStringLiteral("/valley_0.map")), readFile(east));
        } else if (!held) {
            QCOMPARE(finished.at(1).first().value<MapFileObject *>(), first);
        }
    }

    /**
     * The offline maps folder holds town.map and town_0.map, maps of other
     * bytes imported with "copy files"; then a third town.map arrives, as
     * "arrivals" say, one after the other: "file" the user's file copied in,
     * "zip" an archive of the user's holding its bytes, "held" the file while
     * another program (sqlite3) holds the database. The first becomes
     * town_1.map with a row of its own; each later one is that map again,
     * found under the name's free variant: no second copy, no second row.
     * "usersVariant" puts a file of the user's with those bytes under
     * town_1.map first: no copy of the program's, it stays as it is, and the
     * arrivals are one map on town_2.map.
     */
    void aCopyTheProgramMadeIsThatMapAgain_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<bool>("usersVariant");
        QTest::newRow("the same file chosen again") << QStringList{"file", "file", "file"} << false;
        QTest::newRow("then a zip of its bytes") << QStringList{"file", "zip", "zip"} << false;
        QTest::newRow("first from a zip, then the file") << QStringList{"zip", "file", "zip"} << false;
        QTest::newRow("again while the database is held") << QStringList{"file", "held", "file"} << false;
        QTest::newRow("beside the user's file of a variant's name") << QStringList{"file", "zip", "file"} << true;
    }

    void aCopyTheProgramMadeIsThatMapAgain()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(bool, usersVariant);
        m_settings->set_copyFilesAlwaysToLocalDirectory(true);
        MapManagerObject *maps = handler().getMapManager();
        // Three maps of one name in folders of the user's: the city, its west half, its east half.
        QStringList sources;
        for (const QString &folder : {QStringLiteral("src0"), QStringLiteral("src1"), QStringLiteral("src2")}) {
            QVERIFY(emptyFolder(work(folder)));
            sources << work(folder) + QStringLiteral("/town.map");
        }
        QVERIFY(TileFileFixtures::writeCity(sources.at(0)));
        QVERIFY(TileFileFixtures::writeCitySplit(sources.at(1), sources.at(2)));
        const QString zip = work(QStringLiteral("src2.zip"));
        QFile::remove(zip);
        QVERIFY(zipFolder(QStringLiteral(PYTHON3_PROGRAM), work(QStringLiteral("src2")), zip));
        QString error;
        CHECKED_INIT(MapFileObject *imported0, importMap(sources.at(0), &error));
        QVERIFY2(imported0, qPrintable(error));
        CHECKED_INIT(MapFileObject *imported1, importMap(sources.at(1), &error));
        QVERIFY2(imported1, qPrintable(error));
        QCOMPARE(filesListing(m_maps), (QStringList{"town.map", "town_0.map"}));
        const QString usersFile = m_maps + QStringLiteral("/town_1.map");
        if (usersVariant)
            QVERIFY(QFile::copy(sources.at(2), usersFile));
        const QString copy = m_maps + (usersVariant ? QStringLiteral("/town_2.map") : QStringLiteral("/town_1.map"));
        const int before = maps->count();

        MapFileObject *town = nullptr;
        for (const QString &arrival : arrivals) {
            std::unique_ptr<HeldDatabase> holder;
            if (arrival == QLatin1String("held")) {
                holder = std::make_unique<HeldDatabase>(handler().getDatabaseManager()->databaseFilePath());
                QVERIFY(holder->isHeld());
            }
            CHECKED_INIT(MapFileObject * map, importMap(arrival == QLatin1String("zip") ? zip : sources.at(2), &error));
            holder.reset();
            if (arrival == QLatin1String("held")) {
                QVERIFY(!map);
                QVERIFY2(error.contains(QLatin1String("was not imported.")), qPrintable(error));
            } else {
                QVERIFY2(map, qPrintable(arrival + ": " + error));
                if (!town)
                    town = map;
                QCOMPARE(map, town);
            }
            QCOMPARE(maps->count(), before + 1);
            QCOMPARE(town->mapFilePath(), QFileInfo(copy).fileName());
            QStringList folder{"town.map", "town_0.map", "town_1.map"};
            if (usersVariant)
                folder << QStringLiteral("town_2.map");
            QCOMPARE(filesListing(m_maps), folder);
        }
        // One row on the copy, which holds the arrivals' bytes; the user's file as it was, no copy of the
        // program's.
        QCOMPARE(readFile(copy), readFile(sources.at(2)));
        QVERIFY(PendingFiles::isPlaced(copy));
        QList<MapFileObject *> stored;
        handler().getDatabaseManager()->getMaps(stored, -1);
        QStringList rowFiles;
        for (const MapFileObject *row : qAsConst(stored)) {
            if (row->mapFilePath().startsWith(QLatin1String("town")))
                rowFiles << row->mapFilePath();
        }
        qDeleteAll(stored);
        rowFiles.sort();
        QCOMPARE(rowFiles, (QStringList{"town.map", "town_0.map", QFileInfo(copy).fileName()}));
        if (usersVariant) {
            QCOMPARE(readFile(usersFile), readFile(sources.at(2)));
            QVERIFY(!PendingFiles::isPlaced(usersFile));
        }
    }

    void aZipInTheMapsFolderGoesOnlyWhenDownloaded_data()
    {
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QStringList>("mapsFolder");
        QTest::newRow("the user's, imported") << "map.zip" << false << QStringList{"city.map", "download.zip"};
        QTest::newRow("the user's, failed") << "text.zip" << false << QStringList{"download.zip"};
        QTest::newRow("downloaded, imported") << "map.zip" << true << QStringList{"city.map"};
        QTest::newRow("downloaded, failed") << "text.zip" << true << QStringList();
    }

    void aZipInTheMapsFolderGoesOnlyWhenDownloaded()
    {
        QFETCH(QString, archiveName);
        QFETCH(bool, downloaded);
        QFETCH(QStringList, mapsFolder);
        const QString zip = m_maps + QStringLiteral("/download.zip");
        QVERIFY(QFile::copy(archive(archiveName), zip));
        if (downloaded) {
            handler().importDownloadedOfflineMap(zip, downloadOf(QStringLiteral("download.zip"), QString()));
            CHECKED(waitForImports());
        } else {
            QString error;
            CHECKED(importMap(zip, &error));
        }
        QCOMPARE(filesListing(m_maps), mapsFolder);
    }

    void downloadedFileGoesWhenItFails()
    {
        const QString file = prepare(QStringLiteral("maps:broken-download.map"));
        QSignalSpy failed(&handler(), &GlobalMapHandler::offlineMapImportFailed);
        handler().importDownloadedOfflineMap(file, downloadOf(QStringLiteral("broken-download.map"), QString()));
        CHECKED(waitForImports());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(filesListing(m_maps), QStringList());
    }

    void overlappingImportsAreAllListed()
    {
        m_settings->set_copyFilesAlwaysToLocalDirectory(true);
        QSignalSpy finished(&handler(), &GlobalMapHandler::offlineMapImportFinished);
        QSignalSpy indicator(&handler(), &GlobalMapHandler::showProgressIndicatorChanged);
        const int before = handler().getMapManager()->count();
        handler().openOfflineMapImport(archive(QStringLiteral("map.zip")));
        handler().openOfflineMapImport(prepare(QStringLiteral("file:gdal.mbtiles")));
        handler().openOfflineMapImport(archive(QStringLiteral("two-maps.zip")));
        CHECKED(waitForImports());
        QCOMPARE(finished.count(), 3);
        QCOMPARE(handler().getMapManager()->count(), before + 3);
        // On once, off once: the indicator stays until the last import ends.
        QCOMPARE(indicator.count(), 2);
        QCOMPARE(filesListing(m_maps), QStringList({"city.map", "first.map", "gdal.mbtiles"}));
        QStringList stored;
        for (int row = 0; row < 3; ++row)
            stored << handler().getMapManager()->at(row)->mapFilePath();
        stored.sort();
        QCOMPARE(stored, filesListing(m_maps));
    }

    /**
     * Imports handed over together take turns, whatever their kind: while
     * the GUI thread has not taken the end of the first one, the next ones
     * have not begun; then each runs in turn and all are listed.
     */
    void importsTakeTurns()
    {
        QSignalSpy maps(&handler(), &GlobalMapHandler::offlineMapImportFinished);
        QSignalSpy styles(&handler(), &GlobalMapHandler::mapStylesImported);
        handler().openOfflineMapImport(archive(QStringLiteral("map.zip")));
        handler().importMapStyle(archive(QStringLiteral("style.zip")));
        handler().openOfflineMapImport(archive(QStringLiteral("two-maps.zip")));
        // No event is taken meanwhile: the first import's end waits, and the turns after it with it.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(BusyMachine::TimeoutMs));
        // The first map waits for its row noted; nothing else has arrived.
        QStringList arrived = filesListing(m_maps) + filesListing(m_styles);
        arrived.erase(std::remove_if(arrived.begin(), arrived.end(),
                                     [](const QString &entry) { return PendingFiles::isNoteName(entry); }),
                      arrived.end());
        QVERIFY2(arrived == QStringList{"city.map"},
                 qPrintable(QStringLiteral("imports ran at once, not in turn: ") + arrived.join(QLatin1String(", "))));
        CHECKED(waitForImports());
        QCOMPARE(maps.count(), 2);
        QCOMPARE(styles.count(), 1);
        QCOMPARE(filesListing(m_maps), QStringList({"city.map", "first.map"}));
        QCOMPARE(styleFolders().size(), 1);
    }

    void importsStyles()
    {
        QString error;
        CHECKED_INIT(QList<MapStyleObject *> styles, importStyle(archive(QStringLiteral("style.zip")), &error));
        QCOMPARE(error, QString());
        QCOMPARE(styles.size(), 1);
        const QStringList folders = styleFolders();
        QCOMPARE(folders.size(), 1);
        QVERIFY2(randomFolder.match(folders.first()).hasMatch(), qPrintable(folders.first()));
        QCOMPARE(styles.first()->filename(), folders.first() + QStringLiteral("/style/theme.xml"));
        QCOMPARE(styles.first()->name(), QStringLiteral("theme"));
        QVERIFY(styles.first()->dbRowId() > 0);
        QVERIFY(QFile::exists(m_styles + QLatin1Char('/') + folders.first() + QStringLiteral("/style/symbols/peak.png")));

        // Two themes: both below one new folder, the second of the walk first and selected.
      CHECKED_INIT(  styles, importStyle(archive(QStringLiteral("two-themes.zip")), &error));
        QCOMPARE(styles.size(), 2);
        QCOMPARE(handler().getStyleManager()->selectedIndex(), 0);
        QCOMPARE(styles.at(0)->filename().section(QLatin1Char('/'), 0, 0),
                 styles.at(1)->filename().section(QLatin1Char('/'), 0, 0));
        QStringList names{styles.at(0)->name(), styles.at(1)->name()};
        names.sort();
        QCOMPARE(names, QStringList({"first", "second"}));

        // A theme on its own is used where it lies.
        const QString theme = work(QStringLiteral("alone.xml"));
        QVERIFY(writeFile(theme, "<rendertheme/>"));
      CHECKED_INIT(  styles, importStyle(theme, &error));
        QCOMPARE(styles.size(), 1);
        QCOMPARE(styles.first()->filename(), theme);
        QCOMPARE(styleFolders().size(), 2);
    }

    void symbolsWithoutThemeLeaveNothing()
    {
        QString error;
        const QString zip = archive(QStringLiteral("symbols-only.zip"));
        CHECKED_INIT(const QList<MapStyleObject *> styles, importStyle(zip, &error));
        QVERIFY(styles.isEmpty());
        QCOMPARE(error, extractionFailed.arg(zip));
        QCOMPARE(filesListing(m_styles), QStringList());
    }

    /**
     * An archive that arrives twice, the same bytes at once, is one style in
     * one folder, and the row keeps its settings. Another archive whose theme
     * lies at the same path in it is another style in a folder of its own:
     * the first archive's files stay as they were. A theme used where it
     * lies, imported twice, is one style too.
     */
    void aThemeTheLibraryHoldsKeepsItsRow()
    {
        MapStyleManagerObject *styles = handler().getStyleManager();
        const int before = styles->count();
        QSignalSpy imported(&handler(), &GlobalMapHandler::mapStylesImported);
        handler().importMapStyle(archive(QStringLiteral("style.zip")));
        handler().importMapStyle(archive(QStringLiteral("style.zip")));
        CHECKED(waitForImports());
        QCOMPARE(imported.count(), 2);
        QCOMPARE(styles->count(), before + 1);
        QCOMPARE(styleFolders().size(), 1);
        MapStyleObject *held = styles->at(0);
        const QString folder = m_styles + QLatin1Char('/') + styleFolders().first();
        QCOMPARE(held->filename(), styleFolders().first() + QStringLiteral("/style/theme.xml"));
        held->set_name(QStringLiteral("My style"));
        held->set_flags(QStringLiteral("summer"));
        handler().getDatabaseManager()->addMapStyle(held);

        // Another archive of a theme at the same path: another theme text, another symbol.
        const QByteArray firstTheme = readFile(folder + QStringLiteral("/style/theme.xml"));
        const QString edition = work(QStringLiteral("style-edition"));
        QVERIFY(writeFile(edition + QStringLiteral("/style/theme.xml"), "<rendertheme version=\"5\"/>"));
        QVERIFY(writeFile(edition + QStringLiteral("/style/symbols/hut.png"), readFile(folder + QStringLiteral("/style/symbols/peak.png"))));
        QVERIFY(zipFolder(QStringLiteral(PYTHON3_PROGRAM), edition, work(QStringLiteral("style-edition.zip"))));
        QString error;
        CHECKED(importStyle(work(QStringLiteral("style-edition.zip")), &error));
        QCOMPARE(error, QString());
        QCOMPARE(styles->count(), before + 2);
        QVERIFY(styles->at(0) != held);
        QCOMPARE(styleFolders().size(), 2);
        QVERIFY(styles->at(0)->filename().section(QLatin1Char('/'), 0, 0) != held->filename().section(QLatin1Char('/'), 0, 0));
        QCOMPARE(readFile(folder + QStringLiteral("/style/theme.xml")), firstTheme);
        QVERIFY(!QFile::exists(folder + QStringLiteral("/style/symbols/hut.png")));
        QVERIFY(QFile::exists(folder + QStringLiteral("/style/symbols/peak.png")));
        QList<MapStyleObject *> stored;
        handler().getDatabaseManager()->getMapStyles(stored, held->dbRowId());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->name(), QStringLiteral("My style"));
        QCOMPARE(stored.first()->flags(), QStringLiteral("summer"));
        qDeleteAll(stored);

        // A theme where it lies, twice: one row.
        const QString theme = work(QStringLiteral("alone.xml"));
        QVERIFY(writeFile(theme, "<rendertheme/>"));
        CHECKED(importStyle(theme, &error));
        MapStyleObject *alone = styles->at(0);
        QCOMPARE(alone->filename(), theme);
        styles->move(0, styles->count() - 1);
        CHECKED(importStyle(theme, &error));
        QCOMPARE(styles->count(), before + 3);
        QCOMPARE(styles->at(0), alone);
        QCOMPARE(styles->selectedIndex(), 0);
    }

    void styleImportUnderWayAtTheEnd_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("the database free") << false;
        QTest::newRow("the database held beyond the end's time") << true;
    }

    /**
     * An archive whose import runs when the program ends is taken in by the
     * end: the next start lists its style. When another program holds the
     * database to the end, it is no style, and none of its files stay.
     */
    void styleImportUnderWayAtTheEnd()
    {
        QFETCH(bool, held);
        const LockWaitsForTest waits(std::chrono::seconds(1), std::chrono::seconds(3));
        const int before = handler().getStyleManager()->count();
        const QStringList filesBefore = filesListing(m_styles);
        std::unique_ptr<HeldDatabase> holder;
        if (held) {
            holder = std::make_unique<HeldDatabase>(handler().getDatabaseManager()->databaseFilePath());
            QVERIFY(holder->isHeld());
        }
        handler().importMapStyle(archive(QStringLiteral("style.zip")));
        // The end waits for the job and takes in its result.
        m_app.reset();
        holder.reset();
        m_app.reset(new MapHandlerFixture);
        if (held) {
            QCOMPARE(filesListing(m_styles), filesBefore);
            QCOMPARE(handler().getStyleManager()->count(), before);
        } else {
            QVERIFY(filesListing(m_styles) != filesBefore);
            QVERIFY(handler().getStyleManager()->count() > before);
        }
    }

    /// What an unpacking of a map or an overlay left when the program ended goes at the next start, and nothing else.
    void unpackingCutShortLeavesNothing()
    {
        const QString overlays = m_settings->dataFolders().folder(DataFolders::OfflineOverlays);
        m_app.reset();
        for (const QString &folder : {m_maps, overlays}) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/.import-0123456789abcdef")));
            QVERIFY(writeFile(folder + QStringLiteral("/.import-0123456789abcdef/half.map"), "half"));
            QVERIFY(writeFile(folder + QStringLiteral("/.kept"), "not ours to remove"));
            // A folder of the user's whose name begins like a staging folder's.
            QVERIFY(writeFile(folder + QStringLiteral("/.import-photos/mine.map"), "not ours to remove"));
        }
        m_app.reset(new MapHandlerFixture);
        QCOMPARE(filesListing(m_maps), (QStringList{".import-photos/", ".import-photos/mine.map", ".kept"}));
        QCOMPARE(filesListing(overlays), (QStringList{".import-photos/", ".import-photos/mine.map", ".kept"}));
        for (const QString &folder : {m_maps, overlays}) {
            QVERIFY(QFile::remove(folder + QStringLiteral("/.kept")));
            QVERIFY(QDir(folder + QStringLiteral("/.import-photos")).removeRecursively());
        }
    }

    void hostileArchives_data()
    {
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<bool>("refused"); // else only the bad entry is lost

        QTest::newRow("map: ../ name") << "hostile-dotdot-map.zip" << false;
        QTest::newRow("style: ../ name") << "hostile-dotdot-style.zip" << false;
        QTest::newRow("map: absolute name") << "hostile-absolute-map.zip" << false;
        QTest::newRow("style: absolute name") << "hostile-absolute-style.zip" << false;
        QTest::newRow("map: backslash name") << "hostile-backslash-map.zip" << false;
        QTest::newRow("style: backslash name") << "hostile-backslash-style.zip" << false;
        QTest::newRow("map: link to a file outside") << "hostile-link-map.zip" << false;
        QTest::newRow("style: link to a file outside") << "hostile-link-style.zip" << false;
        QTest::newRow("style: link to a folder outside") << "hostile-linkfolder-style.zip" << false;
        QTest::newRow("map: declares 2^40 bytes") << "hostile-declared-terabyte-map.zip" << true;
        QTest::newRow("style: declares 2^40 bytes") << "hostile-declared-terabyte-style.zip" << true;
        QTest::newRow("map: inflates past its size") << "hostile-overrun-map.zip" << false;
        QTest::newRow("style: inflates past its size") << "hostile-overrun-style.zip" << false;
        QTest::newRow("style: 1 GiB of zeros") << "hostile-zeros-style.zip" << true;
        QTest::newRow("map: 20,000 files") << "hostile-many-map.zip" << false;
        QTest::newRow("style: 20,000 files") << "hostile-many-style.zip" << true;
    }

    void hostileArchives()
    {
        QFETCH(QString, archiveName);
        QFETCH(bool, refused);
        const QString zip = archive(archiveName);
        QString error;
        if (archiveName.endsWith(QLatin1String("-map.zip"))) {
            CHECKED_INIT(MapFileObject *map, importMap(zip, &error));
            QCOMPARE(error, refused ? extractionFailed.arg(zip) : QString());
            QCOMPARE(filesListing(m_maps), refused ? QStringList() : QStringList{"good.map"});
            QCOMPARE(map != nullptr, !refused);
            return;
        }
        CHECKED_INIT(const QList<MapStyleObject *> styles, importStyle(zip, &error));
        QCOMPARE(error, refused ? extractionFailed.arg(zip) : QString());
        QCOMPARE(styles.size(), refused ? 0 : 1);
        if (refused) {
            QCOMPARE(filesListing(m_styles), QStringList());
            return;
        }
        const QString folder = styleFolders().value(0);
        QStringList expected{folder + "/", folder + "/style/", folder + "/style/symbols/",
                             folder + "/style/symbols/peak.png", folder + "/style/theme.xml"};
        if (archiveName.contains(QLatin1String("linkfolder")))
            expected << folder + "/style/out/" << folder + "/style/out/evil.png";
        expected.sort();
        QCOMPARE(filesListing(m_styles), expected);
    }

    /// The database refuses the record: the user is told why, and the extracted map goes.
    void failedStoreRemovesThePlacedFile()
    {
        const QString database = handler().getDatabaseManager()->databaseFilePath();
        QCOMPARE(QProcess::execute(QStringLiteral(SQLITE3_PROGRAM), {database, QStringLiteral("DROP TABLE MAPS;")}), 0);
        const int before = handler().getMapManager()->count();
        QString error;
        CHECKED_INIT(const MapFileObject *map, importMap(archive(QStringLiteral("map.zip")), &error));
        QVERIFY(!map);
        // Named as the user chose it: the archive, not the map unpacked from it.
        QCOMPARE(error, QStringLiteral("The map \"%1\" was not imported. The database could not be written: "
                                       "another program may be using it.")
                            .arg(archive(QStringLiteral("map.zip"))));
        QCOMPARE(filesListing(m_maps), QStringList());
        QCOMPARE(handler().getMapManager()->count(), before);
    }

    /// A file whose queries never end: the import ends with the user's message after the time limit.
    void endlessMapFileEndsWithAnError()
    {
        const QString file = work(QStringLiteral("endless.mbtiles"));
        QVERIFY(TileFileFixtures::writeEndlessMBTiles(file));
        QSignalSpy failed(&handler(), &GlobalMapHandler::offlineMapImportFailed);
        const int before = handler().getMapManager()->count();
        ThreadSafeMessages messages;
        handler().openOfflineMapImport(file);
        QVERIFY(handler().showProgressIndicator());
        QCOMPARE(handler().progressIndicatorText(), QStringLiteral("Importing map..."));
        CHECKED(waitForImports());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), formatFailed.arg(file));
        QCOMPARE(messages.count(QStringLiteral("Exception Occured in MHSQLiteMaps: interrupted: the statement took "
                                               "longer than 30000 ms")),
                 1);
        QCOMPARE(handler().getMapManager()->count(), before);
        QVERIFY(QFile::exists(file));
    }

    void fifoNamedLikeAMapIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("error");
        const QString copyFailed = QStringLiteral("Error copying file '%1'. Make sure that the file exists and that "
                                                  "there is sufficient free disk space.");
        QTest::newRow("MBTiles in place") << "fifo.mbtiles" << false << formatFailed;
        QTest::newRow("Locus in place") << "fifo.sqlitedb" << false << formatFailed;
        QTest::newRow("map in place") << "fifo.map" << false << formatFailed;
        QTest::newRow("MBTiles copied") << "fifo.mbtiles" << true << copyFailed;
        QTest::newRow("zip") << "fifo.zip" << false << extractionFailed;
    }

    void fifoNamedLikeAMapIsRefusedAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(bool, copy);
        QFETCH(QString, error);
        const FifoFile fifo(work(name));
        QVERIFY(fifo.isValid());
        m_settings->set_copyFilesAlwaysToLocalDirectory(copy);
        ThreadSafeMessages messages;
        QElapsedTimer timer;
        timer.start();
        QString message;
        CHECKED_INIT(const MapFileObject *map, importMap(fifo.path(), &message));
        QVERIFY(!map);
        QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(message, error.arg(fifo.path()));
        QCOMPARE(filesListing(m_maps), QStringList());
    }

    /// The map-side 1 GiB entry is unpacked (maps may be that large) and refused by the map handler.
    void zerosMapIsRemoved()
    {
        const QString zip = archive(QStringLiteral("hostile-zeros-map.zip"));
        QString error;
        CHECKED_INIT(const MapFileObject *map, importMap(zip, &error));
        QVERIFY(!map);
        QCOMPARE(error, formatFailed.arg(zip));
        QCOMPARE(filesListing(m_maps), QStringList());
    }
};

QTEST_MAIN(TestLibraryImports)
#include "tst_libraryimports.moc"
