// A program whose end, or whose hold on the running-instance lock, the test
// of the process lifetime drives from outside:
//   process_lifetime_helper hold PATH silent|die-when-asked|unlock-when-asked|briefly
//     takes the lock at PATH and listens on its socket, but never answers:
//     silently, or by dropping the connection as soon as a later start
//     connects and dying half a second later, or by giving up the lock as
//     soon as a later start connects while it keeps running and keeps the
//     connection open; or, briefly, holds the lock without listening and
//     ends half a second later;
//   process_lifetime_helper hold PATH ending|ending-for-good
//     takes the lock at PATH, listens, and announces its end at once, as the
//     program does once its event loop has ended; it ends two seconds later,
//     or never;
//   process_lifetime_helper end endless-query FOLDER
//   process_lifetime_helper end blocked-job
//     starts a pool job that reads an endless view of a file written into
//     FOLDER, or that waits for good, and then ends its background work as the
//     program does after its event loop, with exit code 7. It prints
//     "returned" when that returns.
//   process_lifetime_helper write-endless FILE
//     writes an MBTiles file whose tiles are a view that never ends.

#include "DatabaseTestSupport.h"
#include "ProcessEnd.h"
#include "RunningInstance.h"

#include <sqlite/SqliteDatabase.h>
#include <sqlite/SqliteException.h>
#include <sqlite/SqliteStatement.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

int hold(const QString &path, const QString &mode)
{
    auto instance = std::make_unique<RunningInstance>(path);
    if (instance->handOver({}) != RunningInstance::NotRunning)
        return 2;
    if (mode == QLatin1String("briefly")) {
        QTimer::singleShot(500, &QCoreApplication::quit);
        std::puts("holding");
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    if (mode.startsWith(QLatin1String("ending"))) {
        if (!instance->listen())
            return 3;
        instance->announceEnd();
        if (mode == QLatin1String("ending"))
            QTimer::singleShot(2000, &QCoreApplication::quit);
        std::puts("holding");
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    const bool dieWhenAsked = mode == QLatin1String("die-when-asked");
    const bool unlockWhenAsked = mode == QLatin1String("unlock-when-asked");
    const QString socketPath = path + QStringLiteral(".socket");
    QLocalServer::removeServer(socketPath);
    QLocalServer server;
    if (!server.listen(socketPath))
        return 3;
    QObject::connect(&server, &QLocalServer::newConnection, [&server, &instance, dieWhenAsked, unlockWhenAsked] {
        QLocalSocket *connection = server.nextPendingConnection();
        if (dieWhenAsked) {
            // As a process on its way out: its sockets close a moment before it is gone.
            connection->abort();
            server.close();
            QThread::msleep(500);
            ::_exit(0);
        }
        // The lock goes with its owner; the connection stays.
        if (unlockWhenAsked)
            instance.reset();
        // Kept open, never answered.
    });
    std::puts("holding");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

void writeEndless(const QString &file)
{
    DatabaseTestSupport::execute(file, DatabaseTestSupport::endlessViewSql(
                                           QStringLiteral("tiles"),
                                           {QStringLiteral("zoom_level"), QStringLiteral("tile_column"),
                                            QStringLiteral("tile_row"), QStringLiteral("tile_data")}));
}

int end(const QString &mode, const QString &folder)
{
    QSemaphore started;
    if (mode == QLatin1String("endless-query")) {
        const QString file = QDir(folder).filePath(QStringLiteral("endless.mbtiles"));
        writeEndless(file);
        QThreadPool::globalInstance()->start([file, &started] {
            sqlite::SqliteDatabase database;
            database.openUntrusted(file, {std::chrono::minutes(5), {}});
            started.release();
            try {
                sqlite::SqliteStatement(database, QStringLiteral("SELECT min(zoom_level) FROM tiles")).fetchRow();
            } catch (const sqlite::SqliteException &exception) {
                std::printf("query ended: %s\n", exception.what());
            }
        });
    } else {
        QThreadPool::globalInstance()->start([&started] {
            started.release();
            QSemaphore never;
            never.acquire();
        });
    }
    started.acquire();
    ProcessEnd::endBackgroundWork(7, std::chrono::milliseconds(1500));
    std::puts("returned");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("hold"))
        return hold(arguments.at(2), arguments.at(3));
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("end"))
        return end(arguments.at(2), arguments.value(3));
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("write-endless")) {
        writeEndless(arguments.at(2));
        return 0;
    }
    std::fputs("usage: process_lifetime_helper hold PATH silent|die-when-asked|unlock-when-asked|briefly|ending|ending-for-good"
               " | end endless-query FOLDER|blocked-job"
               " | write-endless FILE\n",
               stderr);
    return 64;
}
