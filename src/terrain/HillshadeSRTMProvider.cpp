/*
 * Narrows the SRTM provider to a file check and to lookups in bytes the caller already holds. The
 * lookups are static and use only their arguments, so they need no provider object.
 */
#include "HillshadeSRTMProvider.h"

HillshadeSRTMProvider::HillshadeSRTMProvider(const QString &folder, QObject *parent)
    : SRTMAltitudeProvider(folder, parent)
{
}

bool HillshadeSRTMProvider::checkForRequiredFiles(const QGeoRectangle &box)
{
    if (!box.isValid())
        return false;
    return checkForRequiredFiles(getCoordinatesForBoundingBox(box));
}

bool HillshadeSRTMProvider::checkForRequiredFiles(const QList<QGeoCoordinate> &points)
{
    return checkRequiredFiles(points, false);
}

qint16 HillshadeSRTMProvider::srtmReadPixel(int y, int x, int size, const QByteArray &data)
{
    return SRTMTile::readSample(y, x, size, data.constData(), data.size());
}

float HillshadeSRTMProvider::getHeightForCoordinate(double latitude, double longitude, const QByteArray &data)
{
    const SRTMTile::Cell cell = SRTMTile::cellOf(latitude, longitude);
    SRTMTile::Corners corners = SRTMTile::cornersOf(cell, data.constData(), data.size());
    // Voids must be replaced before interpolating, or their -32768 would be weighted in as a real
    // height.
    SRTMTile::fillVoids(corners);
    return SRTMTile::interpolate(corners, cell);
}
