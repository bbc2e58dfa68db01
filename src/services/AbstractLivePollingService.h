#pragma once

#include "AbstractLiveService.h"

#include <QByteArray>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

class LivePollingServiceUser;
class QNetworkAccessManager;

/**
 * A service that polls the positions of other users at a fixed interval and
 * keeps one LivePollingServiceUser per user id for the map.
 *
 * startService() polls at once and then every `minInterval` seconds (an
 * interval below 10 s, which only edited stored options give, counts as
 * 10 s); stopService() stops polling, aborts the poll in flight and unloads
 * and drops every user. One poll is in flight at a time: a tick that comes
 * while the previous poll still runs is skipped, so that a slow server is
 * neither flooded nor cut off; a poll that hangs ends by the transfer
 * timeout of InteractiveRequests. A reply is decoded only while the service
 * runs.
 *
 * `minInterval` is the poll interval. Runs on the GUI thread, on the shared
 * network access manager.
 */
class AbstractLivePollingService : public AbstractLiveService
{
    Q_OBJECT
    /// Whether the users' lines are shown; handed to every user.
    Q_PROPERTY(bool drawTrack READ drawTrack WRITE set_drawTrack NOTIFY drawTrackChanged)
    /// Whether the service was started and not stopped since.
    Q_PROPERTY(bool serviceRunning READ serviceRunning NOTIFY serviceRunningChanged)

public:
    /// The shortest poll interval in seconds; a smaller minInterval counts as this.
    static constexpr int shortestInterval = 10;

    /// @p serviceId is the fixed text hash() is computed from.
    explicit AbstractLivePollingService(const QString &serviceId, QObject *parent = nullptr);
    /// Aborts the poll in flight; the users go with the service.
    ~AbstractLivePollingService() override;

    bool drawTrack() const { return m_drawTrack; }
    bool serviceRunning() const { return m_serviceRunning; }

    /**
     * Applies the keys present, in this order: the subclass's, "name",
     * "minInterval" (a decimal number; other text gives 0), "drawTrack" and
     * "enabled" (true exactly for "true"). Stores nothing.
     */
    void setOptions(const QHash<QString, QString> &options) override;
    /// "name", "enabled", "minInterval", "drawTrack" and the subclass's keys.
    QHash<QString, QString> getOptions() override;

    /// Polls at once and then at every tick of the poll timer.
    void startService();
    /// Stops polling, aborts the poll in flight, unloads and drops the users.
    void stopService();
    /// Whether the poll timer runs.
    bool isRunning() const;

    /// The users received since the service started, by user id.
    const QHash<int, QSharedPointer<LivePollingServiceUser>> &users() const { return m_users; }

    /// Decodes the body of a successful poll into the users.
    virtual void pollRequestFinished(const QByteArray &body) = 0;

public Q_SLOTS:
    bool set_drawTrack(bool drawTrack);

Q_SIGNALS:
    void drawTrackChanged(bool drawTrack);
    void serviceRunningChanged(bool serviceRunning);
    /// A reply named @p user for the first time; its points follow.
    void addNewUser(LivePollingServiceUser *user);

protected:
    /// Sends one poll and hands its reply to handleNetworkReply(); may send nothing.
    virtual void sendPollRequest() = 0;
    /// The subclass's options, applied before the base's.
    virtual void setServiceOptions(const QHash<QString, QString> &options) = 0;
    /// The subclass's options, added to the base's.
    virtual void addServiceOptions(QHash<QString, QString> &options) = 0;

    /// Makes @p reply the poll in flight.
    void handleNetworkReply(QNetworkReply *reply);
    /**
     * The user with @p uid, made (and marked in @p isNew) when the service
     * has none yet. A new user gets the service's drawTrack; announce it with
     * announceNewUser() once its properties are set.
     */
    LivePollingServiceUser *userForId(int uid, bool *isNew);
    /// Emits addNewUser() for @p user.
    void announceNewUser(LivePollingServiceUser *user);

    QNetworkAccessManager *networkManager() const { return m_networkManager; }

private Q_SLOTS:
    void pollTimeout();
    void networkReplyFinished();
    void networkReplyError(QNetworkReply::NetworkError error);
    void updatePollInterval(int intervalSec);
    void updateDrawTrack(bool drawTrack);

private:
    /// Polls unless a poll is in flight.
    void poll();
    static int timerInterval(int seconds);

    bool m_drawTrack = true;
    bool m_serviceRunning = false;
    QNetworkAccessManager *const m_networkManager;
    QPointer<QNetworkReply> m_currentReply;
    QHash<int, QSharedPointer<LivePollingServiceUser>> m_users;
    QTimer m_pollTimer;
};
