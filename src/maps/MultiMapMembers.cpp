/*
 * Reads and edits the comma-separated id list of a multi-map and matches it against the installed
 * maps.
 */
#include "MultiMapMembers.h"

#include "MapFileObject.h"

#include <QSet>
#include <QStringList>

namespace MultiMapMembers {

namespace {

const QLatin1Char separator(',');

} // namespace

QList<qint64> ids(const QString &memberList)
{
    QList<qint64> result;
    // "3,,x" gives 3, 0, 0, and an empty text gives a single 0.
    for (const QString &part : memberList.split(separator))
        result.append(part.toLongLong());
    return result;
}

bool holds(const QString &memberList, qint64 id)
{
    // Unreadable parts count as 0, so without the test for a positive id a search for 0 could
    // succeed.
    return id > 0 && ids(memberList).contains(id);
}

QString without(const QString &memberList, qint64 id)
{
    QStringList kept;
    for (const QString &part : memberList.split(separator)) {
        if (part.toLongLong() != id)
            kept.append(part);
    }
    return kept.join(separator);
}

QList<MapFileObject *> installed(const MapFileObject &multiMap, const QList<MapFileObject *> &allMaps)
{
    QList<MapFileObject *> members;
    if (multiMap.mapType() != MapFileObject::MapType_MapsforgeMultimap)
        return members;
    const QList<qint64> listed = ids(multiMap.mapFilePath());
    const QSet<qint64> wanted(listed.cbegin(), listed.cend());
    // Walking the maps and not the list means that an id listed twice, as in "5,2,5", does not add
    // its map twice.
    for (MapFileObject *candidate : allMaps) {
        if (candidate && candidate->dbRowId() > 0 && wanted.contains(candidate->dbRowId()))
            members.append(candidate);
    }
    return members;
}

} // namespace MultiMapMembers
