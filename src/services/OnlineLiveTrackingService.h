#pragma once

#include "AbstractLiveTrackingService.h"

/**
 * The live-tracking service of the user's own server, shown as "Custom
 * tracking service".
 *
 * Each point becomes a GET of the template `url` with these placeholders
 * replaced wherever they occur (case-sensitively): "{lat}", "{lon}" (10
 * decimals), "{alt}" (metres, 3 decimals), "{hf}" (heart rate), "{cad}"
 * (cadence), "{pt}" (the point's time) and "{st}" (the time of sending),
 * times in seconds since the epoch.
 */
class OnlineLiveTrackingService : public AbstractLiveTrackingService
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE set_url NOTIFY urlChanged)

public:
    /// @p settings is not owned.
    explicit OnlineLiveTrackingService(GlobalSettings *settings, QObject *parent = nullptr);

    QString url() const { return m_url; }
    Q_INVOKABLE QString getQmlOptionsPageUrl() override;
    /// The template a new service starts with, shown as the example on the options page.
    Q_INVOKABLE static QString defaultUrl();
    BackgroundNetworkRequest *getRequestForTrackPoint(TrackPoint *point) override;

public Q_SLOTS:
    bool set_url(const QString &url);

Q_SIGNALS:
    void urlChanged(const QString &url);

protected:
    void setServiceOptions(const QHash<QString, QString> &options) override;
    void addServiceOptions(QHash<QString, QString> &options) override;

private:
    QString m_url;
};
