// download-queue-runner: the real download queue as a program of its own, for
// the tests that kill it in the middle of a download or of the import of its
// file and start it again.
//
//   download-queue-runner [--hold-imports] [--again] DATABASE_FOLDER [URL [TARGET]]
//
// It opens the application database in DATABASE_FOLDER and builds the queue
// on it, which continues what the database holds; with URL and TARGET it
// first queues that download as a map, with URL alone as a custom map named
// by the download manager of the interface. With --again it first asks for
// every downloaded item once more, as a catalogue's "Download" does. It
// stands in for the library whose database stores every row
// (DownloadTestSupport::takeIntoLibrary()): each announced file is taken as
// it is, or renews the file the same download brought before; with
// --hold-imports, its import never ends (the program prints "announced
// TARGET" and runs until it is killed). It prints "started" once the queue
// runs and ends when no item waits or downloads anymore, printing one line
// "imported BYTES_ON_DISK TARGET" per custom item taken by the library (which
// leaves the queue), then one line "STATE BYTES_ON_DISK FILE" per item in
// queue order, FILE its library file once downloaded, else its target. The
// data folders are those of the settings of the user it runs for (HOME,
// XDG_*).

#include "QueueImports.h"

#include <BackgroundDownloadItem.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <QmlFileDownloaderHelper.h>
#include <QtBackgroundDownloader.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

bool isActive(const BackgroundDownloadItem *item)
{
    return item->itemState() == BackgroundDownloadItem::State_WaitingForDownload
        || item->itemState() == BackgroundDownloadItem::State_Downloading;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrelin"));
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const bool holdImports = arguments.removeAll(QStringLiteral("--hold-imports")) > 0;
    const bool again = arguments.removeAll(QStringLiteral("--again")) > 0;
    if (arguments.size() < 2 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: download-queue-runner [--hold-imports] [--again] DATABASE_FOLDER [URL [TARGET]]\n");
        return 2;
    }

    DatabaseManager database(arguments.at(1));
    QtBackgroundDownloader queue(&database);
    QStringList imported;
    QObject::connect(&queue, &AbstractBackgroundDownloader::downloadItemFinished, &app,
                     [&](BackgroundDownloadItem *item) {
                         if (!holdImports) {
                             if (item->isCustomItem())
                                 imported << item->targetFilename();
                             DownloadTestSupport::takeIntoLibrary(queue, item);
                             return;
                         }
                         std::printf("announced %s\n", qPrintable(item->targetFilename()));
                         std::fflush(stdout);
                     });
    if (again) {
        for (BackgroundDownloadItem *item : queue.downloads()->toList()) {
            if (item->itemState() == BackgroundDownloadItem::State_Downloaded
                && AbstractBackgroundDownloader::prepareDownloadAgain(item, -1))
                queue.resumeDownload(item);
        }
    }
    if (arguments.size() == 4) {
        queue.addDownload(new BackgroundDownloadItem(arguments.at(2), arguments.at(3), -1, 0,
                                                     BackgroundDownloadItem::State_Idle,
                                                     BackgroundDownloadItem::Type_Map));
    } else if (arguments.size() == 3) {
        QmlFileDownloaderHelper manager(GlobalSettings::getInstance(), &queue);
        manager.downloadFile(arguments.at(2), QString(), BackgroundDownloadItem::Type_MapCustom);
    }
    std::printf("started\n");
    std::fflush(stdout);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const QList<BackgroundDownloadItem *> items = queue.downloads()->toList();
        if (std::any_of(items.cbegin(), items.cend(), isActive))
            return;
        for (const QString &target : qAsConst(imported))
            std::printf("imported %lld %s\n", static_cast<long long>(QFileInfo(target).size()), qPrintable(target));
        for (const BackgroundDownloadItem *item : items) {
            const QString file = item->itemState() == BackgroundDownloadItem::State_Downloaded
                ? item->libraryFile()
                : item->targetFilename();
            std::printf("%d %lld %s\n", int(item->itemState()), static_cast<long long>(QFileInfo(file).size()),
                        qPrintable(file));
        }
        std::fflush(stdout);
        app.quit();
    });
    poll.start(20);
    return app.exec();
}
