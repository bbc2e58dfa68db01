#pragma once

#include "AbstractLivePollingService.h"

#include <QString>

/**
 * The live polling service of an endpoint of the user's choice, shown as
 * "Custom polling service.".
 *
 * Each poll is a GET of the template `url` with "{tf}" replaced by the
 * second at which the last reply was decoded (0 before the first), so that
 * the server can send only what is new. The reply is a JSON array of users
 * (LivePollingReply). Only http and https addresses are polled: any other
 * address (a local file, say) sends nothing and logs a warning.
 */
class OnlineLivePollingService : public AbstractLivePollingService
{
    Q_OBJECT
    /// The address template; "{tf}" stands for the time of the last decoded reply.
    Q_PROPERTY(QString url READ url WRITE set_url NOTIFY urlChanged)

public:
    explicit OnlineLivePollingService(QObject *parent = nullptr);

    QString url() const { return m_url; }
    Q_INVOKABLE QString getQmlOptionsPageUrl() override;
    /// The template a new service starts with, shown as the example on the options page.
    Q_INVOKABLE static QString defaultUrl();

    /**
     * Applies the users of @p body: new users are announced (addNewUser())
     * before their points are added; the time of the reply becomes the next
     * "{tf}". A body that is no JSON document changes nothing and is logged.
     */
    void pollRequestFinished(const QByteArray &body) override;

public Q_SLOTS:
    bool set_url(const QString &url);

Q_SIGNALS:
    void urlChanged(const QString &url);

protected:
    void sendPollRequest() override;
    void setServiceOptions(const QHash<QString, QString> &options) override;
    void addServiceOptions(QHash<QString, QString> &options) override;

private:
    QString m_url;
    /// Milliseconds since the epoch at which the last reply was decoded; 1 before the first.
    qint64 m_lastPollTime = 1;
};
