/*
 * Builds the fixed inputs of theme fuzzing: a small map, the files of a theme folder and a set of
 * seed themes. The three depend on each other by plain strings: rules in the seeds select the tags
 * given to the map's ways and points, and their src attributes name files of the folder. Renaming
 * a tag or a file on one side alone makes a seed draw less without any error. The map's
 * coordinates are offsets from one centre, and tileAt() finds the tile around that same centre, so
 * map and rendered tile move together.
 */
#include "ThemeFuzzing.h"

#include <QStringList>

using namespace MapFixture;

namespace {

// Everything is placed relative to this point. A zoom-16 tile is 360 / 65536, about 0.0055 degrees
// of longitude wide, so the offsets of up to 0.006 below reach past the rendered tile into its
// neighbours.
constexpr double CENTRE_LATITUDE = 52.5205;
constexpr double CENTRE_LONGITUDE = 13.3855;

LatLon at(double north, double east)
{
    return {CENTRE_LATITUDE + north, CENTRE_LONGITUDE + east};
}

Way way(const QStringList &tags, const Coordinates &coordinates, const QString &name = QString())
{
    Way result;
    result.tags = tags;
    // One block with a single coordinate list. For an area the caller repeats the first point at
    // the end; nothing here closes the list.
    result.dataBlocks = {{coordinates}};
    result.name = name;
    return result;
}

Poi poi(const QStringList &tags, const LatLon &position, const QString &name = QString())
{
    Poi result;
    result.tags = tags;
    result.position = position;
    result.name = name;
    return result;
}

// Converted to QByteArray as a C string in folderFiles(), which reads up to the first zero byte,
// so the text must not contain one.
const char SYMBOL[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"12\">"
                      "<circle cx=\"6\" cy=\"6\" r=\"5\" fill=\"#c03030\" stroke=\"#ffffff\"/></svg>";

} // namespace

namespace ThemeFuzzing {

MapDescription smallMap()
{
    MapDescription map;
    map.minLatitude = CENTRE_LATITUDE - 0.01;
    map.minLongitude = CENTRE_LONGITUDE - 0.01;
    map.maxLatitude = CENTRE_LATITUDE + 0.01;
    map.maxLongitude = CENTRE_LONGITUDE + 0.01;
    map.subFiles = {subFile(14, 12, 18)};

    Way primary = way({QStringLiteral("highway=primary")}, {at(-0.004, -0.006), at(0.001, 0), at(0.004, 0.006)},
                      QStringLiteral("Lange Straße"));
    // Set before the way is appended, because the list takes a copy; the same order holds for the
    // house number and the elevation below.
    primary.ref = QStringLiteral("B 2");
    map.ways << primary
             << way({QStringLiteral("highway=residential"), QStringLiteral("oneway=yes")},
                    {at(-0.003, 0.004), at(0.003, -0.004)}, QStringLiteral("Kurze Gasse"));
    Way building = way({QStringLiteral("building=yes")},
                       {at(0.0005, 0.0005), at(0.0005, 0.0015), at(0.0012, 0.0015), at(0.0012, 0.0005),
                        at(0.0005, 0.0005)});
    building.houseNumber = QStringLiteral("12a");
    map.ways << building
             << way({QStringLiteral("natural=water")},
                    {at(-0.002, -0.002), at(-0.002, 0.001), at(-0.0005, 0.001), at(-0.002, -0.002)},
                    QStringLiteral("Teich"))
             << way({QStringLiteral("landuse=forest")},
                    {at(0.002, -0.004), at(0.002, -0.001), at(0.004, -0.001), at(0.004, -0.004),
                     at(0.002, -0.004)});

    // Carries an elevation to match the caption with k="ele" in the first seed's peak rule.
    Poi peak = poi({QStringLiteral("natural=peak")}, at(0.0015, -0.002), QStringLiteral("Berg"));
    peak.hasElevation = true;
    peak.elevation = 123;
    map.pois << poi({QStringLiteral("amenity=cafe")}, at(0.0002, 0.0003), QStringLiteral("Café Eck"))
             << poi({QStringLiteral("place=suburb")}, at(-0.001, 0.002), QStringLiteral("Mitte")) << peak;
    return map;
}

// Both pointers are written without a check and must not be null. In Web Mercator numbering the
// centre lies in tile 8801, 5373 at zoom 14 and in tile 35204, 21492 at zoom 16.
void tileAt(int zoomLevel, int *tileX, int *tileY)
{
    *tileX = longitudeToTileX(CENTRE_LONGITUDE, zoomLevel);
    *tileY = latitudeToTileY(CENTRE_LATITUDE, zoomLevel);
}

QMap<QString, QByteArray> folderFiles()
{
    // The keys are used as file names in the fuzz target's folder, where the map is then written
    // as small.map, so that name has to stay free.
    return {
        {QStringLiteral("symbol.svg"), SYMBOL},
        {QStringLiteral("outside.svg"),
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" "
         "height=\"8\"><image width=\"8\" height=\"8\" xlink:href=\"/etc/hostname\"/></svg>"},
        {QStringLiteral("pattern.svg"),
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><path d=\"M0 8 L8 0\" "
         "stroke=\"#208020\"/></svg>"},
    };
}

QMap<QString, QByteArray> seedThemes()
{
    // Opens the root element that the tail closes. The last seed brings its own root instead, with
    // another version and an unknown attribute.
    const QByteArray head("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<rendertheme xmlns=\"http://mapsforge.org/renderTheme\" version=\"5\" "
                          "map-background=\"#f8f4f0\" map-background-outside=\"#dddddd\">\n");
    const QByteArray tail("</rendertheme>\n");
    QMap<QString, QByteArray> seeds;
    // The rules follow the tags of smallMap(). The fuzz target renders at zooms 14 and 16, so the
    // building rule with zoom-min 15 takes part in the second pass only.
    seeds.insert(QStringLiteral("every-instruction"), head + R"(
<stylemenu id="menu" defaultvalue="base" defaultlang="en">
  <layer id="base" enabled="true" visible="true"><name lang="en" value="Base"/><cat id="roads"/></layer>
  <layer id="more" parent="base"><cat id="pois"/><overlay id="base"/></layer>
</stylemenu>
<rule e="way" k="natural" v="water" closed="yes"><area fill="#a0c8f0" stroke="#6090c0" stroke-width="0.5"/>
  <caption k="name" font-size="11" font-style="italic" fill="#204060" stroke="#ffffff" stroke-width="2"/></rule>
<rule e="way" k="landuse" v="forest|wood"><area src="pattern.svg" fill="#c0e0a0" symbol-width="8"/></rule>
<rule e="way" k="building" v="*" zoom-min="15"><area fill="#d8d0c8" stroke="#b0a090" stroke-width="0.3"/>
  <caption k="addr:housenumber" font-size="9" fill="#606060" position="above"/></rule>
<rule e="way" k="highway" v="*" closed="no" cat="roads">
  <rule e="any" k="highway" v="primary"><line stroke="#c08040" stroke-width="4" stroke-linecap="butt"/>
    <line stroke="#f0c080" stroke-width="3" stroke-dasharray="6,2" scale="all"/>
    <pathText k="name" font-size="12" font-family="sans_serif" font-style="bold" repeat-gap="80" dy="-2"/>
    <pathText k="ref" font-size="10" rotate="false" repeat="false"/></rule>
  <rule e="any" k="~" v="primary" zoom-min="14"><line stroke="#ffffff" stroke-width="2" dy="1"
    stroke-linejoin="bevel"/></rule>
  <rule e="any" k="oneway" v="yes|true|1"><lineSymbol src="symbol.svg" repeat="true" repeat-gap="40"
    repeat-start="10" align-center="true" symbol-height="6"/></rule>
</rule>
<rule e="node" k="amenity" v="cafe" cat="pois"><symbol id="cafe" src="symbol.svg" priority="10"
  symbol-percent="150"/><caption k="name" symbol-id="cafe" position="below_right" font-size="10"
  display="always"/></rule>
<rule e="node" k="natural" v="peak"><circle r="3" fill="#804020" stroke="#000000" stroke-width="1"
  scale-radius="true"/><caption k="ele" font-size="9" dy="6"/><symbol src="outside.svg"/></rule>
<rule e="node" k="place" v="suburb" zoom-max="16"><caption k="name" font-size="14" font-family="serif"
  priority="-5" display="ifspace"/></rule>
)" + tail);
    // Values at and beyond the edges of the number types: 2147483647 is the largest 32-bit int and
    // 2147483648 one more, 3e9 fits a float but no int, and nan and inf are no finite numbers. The
    // first rule has a minimum zoom above its maximum.
    seeds.insert(QStringLiteral("numbers-out-of-range"), head + R"(
<rule e="any" k="*" v="*" zoom-min="300" zoom-max="-1"/>
<rule e="any" k="*" v="*"><caption k="name" font-size="2147483648" stroke-width="1e30" dy="nan"/>
  <symbol src="symbol.svg" symbol-width="2147483647" symbol-height="-4"/>
  <circle radius="3e9" r="inf" stroke-width="-1" scale-radius="true"/>
  <line stroke="#000" stroke-width="nan" dy="1e9" stroke-dasharray="nan,-1,1e20,0"/>
  <pathText k="name" dy="-1e9" repeat-start="nan" repeat-gap="-inf" font-size="1e-45"/>
  <lineSymbol src="symbol.svg" dy="nan" repeat="true" repeat-gap="0" repeat-start="-5"/></rule>
)" + tail);
    QByteArray nested = head;
    // Each round opens one rule inside the previous one. The count must equal that of the closing
    // tags below; otherwise the document is malformed XML and fails for that reason, not for its
    // depth.
    for (int depth = 0; depth < 300; ++depth)
        nested += "<rule e=\"any\" k=\"*\" v=\"*\"><line stroke=\"#102030\" stroke-width=\"0.1\"/>";
    nested += QByteArray("</rule>").repeated(300) + tail;
    seeds.insert(QStringLiteral("nested-beyond-the-bound"), nested);
    // Well-formed XML whose problems are all of content: elements in places where they do not
    // belong, a rule and a symbol without attributes, a nested root, unknown elements, and lists
    // such as "a|b|" with an empty last part.
    seeds.insert(QStringLiteral("misplaced-elements"), R"(<rendertheme version="6" unknown="1">
<area fill="#000"/><rule e="way" k="a|b|" v="~|x" closed="maybe"><rule e="node" k="c" v="d">
<symbol/><caption k="Name"/></rule><rendertheme version="2"/><layer id="x"/><cat id="y"/>
<rule><foo><bar/></foo></rule></rule><stylemenu><overlay id="none"/></stylemenu></rendertheme>)");
    return seeds;
}

} // namespace ThemeFuzzing
