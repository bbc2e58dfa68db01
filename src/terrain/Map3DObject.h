#pragma once

#include "Map3DMesh.h"

#include <QGeoShape>
#include <QMutex>
#include <QQuickFramebufferObject>
#include <QStringList>
#include <QVariant>

class Map3DObjectInFboRenderer;

/**
 * The QML item of the 3D view: it drapes an image of the map over a height
 * mesh built from SRTM height files and lets the user look around and move.
 *
 * The item lives on the GUI thread and holds the inputs and the mesh; its
 * renderer (Map3DObjectInFboRenderer) copies them on the render thread while
 * the GUI thread is blocked. The mesh is built by a job on the global thread
 * pool, which reaches the item only back on the GUI thread and only while the
 * item still exists, so that the page may close while the job runs.
 *
 * The pointer values and the mesh are guarded by one mutex.
 */
class Map3DObject : public QQuickFramebufferObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant mapImage READ mapImage WRITE set_mapImage NOTIFY mapImageChanged)
    Q_PROPERTY(int gridSize READ gridSize WRITE set_gridSize NOTIFY gridSizeChanged)
    Q_PROPERTY(int gridResolution READ gridResolution WRITE set_gridResolution NOTIFY gridResolutionChanged)
    Q_PROPERTY(float heightScaleFactor READ heightScaleFactor WRITE set_heightScaleFactor NOTIFY
                   heightScaleFactorChanged)
    /**
     * Whether the last mesh rests on any height file; false means flat ground,
     * which the page shows as a message rather than as a view. True before
     * the first mesh.
     */
    Q_PROPERTY(bool heightDataFound READ heightDataFound NOTIFY heightDataFoundChanged)
    /// The height files the last mesh needed and did not find (names like N47E011).
    Q_PROPERTY(QStringList missingHeightFiles READ missingHeightFiles NOTIFY missingHeightFilesChanged)
    /// The missing height files as a message names them: a few, and how many more.
    Q_PROPERTY(QString missingHeightFileNames READ missingHeightFileNames NOTIFY missingHeightFilesChanged)

public:
    explicit Map3DObject(QQuickItem *parent = nullptr);
    ~Map3DObject() override;

    Renderer *createRenderer() const override;

    QVariant mapImage() const { return m_mapImage; }
    int gridSize() const { return m_gridSize; }
    int gridResolution() const { return m_gridResolution; }
    float heightScaleFactor() const { return m_heightScaleFactor; }
    bool heightDataFound() const { return m_heightDataFound; }
    QStringList missingHeightFiles() const { return m_missingHeightFiles; }
    QString missingHeightFileNames() const;

    /// The box reaching @p distanceKm from @p centre each way, clamped to valid coordinates.
    static QGeoRectangle getBoundingBoxWithDistance(const QGeoCoordinate &centre, double distanceKm);

    /// Tilts the mesh by one degree about the x axis.
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void moveDown();
    /// The pointer is pressed at (@p x, @p y).
    Q_INVOKABLE void mouseDown(float x, float y);
    Q_INVOKABLE void mouseMoved(float x, float y);
    /// The pointer is released (or left the item); the arguments are not used.
    Q_INVOKABLE void mouseReleased(float x, float y);
    /// One step forwards along the view for a positive @p angle, else one backwards.
    Q_INVOKABLE void mouseWheel(float x, float y, float angle);
    /// Turns the view by @p direction degrees sideways.
    Q_INVOKABLE void changeHorizontalAngle(int direction);
    /// Turns the view by @p direction degrees up or down.
    Q_INVOKABLE void changeVerticalAngle(int direction);
    /**
     * Builds the mesh for the visible region @p area on the thread pool, from
     * the height files of the setting's folder, and returns at once;
     * heightDataLoaded() follows.
     */
    Q_INVOKABLE void loadHeightData(const QGeoShape &area);

public Q_SLOTS:
    bool set_mapImage(const QVariant &mapImage);
    bool set_gridSize(int gridSize);
    bool set_gridResolution(int gridResolution);
    bool set_heightScaleFactor(float heightScaleFactor);

Q_SIGNALS:
    void mapImageChanged(const QVariant &mapImage);
    void gridSizeChanged(int gridSize);
    void gridResolutionChanged(int gridResolution);
    void heightScaleFactorChanged(float heightScaleFactor);
    void heightDataFoundChanged(bool heightDataFound);
    void missingHeightFilesChanged(const QStringList &missingHeightFiles);
    /// The mesh of a loadHeightData() is there; @p message is empty when nothing was missing.
    void heightDataLoaded(const QString &message);

private:
    friend class Map3DObjectInFboRenderer;

    /// On the GUI thread: the job's mesh replaces the current one.
    void takeMesh(const Map3DMeshResult &result, int gridSize);

    QVariant m_mapImage;
    int m_gridSize = 100;
    int m_gridResolution = 500;
    float m_heightScaleFactor = 1.5f;
    bool m_heightDataFound = true;
    QStringList m_missingHeightFiles;

    float modelTilt = 0;
    qint16 horizontalAngleSteps = 0;
    qint16 verticalAngleSteps = 0;

    /// Guards the pointer values, the wheel steps and the mesh.
    QMutex m_mutex;
    float pressX = 0;
    float pressY = 0;
    float currentX = 0;
    float currentY = 0;
    qint16 wheelSteps = 0;
    Map3DMesh m_mesh;
    /// The grid size the mesh was built with.
    int m_meshGridSize = 100;
};
