/*
 * Keeps the view's state on the GUI thread and starts the mesh jobs. Property setters store and
 * signal a value only when it differs, while pointer and angle calls change the state and request
 * a frame with update(). loadHeightData() copies its inputs into a request, a pool thread runs
 * Map3DMeshBuilder::build(), and takeMesh() stores the outcome back on the GUI thread. Setting a
 * grid property starts no job itself; the value is used by the next loadHeightData().
 */
#include "Map3DObject.h"

#include "Map3DObjectInFboRenderer.h"

#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QPointer>
#include <QtConcurrent>

namespace {

// Tells whether the value changed, so that callers emit their signal only then; this also stops
// QML binding loops that write the same value back.
template <typename T>
bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

Map3DObject::Map3DObject(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
{
}

Map3DObject::~Map3DObject() = default;

QQuickFramebufferObject::Renderer *Map3DObject::createRenderer() const
{
    // The scene graph calls this on the render thread and owns the renderer from then on.
    return new Map3DObjectInFboRenderer();
}

QString Map3DObject::missingHeightFileNames() const
{
    return GlobalLanguageHandler::quotedNames(m_missingHeightFiles);
}

QGeoRectangle Map3DObject::getBoundingBoxWithDistance(const QGeoCoordinate &centre, double distanceKm)
{
    return Map3DMeshBuilder::getBoundingBoxWithDistance(centre, distanceKm);
}

bool Map3DObject::set_mapImage(const QVariant &mapImage)
{
    if (m_mapImage == mapImage)
        return false;
    m_mapImage = mapImage;
    Q_EMIT mapImageChanged(m_mapImage);
    return true;
}

bool Map3DObject::set_gridSize(int gridSize)
{
    if (!assign(m_gridSize, gridSize))
        return false;
    Q_EMIT gridSizeChanged(m_gridSize);
    return true;
}

bool Map3DObject::set_gridResolution(int gridResolution)
{
    if (!assign(m_gridResolution, gridResolution))
        return false;
    Q_EMIT gridResolutionChanged(m_gridResolution);
    return true;
}

bool Map3DObject::set_heightScaleFactor(float heightScaleFactor)
{
    if (!assign(m_heightScaleFactor, heightScaleFactor))
        return false;
    Q_EMIT heightScaleFactorChanged(m_heightScaleFactor);
    return true;
}

void Map3DObject::moveUp()
{
    modelTilt += 1;
    update();
}

void Map3DObject::moveDown()
{
    modelTilt -= 1;
    update();
}

void Map3DObject::mouseDown(float x, float y)
{
    {
        QMutexLocker locker(&m_mutex);
        // Press and current position start out equal, so a new press begins with no drag distance.
        pressX = currentX = x;
        pressY = currentY = y;
    }
    update();
}

void Map3DObject::mouseMoved(float x, float y)
{
    {
        QMutexLocker locker(&m_mutex);
        currentX = x;
        currentY = y;
    }
    update();
}

void Map3DObject::mouseReleased(float x, float y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    {
        QMutexLocker locker(&m_mutex);
        // All four get the same value, so no distance is left over from the drag.
        pressX = pressY = currentX = currentY = -1;
    }
    update();
}

void Map3DObject::mouseWheel(float x, float y, float angle)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    {
        QMutexLocker locker(&m_mutex);
        // Only the sign of the angle counts: 120 and 15 each add one step, and 0 takes one off.
        // Events between two frames add up.
        wheelSteps += angle > 0 ? 1 : -1;
    }
    update();
}

void Map3DObject::changeHorizontalAngle(int direction)
{
    horizontalAngleSteps += direction;
    update();
}

void Map3DObject::changeVerticalAngle(int direction)
{
    verticalAngleSteps += direction;
    update();
}

void Map3DObject::loadHeightData(const QGeoShape &area)
{
    // A copy of the inputs: setters called while the job runs do not affect it.
    Map3DMeshRequest request;
    request.visibleRegion = area.boundingGeoRectangle();
    request.gridResolution = m_gridResolution;
    request.gridSize = m_gridSize;
    request.heightScaleFactor = m_heightScaleFactor;
    request.heightFileFolder = GlobalSettings::getInstance()->elevationDataCachePath();
    const bool valid = area.isValid();

    // The job reaches the item only on the GUI thread, through a guard that
    // is empty once the item is gone (the page closed during the job).
    const QPointer<Map3DObject> guard(this);
    QObject *const guiContext = QCoreApplication::instance();
    // The results are posted to the application object because the item may be gone by then. The
    // guard is tested inside the posted call, on the thread where the item lives, so the item
    // cannot vanish between test and use.
    QtConcurrent::run([request, valid, guard, guiContext] {
        if (!valid) {
            qWarning("loadHeightDataInternal(): area is not valid");
            const QString message = tr("The given map bounding box is invalid.");
            // An invalid area reports its message only; the previous mesh and missing-file list
            // stay.
            QMetaObject::invokeMethod(guiContext, [guard, message] {
                if (guard)
                    Q_EMIT guard->heightDataLoaded(message);
            }, Qt::QueuedConnection);
            return;
        }
        const Map3DMeshResult result = Map3DMeshBuilder::build(request);
        QMetaObject::invokeMethod(guiContext, [guard, result, request] {
            // Passes the request's grid size, as the property may have changed since the job
            // began.
            if (guard)
                guard->takeMesh(result, request.gridSize);
        }, Qt::QueuedConnection);
    });
}

void Map3DObject::takeMesh(const Map3DMeshResult &result, int gridSize)
{
    {
        // The mesh and its grid size change under one lock, so that they stay a matching pair. The
        // lock is released before the signals, whose handlers may call back into the item.
        QMutexLocker locker(&m_mutex);
        m_mesh = result.mesh;
        m_meshGridSize = gridSize;
    }
    if (assign(m_missingHeightFiles, result.missingFiles))
        Q_EMIT missingHeightFilesChanged(m_missingHeightFiles);
    if (assign(m_heightDataFound, result.heightDataFound))
        Q_EMIT heightDataFoundChanged(m_heightDataFound);
    // Comes last, so that a handler already reads the new heightDataFound and missingHeightFiles.
    Q_EMIT heightDataLoaded(result.message);
}
