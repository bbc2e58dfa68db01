#include "ProcessEnd.h"

#include <sqlite/SqliteDatabase.h>

#include <QThreadPool>
#include <QtDebug>

#include <cstdio>
#include <cstdlib>

void ProcessEnd::endBackgroundWork(int exitCode, std::chrono::milliseconds grace)
{
    sqlite::SqliteDatabase::stopUntrustedStatements();
    if (QThreadPool::globalInstance()->waitForDone(int(grace.count())))
        return;
    // The teardown would wait for the work, and so would the pool at exit.
    qWarning("Background work did not end within %lld ms: the program ends without it.",
             static_cast<long long>(grace.count()));
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
