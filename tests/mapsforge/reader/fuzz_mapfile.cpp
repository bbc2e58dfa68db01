// libFuzzer entry point over the map file reader: every input is opened as a map
// file and a handful of tiles is read at each of its zoom levels, with every selector.

#include "MFMapFile.h"
#include "MFMapFileInfo.h"
#include "MFMercatorProjection.h"
#include "MFTile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdlib>
#include <cstdint>

namespace {

QString inputPath;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

MFTile tileAt(double latitude, double longitude, int zoomLevel)
{
    return MFTile(MFMercatorProjection::longitudeToTileX(longitude, zoomLevel),
                  MFMercatorProjection::latitudeToTileY(latitude, zoomLevel), zoomLevel, 256);
}

void readTiles(MFMapFile &mapFile)
{
    const QSharedPointer<MFMapFileInfo> info = mapFile.getMapFileInfo();
    const MFBoundingBox box = info->boundingBox;
    const MFLatLong centre = box.getCenterPoint();

    // Zoom 0 reads every block of the lowest sub-file.
    mapFile.readMapData(MFTile(0, 0, 0, 256));
    for (int zoomLevel = qMax(info->zoomLevelMin, 0); zoomLevel <= qMin(info->zoomLevelMax, 22) + 1; ++zoomLevel) {
        const MFTile tile = tileAt(centre.latitude, centre.longitude, zoomLevel);
        mapFile.readMapData(tile);
        mapFile.readLabels(tile);
        mapFile.readPoiData(tile);
        const MFTile upperLeft = tileAt(box.maxLatitude, box.minLongitude, zoomLevel);
        const MFTile lowerRight(qMin(upperLeft.tileX + 1, MFTile::getMaxTileNumber(zoomLevel)),
                                qMin(upperLeft.tileY + 1, MFTile::getMaxTileNumber(zoomLevel)), zoomLevel, 256);
        mapFile.readMapData(upperLeft, lowerRight, MFSelector::ALL);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(discardMessages);
    // The script gives a private folder in memory and removes it afterwards.
    inputPath = QStringLiteral("%1/ombrelin-fuzz-mapfile-%2.map")
                    .arg(qEnvironmentVariable("OMBRELIN_FUZZ_TMP", QDir::tempPath()))
                    .arg(QCoreApplication::applicationPid());
    // libFuzzer ends by exit().
    std::atexit([] { QFile::remove(inputPath); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile out(inputPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    out.write(reinterpret_cast<const char *>(data), qint64(size));
    out.close();

    MFMapFile mapFile(new QFile(inputPath), QStringLiteral("de"));
    if (mapFile.openFile())
        readTiles(mapFile);
    return 0;
}
