#pragma once

// What the zip benchmarks share: their timing and their archives.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <vector>

/// The median of @p values, which must not be empty.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

/// Seconds that @p run takes with a new, empty folder @p into, which is removed afterwards.
template <typename Run>
double timedIntoFreshFolder(const QString &into, Run run)
{
    QDir().mkpath(into);
    QElapsedTimer timer;
    timer.start();
    run();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QDir(into).removeRecursively();
    return seconds;
}

/// Writes the archive @p archive holding the file @p file as "alps.map", deflated by Python's zipfile.
inline bool zipAsMapWithPython(const QString &archive, const QString &file)
{
    return QProcess::execute(QStringLiteral("python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys, zipfile\n"
                                             "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                             "    z.write(sys.argv[2], 'alps.map')\n"),
                              archive, file})
        == 0;
}
