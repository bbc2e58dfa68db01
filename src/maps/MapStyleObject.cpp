/*
 * Builds style records and changes their stored values. The constructor also makes the settings
 * object and hands it the flags text, so the record starts with two forms of the same choice: the
 * text and the parsed state. They are not linked afterwards. The setters pass the field and its
 * notify signal to a shared assign helper and return its result.
 */
#include "MapStyleObject.h"

#include "PropertyAssign.h"

#include <MFBuiltInRenderTheme.h>

#include <QDateTime>

using PropertyAssign::assign;

MapStyleObject::MapStyleObject(qlonglong dbRowId, const QString &filename, qlonglong timeModified,
                               MapFileObject::MapType mapType, const QString &name,
                               const QString &flags, QObject *parent)
    : QObject(parent)
    , m_dbRowId(dbRowId)
    , m_filename(filename)
    , m_timeModified(timeModified)
    , m_mapType(mapType)
    , m_name(name)
    , m_flags(flags)
    , m_mapsforgeSettings(new MapsforgeStyleSettings(this))
{
    // The settings object is new here, so its choice is exactly what the flags say. As a child of
    // the record it is deleted with it.
    m_mapsforgeSettings->setSettingsFromFlags(flags);
}

QString MapStyleObject::getMapTypeString() const
{
    return MapFileObject::getMapTypeStringForType(m_mapType);
}

MapStyleObject *MapStyleObject::clone(bool keepDbRowId) const
{
    // The copy parses its choice from m_flags, so a choice made in this record's settings object
    // but not yet written back with set_flags() is missing from the copy.
    return new MapStyleObject(keepDbRowId ? m_dbRowId : -1, m_filename, m_timeModified, m_mapType,
                              m_name, m_flags);
}

MapStyleObject *MapStyleObject::getDefaultMapsforgeStyle()
{
    // No flags are passed, so no layer is selected and the theme's own defaults apply.
    return new MapStyleObject(-1, MFBuiltInRenderTheme::fileName(),
                              QDateTime::currentMSecsSinceEpoch(), MapFileObject::MapType_Mapsforge,
                              tr("Default mapsforge style"));
}

bool MapStyleObject::set_dbRowId(qlonglong dbRowId)
{
    return assign(this, m_dbRowId, dbRowId, &MapStyleObject::dbRowIdChanged);
}

bool MapStyleObject::set_filename(const QString &filename)
{
    return assign(this, m_filename, filename, &MapStyleObject::filenameChanged);
}

bool MapStyleObject::set_timeModified(qlonglong timeModified)
{
    return assign(this, m_timeModified, timeModified, &MapStyleObject::timeModifiedChanged);
}

bool MapStyleObject::set_mapType(MapFileObject::MapType mapType)
{
    return assign(this, m_mapType, mapType, &MapStyleObject::mapTypeChanged);
}

bool MapStyleObject::set_name(const QString &name)
{
    return assign(this, m_name, name, &MapStyleObject::nameChanged);
}

bool MapStyleObject::set_flags(const QString &flags)
{
    return assign(this, m_flags, flags, &MapStyleObject::flagsChanged);
}
