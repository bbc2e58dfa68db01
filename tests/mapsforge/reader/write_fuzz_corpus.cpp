// Writes the seed corpus of the map file fuzzer: fixture maps of every variant the
// writer can produce, each small enough for quick mutation.

#include "MapFixtureWriter.h"

#include <QDir>

using namespace MapFixture;

namespace {

MapDescription smallMap()
{
    MapDescription map;
    map.minLatitude = 52.51;
    map.minLongitude = 13.37;
    map.maxLatitude = 52.53;
    map.maxLongitude = 13.40;
    SubFile high = subFile(14, 12, 17);
    // In Web Mercator numbering at zoom 14, the centre of the box (52.52, 13.385) falls in column
    // 8801 and row 5373, so this water tile touches the map; if the box moves, the pair has to
    // move too.
    high.waterTiles = {qMakePair(8801, 5373)};
    map.subFiles = {subFile(10, 0, 11), high};

    Poi poi;
    poi.position = {52.52, 13.38};
    poi.tags = QStringList{QStringLiteral("amenity=cafe"), QStringLiteral("wifi=yes")};
    poi.name = multilingualName(QStringLiteral("Café"), {{QStringLiteral("de"), QStringLiteral("Kaffee")}});
    poi.houseNumber = QStringLiteral("3");
    poi.hasElevation = true;
    poi.elevation = 34;
    map.pois.append(poi);
    // The same object is changed and appended again, so the second point keeps the tags, name,
    // house number and elevation of the first.
    poi.position = {52.515, 13.395};
    poi.minZoom = 15;
    map.pois.append(poi);

    Way road;
    road.dataBlocks = {{{{52.512, 13.371}, {52.518, 13.385}, {52.528, 13.399}}}};
    road.tags = QStringList{QStringLiteral("highway=primary")};
    road.name = QStringLiteral("Allee");
    road.ref = QStringLiteral("B1");
    road.hasLabelPosition = true;
    road.labelPosition = {52.518, 13.385};
    map.ways.append(road);

    Way area;
    // Two blocks: the first holds two coordinate lists, the second a single list of two points.
    // The first list ends on its starting point.
    area.dataBlocks = {{{{52.521, 13.381}, {52.522, 13.381}, {52.522, 13.383}, {52.521, 13.381}},
                        {{52.5212, 13.3812}, {52.5215, 13.3815}, {52.5212, 13.3818}}},
                       {{{52.524, 13.386}, {52.525, 13.387}}}};
    area.tags = QStringList{QStringLiteral("building=yes")};
    area.houseNumber = QStringLiteral("7b");
    area.minZoom = 13;
    area.doubleDeltaEncoding = true;
    map.ways.append(area);
    return map;
}

/** Writes each variant of the small map to @p directory. */
bool writeVariants(const QDir &directory)
{
    QVector<QPair<QString, MapDescription>> variants;
    MapDescription map = smallMap();
    variants.append({QStringLiteral("plain-v4"), map});
    // The entry before this one leaves fileVersion at its default, so the name plain-v4 holds only
    // while that default is 4.
    map.fileVersion = 3;
    variants.append({QStringLiteral("plain-v3"), map});
    // A fresh map drops version 3 again, so the later variants differ from the plain one only by
    // their own fields.
    map = smallMap();
    map.debugFile = true;
    variants.append({QStringLiteral("debug"), map});
    map = smallMap();
    map.hasStartPosition = true;
    map.startPosition = {52.52, 13.38};
    map.startZoomLevel = 14;
    map.languagesPreference = QStringLiteral("de,en");
    map.comment = QStringLiteral("fixture");
    map.createdBy = QStringLiteral("ombrelin");
    variants.append({QStringLiteral("optional-fields"), map});
    map = smallMap();
    // The last entry is the one with the water tile.
    map.subFiles = {map.subFiles.last()};
    variants.append({QStringLiteral("one-sub-file"), map});

    for (const auto &variant : variants) {
        // The first failed write ends the loop; variants written before it stay in the folder.
        if (!writeFile(variant.second, directory.filePath(variant.first + QStringLiteral(".map"))))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    return writeToFolder(argc, argv, writeVariants);
}
