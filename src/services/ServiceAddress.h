#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

/**
 * Where the search and routing services live. The scheme and host of each
 * come from a setting when the user set one (tests point it at a loopback
 * server), else from the file of default addresses; the paths and queries
 * belong to the services.
 */
namespace ServiceAddress {

/**
 * The base address: @p configured when it is not empty, else the default
 * address stored under @p defaultKey; without a trailing "/". An invalid
 * address, with a warning, when that is no http or https address.
 */
QUrl base(const QString &configured, const QString &defaultKey);

/**
 * @p base followed by @p pathAndQuery, which is already percent-encoded and
 * goes onto the wire exactly as given.
 */
QUrl withEncodedPath(const QUrl &base, const QByteArray &pathAndQuery);

/**
 * A request (InteractiveRequests::newRequest) for @p pathAndQuery on the
 * service at base(@p configured, @p defaultKey). Without a valid base the
 * request has no address, so that sending it fails with Qt's error.
 */
QNetworkRequest request(const QString &configured, const QString &defaultKey, const QByteArray &pathAndQuery);

} // namespace ServiceAddress
