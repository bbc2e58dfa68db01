#pragma once

#include "AbstractRoutingProvider.h"

#include "InteractiveRequests.h"

#include <QNetworkReply>

class QNetworkAccessManager;

/**
 * A routing provider that asks a web service: one reply at a time on the
 * shared network access manager of the GUI thread, whose body goes to the
 * subclass.
 *
 * A new request abandons the one still running, without a signal for it.
 * A transport or HTTP error, a transfer timeout and a body beyond
 * maxReplyBytes end the calculation with "Error while sending routing
 * query. Error: '…'" (the address in it without user name, password and
 * query); cancelRequest() ends it with processingCanceled() alone.
 */
class AbstractOnlineRoutingProvider : public AbstractRoutingProvider
{
    Q_OBJECT

public:
    /// The largest reply body read: the shape of a route across a continent takes a few hundred kilobytes.
    static constexpr qint64 maxReplyBytes = 8 * 1024 * 1024;

    AbstractOnlineRoutingProvider(const QString &name, const QString &identifier, QObject *parent = nullptr);
    /// Hands a running reply to deferred deletion, without a signal.
    ~AbstractOnlineRoutingProvider() override;

    /// Aborts the running request; processingCanceled() follows. Nothing when idle.
    void cancelRequest() override;

protected:
    /// Called first by every calculation; the manager was taken at construction.
    void initializeNetworkmanager() {}
    QNetworkAccessManager *networkManager() const { return m_networkManager; }
    /// Makes @p reply the running one; the older one is abandoned.
    void handleNetworkReply(QNetworkReply *reply);

    /// Reads the complete body of a successful reply and answers the calculation.
    virtual void processReceivedData(const QByteArray &data) = 0;

protected Q_SLOTS:
    void networkReplyFinished();
    void networkReplyError(QNetworkReply::NetworkError error);

private:
    QNetworkAccessManager *const m_networkManager;
    RunningReply m_currentReply;
};
