#include "HeightFileReader.h"

#include "SRTMAltitudeProvider.h"
#include "SRTMTile.h"

#include <QDebug>
#include <QDir>
#include <QFile>

QByteArray HeightFileReader::read(const QString &folder, const QString &name)
{
    QFile file(folder + QDir::separator() + name + QStringLiteral(".hgt"));
    if (file.exists() && !SRTMAltitudeProvider::isFileSizeValid(file.size()) && !file.remove())
        qWarning().noquote() << "Error removing corrupt file" << name;
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Error opening" << name;
        return QByteArray();
    }
    return file.readAll();
}

QList<QGeoCoordinate> HeightFileReader::pointsPerFile(double south, double north, double west, double east)
{
    QList<QGeoCoordinate> points;
    const int lastLatitude = SRTMTile::cornerDegree(north);
    const int lastLongitude = SRTMTile::cornerDegree(east);
    for (int latitude = SRTMTile::cornerDegree(south); latitude <= lastLatitude; ++latitude) {
        for (int longitude = SRTMTile::cornerDegree(west); longitude <= lastLongitude; ++longitude)
            points.append(QGeoCoordinate(latitude + 0.5, longitude + 0.5));
    }
    return points;
}
