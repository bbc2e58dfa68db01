/*
 * Stores the given POI and way lists as one bundle.
 */
#include "MFPoiWayBundle.h"

MFPoiWayBundle::MFPoiWayBundle(const QList<QSharedPointer<MFPointOfInterest>> &pois,
                               const QList<QSharedPointer<MFWay>> &ways)
    : pois(pois)
    , ways(ways)
{
}
