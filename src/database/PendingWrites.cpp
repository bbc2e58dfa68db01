#include "PendingWrites.h"

#include "DatabaseManager.h"

#include <QtDebug>

PendingWrites::PendingWrites(QObject *parent)
    : QObject(parent)
{
    // Below this object, and so below its parent: an owner that holds back its children's events holds back the retry.
    m_retry.setParent(this);
    m_retry.setInterval(int(RetryInterval.count()));
    connect(&m_retry, &QTimer::timeout, this, &PendingWrites::retry);
}

bool PendingWrites::attempt(const std::function<bool()> &write, bool *stored)
{
    DatabaseManager::WithoutWaiting scope;
    *stored = write();
    return *stored || !scope.metBusyDatabase();
}

bool PendingWrites::write(QObject *record, const QString &what, const std::function<bool()> &write)
{
    bool stored = false;
    if (attempt(write, &stored)) {
        forget(record);
        return stored;
    }
    keep(record, what, write);
    return false;
}

void PendingWrites::keep(QObject *record, const QString &what, const std::function<bool()> &write)
{
    const int index = indexOf(record);
    if (index >= 0) {
        m_pending[index].write = write;
    } else {
        // In memory: whether it is kept for the next start too is for the caller to say.
        qWarning().noquote() << "Waits in memory until the database is free:" << what;
        m_pending.append({record, what, write});
    }
    if (!m_retry.isActive())
        m_retry.start();
}

void PendingWrites::forget(const QObject *record)
{
    const int index = indexOf(record);
    if (index >= 0)
        m_pending.remove(index);
    if (m_pending.isEmpty())
        m_retry.stop();
}

bool PendingWrites::isPending(const QObject *record) const
{
    return indexOf(record) >= 0;
}

void PendingWrites::retry()
{
    // A write may lead to another write or a forget(): each is taken from the list before it runs.
    const QVector<Pending> pending = m_pending;
    m_pending.clear();
    for (const Pending &entry : pending) {
        bool stored = false;
        if (!entry.record || indexOf(entry.record) >= 0)
            continue;
        if (!attempt(entry.write, &stored))
            m_pending.append(entry);
        else if (stored)
            qInfo().noquote() << "Stored now that the database is free:" << entry.what;
    }
    if (m_pending.isEmpty())
        m_retry.stop();
}

int PendingWrites::indexOf(const QObject *record) const
{
    for (int i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).record == record)
            return i;
    }
    return -1;
}
