#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QtGlobal>

/**
 * The peak resident memory of the test process over one step, as Linux
 * counts it (VmHWM), so that a test can state how much memory a step may
 * take whatever earlier steps of the process took.
 */
namespace PeakMemory {

/// Starts a new measurement: the peak falls to what the process holds now. Whether Linux allowed it.
inline bool reset()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

/// A value of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when it cannot be read.
inline qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

/// The peak resident memory since the last reset(), in MiB.
inline qint64 peakMebibytes()
{
    return statusKilobytes("VmHWM") / 1024;
}

/// The resident memory now, in MiB.
inline qint64 residentMebibytes()
{
    return statusKilobytes("VmRSS") / 1024;
}

} // namespace PeakMemory
