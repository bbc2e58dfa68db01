#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QGeoPositionInfo>
#include <QString>

/**
 * One request line of the HTTP position protocol, read, and the reply it gets.
 *
 * Another device sends one GET request per position, for example
 * "GET /pos?lat=48.2081&lon=16.3738&ts=1622541600&alt=171&speed=1.4 HTTP/1.1".
 * Only the request line counts; its path is ignored. The query keys, matched
 * after lower-casing (values are taken as sent, without percent-decoding):
 *
 * | key   | required | meaning                                   |
 * |-------|----------|-------------------------------------------|
 * | lat   | yes      | latitude, decimal degrees, -90 to 90      |
 * | lon   | yes      | longitude, decimal degrees, -180 to 180   |
 * | ts    | yes      | whole seconds since 1970-01-01 UTC, 0 to 253402300799 |
 * | alt   | no       | altitude, metres                          |
 * | hacc  | no       | horizontal accuracy, metres               |
 * | vacc  | no       | vertical accuracy, metres                 |
 * | dir   | no       | direction of travel, degrees              |
 * | speed | no       | speed over ground, metres per second      |
 *
 * Every GET line is answered with status 200 and a compact JSON body:
 * {"result":"ok"} for a position, or {"error":-1,"error_message":...,
 * "result":"error"} when a required value is missing, does not read as such a
 * number or lies outside its range (the message names the value). An
 * optional value that is not a finite number is left out. A line cut by a
 * NUL byte fails. Lines of other methods get no answer.
 *
 * A request that a web page made the browser send is refused with the
 * failure body and gives no position; its answer lacks the header
 * "Access-Control-Allow-Origin", so the page cannot read it either. The
 * server tells such requests by their headers (isFromWebPage()).
 */
class PositionRequest
{
    Q_DECLARE_TR_FUNCTIONS(PositionRequest)

public:
    enum Outcome {
        /// Not a GET request: no answer.
        NotAGetRequest,
        /// A GET request without a usable position: the failure reply.
        Failed,
        /// A GET request with a position: the success reply.
        Accepted,
        /// A GET request from a web page: the failure reply, readable by no page.
        Refused,
    };

    /// Reads @p line, one request line with or without its line end.
    static PositionRequest fromRequestLine(const QByteArray &line);
    /// The answer to a request from a web page: Refused.
    static PositionRequest refusal();

    /**
     * Whether the request line @p line ends in an HTTP version ("GET /…
     * HTTP/1.1"), so that header lines follow up to an empty line; a line
     * without one is a request without headers.
     */
    static bool hasHeaders(const QByteArray &line);
    /**
     * Whether the header line @p line shows that a web page made the browser
     * send the request: an "Origin" header, or "Sec-Fetch-Site" with another
     * value than "none" (an address the user typed) and "same-origin".
     * Browsers set both themselves; no page can leave them out.
     */
    static bool isFromWebPage(const QByteArray &line);

    Outcome outcome() const { return m_outcome; }
    /// The position of an accepted request: coordinate, UTC timestamp and attributes.
    const QGeoPositionInfo &position() const { return m_position; }
    /// Why a request failed, as the reply tells it.
    QString errorMessage() const { return m_errorMessage; }
    /// The whole reply to a GET request (status line, headers, body); empty for other lines.
    QByteArray reply() const;

private:
    PositionRequest() = default;
    static PositionRequest failure(const QString &message);

    Outcome m_outcome = NotAGetRequest;
    QGeoPositionInfo m_position;
    QString m_errorMessage;
};
