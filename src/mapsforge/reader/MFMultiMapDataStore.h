#ifndef MFMULTIMAPDATASTORE_H
#define MFMULTIMAPDATASTORE_H

#include "MFMapDataStore.h"

#include <QList>
#include <QSharedPointer>

/**
 * Several data stores read as one, for maps split over several files.
 *
 * The data policy says how the stores that support a tile contribute to it. A
 * merged result is water when every contributing store reports water, so that a
 * tile covered only by sea is painted as sea.
 */
class MFMultiMapDataStore : public MFMapDataStore
{
public:
    enum DataPolicy : int {
        /** The data of the first store, in the order added, that supports the tile. */
        RETURN_FIRST = 0,
        /** The data of every store that supports the tile, merged. */
        RETURN_ALL = 1,
        /** As RETURN_ALL, leaving out POIs and ways equal to ones already taken. */
        DEDUPLICATE = 2,
    };

    explicit MFMultiMapDataStore(DataPolicy dataPolicy);

    /**
     * Adds @p mapDataStore after the others, taking its start zoom level and start
     * position when asked, and extends the bounding box by its box. Returns false,
     * warning "Duplicate map database", when the store is in the list already.
     */
    bool addMapDataStore(const QSharedPointer<MFMapDataStore> &mapDataStore, bool useStartZoomLevel,
                         bool useStartPosition);
    void setStartPosition(const MFLatLong &startPosition);
    void setStartZoomLevel(int startZoomLevel);

    using MFMapDataStore::readMapData;
    using MFMapDataStore::readPoiData;

    /** The box covering every store; the invalid box while there is none. */
    MFBoundingBox boundingBox() override;
    /** Closes every store; they stay in the list. */
    void close() override;
    /** By policy: the first supporting store's time stamp, or the newest of them; 0 when none supports the tile. */
    qint64 getDataTimestamp(const MFTile &tile) override;
    QSharedPointer<MFMapReadResult> readMapData(const MFTile &tile) override;
    QSharedPointer<MFMapReadResult> readPoiData(const MFTile &tile) override;
    /** The start position set, else the centre of the bounding box, else the invalid position. */
    MFLatLong startPosition() override;
    int startZoomLevel() override;
    /** Whether any store supports @p tile. */
    bool supportsTile(const MFTile &tile) override;

private:
    QSharedPointer<MFMapReadResult> readByPolicy(TileRead read, const MFTile &tile);

    MFBoundingBox mapBoundingBox;
    int dataPolicy;
    QList<QSharedPointer<MFMapDataStore>> mapDatabases;
    MFLatLong mapStartPosition;
    int mapStartZoomLevel = 0;
};

#endif // MFMULTIMAPDATASTORE_H
