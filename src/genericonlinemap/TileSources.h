#pragma once

#include "StyleMenuCallback.h"

#include <MapFileObject.h>

#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>

/**
 * What a tile provider thread's worker needs of a map record, copied on the
 * GUI thread when the map is switched. The worker reads only this copy, never
 * the record, which the GUI thread may change or delete at any time.
 */
struct TileMapSource
{
    /// One member file of a Mapsforge multi-map.
    struct Member
    {
        /// Full path of the member's map file.
        QString filePath;
        /// Preferred language of names.
        QString language;
        /**
         * Only ever tested for being gone: a member whose record is deleted
         * before the worker opens it counts as a file that cannot be opened.
         */
        QPointer<MapFileObject> record;
    };

    /// False when no map was handed over (or its record was already gone).
    bool hasMap = false;
    MapFileObject::MapType mapType = MapFileObject::MapType_Online;
    /// Full path of the map file; empty for a multi-map.
    QString filePath;
    /// Preferred language of names.
    QString language;
    /// The members of a multi-map, in the order of the list of installed maps.
    QVector<Member> members;
};

/** What a worker needs of a render style, copied on the GUI thread like TileMapSource. */
struct TileStyleSource
{
    /// False when no style was handed over (or its record was already gone).
    bool hasStyle = false;
    /// Full path of the render theme file.
    QString themePath;
    /// Asks the style's menu settings for the visible categories while the style lives.
    QSharedPointer<StyleMenuCallback> menuCallback;
};
