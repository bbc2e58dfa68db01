#pragma once

#include <QDir>
#include <QElapsedTimer>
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
