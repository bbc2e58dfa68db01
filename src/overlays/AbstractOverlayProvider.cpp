/*
 * Base for sources of map overlay objects: it keeps the objects loaded so far, keyed by database
 * row id, together with the keys of the images it has registered. Objects enter through
 * publishObject(), which announces them later from the event loop, and leave through
 * removeInvisibleObjects() or cleanup(). The object table, the image keys and the image provider
 * pointer are used under m_objectsMutex. The options methods are empty defaults.
 */
#include "AbstractOverlayProvider.h"

#include "GlobalImageProvider.h"
#include "MapOverlayObject.h"

#include <PropertyAssign.h>

#include <QMutexLocker>
#include <QPointer>

using PropertyAssign::assign;

AbstractOverlayProvider::AbstractOverlayProvider(GlobalSettings *settings,
                                                 GlobalImageProvider *imageProvider,
                                                 const QString &name, const QString &providerId,
                                                 bool isOnline, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_imageProvider(imageProvider)
    , m_name(name)
    , m_providerId(providerId)
    , m_isOnline(isOnline)
{
}

AbstractOverlayProvider::~AbstractOverlayProvider()
{
    // The derived parts are already destroyed here, so this class's own cleanup is the one that
    // can run; the qualified name makes that plain.
    AbstractOverlayProvider::cleanup();
}

bool AbstractOverlayProvider::update_dbRowId(qlonglong dbRowId)
{
    return assign(this, m_dbRowId, dbRowId, &AbstractOverlayProvider::dbRowIdChanged);
}

bool AbstractOverlayProvider::update_name(const QString &name)
{
    return assign(this, m_name, name, &AbstractOverlayProvider::nameChanged);
}

bool AbstractOverlayProvider::update_providerId(const QString &providerId)
{
    return assign(this, m_providerId, providerId, &AbstractOverlayProvider::providerIdChanged);
}

bool AbstractOverlayProvider::update_version(const QString &version)
{
    return assign(this, m_version, version, &AbstractOverlayProvider::versionChanged);
}

bool AbstractOverlayProvider::update_time(qlonglong time)
{
    return assign(this, m_time, time, &AbstractOverlayProvider::timeChanged);
}

bool AbstractOverlayProvider::update_overlayType(AbstractOverlayProvider::OverlayType overlayType)
{
    return assign(this, m_overlayType, overlayType, &AbstractOverlayProvider::overlayTypeChanged);
}

bool AbstractOverlayProvider::update_description(const QString &description)
{
    return assign(this, m_description, description, &AbstractOverlayProvider::descriptionChanged);
}

bool AbstractOverlayProvider::set_loaded(bool loaded)
{
    return assign(this, m_loaded, loaded, &AbstractOverlayProvider::loadedChanged);
}

bool AbstractOverlayProvider::hasOptions()
{
    return false;
}

void AbstractOverlayProvider::setOptions(const QHash<QString, QString> &)
{
}

QHash<QString, QString> AbstractOverlayProvider::getOptions()
{
    return {};
}

QString AbstractOverlayProvider::getQmlOptionsPageUrl()
{
    return QString();
}

unsigned int AbstractOverlayProvider::hash() const
{
    // The hash follows the provider id: id "x" is hashed as "overlay_x", and update_providerId()
    // with another id changes the input.
    return identifierHash(QStringLiteral("overlay_%1").arg(m_providerId));
}

QString AbstractOverlayProvider::getStringForOverlayType() const
{
    return m_overlayType == OverlayType_OmbrelinDatabase ? tr("Overlay database") : QString();
}

void AbstractOverlayProvider::removeGlobalImageProvider()
{
    QMutexLocker locker(&m_objectsMutex);
    // From here on insertImage() ignores new images and cleanupLocked() forgets its keys without
    // calling the provider.
    m_imageProvider = nullptr;
}

void AbstractOverlayProvider::removeInvisibleObjects(const QGeoRectangle &view, int zoom)
{
    QMutexLocker locker(&m_objectsMutex);
    // The view counts only above 200 objects: with 200 loaded, those outside the view stay, with
    // 201 they go. The zoom range, inclusive at both ends, applies in either case.
    const bool keepOnlyInView = m_loadedObjects.size() > 200;
    QList<MapOverlayObject *> dropped;
    for (MapOverlayObject *object : qAsConst(m_loadedObjects)) {
        if (zoom < object->minZoom() || zoom > object->maxZoom()
            || (keepOnlyInView && !object->boundingBox().intersects(view)))
            dropped.append(object);
    }
    // Removal is a second pass because taking entries out during the first loop would invalidate
    // its iterators. Images stay registered until cleanupLocked().
    for (MapOverlayObject *object : qAsConst(dropped)) {
        object->unload();
        object->deleteLater();
        m_loadedObjects.remove(object->dbRowId());
    }
}

void AbstractOverlayProvider::cleanup()
{
    QMutexLocker locker(&m_objectsMutex);
    cleanupLocked();
}

// The caller must hold m_objectsMutex; cleanup() is the variant that takes it.
void AbstractOverlayProvider::cleanupLocked()
{
    for (MapOverlayObject *object : qAsConst(m_loadedObjects)) {
        object->unload();
        object->deleteLater();
    }
    m_loadedObjects.clear();
    // Removes just the keys recorded by insertImage(), leaving other images of the provider alone.
    if (m_imageProvider) {
        for (const QString &key : qAsConst(m_imageKeys))
            m_imageProvider->removeImage(key);
    }
    m_imageKeys.clear();
}

int AbstractOverlayProvider::loadedObjectCount() const
{
    QMutexLocker locker(&m_objectsMutex);
    return m_loadedObjects.size();
}

bool AbstractOverlayProvider::isObjectLoaded(qint64 dbRowId) const
{
    // The answer can be outdated once the lock is released, which is why publishObject() checks
    // for the row id again.
    QMutexLocker locker(&m_objectsMutex);
    return m_loadedObjects.contains(dbRowId);
}

// Takes ownership of the object. A duplicate row id deletes it at once and sends no signal, so the
// caller must not touch the pointer afterwards.
void AbstractOverlayProvider::publishObject(MapOverlayObject *object)
{
    QMutexLocker locker(&m_objectsMutex);
    if (m_loadedObjects.contains(object->dbRowId())) {
        delete object;
        return;
    }
    m_loadedObjects.insert(object->dbRowId(), object);
    // Queued even on the source's own thread, and re-checked there: by the
    // time the event loop delivers it, removeInvisibleObjects() or cleanup()
    // may have unloaded the feature, or its deferred deletion may have run.
    const QPointer<MapOverlayObject> guarded(object);
    // With this as context, Qt drops the pending call if the provider is destroyed first. The
    // signal goes out after the lock above is released, so a slot may call the locking methods.
    QMetaObject::invokeMethod(
        this,
        [this, guarded] {
            if (guarded && guarded->loaded())
                Q_EMIT newOverlayObjectReady(guarded);
        },
        Qt::QueuedConnection);
}

void AbstractOverlayProvider::insertImage(const QString &key, const QImage &image)
{
    QMutexLocker locker(&m_objectsMutex);
    if (!m_imageProvider)
        return;
    // Image and key are stored under one lock, so a cleanup cannot run between them and miss the
    // image.
    m_imageProvider->insertImage(key, image);
    m_imageKeys.insert(key);
}

bool AbstractOverlayProvider::compare_name_asc(const AbstractOverlayProvider *left,
                                               const AbstractOverlayProvider *right)
{
    // A strict comparison, as sorting requires: "Parks" and "parks" give false both ways and count
    // as equal.
    return QString::compare(left->name(), right->name(), Qt::CaseInsensitive) < 0;
}
