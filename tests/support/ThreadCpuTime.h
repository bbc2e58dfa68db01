#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <unistd.h>

/**
 * The /proc folders of the threads of @p pid (this process by default) named
 * @p name. A thread takes its name when it starts: a QThread its object name
 * or class name, a thread of a QThreadPool "Thread (pooled)"; the system keeps
 * the first 15 bytes. A QThread's wait() returns before its system thread has
 * gone, so a worker that has just ended can still be listed for a moment.
 */
inline QStringList threadsNamed(const QByteArray &name, const QString &pid = QStringLiteral("self"))
{
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
    QStringList named;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.left(15))
            named.append(tasks + task);
    }
    return named;
}

/**
 * The processor time, in milliseconds, that the threads of @p pid named
 * @p name (see threadsNamed()) have used, as /proc counts it. A test sees from
 * it that a worker is busy inside its work.
 */
inline qint64 threadCpuMilliseconds(const QByteArray &name, const QString &pid = QStringLiteral("self"))
{
    qint64 ticks = 0;
    for (const QString &task : threadsNamed(name, pid)) {
        QFile stat(task + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the name in parentheses: the state, then utime and stime as the 12th and 13th field.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields.at(11).toLongLong() + fields.at(12).toLongLong();
    }
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}
