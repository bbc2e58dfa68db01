/*
 * Makes a request due at once, with no failure counted yet.
 */
#include "BackgroundNetworkRequest.h"

#include <QDateTime>

BackgroundNetworkRequest::BackgroundNetworkRequest(const QNetworkRequest &request, int maxFailCount)
    : dueTime(QDateTime::currentMSecsSinceEpoch())
    , request(request)
    , maxFailCount(maxFailCount)
{
}
