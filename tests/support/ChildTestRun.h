#pragma once

#include "BusyMachine.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <utility>

/**
 * For a test whose verdict is another run's: runs this test program on its
 * test function @p function alone, with the environment variable @p marker
 * set, by which that function knows it runs as the child (and skips itself
 * in the whole run). The child's exit code (-1 when it did not end within
 * @p timeoutMs or crashed) and its output.
 */
inline std::pair<int, QString> runChildTest(const char *function, const char *marker,
                                            int timeoutMs = 2 * BusyMachine::TimeoutMs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(marker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(function)});
    const bool ended = child.waitForFinished(timeoutMs);
    return {ended && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            QString::fromUtf8(child.readAll())};
}
