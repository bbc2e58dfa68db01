// Offline maps in a QML Map on the plugin, on screen under Xvfb: the city's
// Mapsforge map as the mapsforge-render tool draws it, also from the city
// split over a two-file multi-map and in another style; a missing map file;
// and MBTiles (from GDAL and in view form) and Locus tiles in place.

#include "BusyMachine.h"
#include "MapViewTestSupport.h"
#include "TileFileFixtures.h"

#include <GlobalSettings.h>
#include <MapFileObject.h>
#include <MapStyleObject.h>

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtLocation/private/qgeotilefetcher_p.h>
#include <QtPlugin>
#include <QtTest>

#include <memory>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MapViewTestSupport;
using namespace TileFileFixtures;

namespace {

/// A record of the offline map file at @p path.
std::unique_ptr<MapFileObject> offlineRecord(qlonglong id, MapFileObject::MapType type, const QString &path)
{
    auto map = std::make_unique<MapFileObject>(id, type);
    map->set_name(QStringLiteral("Offline map %1").arg(id));
    map->set_mapFilePath(path);
    return map;
}

/// The 2 × 2 block in the middle of the city at zoom 16: its top left tile.
QPair<int, int> cityBlock()
{
    const QVector<QPair<int, int>> tiles = cityTiles(16);
    return tiles.at(tiles.size() / 2);
}

/// @p image drawn over the map's black background.
QImage overBlack(const QImage &image)
{
    QImage result(image.size(), QImage::Format_ARGB32);
    result.fill(Qt::black);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    return result;
}

} // namespace

