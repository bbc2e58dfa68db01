#pragma once

#include "AbstractOnlineSearchProvider.h"

/**
 * Place search and reverse lookup with the Nominatim geocoding service,
 * over HTTP GET with JSON replies.
 *
 * The service's base address is the setting nominatimServerAddress, else the
 * default address "nominatim". Its one option, "UserAgent", is the User-Agent
 * of searches; reverse lookups always send "Ombrelin App".
 *
 * A search reply with more entries than the search asked for is refused
 * with an error; names and descriptions are cut to the lengths of ShownText.
 */
class NominatimSearchProvider : public AbstractOnlineSearchProvider
{
    Q_OBJECT
    /// The User-Agent header of searches; "Ombrelin App" by default.
    Q_PROPERTY(QString userAgent READ userAgent WRITE set_userAgent NOTIFY userAgentChanged)

public:
    explicit NominatimSearchProvider(QObject *parent = nullptr);

    QString userAgent() const { return m_userAgent; }

    /**
     * GET /search with the text and the language percent-encoded from UTF-8,
     * the view box (west, north, east, south as %g) when it is valid, and
     * "&bounded=1" when @p bounded, even without a box.
     */
    void search(const QString &text, const QString &language, int limit, const QGeoCoordinate &center,
                const QGeoRectangle &viewBox, bool bounded) override;
    /// GET /reverse with the point in six decimals.
    void whatIsHere(const QGeoCoordinate &point, int zoom, const QString &language) override;

    Q_INVOKABLE bool hasOptions() override { return true; }
    Q_INVOKABLE QString getQmlOptionsPageUrl() override;
    void setOptions(const QHash<QString, QString> &options) override;
    QHash<QString, QString> getOptions() override;

public Q_SLOTS:
    bool set_userAgent(const QString &userAgent);

Q_SIGNALS:
    void userAgentChanged(const QString &userAgent);

protected:
    /**
     * A JSON array of places: each object with "display_name" and number
     * texts in "lat" and "lon" becomes a result, with "icon" and the
     * "boundingbox" (south, north, west, east) when present; other entries
     * are skipped. An array longer than the search's limit is an error.
     */
    void processReceivedSearchData(const QByteArray &data) override;
    /// A JSON object whose "display_name" names the place; Nominatim's error object has none.
    void processReceivedWhatIsHereData(const QByteArray &data) override;

private:
    /// A GET request for @p pathAndQuery on the service with @p userAgent.
    QNetworkRequest serviceRequest(const QByteArray &pathAndQuery, const QString &userAgent) const;

    QString m_userAgent;
    /// The most results the running search asked for.
    int m_resultLimit = defaultResultLimit;
    /// What the service answers a search whose limit is not above 0 with.
    static constexpr int defaultResultLimit = 10;
};
