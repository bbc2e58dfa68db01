#pragma once

#include "AbstractLiveTrackingService.h"

/**
 * The live tracking of the GPSies web service, shown as "GPSies live
 * tracking": each point becomes a GET of "/liveTracking.do" with the account
 * name, the PIN, the optional file id, the point's coordinates and time and
 * the time of sending.
 *
 * The service's base address is the setting gpsiesServerAddress, else the
 * "gpsies" entry of the default addresses (https: the PIN travels in the
 * query). Every query value is percent-encoded whole, so that a "#", "&" or
 * "+" in a name or PIN arrives as typed.
 *
 * The PIN is a credential: it lives in the SecretStore under
 * "livetracking/<hash()>/pin", never among the stored options, and no log
 * line carries it (the queue logs failures without the query).
 */
class GpsiesLiveTrackingService : public AbstractLiveTrackingService
{
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE set_username NOTIFY usernameChanged)
    Q_PROPERTY(QString pin READ pin WRITE set_pin NOTIFY pinChanged)
    Q_PROPERTY(QString fileId READ fileId WRITE set_fileId NOTIFY fileIdChanged)

public:
    /// Reads the PIN back from the secret store. @p settings is not owned.
    explicit GpsiesLiveTrackingService(GlobalSettings *settings, QObject *parent = nullptr);

    QString username() const { return m_username; }
    QString pin() const { return m_pin; }
    QString fileId() const { return m_fileId; }

    Q_INVOKABLE QString getQmlOptionsPageUrl() override;
    /// The address the credit line of the options page opens.
    Q_INVOKABLE static QString homePageUrl();
    BackgroundNetworkRequest *getRequestForTrackPoint(TrackPoint *point) override;
    /// "pin" once the secret store holds the current PIN.
    QStringList secretOptionKeysHeldElsewhere() const override;

public Q_SLOTS:
    bool set_username(const QString &username);
    /// Also writes the PIN into the secret store (an empty PIN removes it).
    bool set_pin(const QString &pin);
    bool set_fileId(const QString &fileId);

Q_SIGNALS:
    void usernameChanged(const QString &username);
    void pinChanged(const QString &pin);
    void fileIdChanged(const QString &fileId);

protected:
    /// "username", "pin" (from databases of older versions) and "fileid".
    void setServiceOptions(const QHash<QString, QString> &options) override;
    /// "username" and "fileid": the PIN stays in the secret store.
    void addServiceOptions(QHash<QString, QString> &options) override;

private:
    QString pinKey() const;

    QString m_username;
    QString m_pin;
    QString m_fileId;
    /// Whether the secret store holds m_pin.
    bool m_pinStored = true;
};
