// city-geojson DIRECTORY
//
// Writes what our map reader decodes of the synthetic city, for the peer
// renderer: per zoom level 12 to 17 the ways and points of interest of every
// city tile of that level, each once, as GeoJSON in longitude and latitude
// ("zoom-Z.geojson"); the straight segments of the named lines, each a line of
// its own with the tags of its way ("zoom-Z-segments.geojson"), since our
// renderer sets a name along a way only where one segment holds it whole; and
// the tiles themselves ("tiles.json": "tiles", zoom
// level to a list of [x, y], and "samples", zoom level to the [x, y] of the
// tile over the city centre, which both renderers write out for a look), so
// that both draw exactly the same tiles from the same data.

#include "CityBench.h"
#include "MFMapFile.h"
#include "MFMapReadResult.h"
#include "MFMercatorProjection.h"
#include "MFPointOfInterest.h"
#include "MFWay.h"
#include "MapFixtureWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

QJsonArray position(const MFLatLong &latLong)
{
    return QJsonArray{latLong.longitude, latLong.latitude};
}

QJsonArray line(const QVector<MFLatLong> &latLongs)
{
    QJsonArray coordinates;
    for (const MFLatLong &latLong : latLongs)
        coordinates.append(position(latLong));
    return coordinates;
}

/** The tags as properties; a key with a colon gets a plain name, which style expressions can name. */
QJsonObject properties(const QList<MFTag> &tags, int layer)
{
    QJsonObject result{{QStringLiteral("layer"), layer}};
    for (const MFTag &tag : tags)
        result.insert(tag.key == QLatin1String("addr:housenumber") ? QStringLiteral("housenumber") : tag.key,
                      tag.value);
    return result;
}

QJsonObject feature(const QJsonObject &geometry, const QJsonObject &properties)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                       {QStringLiteral("geometry"), geometry},
                       {QStringLiteral("properties"), properties}};
}

/** A closed outer ring makes an area (its other lists are holes); anything else a line. */
bool isArea(const MFWay &way)
{
    const QVector<MFLatLong> &outer = way.latLongs.first();
    return outer.size() > 3 && outer.first() == outer.last();
}

QJsonObject wayGeometry(const MFWay &way)
{
    const QVector<MFLatLong> &outer = way.latLongs.first();
    if (isArea(way)) {
        QJsonArray rings;
        for (const QVector<MFLatLong> &ring : way.latLongs)
            rings.append(line(ring));
        return {{QStringLiteral("type"), QStringLiteral("Polygon")}, {QStringLiteral("coordinates"), rings}};
    }
    if (way.latLongs.size() == 1)
        return {{QStringLiteral("type"), QStringLiteral("LineString")}, {QStringLiteral("coordinates"), line(outer)}};
    QJsonArray lines;
    for (const QVector<MFLatLong> &list : way.latLongs)
        lines.append(line(list));
    return {{QStringLiteral("type"), QStringLiteral("MultiLineString")}, {QStringLiteral("coordinates"), lines}};
}

/** Each straight segment of the first line of @p way, where its names are set. */
QVector<QJsonObject> segmentGeometries(const MFWay &way)
{
    QVector<QJsonObject> segments;
    const QVector<MFLatLong> &first = way.latLongs.first();
    for (int index = 1; index < first.size(); ++index)
        segments.append({{QStringLiteral("type"), QStringLiteral("LineString")},
                         {QStringLiteral("coordinates"), QJsonArray{position(first.at(index - 1)), position(first.at(index))}}});
    return segments;
}

bool isNamedLine(const MFWay &way)
{
    return !isArea(way) && std::any_of(way.tags.begin(), way.tags.end(), [](const MFTag &tag) {
        return tag.key == QLatin1String("name") || tag.key == QLatin1String("ref");
    });
}

/** The features written once each, in the order first met. */
class FeatureSet
{
public:
    void add(const QJsonObject &item)
    {
        const QByteArray key = QJsonDocument(item).toJson(QJsonDocument::Compact);
        if (written.contains(key))
            return;
        written.insert(key);
        features.append(item);
    }

    QJsonObject collection() const
    {
        return {{QStringLiteral("type"), QStringLiteral("FeatureCollection")}, {QStringLiteral("features"), features}};
    }

private:
    QJsonArray features;
    QSet<QByteArray> written;
};

bool write(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) > 0;
}

/** Writes the city's features, the segments and the tiles of each zoom level to @p directory. */
bool writeCity(const QDir &directory)
{
    MFMapFile mapFile(new QFile(CityBench::cityMapPath()), QString());
    if (!mapFile.openFile())
        return false;
    const MFBoundingBox box = mapFile.boundingBox();
    const MFLatLong centre(box.minLatitude + 0.55 * (box.maxLatitude - box.minLatitude),
                           box.minLongitude + 0.45 * (box.maxLongitude - box.minLongitude));
    QJsonObject tiles;
    QJsonObject samples;
    for (int zoom = 12; zoom <= 17; ++zoom) {
        samples.insert(QString::number(zoom),
                       QJsonArray{MFMercatorProjection::longitudeToTileX(centre.longitude, zoom),
                                  MFMercatorProjection::latitudeToTileY(centre.latitude, zoom)});
        FeatureSet features;
        FeatureSet segments;
        QJsonArray zoomTiles;
        for (const MFTile &tile : CityBench::cityTiles(zoom, 256)) {
            zoomTiles.append(QJsonArray{tile.tileX, tile.tileY});
            const QSharedPointer<MFMapReadResult> data = mapFile.readMapData(tile);
            if (!data)
                continue;
            for (const QSharedPointer<MFWay> &way : qAsConst(data->ways)) {
                if (way->latLongs.isEmpty() || way->latLongs.first().isEmpty())
                    continue;
                const QJsonObject tags = properties(way->tags, way->layer);
                features.add(feature(wayGeometry(*way), tags));
                if (isNamedLine(*way)) {
                    for (const QJsonObject &segment : segmentGeometries(*way))
                        segments.add(feature(segment, tags));
                }
            }
            for (const QSharedPointer<MFPointOfInterest> &poi : qAsConst(data->pois))
                features.add(feature({{QStringLiteral("type"), QStringLiteral("Point")},
                             {QStringLiteral("coordinates"), position(poi->position)}},
                            properties(poi->tags, poi->layer)));
        }
        tiles.insert(QString::number(zoom), zoomTiles);
        if (!write(directory.filePath(QStringLiteral("zoom-%1.geojson").arg(zoom)), features.collection())
            || !write(directory.filePath(QStringLiteral("zoom-%1-segments.geojson").arg(zoom)), segments.collection()))
            return false;
    }
    return write(directory.filePath(QStringLiteral("tiles.json")),
                 {{QStringLiteral("tiles"), tiles}, {QStringLiteral("samples"), samples}});
}

} // namespace

int main(int argc, char *argv[])
{
    return MapFixture::writeToFolder(argc, argv, writeCity);
}
