#pragma once

#include "AbstractSearchProvider.h"

#include "InteractiveRequests.h"

#include <QNetworkReply>

class QNetworkAccessManager;

/**
 * A search provider that asks a web service: one reply at a time on the
 * shared network access manager of the GUI thread, whose body goes to the
 * subclass's parser.
 *
 * A new request abandons the one still running, without a signal for it.
 * A transport or HTTP error, a transfer timeout and a body beyond
 * maxReplyBytes end the request with "Error while sending search query.
 * Error: '…'" (the address in it without user name, password and query);
 * cancelRequest() ends it with processingCanceled() alone.
 */
class AbstractOnlineSearchProvider : public AbstractSearchProvider
{
    Q_OBJECT

public:
    /// The largest reply body read: a page of results with all their details takes a few kilobytes.
    static constexpr qint64 maxReplyBytes = 2 * 1024 * 1024;

    AbstractOnlineSearchProvider(const QString &name, const QString &identifier, QObject *parent = nullptr);
    /// Hands a running reply to deferred deletion, without a signal.
    ~AbstractOnlineSearchProvider() override;

    /// Aborts the running request; processingCanceled() follows. Nothing when idle.
    void cancelRequest() override;

protected:
    /// Called first by every request; the manager was taken at construction.
    void initializeNetworkmanager() {}
    /// Sends @p request with GET, replacing a running one, and waits for the reply.
    void get(const QNetworkRequest &request);
    /// Makes @p reply the running one; the older one is abandoned.
    void handleNetworkReply(QNetworkReply *reply);

    /// Parses the complete body of a successful search reply and emits searchFinished().
    virtual void processReceivedSearchData(const QByteArray &data) = 0;
    /// Parses the complete body of a successful lookup reply and emits whatIsHereFinished().
    virtual void processReceivedWhatIsHereData(const QByteArray &data) = 0;

protected Q_SLOTS:
    void networkReplyFinished();
    void networkReplyError(QNetworkReply::NetworkError error);

private:
    QNetworkAccessManager *const m_networkManager;
    RunningReply m_currentReply;
};
