#pragma once

#include <QGeoCoordinate>
#include <QString>

/**
 * Web pages opened in the user's browser. Every address goes through
 * openInBrowser(), which opens web pages only: addresses can come from
 * imported files and servers, and another scheme would hand them to
 * whatever program the desktop keeps for it.
 */
namespace ExternalLinks {

/**
 * Opens @p url in the web browser when it is an http or https address with
 * a host; anything else is refused with a warning. Returns whether the
 * desktop was asked to open it.
 */
bool openInBrowser(const QString &url);

/// The product's contact page, from the default servers file.
QString contactPage();

/**
 * The OpenStreetMap web map at @p coordinate and @p zoom:
 * "…/#map=zoom/latitude/longitude", the zoom rounded to an integer and the
 * coordinate to five decimals (about a metre).
 */
QString permalink(const QGeoCoordinate &coordinate, double zoom);

/**
 * The web page of a search, routing or elevation service, stored under
 * @p page in the default servers file: "osrm-project-page",
 * "openstreetmap-copyright-page", "mapquest-developer-page",
 * "mapquest-directions-page", "srtm-nasa-page" or "srtm-viewfinder-page". Any other name
 * gives an empty string: the file's other addresses are no pages to show.
 */
QString servicePage(const QString &page);

} // namespace ExternalLinks
