#pragma once

#include "AbstractOnlineAltitudeProvider.h"

/**
 * Heights from the elevation profile of the MapQuest open web services: one
 * POST with the points as the form field latLngCollection, answered with one
 * height per point in JSON.
 *
 * The service's base address is the setting mapQuestServerAddress, else the
 * default address "mapquest". Without a key of the user's own (`apiKey`,
 * option "APIKey") the key of the setting mapQuestApiKey, which MapQuest
 * routing shares, is used; without either nothing is sent. The key is never
 * logged or shown.
 */
class MapQuestAltitudeProvider : public AbstractOnlineAltitudeProvider
{
    Q_OBJECT
    Q_PROPERTY(QString apiKey READ apiKey WRITE set_apiKey NOTIFY apiKeyChanged)

public:
    explicit MapQuestAltitudeProvider(QObject *parent = nullptr);

    QString apiKey() const { return m_apiKey; }

    using AbstractAltitudeDataProvider::getAltitude;
    void getAltitude(const QList<QGeoCoordinate> &coordinates) override;
    Q_INVOKABLE bool hasOptions() override { return true; }
    void setOptions(const QHash<QString, QString> &options) override;
    QHash<QString, QString> getOptions() override;
    Q_INVOKABLE QString getQmlOptionsPageUrl() override;

    /**
     * The answer to the reply body @p data for @p coordinates: the heights of
     * "elevationProfile" (-1 for an entry without a numeric "height"), or the
     * error of a body that is no JSON, whose "info" has a "statuscode" other
     * than 0 (the service's messages, else a text naming the code) or that
     * holds more heights than @p coordinates has points.
     */
    struct Answer
    {
        QVector<float> heights;
        QList<QGeoCoordinate> coordinates;
        QString error;
    };
    static Answer parseReply(const QByteArray &data, const QList<QGeoCoordinate> &coordinates);

public Q_SLOTS:
    bool set_apiKey(const QString &apiKey);

Q_SIGNALS:
    void apiKeyChanged(const QString &apiKey);

protected:
    void processReceivedData(const QByteArray &data) override;

private:
    QString m_apiKey;
};
