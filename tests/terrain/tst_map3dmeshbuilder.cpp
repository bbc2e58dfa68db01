// The 3D view's mesh from height files written by the test: the box around
// the visible region, clamped at the poles and at ±180°; the vertices, strip,
// normals and texture window of a flat mesh; missing files; the height
// normalisation with the scale factor.

#include "HeightFiles.h"
#include "Map3DMesh.h"
#include "WarningRecorder.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

const QGeoCoordinate coneCentre(47.5, 11.5);

/// The visible region whose corners lie @p halfDiagonalKm from @p centre.
QGeoRectangle regionAround(const QGeoCoordinate &centre, double halfDiagonalKm)
{
    return Map3DMeshBuilder::getBoundingBoxWithDistance(centre, halfDiagonalKm / std::sqrt(2.0));
}

} // namespace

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
        QTest::newRow("north pole") << QGeoCoordinate(89.9, 20);
        QTest::newRow("south pole") << QGeoCoordinate(-90, 0);
        QTest::newRow("east of 179") << QGeoCoordinate(10, 179.9);
        QTest::newRow("west of -179") << QGeoCoordinate(-10, -179.95);
    }

    void boxesPastAPoleOrTheDateLineAreClamped()
    {
        QFETCH(QGeoCoordinate, centre);
        const QGeoRectangle box = Map3DMeshBuilder::getBoundingBoxWithDistance(centre, 100);
        QVERIFY(box.isValid());
        QVERIFY(box.topLeft().isValid());
        QVERIFY(box.bottomRight().isValid());
        QVERIFY(box.topLeft().latitude() <= 90 && box.bottomRight().latitude() >= -90);
        QVERIFY(box.topLeft().longitude() >= -180 && box.bottomRight().longitude() <= 180);

        // A mesh there is built all the same, from no files.
        WarningRecorder warnings;
        const Map3DMeshResult result = Map3DMeshBuilder::build(request(box, 8));
        QCOMPARE(result.mesh.vertices.size(), 81);
        for (const QVector3D &vertex : result.mesh.vertices)
            QVERIFY(std::isfinite(vertex.x()) && std::isfinite(vertex.y()) && std::isfinite(vertex.z()));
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
