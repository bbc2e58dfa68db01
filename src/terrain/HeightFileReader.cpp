/*
 * Locates and loads height files by name, and lists one representative point for each file that an
 * area touches. Callers turn those points into file names.
 */
#include "HeightFileReader.h"

#include "SRTMAltitudeProvider.h"
#include "SRTMTile.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cmath>

QByteArray HeightFileReader::read(const QString &folder, const QString &name)
{
    QFile file(path(folder, name));
    // The size check comes before opening, so that a truncated file is normally gone by then and
    // reported as one that cannot be opened.
    if (file.exists() && !SRTMAltitudeProvider::isFileSizeValid(file.size()) && !file.remove())
        qWarning().noquote() << "Error removing corrupt file" << name;
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Error opening" << name;
        return QByteArray();
    }
    return file.readAll();
}

QString HeightFileReader::path(const QString &folder, const QString &name)
{
    return folder + QDir::separator() + name + QStringLiteral(".hgt");
}

QList<QGeoCoordinate> HeightFileReader::pointsPerFile(double south, double north, double west, double east)
{
    QList<QGeoCoordinate> points;
    if (!std::isfinite(south) || !std::isfinite(north) || !std::isfinite(west) || !std::isfinite(east))
        return points;
    const int lastLatitude = SRTMTile::southEdge(north);
    const int lastLongitude = SRTMTile::westEdge(east);
    for (int latitude = SRTMTile::southEdge(south); latitude <= lastLatitude; ++latitude) {
        // Half a degree inward keeps the point off the edges that neighbouring tiles share. Edges
        // 47 to 48 and 10 to 11 give (47.5, 10.5), (47.5, 11.5), (48.5, 10.5) and (48.5, 11.5).
        for (int longitude = SRTMTile::westEdge(west); longitude <= lastLongitude; ++longitude)
            points.append(QGeoCoordinate(latitude + 0.5, longitude + 0.5));
    }
    return points;
}
