/*
 * Turns the visible map region into a height mesh. build() widens the region to the mesh box,
 * finds and loads the height files under it, and samples a square grid from north-west to
 * south-east. The same pass records where the map image begins and ends in the grid. The raw
 * heights are then scaled in place, and the strip, normals and texture coordinates are derived
 * from the finished vertices, so the normals must come after the scaling.
 */
#include "Map3DMesh.h"

#include "HeightFileReader.h"
#include "HillshadeSRTMProvider.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double earthRadiusKm = 6371;
/// Below this half-diagonal the mesh reaches twice as far as the view.
constexpr double smallViewKm = 16;

/// The image's window in the grid: the columns and rows where the visible region begins and ends.
struct ImageWindow
{
    // -1 means that no grid line has reached this edge yet; build() fills each field once, with
    // the first line that does.
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;

    // The strict comparisons also keep the divisors in textureCoordinate() above zero.
    bool isValid() const { return left >= 0 && top >= 0 && right > left && bottom > top; }
};

/// The texture coordinate of grid point (@p row, @p column): (−1, −1) outside the image.
QVector2D textureCoordinate(const ImageWindow &window, int row, int column)
{
    if (!window.isValid() || row < window.top || row > window.bottom || column < window.left
        || column > window.right)
        return QVector2D(-1, -1);
    // Maps the window to 0…1 from its north-west corner: with left 125 and right 375, column 250
    // gives 0.5.
    return QVector2D(float(column - window.left) / float(window.right - window.left),
                     float(row - window.top) / float(window.bottom - window.top));
}

} // namespace

QGeoRectangle Map3DMeshBuilder::getBoundingBoxWithDistance(const QGeoCoordinate &centre, double distanceKm)
{
    const double latitude = qDegreesToRadians(centre.latitude());
    const double longitude = qDegreesToRadians(centre.longitude());
    const double d = distanceKm / earthRadiusKm;
    // Meridians draw together towards the poles, so the same distance spans more longitude: 100 km
    // is about 0.9° at the equator and 1.8° at 60° latitude.
    const double e = distanceKm / (earthRadiusKm * std::cos(latitude));
    // Past a pole or ±180° the corners would be no coordinates at all.
    const auto clampLatitude = [](double radians) { return std::clamp(qRadiansToDegrees(radians), -90.0, 90.0); };
    // An infinite value goes to the side of its sign. NaN fails the comparison and gives 180.
    const auto clampLongitude = [](double radians) {
        return std::isfinite(radians) ? std::clamp(qRadiansToDegrees(radians), -180.0, 180.0)
                                      : (radians < 0 ? -180.0 : 180.0);
    };
    return QGeoRectangle(QGeoCoordinate(clampLatitude(latitude + d), clampLongitude(longitude - e)),
                         QGeoCoordinate(clampLatitude(latitude - d), clampLongitude(longitude + e)));
}

QGeoRectangle Map3DMeshBuilder::meshBox(const QGeoRectangle &area)
{
    const QGeoCoordinate centre = area.center();
    // distanceTo() answers in metres. The two corners can lie at different distances from the
    // centre, because a degree of longitude shrinks with latitude; the larger distance covers
    // both.
    const double r = std::max(centre.distanceTo(area.topLeft()), centre.distanceTo(area.bottomRight())) / 1000;
    // The half-diagonal serves as the reach in each direction, so the box is wider than the view
    // even without doubling. A half-diagonal of 10 km reaches 20 km each way, one of 30 km reaches
    // 30 km.
    return getBoundingBoxWithDistance(centre, r < smallViewKm ? 2 * r : r);
}

