/*
 * Presents a list of map data stores as a single store. Each request is offered to the stores in
 * the order they were added, and supportsTile() decides which of them may contribute. The data
 * policy then either ends the search at the first such store or combines the answers of all of
 * them. Start values and the bounding box are kept here and updated as stores are added, so they
 * are answered without asking the stores again.
 */
#include "MFMultiMapDataStore.h"

#include "MFTile.h"

#include <QDebug>

namespace {
const char *const INVALID_DATA_POLICY = "Invalid data policy for multi map database";
}

MFMultiMapDataStore::MFMultiMapDataStore(DataPolicy dataPolicy)
    : dataPolicy(dataPolicy)
{
}

bool MFMultiMapDataStore::addMapDataStore(const QSharedPointer<MFMapDataStore> &mapDataStore, bool useStartZoomLevel,
                                          bool useStartPosition)
{
    // Shared pointers compare by address, so this finds the same store object, not a second object
    // opened on the same map. Returning here leaves the start values and the box untouched.
    if (mapDatabases.contains(mapDataStore)) {
        qWarning() << "Duplicate map database";
        return false;
    }
    mapDatabases.append(mapDataStore);
    // A later store added with this flag replaces the value of an earlier one.
    if (useStartZoomLevel)
        mapStartZoomLevel = mapDataStore->startZoomLevel();
    if (useStartPosition)
        mapStartPosition = mapDataStore->startPosition();
    // The box is invalid until the first store arrives, so that store's box is taken over whole
    // and only later ones extend it.
    mapBoundingBox = mapBoundingBox.isValid() ? mapBoundingBox.extendBoundingBox(mapDataStore->boundingBox())
                                              : mapDataStore->boundingBox();
    return true;
}

void MFMultiMapDataStore::setStartPosition(const MFLatLong &startPosition)
{
    mapStartPosition = startPosition;
}

void MFMultiMapDataStore::setStartZoomLevel(int startZoomLevel)
{
    mapStartZoomLevel = startZoomLevel;
}

MFBoundingBox MFMultiMapDataStore::boundingBox()
{
    return mapBoundingBox;
}

void MFMultiMapDataStore::close()
{
    for (const QSharedPointer<MFMapDataStore> &mapDatabase : qAsConst(mapDatabases))
        mapDatabase->close();
}

qint64 MFMultiMapDataStore::getDataTimestamp(const MFTile &tile)
{
    switch (dataPolicy) {
    case RETURN_FIRST:
        for (const QSharedPointer<MFMapDataStore> &mapDatabase : qAsConst(mapDatabases)) {
            if (mapDatabase->supportsTile(tile))
                return mapDatabase->getDataTimestamp(tile);
        }
        return 0;
    case RETURN_ALL:
    case DEDUPLICATE: {
        // Starting at 0 also gives the result for a tile that no store supports.
        qint64 timestamp = 0;
        for (const QSharedPointer<MFMapDataStore> &mapDatabase : qAsConst(mapDatabases)) {
            if (mapDatabase->supportsTile(tile))
                timestamp = qMax(timestamp, mapDatabase->getDataTimestamp(tile));
        }
        return timestamp;
    }
    default:
        qWarning() << INVALID_DATA_POLICY;
        return 0;
    }
}

QSharedPointer<MFMapReadResult> MFMultiMapDataStore::readMapData(const MFTile &tile)
{
    // The name is overloaded, so the cast selects the overload taking one tile. Calling through
    // this base class pointer still reaches each store's own override.
    return readByPolicy(static_cast<TileRead>(&MFMapDataStore::readMapData), tile);
}

QSharedPointer<MFMapReadResult> MFMultiMapDataStore::readPoiData(const MFTile &tile)
{
    return readByPolicy(static_cast<TileRead>(&MFMapDataStore::readPoiData), tile);
}

QSharedPointer<MFMapReadResult> MFMultiMapDataStore::readByPolicy(TileRead read, const MFTile &tile)
{
    switch (dataPolicy) {
    case RETURN_FIRST:
        for (const QSharedPointer<MFMapDataStore> &mapDatabase : qAsConst(mapDatabases)) {
            // The first supporting store settles the result: even if it returns null, later stores
            // are not tried.
            if (mapDatabase->supportsTile(tile))
                return (mapDatabase.data()->*read)(tile);
        }
        return {};
    case RETURN_ALL:
    case DEDUPLICATE: {
        // Under these two policies the caller gets a result object even when no store contributes;
        // it is then empty and not water. RETURN_FIRST gives null in that case.
        QSharedPointer<MFMapReadResult> result(new MFMapReadResult);
        for (const QSharedPointer<MFMapDataStore> &mapDatabase : qAsConst(mapDatabases)) {
            if (!mapDatabase->supportsTile(tile))
                continue;
            // A store that returns null is left out of the merge, so it does not affect the water
            // flag.
            if (const QSharedPointer<MFMapReadResult> storeResult = (mapDatabase.data()->*read)(tile))
                result->merge(storeResult, dataPolicy == DEDUPLICATE);
        }
        return result;
    }
    // The policy is held as an int, so a value outside the enum can reach this branch.
    default:
        qWarning() << INVALID_DATA_POLICY;
        return {};
    }
}

MFLatLong MFMultiMapDataStore::startPosition()
{
    if (mapStartPosition.isValid())
        return mapStartPosition;
    if (mapBoundingBox.isValid())
        return mapBoundingBox.getCenterPoint();
    return MFLatLong();
}

int MFMultiMapDataStore::startZoomLevel()
{
    return mapStartZoomLevel;
}

bool MFMultiMapDataStore::supportsTile(const MFTile &tile)
{
    for (const QSharedPointer<MFMapDataStore> &mapDatabase : qAsConst(mapDatabases)) {
        if (mapDatabase->supportsTile(tile))
            return true;
    }
    return false;
}
