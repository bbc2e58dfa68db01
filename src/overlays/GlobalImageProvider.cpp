#include "GlobalImageProvider.h"

#include <QMutexLocker>

GlobalImageProvider::GlobalImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

void GlobalImageProvider::insertImage(const QString &key, const QImage &image)
{
    QMutexLocker locker(&m_mutex);
    m_images.insert(key, image);
}

bool GlobalImageProvider::removeImage(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    return m_images.remove(key) > 0;
}

bool GlobalImageProvider::containsImage(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_images.contains(key);
}

QImage GlobalImageProvider::getImage(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_images.value(key);
}

QImage GlobalImageProvider::requestImage(const QString &id, QSize *, const QSize &)
{
    return getImage(id);
}
