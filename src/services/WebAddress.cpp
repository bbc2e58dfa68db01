/*
 * Judges which addresses count as web addresses, and cuts private parts out of texts by pattern.
 */
#include "WebAddress.h"

#include <QRegularExpression>
#include <QUrl>

bool WebAddress::isWeb(const QUrl &url)
{
    // QUrl keeps the scheme in lower case, so an exact comparison is enough.
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString WebAddress::withoutQueries(const QString &text)
{
    // A space, quote or "#" ends the match, so later text stays.
    static const QRegularExpression query(QStringLiteral("(https?://[^\\s?#'\"]*)\\?[^\\s#'\"]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    return result.replace(query, QStringLiteral("\\1"));
}

QString WebAddress::withoutSecrets(const QString &text)
{
    // Excluding "/" keeps an "@" in the path from matching.
    static const QRegularExpression userInfo(QStringLiteral("(https?://)[^\\s/?#'\"@]*@"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString result = withoutQueries(text);
    return result.replace(userInfo, QStringLiteral("\\1"));
}
