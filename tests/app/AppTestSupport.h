#pragma once

#include "SettingsTestSupport.h"

#include <GlobalMapHandler.h>
#include <GlobalSettings.h>
#include <MapUnitsHandler.h>

#include <QQmlApplicationEngine>

/**
 * One interface lifetime without a window: an engine that loads nothing, the
 * units handler and the map handler, which opens the database of the
 * settings singleton's folders. Call isolateUserFolders() first.
 */
struct MapHandlerFixture
{
    QQmlApplicationEngine engine;
    MapUnitsHandler units{GlobalSettings::getInstance()};
    GlobalMapHandler handler{GlobalSettings::getInstance(), &units, &engine};
};
