/*
 * Composes or looks up the addresses of web pages and opens addresses in the browser. The
 * functions that return an address open nothing themselves; their text has to be handed to
 * openInBrowser(), which checks it before the desktop sees it.
 */
#include "ExternalLinks.h"

#include <DefaultMapServers.h>
#include <WebAddress.h>

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>
#include <QtDebug>

#include <cmath>

namespace ExternalLinks {

bool openInBrowser(const QString &url)
{
    // Strict parsing makes a malformed address invalid, where QUrl's default mode would try to
    // repair it.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !WebAddress::isWeb(parsed)) {
        qWarning() << "Not opening" << url << "in the browser: only http and https addresses are opened";
        return false;
    }
    return QDesktopServices::openUrl(parsed);
}

QString contactPage()
{
    return DefaultMapServers::address(QStringLiteral("ombrelin-contact"));
}

QString permalink(const QGeoCoordinate &coordinate, double zoom)
{
    // The format 'f' keeps coordinates near zero out of exponent notation. Zoom 14.6 at 48.2,
    // 16.37 ends in #map=15/48.20000/16.37000.
    return QStringLiteral("%1/#map=%2/%3/%4")
        .arg(DefaultMapServers::address(QStringLiteral("openstreetmap-website")))
        .arg(std::lround(zoom))
        .arg(coordinate.latitude(), 0, 'f', 5)
        .arg(coordinate.longitude(), 0, 'f', 5);
}

QString servicePage(const QString &page)
{
    // The name is checked against this list before the lookup, so a new page has to be added here
    // as well as to the servers file.
    static const QStringList pages = {QStringLiteral("osrm-project-page"),
                                      QStringLiteral("openstreetmap-copyright-page"),
                                      QStringLiteral("mapquest-developer-page"),
                                      QStringLiteral("mapquest-directions-page"),
                                      QStringLiteral("srtm-nasa-page"),
                                      QStringLiteral("srtm-viewfinder-page")};
    return pages.contains(page) ? DefaultMapServers::address(page) : QString();
}

} // namespace ExternalLinks
