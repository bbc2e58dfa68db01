#pragma once

#include <AbstractBackgroundDownloader.h>
#include <BackgroundDownloadItem.h>
#include <PendingFiles.h>

namespace DownloadTestSupport {

/**
 * Ends the import of the file @p queue announced for @p item as the
 * library does when the database stores every row: a new edition of the
 * item's library file takes that file's place when the program placed it;
 * any other file is taken as it is, where it lies.
 */
inline void takeIntoLibrary(AbstractBackgroundDownloader &queue, BackgroundDownloadItem *item)
{
    const QString arrived = item->targetFilename();
    const QString earlier = item->libraryFile();
    const bool renewed = !earlier.isEmpty() && earlier != arrived
        && PendingFiles::renewPlaced(arrived, earlier, [] { return true; }) == PendingFiles::Renewal::Renewed;
    queue.importEnded(item, QString(), renewed ? earlier : arrived);
}

/**
 * Lets @p queue end the import of every file it announces, from the event
 * loop as the library's import ends (takeIntoLibrary()).
 */
inline void importEveryArrival(AbstractBackgroundDownloader &queue)
{
    QObject::connect(
        &queue, &AbstractBackgroundDownloader::downloadItemFinished, &queue,
        [&queue](BackgroundDownloadItem *item) { takeIntoLibrary(queue, item); }, Qt::QueuedConnection);
}

} // namespace DownloadTestSupport
