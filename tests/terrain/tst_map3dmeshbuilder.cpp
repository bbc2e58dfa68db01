// The 3D view's mesh from height files written by the test: the box around
// the visible region, clamped at the poles and at ±180°; world views and
// edges of the world naming only real height files, once in the log, and
// areas too wide for the view; the vertices, strip,
// normals and texture window of a flat mesh; missing files; the height
// normalisation with the scale factor.

#include "HeightFileReader.h"
#include "HeightFiles.h"
#include "Map3DMesh.h"
#include "SRTMAltitudeProvider.h"
#include "WarningRecorder.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

const QGeoCoordinate coneCentre(47.5, 11.5);

/// What the 3D view makes of a visible region.
enum class Outcome { Mesh, TooLarge, NoArea };

/// The names of the height files there can be: N00 to N89, S01 to S90, E000 to E179, W001 to W180.
const QRegularExpression realTileName(QStringLiteral(
    "^(N[0-8][0-9]|S(0[1-9]|[1-8][0-9]|90))(E(0[0-9][0-9]|1[0-7][0-9])|W(00[1-9]|0[1-9][0-9]|1[0-7][0-9]|180))$"));

/// The visible region whose corners lie @p halfDiagonalKm from @p centre.
QGeoRectangle regionAround(const QGeoCoordinate &centre, double halfDiagonalKm)
{
    return Map3DMeshBuilder::getBoundingBoxWithDistance(centre, halfDiagonalKm / std::sqrt(2.0));
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestMap3DMeshBuilder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    Map3DMeshRequest request(const QGeoRectangle &region, int resolution) const
    {
        Map3DMeshRequest request;
        request.visibleRegion = region;
        request.gridResolution = resolution;
        request.gridSize = 100;
        request.heightScaleFactor = 1.5f;
        request.heightFileFolder = m_folder.path();
        return request;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void theMeshReachesTwiceAsFarAroundSmallViews_data()
    {
        QTest::addColumn<double>("halfDiagonal");
        QTest::addColumn<double>("reach");
        QTest::newRow("10 km") << 10.0 << 20.0;
        QTest::newRow("40 km") << 40.0 << 40.0;
    }

    void theMeshReachesTwiceAsFarAroundSmallViews()
    {
        QFETCH(double, halfDiagonal);
        QFETCH(double, reach);
        const QGeoRectangle region = regionAround(coneCentre, halfDiagonal);
        QCOMPARE(qRound(coneCentre.distanceTo(region.topLeft()) / 100), qRound(halfDiagonal * 10));
        const QGeoRectangle box = Map3DMeshBuilder::meshBox(region);
        const QGeoCoordinate north(box.topLeft().latitude(), coneCentre.longitude());
        const QGeoCoordinate east(coneCentre.latitude(), box.bottomRight().longitude());
        QVERIFY(std::abs(coneCentre.distanceTo(north) / 1000 - reach) < 0.1);
        QVERIFY(std::abs(coneCentre.distanceTo(east) / 1000 - reach) < 0.2);
    }

    void boxesPastAPoleOrTheDateLineAreClamped_data()
    {
        QTest::addColumn<QGeoCoordinate>("centre");
        // Around a pole the box takes in every longitude: hundreds of files.
        QTest::addColumn<bool>("tooWide");
        QTest::newRow("north pole") << QGeoCoordinate(89.9, 20) << true;
        QTest::newRow("south pole") << QGeoCoordinate(-90, 0) << true;
        QTest::newRow("east of 179") << QGeoCoordinate(10, 179.9) << false;
        QTest::newRow("west of -179") << QGeoCoordinate(-10, -179.95) << false;
    }

    void boxesPastAPoleOrTheDateLineAreClamped()
    {
        QFETCH(QGeoCoordinate, centre);
        QFETCH(bool, tooWide);
        const QGeoRectangle box = Map3DMeshBuilder::getBoundingBoxWithDistance(centre, 100);
        QVERIFY(box.isValid());
        QVERIFY(box.topLeft().isValid());
        QVERIFY(box.bottomRight().isValid());
        QVERIFY(box.topLeft().latitude() <= 90 && box.bottomRight().latitude() >= -90);
        QVERIFY(box.topLeft().longitude() >= -180 && box.bottomRight().longitude() <= 180);

        // A mesh there is built all the same, from no files, unless the box is too wide.
        WarningRecorder warnings;
        const Map3DMeshResult result = Map3DMeshBuilder::build(request(box, 8));
        if (tooWide) {
            QCOMPARE(result.message, QStringLiteral("Zoom in to see this area in 3D."));
            QVERIFY(result.mesh.vertices.isEmpty());
            return;
        }
        QCOMPARE(result.mesh.vertices.size(), 81);
        for (const QVector3D &vertex : result.mesh.vertices)
            QVERIFY(std::isfinite(vertex.x()) && std::isfinite(vertex.y()) && std::isfinite(vertex.z()));
    }

    void worldViewsAndEdgesNameOnlyRealFiles_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QGeoRectangle>("region");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("whole world") << QGeoRectangle(QGeoCoordinate(85, -180), QGeoCoordinate(-85, 180))
                                     << Outcome::TooLarge << 0 << QStringList();
        QTest::newRow("world wider than the window")
            << QGeoRectangle(QGeoCoordinate(85, 10), QGeoCoordinate(-85, 9.9)) << Outcome::TooLarge << 0 << QStringList();
        // A coordinate past a pole or ±180° holds no numbers.
        QTest::newRow("corners past the poles and ±180°")
            << QGeoRectangle(QGeoCoordinate(100, -200), QGeoCoordinate(-100, 200)) << Outcome::NoArea << 0 << QStringList();
        QTest::newRow("at the north pole")
            << QGeoRectangle(QGeoCoordinate(90, 20), QGeoCoordinate(89.9, 20.2)) << Outcome::TooLarge << 0 << QStringList();
        QTest::newRow("corners that are no numbers")
            << QGeoRectangle(QGeoCoordinate(nan, nan), QGeoCoordinate(nan, nan)) << Outcome::NoArea << 0 << QStringList();
        QTest::newRow("east edge at 180°") << QGeoRectangle(QGeoCoordinate(10.1, 179.9), QGeoCoordinate(10, 180))
                                          << Outcome::Mesh << 2 << QStringList{"N09E179", "N10E179"};
        QTest::newRow("west edge at -180°") << QGeoRectangle(QGeoCoordinate(-10, -180), QGeoCoordinate(-10.1, -179.9))
                                           << Outcome::Mesh << 2 << QStringList{"S11W180", "S10W180"};
        // 42.8° to 48.2° north, 6.65° to 14.35° east.
        QTest::newRow("a mountain range") << regionAround(QGeoCoordinate(45.5, 10.5), 300) << Outcome::Mesh << 63
                                          << QStringList{"N42E006", "N45E010", "N48E014"};
    }

    void worldViewsAndEdgesNameOnlyRealFiles()
    {
        QFETCH(QGeoRectangle, region);
        QFETCH(Outcome, outcome);
        QFETCH(int, fileCount);
        QFETCH(QStringList, named);
        const QGeoRectangle box = Map3DMeshBuilder::meshBox(region);
        const QList<QGeoCoordinate> points = HeightFileReader::pointsPerFile(
            box.bottomRight().latitude(), box.topLeft().latitude(), box.topLeft().longitude(), box.bottomRight().longitude());
        if (outcome == Outcome::NoArea) {
            // The 3D view refuses it as no area at all; its box names no file.
            QVERIFY(!region.isValid());
            QVERIFY(points.isEmpty());
            return;
        }
        QVERIFY(box.isValid());
        QVERIFY(box.topLeft().latitude() <= 90 && box.bottomRight().latitude() >= -90);
        QVERIFY(box.topLeft().longitude() >= -180 && box.bottomRight().longitude() <= 180);
        for (const QGeoCoordinate &point : points) {
            const QString name = SRTMAltitudeProvider::getFilename(point);
            QVERIFY2(realTileName.match(name).hasMatch(), qPrintable(name));
        }

        WarningRecorder warnings;
        const Map3DMeshResult result = Map3DMeshBuilder::build(request(region, 10));
        QVERIFY(!result.heightDataFound);
        if (outcome == Outcome::TooLarge) {
            // Nothing is looked for: no files named, no mesh, nothing logged; the user is asked to zoom in.
            QVERIFY(points.size() > Map3DMeshBuilder::maximumHeightFiles);
            QCOMPARE(result.message, QStringLiteral("Zoom in to see this area in 3D."));
            QCOMPARE(result.missingFiles, QStringList());
            QVERIFY(result.mesh.vertices.isEmpty());
            QCOMPARE(warnings.warnings(), QStringList());
            return;
        }
        QCOMPARE(points.size(), fileCount);
        QCOMPARE(result.missingFiles.size(), fileCount);
        for (const QString &name : named)
            QVERIFY2(result.missingFiles.contains(name), qPrintable(result.missingFiles.join(' ')));
        QCOMPARE(result.mesh.vertices.size(), 121);
        // The missing files are told once, all in one line.
        QCOMPARE(warnings.count(QStringLiteral("Error opening")), 0);
        QCOMPARE(warnings.count(QStringLiteral("Height files missing for the 3D view: ")
                                + result.missingFiles.join(QStringLiteral(", "))),
                 1);
        QCOMPARE(warnings.warnings().size(), 2);
    }

    void namesAtTheEdgesOfTheWorld_data()
    {
        QTest::addColumn<QGeoCoordinate>("point");
        QTest::addColumn<QString>("name");
        QTest::newRow("north-east corner") << QGeoCoordinate(90, 180) << "N89E179";
        QTest::newRow("south-west corner") << QGeoCoordinate(-90, -180) << "S90W180";
        QTest::newRow("north-west corner") << QGeoCoordinate(90, -180) << "N89W180";
        QTest::newRow("south-east corner") << QGeoCoordinate(-90, 180) << "S90E179";
        QTest::newRow("negative whole degree") << QGeoCoordinate(-1, -1) << "S02W002";
        QTest::newRow("origin") << QGeoCoordinate(0, 0) << "N00E000";
    }

    void namesAtTheEdgesOfTheWorld()
    {
        QFETCH(QGeoCoordinate, point);
        QFETCH(QString, name);
        QCOMPARE(SRTMAltitudeProvider::getFilename(point), name);
    }

    void aFlatMeshWithoutFilesNamesTheMissingFiles()
    {
        const int n = 10;
        WarningRecorder warnings;
        const Map3DMeshResult result = Map3DMeshBuilder::build(request(regionAround(QGeoCoordinate(-33.9, 18.4), 5), n));
        QCOMPARE(result.message,
                 QStringLiteral("One ore multiple height data files are missing. Default values are used for these areas."));
        QCOMPARE(warnings.count(QStringLiteral("SRTM data missing. Default data will be used for missing areas.")), 1);
        // The view is told that it has no heights at all, and which files it lacks.
        QVERIFY(!result.heightDataFound);
        QVERIFY(!result.missingFiles.isEmpty());
        QVERIFY2(result.missingFiles.contains(QStringLiteral("S34E018")), qPrintable(result.missingFiles.join(' ')));
        QStringList names = result.missingFiles;
        QCOMPARE(names.removeDuplicates(), 0);

        const Map3DMesh &mesh = result.mesh;
        QCOMPARE(mesh.vertices.size(), (n + 1) * (n + 1));
        QCOMPARE(mesh.normals.size(), mesh.vertices.size());
        QCOMPARE(mesh.textureCoordinates.size(), mesh.vertices.size());
        QCOMPARE(mesh.indices.size(), n * (2 * n + 4));
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) {
                const QVector3D &vertex = mesh.vertices.at(i * (n + 1) + j);
                QCOMPARE(vertex, QVector3D(float(j) / n * 100, 0, float(i) / n * 100));
                if (i < n && j < n)
                    QCOMPARE(mesh.normals.at(i * (n + 1) + j), QVector3D(0, -1, 0));
            }
        }
        // The first row's strip: down to row 1 and back, joined by repeated ends.
        QCOMPARE(mesh.indices.mid(0, 5), (QVector<quint32>{11, 11, 0, 12, 1}));
        QCOMPARE(mesh.indices.at(2 * n + 3), quint32(n));
        for (quint32 index : mesh.indices)
            QVERIFY(int(index) < mesh.vertices.size());

        // The image lies in the middle of the mesh, which reaches twice the
        // view's half-diagonal: from its first grid line inside the view to
        // the first on or past its far edge; the rest, and the last row and
        // column, are beyond it.
        QPoint first(-1, -1);
        QPoint last(-1, -1);
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) {
                const QVector2D coordinate = mesh.textureCoordinates.at(i * (n + 1) + j);
                if (coordinate == QVector2D(0, 0))
                    first = QPoint(j, i);
                if (coordinate == QVector2D(1, 1))
                    last = QPoint(j, i);
            }
        }
        QCOMPARE(first, QPoint(4, 4));
        QCOMPARE(last, QPoint(7, 7));
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) {
                const QVector2D coordinate = mesh.textureCoordinates.at(i * (n + 1) + j);
                if (i < 4 || i > 7 || j < 4 || j > 7)
                    QCOMPARE(coordinate, QVector2D(-1, -1));
                else
                    QCOMPARE(coordinate, QVector2D(float(j - 4) / 3, float(i - 4) / 3));
            }
        }
    }

    void meshesBetweenZeroAndMinusOneDegreeFindTheirFile()
    {
        // S01W001 covers -1° to 0° both ways; the whole degree 0 would name N00E000.
        QVERIFY(HeightFiles::writeFile(m_folder.filePath(QStringLiteral("S01W001.hgt")),
                                       HeightFiles::grid(HeightFiles::plane(100))));
        WarningRecorder warnings;
        const Map3DMeshResult result = Map3DMeshBuilder::build(request(regionAround(QGeoCoordinate(-0.5, -0.5), 5), 10));
        QCOMPARE(result.message, QString());
        QVERIFY(result.heightDataFound);
        QCOMPARE(result.missingFiles, QStringList());
        QCOMPARE(warnings.count(QString()), 0);
        // The plane rises eastwards: the eastern column lies higher (further below 0).
        QVERIFY(result.mesh.vertices.at(10).y() < result.mesh.vertices.at(0).y() - 1);
        QVERIFY(QFile::remove(m_folder.filePath(QStringLiteral("S01W001.hgt"))));
    }

    void heightsAreNormalisedByTheScaleFactor_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<float>("top");
        QTest::newRow("1.5") << 1.5f << -6.6667f;
        QTest::newRow("1") << 1.f << -10.f;
    }

    void heightsAreNormalisedByTheScaleFactor()
    {
        QFETCH(float, factor);
        QFETCH(float, top);
        // 0 m west of the middle column, 1000 m east of it.
        QVERIFY(HeightFiles::writeFile(m_folder.filePath(QStringLiteral("N47E011.hgt")),
                                       HeightFiles::grid([](int, int column) { return qint16(column < 600 ? 0 : 1000); })));
        Map3DMeshRequest meshRequest = request(regionAround(coneCentre, 5), 20);
        meshRequest.heightScaleFactor = factor;
        const Map3DMeshResult result = Map3DMeshBuilder::build(meshRequest);
        QCOMPARE(result.message, QString());
        float lowest = 1;
        float highest = -100;
        for (const QVector3D &vertex : result.mesh.vertices) {
            lowest = std::min(lowest, vertex.y());
            highest = std::max(highest, vertex.y());
        }
        QCOMPARE(highest, 0.f);
        QVERIFY2(std::abs(lowest - top) < 0.001f, qPrintable(QString::number(lowest)));
        QVERIFY(QFile::remove(m_folder.filePath(QStringLiteral("N47E011.hgt"))));
    }
};

QTEST_GUILESS_MAIN(TestMap3DMeshBuilder)
#include "tst_map3dmeshbuilder.moc"
