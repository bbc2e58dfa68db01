#pragma once

#include <QFile>
#include <QtGlobal>

/**
 * The peak of the process's resident memory (VmHWM of /proc/self/status),
 * which a test resets before the step it measures: a bound on the rise from
 * the step's start to its peak tells whether the step held more than it
 * should, however briefly.
 */
namespace PeakMemory {

/// The resident memory now, in bytes; -1 when it cannot be read.
inline qint64 current(const char *field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

/// The peak resident memory since the last reset(), in bytes; -1 when it cannot be read.
inline qint64 peak()
{
    return current("VmHWM:");
}

/// Lowers the peak to the resident memory now; false when the kernel does not allow it.
inline bool reset()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace PeakMemory
