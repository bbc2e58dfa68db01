#include "HeightArchiveClaims.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtDebug>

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
        QMutexLocker locker(&m_mutex);
        m_claimed.remove(key(archive));
    }
    Q_EMIT released(archive);
}

void HeightArchiveClaims::removeLeftover(const QString &archive)
{
    // Under the mutex: no provider claims the archive and starts writing it between the check and the removal.
    QMutexLocker locker(&m_mutex);
    if (m_claimed.contains(key(archive)) || !QFile::exists(archive))
        return;
    if (!QFile::remove(archive))
        qWarning().noquote() << "Error deleting file " + archive;
}
