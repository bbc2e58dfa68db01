#pragma once

#include <QString>

/**
 * The servers of the maps that a new map library starts with: the base
 * address (scheme and host) of each, by key, read from the compiled-in file
 * ":/maps/defaultmapservers.json". The paths of the tile and request
 * templates belong to the default maps themselves.
 *
 * Keys: "openstreetmap-tiles", "openstreetmap-website", "thunderforest-tiles",
 * "openseamap-tiles", "wmflabs-tiles", "osm-wms".
 */
class DefaultMapServers
{
public:
    /**
     * The base address stored under @p key, without a trailing "/"; an empty
     * string, with a warning, when the file has none.
     */
    static QString address(const QString &key);
};
