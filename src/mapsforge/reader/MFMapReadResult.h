#ifndef MFMAPREADRESULT_H
#define MFMAPREADRESULT_H

#include "MFPointOfInterest.h"
#include "MFWay.h"

#include <QList>
#include <QSharedPointer>

class MFPoiWayBundle;

/** The map data read for a tile: points of interest, ways, and whether the tile is all water. */
class MFMapReadResult
{
public:
    MFMapReadResult() = default;

    /** Appends the bundle's POIs and ways. */
    void add(const QSharedPointer<MFPoiWayBundle> &bundle);
    /**
     * Appends the other result's POIs, then its ways; with @p deduplicate, each one
     * only when no equal one is there yet (the first occurrence wins). The water
     * flag is left alone.
     */
    void add(const QSharedPointer<MFMapReadResult> &other, bool deduplicate);
    /**
     * Appends @p other as add() does and folds its water flag into this result's,
     * for results that merge several reads of the same area: the merge is water
     * when every result merged into it is.
     */
    void merge(const QSharedPointer<MFMapReadResult> &other, bool deduplicate);

    /** The whole tile lies in water (the renderer then paints a sea background). */
    bool isWater = false;
    QList<QSharedPointer<MFPointOfInterest>> pois;
    QList<QSharedPointer<MFWay>> ways;

private:
    int mergedResults = 0;
};

#endif // MFMAPREADRESULT_H
