#pragma once

#include <QCoreApplication>
#include <QGeoRectangle>
#include <QString>
#include <QStringList>
#include <QVector2D>
#include <QVector3D>
#include <QVector>

/**
 * The height mesh of the 3D view over a box of the earth: a square grid of
 * vertices with one normal and one texture coordinate each, and the triangle
 * strip that joins them.
 */
struct Map3DMesh
{
    QVector<QVector3D> vertices;
    QVector<quint32> indices;
    QVector<QVector3D> normals;
    /// (−1, −1) marks a vertex outside the map image.
    QVector<QVector2D> textureCoordinates;
};

/// What the height-data job needs, all taken on the GUI thread.
struct Map3DMeshRequest
{
    /// The visible region of the map, whose image lies over the mesh.
    QGeoRectangle visibleRegion;
    /// Grid cells per edge.
    int gridResolution = 500;
    /// Edge length of the mesh in scene units.
    int gridSize = 100;
    float heightScaleFactor = 1.5f;
    /// The folder of the SRTM height files.
    QString heightFileFolder;
};

/// The mesh of a request and the message for the user (empty when nothing was missing).
struct Map3DMeshResult
{
    Map3DMesh mesh;
    QString message;
    /// The height files the mesh needed and did not find, in the order of the points.
    QStringList missingFiles;
    /// Whether any height file was read: without one the mesh is flat ground at 0 m.
    bool heightDataFound = false;
};

/**
 * Builds the mesh of the 3D view from the height files, on any thread; reads
 * nothing but the request and the files.
 */
class Map3DMeshBuilder
{
    Q_DECLARE_TR_FUNCTIONS(Map3DMeshBuilder)

public:
    /**
     * The most height files the mesh of one area may need. Over a wider area
     * nobody has the files (they come at 2.9 MB each), the mesh's few hundred
     * samples per edge could not show their hills, and reading them would
     * hold hundreds of megabytes: the view asks the user to zoom in instead.
     */
    static constexpr int maximumHeightFiles = 100;

    /**
     * The box reaching @p distanceKm north, south, east and west of
     * @p centre, clamped to the valid latitudes and longitudes.
     */
    static QGeoRectangle getBoundingBoxWithDistance(const QGeoCoordinate &centre, double distanceKm);

    /// The box the mesh covers for the visible region @p area.
    static QGeoRectangle meshBox(const QGeoRectangle &area);

    /**
     * The mesh of @p request; the height of a point whose file is missing is
     * 0, and the missing files are logged in one line. An area that needs
     * more than maximumHeightFiles gives no mesh and the message to zoom in.
     */
    static Map3DMeshResult build(const Map3DMeshRequest &request);
};
