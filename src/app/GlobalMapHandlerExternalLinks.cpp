// Web pages that the interface opens in the browser.

#include "GlobalMapHandler.h"

#include "ExternalLinks.h"

// Passes the url on as it came, even when empty, so ExternalLinks::openInBrowser alone decides
// what becomes of it.
void GlobalMapHandler::openUrlExternal(const QString &url) const
{
    ExternalLinks::openInBrowser(url);
}

QString GlobalMapHandler::contactPageUrl() const
{
    return ExternalLinks::contactPage();
}

// An invalid coordinate or a fractional zoom is neither rejected nor rounded here;
// ExternalLinks::permalink has to cope with both.
QString GlobalMapHandler::permalinkUrl(const QGeoCoordinate &coordinate, double zoom) const
{
    return ExternalLinks::permalink(coordinate, zoom);
}

QString GlobalMapHandler::servicePageUrl(const QString &page) const
{
    return ExternalLinks::servicePage(page);
}
