#pragma once

#include <AbstractBackgroundDownloader.h>
#include <BackgroundDownloadItem.h>

namespace DownloadTestSupport {

/**
 * Lets @p queue end the import of every file it announces, from the event
 * loop as the library's import ends: the library takes each file as it is.
 */
inline void importEveryArrival(AbstractBackgroundDownloader &queue)
{
    QObject::connect(
        &queue, &AbstractBackgroundDownloader::downloadItemFinished, &queue,
        [&queue](BackgroundDownloadItem *item) { queue.importEnded(item, QString()); }, Qt::QueuedConnection);
}

} // namespace DownloadTestSupport
