#pragma once

#include "AbstractLiveService.h"

#include <QStringList>

class BackgroundNetworkRequest;
class GlobalSettings;
class QUrl;
class TrackPoint;

/**
 * A live-tracking web service: turns one recorded TrackPoint into one GET
 * request for the background queue, so that others can follow the user.
 *
 * The service sends nothing itself: the location manager offers it every
 * recorded point at least `minInterval` seconds after the last one it took
 * (lastTrackPointTime), and the background queue sends, retries and drops
 * the requests. Only http and https addresses with a host are sent; for any
 * other address getRequestForTrackPoint() returns null and logs a warning
 * without the address's query.
 *
 * Numbers in requests do not depend on the user's locale: coordinates with
 * 10 decimals, altitudes with 3, times in whole seconds since the epoch.
 */
class AbstractLiveTrackingService : public AbstractLiveService
{
    Q_OBJECT

public:
    /**
     * The time (milliseconds since the epoch) of the last point turned into
     * a request; 0 at start. The location manager reads and writes it.
     */
    qint64 lastTrackPointTime = 0;

    /// Applies the subclass's keys, then "name", "minInterval" and "enabled". Stores nothing.
    void setOptions(const QHash<QString, QString> &options) override;
    /// "name", "enabled", "minInterval" and the subclass's keys; never a secret.
    QHash<QString, QString> getOptions() override;

    /**
     * A new request for @p point, owned by the caller, due at the point's
     * time and dropped after maxBackgroundRequestRetryCount failed sends;
     * null when the service's address is no http or https address.
     */
    virtual BackgroundNetworkRequest *getRequestForTrackPoint(TrackPoint *point) = 0;

    /**
     * The option keys whose values the service keeps in the secret store
     * once it has them there. Rows of these keys in the database come from
     * older versions, which stored them among the options: the application
     * deletes them after the service has read its options.
     */
    virtual QStringList secretOptionKeysHeldElsewhere() const { return {}; }

protected:
    /// @p settings, not owned, gives the retry count of each request.
    AbstractLiveTrackingService(const QString &serviceId, GlobalSettings *settings, QObject *parent = nullptr);

    virtual void setServiceOptions(const QHash<QString, QString> &options) = 0;
    virtual void addServiceOptions(QHash<QString, QString> &options) = 0;

    /// The request for @p url and @p point; null with a warning unless @p url is an http or https address.
    BackgroundNetworkRequest *newRequest(const QUrl &url, const TrackPoint *point) const;

    /// @p degrees with exactly 10 decimals.
    static QString coordinateText(double degrees);
    /// @p metres with exactly 3 decimals.
    static QString altitudeText(float metres);
    /// @p milliseconds since the epoch as whole seconds, truncated towards zero.
    static QString secondsText(qint64 milliseconds);

    GlobalSettings *settings() const { return m_settings; }

private:
    GlobalSettings *const m_settings;
};
