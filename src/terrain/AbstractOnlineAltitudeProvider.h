#pragma once

#include "AbstractAltitudeDataProvider.h"

#include <InteractiveRequests.h>

#include <QNetworkReply>

class QNetworkAccessManager;

/**
 * An elevation provider that asks a web service: one reply at a time on the
 * shared network access manager of the GUI thread, whose body goes to the
 * subclass.
 *
 * A new request abandons the one still waiting (disconnected and aborted,
 * without an answer), so that every answer is built from its own reply and
 * carries its own request's points. A transport or HTTP error, a transfer
 * timeout and a body beyond maxReplyBytes end the request with "Error while sending elevation
 * request query. Error: '…'" (the address in it without user name, password
 * and query, which may hold a key); cancelRequest() ends it with
 * processingCanceled() alone.
 */
class AbstractOnlineAltitudeProvider : public AbstractAltitudeDataProvider
{
    Q_OBJECT

public:
    /// The largest reply body read: tens of thousands of heights take a few hundred kilobytes.
    static constexpr qint64 maxReplyBytes = 8 * 1024 * 1024;

    AbstractOnlineAltitudeProvider(const QString &name, const QString &identifier, QObject *parent = nullptr);
    /// Hands a waiting reply to deferred deletion, without a signal.
    ~AbstractOnlineAltitudeProvider() override;

    Q_INVOKABLE void deinitialize() override {}
    /// Aborts the waiting request; processingCanceled() follows. Nothing when idle.
    void cancelRequest() override;

protected:
    /// Called first by every request; the manager was taken at construction.
    void initializeNetworkmanager() {}
    QNetworkAccessManager *networkManager() const { return m_networkManager; }
    /// Makes @p reply the waiting one, for the points @p coordinates; an older one is abandoned.
    void handleNetworkReply(QNetworkReply *reply, const QList<QGeoCoordinate> &coordinates);
    /// The points of the request whose reply is being read.
    QList<QGeoCoordinate> requestedPoints() const { return m_requestedPoints; }

    /// Reads the complete body of a successful reply and answers the request.
    virtual void processReceivedData(const QByteArray &data) = 0;

protected Q_SLOTS:
    void networkReplyFinished();
    void networkReplyError(QNetworkReply::NetworkError error);

private:
    QNetworkAccessManager *const m_networkManager;
    RunningReply m_currentReply;
    QList<QGeoCoordinate> m_requestedPoints;
};
