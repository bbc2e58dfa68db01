/*
 * Keeps named images in one hash under a mutex and serves them to QML, with every key passing
 * through normalized() so that storing, removing and looking up agree.
 */
#include "GlobalImageProvider.h"

#include <QMutexLocker>
#include <QUrl>

GlobalImageProvider::GlobalImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

void GlobalImageProvider::insertImage(const QString &key, const QImage &image)
{
    QMutexLocker locker(&m_mutex);
    m_images.insert(normalized(key), image);
}

bool GlobalImageProvider::removeImage(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    return m_images.remove(normalized(key)) > 0;
}

bool GlobalImageProvider::containsImage(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_images.contains(normalized(key));
}

QImage GlobalImageProvider::getImage(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    // The copy shares its pixels by reference count and stays valid after the entry is removed or
    // replaced.
    return m_images.value(normalized(key));
}

QString GlobalImageProvider::normalized(const QString &key)
{
    return key.contains(QLatin1Char('%')) ? QUrl::fromPercentEncoding(key.toUtf8()) : key;
}

QImage GlobalImageProvider::requestImage(const QString &id, QSize *, const QSize &)
{
    return getImage(id);
}