Map3DMeshResult Map3DMeshBuilder::build(const Map3DMeshRequest &request)
{
    Map3DMeshResult result;
    const QGeoRectangle box = meshBox(request.visibleRegion);
    // At least one cell, since n divides below.
    const int n = std::max(1, request.gridResolution);
    const int size = request.gridSize;
    bool dataMissing = false;

    const QList<QGeoCoordinate> points = HeightFileReader::pointsPerFile(
        box.bottomRight().latitude(), box.topLeft().latitude(), box.topLeft().longitude(), box.bottomRight().longitude());
    // Checked before a file is loaded. The result returned here has an empty mesh and
    // heightDataFound false.
    if (points.size() > maximumHeightFiles) {
        result.message = tr("Zoom in to see this area in 3D.");
        return result;
    }
    // Which files are there; nothing is downloaded for the 3D view.
    {
        HillshadeSRTMProvider reader(request.heightFileFolder);
        // Must precede the check, which would otherwise queue downloads for missing files.
        reader.set_automaticDownloadData(false);
        if (!reader.checkForRequiredFiles(points)) {
            qWarning("SRTM data missing. Default data will be used for missing areas.");
            dataMissing = true;
        }
    }
    QHash<QString, QByteArray> files;
    for (const QGeoCoordinate &point : points) {
        const QString name = SRTMAltitudeProvider::getFilename(point);
        if (files.contains(name))
            continue;
        // A missing file is told once below with the others; reading it would warn for each.
        const bool present = QFile::exists(HeightFileReader::path(request.heightFileFolder, name));
        files.insert(name, present ? HeightFileReader::read(request.heightFileFolder, name) : QByteArray());
        // Also catches a file that exists but could not be read: its empty bytes count as missing.
        if (files.value(name).isEmpty())
            result.missingFiles.append(name);
        else
            result.heightDataFound = true;
    }
    if (!result.missingFiles.isEmpty()) {
        qWarning().noquote() << "Height files missing for the 3D view:" << result.missingFiles.join(QStringLiteral(", "));
        dataMissing = true;
    }

    // The vertices, with the raw heights in y for now.
    const int row = n + 1;
    QVector<QVector3D> &vertices = result.mesh.vertices;
    // n cells need n + 1 grid points per edge: 500 cells make 501 × 501 = 251001 vertices.
    vertices.resize(row * row);
    const double north = box.topLeft().latitude();
    const double south = box.bottomRight().latitude();
    const double west = box.topLeft().longitude();
    const double east = box.bottomRight().longitude();
    const QGeoRectangle &visible = request.visibleRegion;
    ImageWindow window;
    float lowest = 10000;
    float highest = -10000;
    QString currentName;
    QByteArray current;
    for (int i = 0; i <= n; ++i) {
        const double latitude = north - i * (north - south) / n;
        // Rows run southwards, so the first row below the region's north edge becomes the top of
        // the image.
        if (window.top < 0 && latitude < visible.topLeft().latitude())
            window.top = i;
        if (window.bottom < 0 && latitude <= visible.bottomRight().latitude())
            window.bottom = i;
        for (int j = 0; j <= n; ++j) {
            const double longitude = west + j * (east - west) / n;
            // Every row has the same longitudes, so the first row is enough to find both columns.
            if (i == 0) {
                if (window.left < 0 && longitude >= visible.topLeft().longitude())
                    window.left = j;
                if (window.right < 0 && longitude >= visible.bottomRight().longitude())
                    window.right = j;
            }
            const QString name = SRTMAltitudeProvider::getFilename(latitude, longitude);
            // Neighbouring points mostly share a file, so the hash is searched only when the name
            // changes. The assignment shares the bytes rather than copying them.
            if (name != currentName) {
                currentName = name;
                current = files.value(name);
            }
            const float h = current.isEmpty() ? 0.f
                                              : HillshadeSRTMProvider::getHeightForCoordinate(latitude, longitude, current);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
            // x grows eastwards and z southwards, both from 0 to the grid size.
            vertices[i * row + j] = QVector3D(float(j) / n * size, h, float(i) / n * size);
        }
    }

    // Lowest ground at y = 0, higher ground at negative y.
    const float scale = highest != lowest ? (highest * request.heightScaleFactor - lowest) / 10 : 1;
    for (QVector3D &vertex : vertices)
        vertex.setY(-(vertex.y() - lowest) / scale);

    // One strip over all rows, joined by degenerate triangles.
    QVector<quint32> &indices = result.mesh.indices;
    // Each row adds 2 (n + 1) indices plus one repeated at either end.
    indices.reserve(n * (2 * n + 4));
    for (int r = 0; r < n; ++r) {
        // Doubling the first and last index lets the strip jump to the next row through triangles
        // without area. For n = 2 the rows are 3 3 0 4 1 5 2 2 and 6 6 3 7 4 8 5 5.
        indices.append(quint32((r + 1) * row));
        for (int j = 0; j <= n; ++j) {
            indices.append(quint32((r + 1) * row + j));
            indices.append(quint32(r * row + j));
        }
        indices.append(quint32(r * row + n));
    }

    result.mesh.normals.resize(row * row);
    result.mesh.textureCoordinates.resize(row * row);
    for (int r = 0; r <= n; ++r) {
        for (int k = 0; k <= n; ++k) {
            const int index = r * row + k;
            result.mesh.textureCoordinates[index] = textureCoordinate(window, r, k);
            // The last row and column have no cell to the south-east; index + row + 1 would leave
            // the array in the last row.
            if (r < n && k < n) {
                const QVector3D &vertex = vertices[index];
                // East edge times south-east diagonal: on flat ground this gives (0, -1, 0), which
                // is upwards here because higher ground has negative y.
                result.mesh.normals[index] =
                    QVector3D::crossProduct(vertices[index + 1] - vertex, vertices[index + row + 1] - vertex)
                        .normalized();
            }
        }
    }

    if (dataMissing)
        result.message = tr("One ore multiple height data files are missing. Default values are used for these areas.");
    return result;
}
