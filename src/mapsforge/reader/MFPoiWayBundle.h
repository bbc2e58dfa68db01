#ifndef MFPOIWAYBUNDLE_H
#define MFPOIWAYBUNDLE_H

#include "MFPointOfInterest.h"
#include "MFWay.h"

#include <QList>
#include <QSharedPointer>

/** The points of interest and ways of one block of a map file. */
class MFPoiWayBundle
{
public:
    MFPoiWayBundle(const QList<QSharedPointer<MFPointOfInterest>> &pois, const QList<QSharedPointer<MFWay>> &ways);

    QList<QSharedPointer<MFPointOfInterest>> pois;
    QList<QSharedPointer<MFWay>> ways;
};

#endif // MFPOIWAYBUNDLE_H