class TestOfflineMapView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PluginTestSupport::EngineCatcher m_catcher;
    GlobalSettings *m_settings = nullptr;
    std::unique_ptr<MapStyleObject> m_builtIn;
    QImage m_renderedCity;
    QString m_gdal;
    QVector<StoredTile> m_gdalTiles;

    /// Waits until the grab of @p view stays within @p tolerance of @p expected; the last grab.
    QImage waitForImage(QQuickView &view, const QString &name, const QImage &expected, double share)
    {
        QImage grab;
        if (!QTest::qWaitFor([&] {
                grab = grabMap(view, name);
                return differingShare(grab, expected, 24) < share;
            }, BusyMachine::TimeoutMs))
            qWarning("%s: no grab within the tolerance; the last one is checked", qPrintable(name));
        return grab;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(PluginTestSupport::plantQtLocationSentinel());
        m_settings = GlobalSettings::getInstance();
        QCOMPARE(m_settings->tileSize(), tileSide);
        qApp->installEventFilter(&m_catcher);
        m_builtIn.reset(MapStyleObject::getDefaultMapsforgeStyle());
        QVERIFY(writeCity(m_dir.filePath(QStringLiteral("city.map"))));
        QVERIFY(writeCitySplit(m_dir.filePath(QStringLiteral("west.map")), m_dir.filePath(QStringLiteral("east.map"))));

        // The same four tiles from the command-line renderer, an independent drawing.
        const QPair<int, int> block = cityBlock();
        const QString rendered = m_dir.filePath(QStringLiteral("rendered.png"));
        QProcess render;
        render.start(QStringLiteral(MAPSFORGE_RENDER),
                     {m_dir.filePath(QStringLiteral("city.map")), QStringLiteral("builtin"), QStringLiteral("16"),
                      QStringLiteral("%1:%2").arg(block.first).arg(block.first + 1),
                      QStringLiteral("%1:%2").arg(block.second).arg(block.second + 1), rendered});
        QVERIFY(render.waitForFinished(2 * BusyMachine::TimeoutMs));
        QCOMPARE(render.exitCode(), 0);
        m_renderedCity = QImage(rendered).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(m_renderedCity.size(), QSize(2 * tileSide, 2 * tileSide));

        QString error;
        m_gdal = writeGdalMBTiles(m_dir.path(), QStringLiteral("grid"), &error);
        QVERIFY2(!m_gdal.isEmpty(), qPrintable(error));
        m_gdalTiles = readMBTiles(m_gdal);
        QVERIFY(!m_gdalTiles.isEmpty());
    }

    void cleanupTestCase()
    {
        qApp->removeEventFilter(&m_catcher);
        QVERIFY(PluginTestSupport::qtLocationSentinelSurvived());
    }

    void mapsforgeCityAsTheRendererDrawsIt()
    {
        auto city = offlineRecord(1, MapFileObject::MapType_Mapsforge, m_dir.filePath(QStringLiteral("city.map")));
        auto west = offlineRecord(3, MapFileObject::MapType_Mapsforge, m_dir.filePath(QStringLiteral("west.map")));
        auto east = offlineRecord(12, MapFileObject::MapType_Mapsforge, m_dir.filePath(QStringLiteral("east.map")));
        auto multiMap = offlineRecord(20, MapFileObject::MapType_MapsforgeMultimap, QStringLiteral("12,3"));
        const QList<MapFileObject *> allMaps = {city.get(), west.get(), east.get(), multiMap.get()};

        // Each in a window of its own, so that every tile on screen is drawn for it.
        for (MapFileObject *map : {city.get(), multiMap.get()}) {
            Engine *engine = nullptr;
            std::unique_ptr<QQuickView> view = openMapWindow(m_catcher, &engine);
            QVERIFY(view);
            QSignalSpy errors(engine, &Engine::mapError);
            showTileBlock(*view, 16, cityBlock().first, cityBlock().second);
            engine->switchMap(map, m_builtIn.get(), allMaps);
            // Labels near tile borders may follow the order in which the map asks for tiles.
            const QString name = map == city.get() ? QStringLiteral("offline-city") : QStringLiteral("offline-city-multimap");
            const QImage shown = waitForImage(*view, name, m_renderedCity, 0.03);
            QVERIFY2(differingShare(shown, m_renderedCity, 24) < 0.03,
                     qPrintable(QString::number(differingShare(shown, m_renderedCity, 24))));
            for (int index = 0; index < 4; ++index)
                QVERIFY(!isUniform(tileOf(shown, index % 2, index / 2)));
            QCOMPARE(errors.count(), 0);
            if (map == city.get())
                continue;
            // The built-in theme's simple layer leaves out most of the city.
            MapStyleObject simple(2, m_builtIn->filename(), 0, MapFileObject::MapType_Mapsforge, QStringLiteral("simple"),
                                  QStringLiteral("simple"));
            engine->switchStyle(&simple);
            const auto restyledEverywhere = [&](const QImage &grab) {
                for (int index = 0; index < 4; ++index) {
                    const QImage tile = tileOf(grab, index % 2, index / 2);
                    if (isUniform(tile) || differingShare(tile, tileOf(m_renderedCity, index % 2, index / 2), 24) < 0.05)
                        return false;
                }
                return true;
            };
            QVERIFY(QTest::qWaitFor(
                [&] { return restyledEverywhere(grabMap(*view, QStringLiteral("offline-city-restyled"))); },
                BusyMachine::TimeoutMs));
            QCOMPARE(errors.count(), 0);
        }
    }

    void missingMapFileGivesOneErrorAndErrorReplies()
    {
        const QString missing = m_dir.filePath(QStringLiteral("gone.map"));
        auto gone = offlineRecord(30, MapFileObject::MapType_Mapsforge, missing);
        Engine *engine = nullptr;
        std::unique_ptr<QQuickView> view = openMapWindow(m_catcher, &engine);
        QVERIFY(view);
        QSignalSpy errors(engine, &Engine::mapError);
        QSignalSpy tileErrors(engine->tileFetcher(), &QGeoTileFetcher::tileError);
        QSignalSpy tilesDone(engine->tileFetcher(), &QGeoTileFetcher::tileFinished);
        showTileBlock(*view, 16, cityBlock().first, cityBlock().second);
        engine->switchMap(gone.get(), m_builtIn.get(), {gone.get()});

        QTRY_VERIFY_WITH_TIMEOUT(tileErrors.count() >= 4, BusyMachine::TimeoutMs);
        // Panning asks for further tiles, which fail without a second message.
        showTileBlock(*view, 16, cityBlock().first + 2, cityBlock().second);
        QTRY_VERIFY_WITH_TIMEOUT(tileErrors.count() >= 8, BusyMachine::TimeoutMs);
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().contains(missing));
        QCOMPARE(tilesDone.count(), 0);
        for (const QList<QVariant> &error : qAsConst(tileErrors))
            QVERIFY(!error.at(1).toString().isEmpty());
        grabMap(*view, QStringLiteral("offline-missing-file"));
    }

    void rasterTilesInPlace_data()
    {
        QTest::addColumn<MapFileObject::MapType>("type");
        QTest::addColumn<QString>("form");
        QTest::newRow("GDAL MBTiles") << MapFileObject::MapType_Sqlite_MBTiles << "gdal";
        QTest::newRow("view form MBTiles") << MapFileObject::MapType_Sqlite_MBTiles << "view";
        QTest::newRow("Locus") << MapFileObject::MapType_Sqlite_Locus << "locus";
    }

    void rasterTilesInPlace()
    {
        QFETCH(MapFileObject::MapType, type);
        QFETCH(QString, form);
        const QVector<StoredTile> &stored = m_gdalTiles;
        QString path = m_gdal;
        if (form == QLatin1String("view")) {
            path = m_dir.filePath(QStringLiteral("view form.mbtiles"));
            QVERIFY(writeViewFormMBTiles(path, stored, readMetadata(m_gdal)));
        } else if (form == QLatin1String("locus")) {
            path = m_dir.filePath(QStringLiteral("grid.sqlitedb"));
            QVERIFY(writeLocus(path, asLocusTiles(stored)));
        }

        // The block of stored tiles, with rows counted from the north as the map counts them.
        const int zoom = stored.first().zoom.toInt();
        int left = INT_MAX, right = 0, top = INT_MAX, bottom = 0;
        for (const StoredTile &tile : stored) {
            QCOMPARE(tile.zoom.toInt(), zoom);
            const int y = (1 << zoom) - 1 - tile.row.toInt();
            left = qMin(left, tile.column.toInt());
            right = qMax(right, tile.column.toInt());
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
        const int columns = right - left + 1;
        const int rows = bottom - top + 1;
        QVERIFY(rows >= 2);

        // Each tile as the sqlite3 program reads it from the file, in the file's own numbering.
        QVector<QImage> expected;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const int x = left + column;
                const int y = top + row;
                const QString sql = type == MapFileObject::MapType_Sqlite_Locus
                    ? QStringLiteral("SELECT hex(image) FROM tiles WHERE x=%1 AND y=%2 AND z=%3;")
                          .arg(x).arg(y).arg(17 - zoom)
                    : QStringLiteral("SELECT hex(tile_data) FROM tiles WHERE tile_column=%1 AND tile_row=%2 "
                                     "AND zoom_level=%3;")
                          .arg(x).arg((1 << zoom) - 1 - y).arg(zoom);
                const QImage tile = QImage::fromData(sqlite3Blob(path, sql));
                QVERIFY2(!tile.isNull(), qPrintable(sql));
                expected.append(overBlack(tile));
            }
        }
        // The rows differ, so a tile drawn in the wrong row would show.
        double rowDifference = 0;
        for (int column = 0; column < columns; ++column)
            rowDifference = qMax(rowDifference, differingShare(expected.at(column), expected.at(columns + column), 24));
        QVERIFY(rowDifference > 0.3);

        auto map = offlineRecord(40, type, path);
        Engine *engine = nullptr;
        std::unique_ptr<QQuickView> view =
            openMapWindow(m_catcher, &engine, QSize(columns * tileSide, rows * tileSide));
        QVERIFY(view);
        QSignalSpy errors(engine, &Engine::mapError);
        showTileBlock(*view, zoom, left, top);
        engine->switchMap(map.get(), nullptr, {map.get()});

        const QString name = QStringLiteral("offline-raster-") + form;
        double worst = 1;
        const auto inPlace = [&](const QImage &grab) {
            worst = 0;
            for (int index = 0; index < expected.size(); ++index)
                worst = qMax(worst, differingShare(tileOf(grab, index % columns, index / columns), expected.at(index), 24));
            // The map may draw the ramps' sharp edges half a pixel aside.
            return worst <= 0.05;
        };
        QVERIFY2(QTest::qWaitFor([&] { return inPlace(grabMap(*view, name)); },
                                 BusyMachine::TimeoutMs), qPrintable(QString::number(worst)));
        QCOMPARE(errors.count(), 0);
    }
};

QTEST_MAIN(TestOfflineMapView)
#include "tst_offlinemapview.moc"
