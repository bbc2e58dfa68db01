/*
 * Keeps a program-wide set of archive paths under one mutex; claim() tests and inserts in one
 * locked step, so two threads cannot both win.
 */
#include "HeightArchiveClaims.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

HeightArchiveClaims *HeightArchiveClaims::instance()
{
    static HeightArchiveClaims claims;
    return &claims;
}

QString HeightArchiveClaims::key(const QString &archive)
{
    // One archive, however its folder was written.
    return QDir::cleanPath(QFileInfo(archive).absoluteFilePath());
}

bool HeightArchiveClaims::claim(const QString &archive)
{
    QMutexLocker locker(&m_mutex);
    const QString path = key(archive);
    if (m_claimed.contains(path))
        return false;
    m_claimed.insert(path);
    return true;
}

void HeightArchiveClaims::release(const QString &archive)
{
    {
        // The lock ends before released() is emitted: a directly connected slot may call claim(),
        // which would deadlock on this non-recursive mutex.
        QMutexLocker locker(&m_mutex);
        m_claimed.remove(key(archive));
    }
    Q_EMIT released(archive);
}
