#pragma once

#include <QString>

/**
 * The servers the program talks to by default: those of the maps that a new
 * map library starts with and the program's own. The base address (scheme and
 * host) of each, by key, is read from the compiled-in file
 * ":/maps/defaultmapservers.json". The paths of the tile and request
 * templates belong to the default maps themselves, those of the own server to
 * its users.
 *
 * Keys: "openstreetmap-tiles", "openstreetmap-website", "thunderforest-tiles",
 * "openseamap-tiles", "wmflabs-tiles", "osm-wms"; the search and routing
 * services "nominatim", "osrm" and "mapquest", with the whole page addresses
 * "osrm-project-page", "openstreetmap-copyright-page",
 * "mapquest-developer-page" and "mapquest-directions-page" that their
 * option pages link to; the pages "srtm-nasa-page" and
 * "srtm-viewfinder-page" offering SRTM height files; the live-tracking service
 * "gpsies" with its home page "gpsies-home"; "live-services-example", the
 * host of the example templates of the user's own tracking and polling
 * endpoints; "ombrelin-catalogue" and
 * "ombrelin-download" for the program's own server; "mapsforge-download",
 * the Mapsforge project's download server; "ombrelin-contact", the
 * one whole page address, for the product's contact page.
 */
class DefaultMapServers
{
public:
    /// The two hosts of the program's own server.
    enum OwnHost {
        CatalogueHost, ///< catalogue lists, flags, overlay archives and the update check
        DownloadHost,  ///< map files
    };

    /**
     * The base address stored under @p key, without a trailing "/"; an empty
     * string, with a warning, when the file has none.
     */
    static QString address(const QString &key);

    /**
     * The base address of @p host of the program's own server. When the
     * environment variable OMBRELIN_OWN_SERVER is set, its value (less a
     * trailing "/") stands for both hosts: tests point the program at a
     * loopback server with it.
     */
    static QString ownServer(OwnHost host);
};
