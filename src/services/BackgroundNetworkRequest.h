#pragma once

#include <QNetworkRequest>
#include <QtGlobal>

/**
 * One request of the background queue: a copy of the request to send with
 * GET, when it may be sent, and how often it failed.
 *
 * Hand it to BackgroundNetworkThread::scheduleRequest(), which owns it from
 * then on.
 */
class BackgroundNetworkRequest
{
public:
    /// Due now, not failed yet; dropped at its @p maxFailCount-th failure.
    BackgroundNetworkRequest(const QNetworkRequest &request, int maxFailCount);

    /// Milliseconds since the epoch before which the request is not sent.
    qint64 dueTime;
    QNetworkRequest request;
    int failCount = 0;
    /// The largest number of sends, the first included.
    int maxFailCount;
};
