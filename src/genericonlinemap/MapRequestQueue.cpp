/*
 * Keeps weak references to pending tile replies in a set guarded by one mutex, and aborts them
 * from a snapshot.
 */
#include "MapRequestQueue.h"

#include <QtLocation/private/qgeotiledmapreply_p.h>

#include <QMutexLocker>

uint qHash(const QPointer<QGeoTiledMapReply> &reply, uint seed)
{
    return reply ? qHash(reply.data(), seed) : 0;
}

MapRequestQueue::MapRequestQueue(QObject *parent)
    : QObject(parent)
{
}

void MapRequestQueue::addItem(QGeoTiledMapReply *reply)
{
    QMutexLocker locker(&m_mutex);
    m_replies.insert(QPointer<QGeoTiledMapReply>(reply));
}

void MapRequestQueue::removeItem(QGeoTiledMapReply *reply)
{
    QMutexLocker locker(&m_mutex);
    m_replies.remove(QPointer<QGeoTiledMapReply>(reply));
}

void MapRequestQueue::removeAll()
{
    QMutexLocker locker(&m_mutex);
    m_replies.clear();
}

void MapRequestQueue::cancelAll()
{
    // The snapshot stays fixed while aborts shrink m_replies, so the loop never walks a set that
    // changes under it.
    QSet<QPointer<QGeoTiledMapReply>> replies;
    {
        QMutexLocker locker(&m_mutex);
        replies = m_replies;
    }
    for (const QPointer<QGeoTiledMapReply> &reply : qAsConst(replies)) {
        // An earlier abort may have deleted this reply since the snapshot; its weak pointer then
        // reads null.
        if (reply && !reply->isFinished())
            reply->abort();
    }
}

int MapRequestQueue::count() const
{
    QMutexLocker locker(&m_mutex);
    return m_replies.size();
}
