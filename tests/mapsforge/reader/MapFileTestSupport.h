#ifndef MAPFILETESTSUPPORT_H
#define MAPFILETESTSUPPORT_H

#include "MFMapFile.h"
#include "MFTile.h"
#include "MapFixtureWriter.h"

#include <QFile>
#include <QSharedPointer>
#include <QString>
#include <QtMath>

/** Helpers shared by the map file tests. */
namespace MapFileTestSupport {

/** Writes @p bytes to @p path and opens a map file over it; null when opening fails. */
inline QSharedPointer<MFMapFile> openBytes(const QByteArray &bytes, const QString &path,
                                           const QString &preferredLanguage = QString())
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return {};
    out.close();
    QSharedPointer<MFMapFile> mapFile(new MFMapFile(new QFile(path), preferredLanguage));
    return mapFile->openFile() ? mapFile : QSharedPointer<MFMapFile>();
}

/** The tile of @p zoomLevel that holds the position. */
inline MFTile tileAt(double latitude, double longitude, int zoomLevel)
{
    return MFTile(MapFixture::longitudeToTileX(longitude, zoomLevel),
                  MapFixture::latitudeToTileY(latitude, zoomLevel), zoomLevel, 256);
}

inline MFTile tileAt(const MapFixture::LatLon &position, int zoomLevel)
{
    return tileAt(position.latitude, position.longitude, zoomLevel);
}

/** Positions read back must match what was written to the microdegree. */
inline bool near(const MFLatLong &read, const MapFixture::LatLon &written)
{
    return qAbs(read.latitude - written.latitude) <= 1e-6 && qAbs(read.longitude - written.longitude) <= 1e-6;
}

inline bool sameCoordinates(const QVector<QVector<MFLatLong>> &read, const MapFixture::WayDataBlock &written)
{
    if (read.size() != written.size())
        return false;
    for (int list = 0; list < read.size(); ++list) {
        if (read[list].size() != written[list].size())
            return false;
        for (int node = 0; node < read[list].size(); ++node) {
            if (!near(read[list][node], written[list][node]))
                return false;
        }
    }
    return true;
}

/** The tags written as "key=value" texts, as the reader returns them. */
inline QList<MFTag> tagsOf(const QStringList &texts)
{
    QList<MFTag> tags;
    for (const QString &text : texts)
        tags.append(MFTag(text));
    return tags;
}

} // namespace MapFileTestSupport

#endif // MAPFILETESTSUPPORT_H
