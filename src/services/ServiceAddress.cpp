/*
 * Makes requests to a service from its configured or default address, checking that address before
 * a path is joined to it.
 */
#include "ServiceAddress.h"

#include "InteractiveRequests.h"

#include <DefaultMapServers.h>
#include <WebAddress.h>

#include <QtDebug>

QUrl ServiceAddress::base(const QString &configured, const QString &defaultKey)
{
    QString address = configured.trimmed().isEmpty() ? DefaultMapServers::address(defaultKey) : configured.trimmed();
    // The appended path brings its own leading slash, so "host/api//" is shortened to "host/api"
    // first.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    const QUrl url(address, QUrl::StrictMode);
    // A path appended after a query or fragment would become part of it, so such addresses are
    // refused too.
    if (!WebAddress::isWeb(url) || url.hasQuery() || url.hasFragment()) {
        qWarning() << "The address of the service" << defaultKey << "is no http or https address:"
                   << WebAddress::withoutSecrets(address);
        return QUrl();
    }
    return url;
}

QUrl ServiceAddress::withEncodedPath(const QUrl &base, const QByteArray &pathAndQuery)
{
    // Joining the encoded bytes keeps escapes such as "%26" as they are.
    return QUrl::fromEncoded(base.toEncoded() + pathAndQuery, QUrl::StrictMode);
}

QNetworkRequest ServiceAddress::request(const QString &configured, const QString &defaultKey,
                                        const QByteArray &pathAndQuery)
{
    const QUrl service = base(configured, defaultKey);
    return InteractiveRequests::newRequest(service.isValid() ? withEncodedPath(service, pathAndQuery) : QUrl());
}
