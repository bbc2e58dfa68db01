#pragma once

#include <QList>
#include <QString>

class MapFileObject;

/**
 * The member list of a Mapsforge multi-map: the row ids of its member maps
 * in its `mapFilePath`, as decimal numbers joined by "," without blanks.
 * Every reader and writer of that list goes through here, so that all read
 * it alike: a part that is empty or no number counts as 0, which no stored
 * map has, and an id that names no installed map contributes nothing.
 */
namespace MultiMapMembers {

/// The ids of @p memberList in its order, 0 for each part that is no number.
QList<qint64> ids(const QString &memberList);

/// Whether @p memberList names the map with row id @p id (above 0).
bool holds(const QString &memberList, qint64 id);

/// @p memberList without the id @p id, the other parts kept as they are.
QString without(const QString &memberList, qint64 id);

/**
 * The installed maps of @p allMaps that @p multiMap's list names, in the
 * order of @p allMaps; empty for a record that is no multi-map.
 */
QList<MapFileObject *> installed(const MapFileObject &multiMap, const QList<MapFileObject *> &allMaps);

} // namespace MultiMapMembers
