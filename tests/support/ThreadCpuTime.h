#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <unistd.h>

#include <algorithm>

/// The /proc folders of the threads of @p pid whose names @p matches takes.
template<typename Match>
QStringList threadsWhere(Match matches, const QString &pid = QStringLiteral("self"))
{
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
    QStringList found;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && matches(comm.readAll().trimmed()))
            found.append(tasks + task);
    }
    return found;
}

/**
 * The /proc folders of the threads of @p pid (this process by default) named
 * @p name. A thread takes its name when it starts: a QThread its object name
 * or class name, a thread of a QThreadPool "Thread (pooled)"; the system keeps
 * the first 15 bytes. A QThread's wait() returns before its system thread has
 * gone, so a worker that has just ended can still be listed for a moment.
 */
inline QStringList threadsNamed(const QByteArray &name, const QString &pid = QStringLiteral("self"))
{
    return threadsWhere([&name](const QByteArray &shown) { return shown == name.left(15); }, pid);
}

/// The /proc folders of this process's threads whose names begin with one of @p prefixes.
inline QStringList threadsNamedLike(const QList<QByteArray> &prefixes)
{
    if (prefixes.isEmpty())
        return {};
    return threadsWhere([&prefixes](const QByteArray &shown) {
        return std::any_of(prefixes.cbegin(), prefixes.cend(),
                           [&shown](const QByteArray &prefix) { return shown.startsWith(prefix); });
    });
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

/**
 * What the system counted for a thread since it started, in nanoseconds: the
 * time it ran on a processor and the time it was ready to run but waited in a
 * run queue for one (/proc's schedstat). The rest of the wall-clock time the
 * thread was off the processor by its own choice: asleep, or waiting for a
 * lock, another thread or the disk.
 */
struct ThreadSchedule
{
    qint64 onCpu = 0;
    qint64 waitingForCpu = 0;
};

/// The ThreadSchedule of the thread whose /proc folder is @p folder; zeros when the system does not count it.
inline ThreadSchedule threadSchedule(const QString &folder)
{
    QFile file(folder + QStringLiteral("/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return {fields.value(0).toLongLong(), fields.value(1).toLongLong()};
}

/// The calling thread's ThreadSchedule.
inline ThreadSchedule currentThreadSchedule()
{
    return threadSchedule(QStringLiteral("/proc/thread-self"));
}
