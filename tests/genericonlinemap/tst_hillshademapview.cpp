// A hillshade map in a QML Map on the plugin, on screen under Xvfb, over a
// cone written as a height file: each flank is shaded as the formula gives it
// for the cone's slope; flat ground shows the flat shade. The grab is kept in
// the test output folder.

#include "BusyMachine.h"
#include "HeightFiles.h"
#include "HillshadeTileMaker.h"
#include "MapViewTestSupport.h"

#include <GlobalSettings.h>
#include <MapFileObject.h>

#include <QTemporaryDir>
#include <QtPlugin>
#include <QtTest>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MapViewTestSupport;

namespace {

constexpr int zoom = 10;
/// The 2 × 2 block of tiles around the cone's top at (47.5, 11.5): its top left tile.
constexpr int blockX = 544;
constexpr int blockY = 357;
/// The cone: top at row and column 600, 1500 m above flat ground at 200 m, radius 200 samples.
constexpr int coneRadius = 200;
constexpr double coneRise = 1500;
constexpr double slopePerSample = coneRise / coneRadius;

/// Where (@p latitude, @p longitude) lies in the block's grab.
QPointF onScreen(double latitude, double longitude)
{
    const double tiles = std::ldexp(1.0, zoom);
    const double x = (longitude + 180) / 360 * tiles;
    const double lat = latitude * M_PI / 180;
    const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / M_PI) / 2 * tiles;
    return QPointF((x - blockX) * tileSide, (y - blockY) * tileSide);
}

/// The grey of white under black with the alpha @p shade.
int greyUnder(int shade)
{
    return 255 - shade;
}

} // namespace

class TestHillshadeMapView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    PluginTestSupport::EngineCatcher m_catcher;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(PluginTestSupport::plantQtLocationSentinel());
        GlobalSettings *settings = GlobalSettings::getInstance();
        QCOMPARE(settings->tileSize(), tileSide);
        settings->set_mapsforgeTileSize(tileSide);
        settings->set_elevationDataCachePath(m_folder.path());
        settings->set_hillshadingAutomaticDownload(false);
        // The smoothing divides by the kernel's own sum: uniform slopes keep their shade.
        settings->set_hillshadingFilterFactor(16);
        QVERIFY(HeightFiles::writeFile(m_folder.filePath(QStringLiteral("N47E011.hgt")),
                                       HeightFiles::grid(HeightFiles::cone(600, 600, coneRadius, 1500, 200))));
        // The ground around it, for the tiles in view and those the map fetches beside them.
        const QByteArray flat = HeightFiles::grid([](int, int) { return qint16(200); });
        for (const char *name : {"N46E010", "N46E011", "N46E012", "N47E010", "N47E012", "N48E010", "N48E011",
                                 "N48E012"})
            QVERIFY(HeightFiles::writeFile(m_folder.filePath(QLatin1String(name) + QStringLiteral(".hgt")), flat));
        qApp->installEventFilter(&m_catcher);
    }

    void cleanupTestCase()
    {
        qApp->removeEventFilter(&m_catcher);
        QVERIFY(PluginTestSupport::qtLocationSentinelSurvived());
    }

    void theConesFlanksAreShadedAsTheFormulaSays()
    {
        Engine *engine = nullptr;
        std::unique_ptr<QQuickView> view = openMapWindow(m_catcher, &engine);
        QVERIFY(view);
        mapItem(*view)->setProperty("color", QColor(Qt::white));
        showTileBlock(*view, zoom, blockX, blockY);
        MapFileObject hillshade(7, MapFileObject::MapType_Hillshader);
        engine->switchMap(&hillshade, nullptr, {});

        // The grid of a tile samples (T + 2) points along its edge; its
        // neighbours two samples apart lie so many height-file samples apart.
        const QGeoCoordinate tileNorthWest = tileCorner(zoom, blockX, blockY + 1);
        const QGeoCoordinate tileSouthEast = tileCorner(zoom, blockX + 1, blockY + 2);
        const double columnsApart = 2 * (tileSouthEast.longitude() - tileNorthWest.longitude()) / (tileSide + 2) * 1200;
        const double rowsApart = 2 * (tileNorthWest.latitude() - tileSouthEast.latitude()) / (tileSide + 2) * 1200;
        const float across = float(columnsApart * slopePerSample);
        const float along = float(rowsApart * slopePerSample);

        struct Probe
        {
            const char *flank;
            QPointF at;
            int shade;
            int tolerance = 4;
        };
        // Halfway down each flank, on the lines through the top.
        const double half = coneRadius / 2.0 / 1200;
        const Probe probes[] = {
            {"east", onScreen(47.5, 11.5 + half), HillshadeTileMaker::shadeValue(across, 0, 0, 0)},
            {"west", onScreen(47.5, 11.5 - half), HillshadeTileMaker::shadeValue(0, across, 0, 0)},
            {"south", onScreen(47.5 - half, 11.5), HillshadeTileMaker::shadeValue(0, 0, along, 0)},
            {"north", onScreen(47.5 + half, 11.5), HillshadeTileMaker::shadeValue(0, 0, 0, along)},
            // Flat ground in each of the four tiles: 250, told from a tile not drawn yet.
            {"flat north-west", onScreen(47.7, 11.3), HillshadeTileMaker::shadeValue(0, 0, 0, 0), 2},
            {"flat north-east", onScreen(47.7, 11.9), HillshadeTileMaker::shadeValue(0, 0, 0, 0), 2},
            {"flat south-west", onScreen(47.3, 11.3), HillshadeTileMaker::shadeValue(0, 0, 0, 0), 2},
            {"flat south-east", onScreen(47.3, 11.9), HillshadeTileMaker::shadeValue(0, 0, 0, 0), 2},
        };
        QVERIFY(probes[0].shade > 100);
        QCOMPARE(probes[1].shade, 1);

        QImage grab;
        const auto matches = [&] {
            grab = grabMap(*view, QStringLiteral("hillshade-cone"));
            for (const Probe &probe : probes) {
                const QColor colour = grab.pixelColor(probe.at.toPoint());
                if (std::abs(colour.red() - greyUnder(probe.shade)) > probe.tolerance)
                    return false;
            }
            return true;
        };
        if (!QTest::qWaitFor(matches, BusyMachine::TimeoutMs)) {
            for (const Probe &probe : probes) {
                qWarning("%s flank at %d,%d: grey %d, expected %d", probe.flank, probe.at.toPoint().x(),
                         probe.at.toPoint().y(), grab.pixelColor(probe.at.toPoint()).red(), greyUnder(probe.shade));
            }
            QFAIL("the flanks are not shaded as expected");
        }
    }
};

QTEST_MAIN(TestHillshadeMapView)
#include "tst_hillshademapview.moc"
