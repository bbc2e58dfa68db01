/*
 * Turns a MapDescription into the bytes of a map file held in memory. write() first gathers the
 * tags of the POIs and ways into two tables, because records refer to tags by table position. For
 * each sub-file, subFileData() then spreads the elements over a grid of base tiles and block()
 * encodes the tiles that hold something. Sub-files are encoded before their table entries are
 * written, since each entry needs the address and size of the finished data. The total file size
 * is known last and is patched into the header. denseMap() builds a large description to feed into
 * this path.
 */
#include "MapFixtureWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace MapFixture {

namespace {

const double PI = 3.14159265358979323846;
const QByteArray MAGIC = "mapsforge binary OSM";
const QByteArray INDEX_SIGNATURE = "+++IndexStart+++";
// Debug signatures of blocks, POIs and ways take exactly this many bytes. The index signature is
// not padded and counts with its own 16 bytes.
const int SIGNATURE_LENGTH = 32;

// Rounds to the nearest integer, with halves going away from zero, so 52.5 becomes 52500000. Any
// longitude or latitude fits: 180 degrees is 180000000, well inside 32 bits.
qint32 microdegrees(double degrees)
{
    return qint32(std::llround(degrees * 1e6));
}

/**
 * A coordinate as the file holds it. Readers derive the block grid from the box in
 * the header, so the grid and the tile of each POI are taken from the stored values:
 * an edge near a tile edge may round to either side of it.
 */
double storedDegrees(double degrees)
{
    return microdegrees(degrees) / 1e6;
}

// Keeps just the low eight bits, which lets callers pass a wider value that is already shifted
// into place.
void appendByte(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
}

// Writes the lowest width bytes of the value, most significant first: 0x1234 with width 2 gives
// 0x12, 0x34. Bits above that width are dropped, which also makes negative numbers come out in
// two's complement at the chosen width.
void appendBigEndian(QByteArray &out, quint64 value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        appendByte(out, int(value >> shift));
}

// The length prefix counts UTF-8 bytes, not characters: a six-letter word with one two-byte letter
// gets the prefix 7. An empty string is a single zero byte.
void appendString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendUnsignedVarint(out, quint32(utf8.size()));
    out.append(utf8);
}

/** A debug signature padded with blanks to its fixed length. */
void appendSignature(QByteArray &out, const QString &text)
{
    // The last argument also cuts longer texts, so the signature has its fixed length whatever
    // numbers went into it.
    out.append(text.toLatin1().leftJustified(SIGNATURE_LENGTH, ' ', true));
}

/** Index of each distinct "key=value" text, in order of first use. */
class TagTable
{
public:
    // A tag seen before keeps its id. The id is taken from the list size before the text is
    // appended, so it equals the position of the text in the list.
    void add(const QStringList &tags)
    {
        for (const QString &tag : tags) {
            if (!ids.contains(tag)) {
                ids.insert(tag, texts.size());
                texts.append(tag);
            }
        }
    }
    // An unknown tag yields 0, which is also the id of the first tag. The table must therefore be
    // filled from all elements before any record is encoded.
    int id(const QString &tag) const { return ids.value(tag); }

    // Written to the header in this order; reordering it would break the ids already handed out.
    QStringList texts;

private:
    QHash<QString, int> ids;
};

// Bounds in degrees. Boxes are built with positional braces, so the order of these fields matters.
struct Box
{
    double minLatitude, minLongitude, maxLatitude, maxLongitude;

    // Edges count as part of both boxes, so a box that ends exactly on a tile edge also meets the
    // neighbouring tile.
    bool intersects(const Box &other) const
    {
        return maxLatitude >= other.minLatitude && minLatitude <= other.maxLatitude
            && maxLongitude >= other.minLongitude && minLongitude <= other.maxLongitude;
    }
};

// Tile rows are numbered from north to south, so the southern bound comes from the top edge of the
// next row.
Box tileBox(qint64 tileX, qint64 tileY, int zoomLevel)
{
    return {tileYToLatitude(tileY + 1, zoomLevel), tileXToLongitude(tileX, zoomLevel),
            tileYToLatitude(tileY, zoomLevel), tileXToLongitude(tileX + 1, zoomLevel)};
}

Box wayBox(const Way &way)
{
    // Starts inside out, so the first point sets all four bounds. A way without points keeps these
    // values and intersects no tile.
    Box box{1e9, 1e9, -1e9, -1e9};
    for (const WayDataBlock &block : way.dataBlocks) {
        for (const Coordinates &coordinates : block) {
            for (const LatLon &point : coordinates) {
                box.minLatitude = std::min(box.minLatitude, point.latitude);
                box.minLongitude = std::min(box.minLongitude, point.longitude);
                box.maxLatitude = std::max(box.maxLatitude, point.latitude);
                box.maxLongitude = std::max(box.maxLongitude, point.longitude);
            }
        }
    }
    return box;
}

/** The sub-tiles, two levels below the base zoom, of the block tile that @p box touches. */
int tileBitmask(const Box &box, int tileX, int tileY, int baseZoomLevel)
{
    // Bit 15 stands for the north-western sub-tile and bit 0 for the south-eastern one, row by
    // row. Row 1, column 2 sets bit 15 - 6 = 9, or 0x0200. The test uses the bounding box, so a
    // diagonal line also marks sub-tiles that it does not cross itself.
    int bitmask = 0;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (box.intersects(tileBox(qint64(tileX) * 4 + column, qint64(tileY) * 4 + row, baseZoomLevel + 2)))
                bitmask |= 1 << (15 - (4 * row + column));
        }
    }
    return bitmask;
}

/** Offsets in microdegrees from the tile corner, delta-encoded after the first node. */
void appendCoordinates(QByteArray &out, const Coordinates &coordinates, double tileLatitude, double tileLongitude,
                       bool doubleDelta)
{
    // The count of nodes comes first, then latitude before longitude for each node. All running
    // values start at zero again for each list, so a list can be decoded without the one before
    // it.
    appendUnsignedVarint(out, quint32(coordinates.size()));
    qint64 previousLatitude = 0;
    qint64 previousLongitude = 0;
    qint64 previousDeltaLatitude = 0;
    qint64 previousDeltaLongitude = 0;
    for (int index = 0; index < coordinates.size(); ++index) {
        // Offsets are rounded before they are subtracted from each other, so adding up the deltas
        // gives back each rounded offset exactly and errors do not build up along the way.
        const qint64 latitude = microdegrees(coordinates[index].latitude - tileLatitude);
        const qint64 longitude = microdegrees(coordinates[index].longitude - tileLongitude);
        if (index == 0) {
            appendSignedVarint(out, qint32(latitude));
            appendSignedVarint(out, qint32(longitude));
        } else {
            const qint64 deltaLatitude = latitude - previousLatitude;
            const qint64 deltaLongitude = longitude - previousLongitude;
            // Double delta stores the change of the delta. Offsets 100, 150, 210 are written as
            // 100, 50, 60 with single delta and as 100, 50, 10 with double delta. The second node
            // is the same in both, because the previous delta is still zero there.
            if (doubleDelta) {
                appendSignedVarint(out, qint32(deltaLatitude - previousDeltaLatitude));
                appendSignedVarint(out, qint32(deltaLongitude - previousDeltaLongitude));
            } else {
                appendSignedVarint(out, qint32(deltaLatitude));
                appendSignedVarint(out, qint32(deltaLongitude));
            }
            previousDeltaLatitude = deltaLatitude;
            previousDeltaLongitude = deltaLongitude;
        }
        previousLatitude = latitude;
        previousLongitude = longitude;
    }
}

// The position is stored relative to the corner of the base tile, so the record is valid only in
// the block of that tile. The number appears just in the debug signature.
QByteArray poiRecord(const Poi &poi, const TagTable &tags, double tileLatitude, double tileLongitude, bool debug,
                     int number)
{
    QByteArray out;
    if (debug)
        appendSignature(out, QStringLiteral("***POIStart%1***").arg(number));
    appendSignedVarint(out, microdegrees(poi.position.latitude - tileLatitude));
    appendSignedVarint(out, microdegrees(poi.position.longitude - tileLongitude));
    // The layer takes the upper four bits and the tag count the lower four, so layer 5 with two
    // tags is 0x52. Both must lie between 0 and 15, or they spill into each other.
    appendByte(out, (poi.layer << 4) | poi.tags.size());
    for (const QString &tag : poi.tags)
        appendUnsignedVarint(out, quint32(tags.id(tag)));
    // Announces which optional fields follow; they must be written in the order of these bits. The
    // test is for null, so an empty but non-null name sets its bit and is written with length
    // zero.
    appendByte(out, (poi.name.isNull() ? 0 : 0x80) | (poi.houseNumber.isNull() ? 0 : 0x40)
                   | (poi.hasElevation ? 0x20 : 0));
    if (!poi.name.isNull())
        appendString(out, poi.name);
    if (!poi.houseNumber.isNull())
        appendString(out, poi.houseNumber);
    if (poi.hasElevation)
        appendSignedVarint(out, poi.elevation);
    return out;
}

QByteArray wayRecord(const Way &way, const TagTable &tags, int bitmask, double tileLatitude, double tileLongitude,
                     bool debug, int number)
{
    // The body is collected separately because its length has to be written in front of it.
    QByteArray data;
    appendBigEndian(data, quint64(bitmask), 2);
    appendByte(data, (way.layer << 4) | way.tags.size());
    for (const QString &tag : way.tags)
        appendUnsignedVarint(data, quint32(tags.id(tag)));
    // A single data block is the normal case and is written without a count. Any other number,
    // zero included, sets the flag and stores the count.
    const bool severalDataBlocks = way.dataBlocks.size() != 1;
    appendByte(data, (way.name.isNull() ? 0 : 0x80) | (way.houseNumber.isNull() ? 0 : 0x40)
                    | (way.ref.isNull() ? 0 : 0x20) | (way.hasLabelPosition ? 0x10 : 0)
                    | (severalDataBlocks ? 0x08 : 0) | (way.doubleDeltaEncoding ? 0x04 : 0));
    if (!way.name.isNull())
        appendString(data, way.name);
    if (!way.houseNumber.isNull())
        appendString(data, way.houseNumber);
    if (!way.ref.isNull())
        appendString(data, way.ref);
    if (way.hasLabelPosition) {
        appendSignedVarint(data, microdegrees(way.labelPosition.latitude - tileLatitude));
        appendSignedVarint(data, microdegrees(way.labelPosition.longitude - tileLongitude));
    }
    if (severalDataBlocks)
        appendUnsignedVarint(data, quint32(way.dataBlocks.size()));
    // Each data block starts with its number of coordinate lists, and each list carries its own
    // node count.
    for (const WayDataBlock &block : way.dataBlocks) {
        appendUnsignedVarint(data, quint32(block.size()));
        for (const Coordinates &coordinates : block)
            appendCoordinates(data, coordinates, tileLatitude, tileLongitude, way.doubleDeltaEncoding);
    }

    QByteArray out;
    if (debug)
        appendSignature(out, QStringLiteral("---WayStart%1---").arg(number));
    // The size covers the body alone, without the debug signature and without the bytes of the
    // size itself.
    appendUnsignedVarint(out, quint32(data.size()));
    return out + data;
}

// Places one POI or way in a block. The same type serves both, so the index refers to the list of
// the description that the element came from.
struct Element
{
    int row;
    int index;
};

/** The block of one base tile: zoom table, first way offset, POI records, way records. */
QByteArray block(const MapDescription &description, const SubFile &subFile, const TagTable &poiTags,
                 const TagTable &wayTags, int tileX, int tileY, const QVector<Element> &pois,
                 const QVector<Element> &ways)
{
    // Positions are measured from the north-western corner of the tile. Inside the tile latitude
    // offsets are therefore zero or negative, and longitude offsets zero or positive.
    const double tileLatitude = tileYToLatitude(tileY, subFile.baseZoomLevel);
    const double tileLongitude = tileXToLongitude(tileX, subFile.baseZoomLevel);
    // Both ends are included: levels 12 to 21 give 10 rows.
    const int rows = subFile.zoomLevelMax - subFile.zoomLevelMin + 1;

    // The row of a record is not stored with it; a reader can tell it only from these counts. Both
    // element lists must therefore arrive sorted by row.
    QVector<int> poisPerRow(rows), waysPerRow(rows);
    QByteArray poiSection, waySection;
    for (const Element &poi : pois) {
        ++poisPerRow[poi.row];
        poiSection += poiRecord(description.pois[poi.index], poiTags, tileLatitude, tileLongitude,
                                description.debugFile, poi.index);
    }
    for (const Element &way : ways) {
        ++waysPerRow[way.row];
        const Way &wayDescription = description.ways[way.index];
        // Computed anew for each block, since a way that spans several base tiles covers different
        // sub-tiles in each.
        const int bitmask = tileBitmask(wayBox(wayDescription), tileX, tileY, subFile.baseZoomLevel);
        waySection += wayRecord(wayDescription, wayTags, bitmask, tileLatitude, tileLongitude, description.debugFile,
                                way.index);
    }

    QByteArray out;
    if (description.debugFile)
        appendSignature(out, QStringLiteral("###TileStart%1,%2###").arg(tileX).arg(tileY));
    for (int row = 0; row < rows; ++row) {
        appendUnsignedVarint(out, quint32(poisPerRow[row]));
        appendUnsignedVarint(out, quint32(waysPerRow[row]));
    }
    // Gives the distance from the end of this number to the first way record, so the ways can be
    // reached without decoding the POIs.
    appendUnsignedVarint(out, quint32(poiSection.size()));
    return out + poiSection + waySection;
}

/** The zoom-table row of an element shown from @p minZoom on, or −1 when the sub-file does not hold it. */
int zoomRow(int minZoom, const SubFile &subFile)
{
    // With levels 12 to 21, a minimum zoom of 10 maps to row 0, 14 to row 2, and 22 to -1. An
    // element visible from a low zoom on thus appears in the first row of later sub-files as well.
    if (minZoom > subFile.zoomLevelMax)
        return -1;
    return std::max(minZoom, subFile.zoomLevelMin) - subFile.zoomLevelMin;
}

bool byRow(const Element &a, const Element &b)
{
    return a.row < b.row;
}

/** Index and blocks of one sub-file; @p blockOffsets receives the offsets of its non-empty blocks. */
QByteArray subFileData(const MapDescription &description, const SubFile &subFile, const TagTable &poiTags,
                       const TagTable &wayTags, QVector<qint64> &blockOffsets)
{
    const int zoom = subFile.baseZoomLevel;
    // The grid runs from the tile of the north-western corner to that of the south-eastern one,
    // both included. The top row comes from the maximum latitude because rows count southwards.
    const int left = longitudeToTileX(storedDegrees(description.minLongitude), zoom);
    const int right = longitudeToTileX(storedDegrees(description.maxLongitude), zoom);
    const int top = latitudeToTileY(storedDegrees(description.maxLatitude), zoom);
    const int bottom = latitudeToTileY(storedDegrees(description.minLatitude), zoom);
    const int width = right - left + 1;
    const int height = bottom - top + 1;

    // One list per base tile, row by row from the north-west, at position y * width + x. The index
    // below is written in the same order.
    QVector<QVector<Element>> blockPois(width * height), blockWays(width * height);
    for (int index = 0; index < description.pois.size(); ++index) {
        const Poi &poi = description.pois[index];
        const int row = zoomRow(poi.minZoom, subFile);
        const int x = longitudeToTileX(storedDegrees(poi.position.longitude), zoom) - left;
        const int y = latitudeToTileY(storedDegrees(poi.position.latitude), zoom) - top;
        // A POI goes into exactly one tile of the sub-file, and one that lies outside the grid is
        // left out.
        if (row >= 0 && x >= 0 && x < width && y >= 0 && y < height)
            blockPois[y * width + x].append({row, index});
    }
    for (int index = 0; index < description.ways.size(); ++index) {
        const Way &way = description.ways[index];
        const int row = zoomRow(way.minZoom, subFile);
        if (row < 0)
            continue;
        // A way is repeated in each base tile that its bounding box reaches, clipped to the grid.
        // For a way wholly outside, a start exceeds its end and the loops add nothing.
        const Box box = wayBox(way);
        const int fromX = std::max(longitudeToTileX(box.minLongitude, zoom), left);
        const int toX = std::min(longitudeToTileX(box.maxLongitude, zoom), right);
        const int fromY = std::max(latitudeToTileY(box.maxLatitude, zoom), top);
        const int toY = std::min(latitudeToTileY(box.minLatitude, zoom), bottom);
        for (int y = fromY; y <= toY; ++y) {
            for (int x = fromX; x <= toX; ++x)
                blockWays[(y - top) * width + (x - left)].append({row, index});
        }
    }

    // Block offsets count from the start of the sub-file, so they begin after the index. A grid of
    // 3 by 2 tiles has a 30-byte index, or 46 bytes with the signature.
    const qint64 indexSize = qint64(width) * height * 5 + (description.debugFile ? INDEX_SIGNATURE.size() : 0);
    QByteArray blocks;
    QByteArray index;
    if (description.debugFile)
        index.append(INDEX_SIGNATURE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            QVector<Element> &pois = blockPois[y * width + x];
            QVector<Element> &ways = blockWays[y * width + x];
            // Water tiles are given by absolute tile numbers, whereas x and y count from the grid
            // corner.
            const bool water = subFile.waterTiles.contains(qMakePair(left + x, top + y));
            // The highest of the 40 bits is the water flag and the other 39 hold the offset. The
            // entry has to be written before the block is appended, while the size of the blocks
            // is still the start of this one.
            appendBigEndian(index, quint64(indexSize + blocks.size()) | (water ? 0x8000000000ULL : 0), 5);
            // An empty tile keeps its index entry but adds no bytes, so its offset equals that of
            // the next entry, or the end of the sub-file for the last tile.
            if (pois.isEmpty() && ways.isEmpty())
                continue;
            // Puts the elements into the row order that block() needs. The stable sort keeps the
            // order of the description within a row, which makes the output predictable.
            std::stable_sort(pois.begin(), pois.end(), byRow);
            std::stable_sort(ways.begin(), ways.end(), byRow);
            blockOffsets.append(indexSize + blocks.size());
            blocks += block(description, subFile, poiTags, wayTags, left + x, top + y, pois, ways);
        }
    }
    return index + blocks;
}

} // namespace

// Stores seven bits per byte, lowest first, with the top bit set while more bytes follow: 300
// becomes 0xAC, 0x02. Zero still takes one byte.
void appendUnsignedVarint(QByteArray &out, quint32 value)
{
    while (value > 0x7f) {
        appendByte(out, int((value & 0x7f) | 0x80));
        value >>= 7;
    }
    appendByte(out, int(value));
}

// The last byte carries the sign in bit 0x40, which leaves it six bits of the magnitude; the loop
// therefore stops at 0x3f. For example, -100 becomes 0xE4, 0x40, with an extra byte because 100
// does not fit into six bits.
void appendSignedVarint(QByteArray &out, qint32 value)
{
    // Negating in unsigned arithmetic also works for the smallest 32-bit value, whose magnitude
    // has no signed counterpart.
    quint32 magnitude = value < 0 ? 0u - quint32(value) : quint32(value);
    while (magnitude > 0x3f) {
        appendByte(out, int((magnitude & 0x7f) | 0x80));
        magnitude >>= 7;
    }
    appendByte(out, int(magnitude | (value < 0 ? 0x40 : 0)));
}

// Longitude 13.3 at zoom 14 gives 193.3 / 360 * 16384, about 8797.3, and so tile 8797. Longitude
// 180 would give one tile too many and is clamped to the last.
int longitudeToTileX(double longitude, int zoomLevel)
{
    const double tiles = std::ldexp(1.0, zoomLevel);
    const double tileX = std::floor((longitude + 180) / 360 * tiles);
    return int(std::min(std::max(tileX, 0.0), tiles - 1));
}

int latitudeToTileY(double latitude, int zoomLevel)
{
    const double tiles = std::ldexp(1.0, zoomLevel);
    // The form of the format's projection, so that a latitude a hair from a tile edge
    // lands on the same side of it as in a reader.
    const double sine = std::sin(latitude * PI / 180);
    const double tileY = std::floor((0.5 - std::log((1 + sine) / (1 - sine)) / (4 * PI)) * tiles);
    // At the poles the logarithm is infinite, and latitudes beyond about 85.05 degrees fall
    // outside the square world. Clamping puts both into the first or last row.
    return int(std::min(std::max(tileY, 0.0), tiles - 1));
}

// Gives the western edge of the tile. A tile number equal to the tile count is valid and yields
// 180, the eastern edge of the last tile.
double tileXToLongitude(qint64 tileX, int zoomLevel)
{
    return double(tileX) / std::ldexp(1.0, zoomLevel) * 360 - 180;
}

double tileYToLatitude(qint64 tileY, int zoomLevel)
{
    const double n = PI * (1 - 2 * double(tileY) / std::ldexp(1.0, zoomLevel));
    return std::atan(std::sinh(n)) * 180 / PI;
}

SubFile subFile(int baseZoomLevel, int zoomLevelMin, int zoomLevelMax)
{
    SubFile result;
    result.baseZoomLevel = baseZoomLevel;
    result.zoomLevelMin = zoomLevelMin;
    result.zoomLevelMax = zoomLevelMax;
    return result;
}

QString multilingualName(const QString &defaultName, const QVector<QPair<QString, QString>> &translations)
{
    // Each translation adds a carriage return, the language code, a backspace and the name.
    // Without translations the default name is returned as it is, so a null name stays null.
    QString name = defaultName;
    for (const auto &translation : translations)
        name += QChar(0x0d) + translation.first + QChar(0x08) + translation.second;
    return name;
}

QByteArray write(const MapDescription &description, Layout *layout)
{
    // POIs and ways have separate id spaces, so the same text may have a different id in each.
    TagTable poiTags, wayTags;
    for (const Poi &poi : description.pois)
        poiTags.add(poi.tags);
    for (const Way &way : description.ways)
        wayTags.add(way.tags);

    QByteArray header;
    appendBigEndian(header, quint64(description.fileVersion), 4);
    // The size is not known yet. Eight zero bytes hold its place, and their offset within the
    // header is kept for the patch at the end.
    const int fileSizeOffset = header.size();
    appendBigEndian(header, 0, 8);
    appendBigEndian(header, quint64(description.mapDate), 8);
    // Negative degrees are stored in two's complement: -1.5 becomes -1500000, written as
    // 0xFFE91CA0.
    appendBigEndian(header, quint32(microdegrees(description.minLatitude)), 4);
    appendBigEndian(header, quint32(microdegrees(description.minLongitude)), 4);
    appendBigEndian(header, quint32(microdegrees(description.maxLatitude)), 4);
    appendBigEndian(header, quint32(microdegrees(description.maxLongitude)), 4);
    appendBigEndian(header, quint64(description.tilePixelSize), 2);
    appendString(header, description.projection);
    const bool hasStartZoomLevel = description.startZoomLevel >= 0;
    // The optional fields below must follow the order of these bits, as nothing but this byte
    // tells which are present.
    appendByte(header, (description.debugFile ? 0x80 : 0) | (description.hasStartPosition ? 0x40 : 0)
                          | (hasStartZoomLevel ? 0x20 : 0) | (description.languagesPreference.isNull() ? 0 : 0x10)
                          | (description.comment.isNull() ? 0 : 0x08) | (description.createdBy.isNull() ? 0 : 0x04));
    if (description.hasStartPosition) {
        appendBigEndian(header, quint32(microdegrees(description.startPosition.latitude)), 4);
        appendBigEndian(header, quint32(microdegrees(description.startPosition.longitude)), 4);
    }
    if (hasStartZoomLevel)
        appendByte(header, description.startZoomLevel);
    if (!description.languagesPreference.isNull())
        appendString(header, description.languagesPreference);
    if (!description.comment.isNull())
        appendString(header, description.comment);
    if (!description.createdBy.isNull())
        appendString(header, description.createdBy);
    // The POI table precedes the way table. Each has a two-byte count, and the position of a text
    // in its table is the id used by the records.
    for (const TagTable *table : {&poiTags, &wayTags}) {
        appendBigEndian(header, quint64(table->texts.size()), 2);
        for (const QString &tag : table->texts)
            appendString(header, tag);
    }

    QVector<QByteArray> subFiles;
    QVector<QVector<qint64>> blockOffsets(description.subFiles.size());
    for (int index = 0; index < description.subFiles.size(); ++index)
        subFiles.append(subFileData(description, description.subFiles[index], poiTags, wayTags, blockOffsets[index]));

    // One byte for the number of sub-files, then 19 bytes for each: three zoom levels and two
    // 8-byte numbers. Two sub-files take 39 bytes.
    const int subFileTableSize = 1 + description.subFiles.size() * 19;
    // The first sub-file begins right after the magic, the 4-byte header length and the complete
    // header. This must be computed before the table is appended, or the table would be counted
    // twice.
    qint64 address = MAGIC.size() + 4 + header.size() + subFileTableSize;
    if (layout) {
        layout->headerSize = address;
        // Emptied first, so that a layout used for an earlier file does not keep its offsets.
        layout->subFileStarts.clear();
        layout->blockStarts.clear();
    }
    appendByte(header, description.subFiles.size());
    for (int index = 0; index < description.subFiles.size(); ++index) {
        const SubFile &subFile = description.subFiles[index];
        appendByte(header, subFile.baseZoomLevel);
        appendByte(header, subFile.zoomLevelMin);
        appendByte(header, subFile.zoomLevelMax);
        appendBigEndian(header, quint64(address), 8);
        appendBigEndian(header, quint64(subFiles[index].size()), 8);
        if (layout) {
            layout->subFileStarts.append(address);
            // Turns offsets within the sub-file into positions in the whole file.
            for (qint64 offset : blockOffsets[index])
                layout->blockStarts.append(address + offset);
        }
        address += subFiles[index].size();
    }

    QByteArray file = MAGIC;
    // The length covers what follows this field up to the first sub-file, without the magic and
    // the field itself.
    appendBigEndian(file, quint64(header.size()), 4);
    file += header;
    for (const QByteArray &subFile : subFiles)
        file += subFile;

    QByteArray fileSize;
    appendBigEndian(fileSize, quint64(file.size()), 8);
    // Replaces eight bytes by eight, so the addresses already written stay valid.
    file.replace(MAGIC.size() + 4 + fileSizeOffset, 8, fileSize);
    return file;
}

int writeToFolder(int argc, char *argv[], const std::function<bool(const QDir &)> &write)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: " << argv[0] << " DIRECTORY\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders too, and succeeds when the folder already exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot make the folder " << folder.path() << '\n';
        return 1;
    }
    return write(folder) ? 0 : 1;
}

bool writeFile(const MapDescription &description, const QString &path)
{
    // Replaces an existing file, but opening fails when the parent folder is missing.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(write(description)) >= 0;
}

MapDescription denseMap(int density)
{
    MapDescription description;
    description.minLatitude = 52.50;
    description.minLongitude = 13.30;
    description.maxLatitude = 52.56;
    description.maxLongitude = 13.40;
    description.createdBy = QStringLiteral("ombrelin fixture writer");
    description.languagesPreference = QStringLiteral("en,de");
    description.subFiles = {subFile(10, 0, 11), subFile(14, 12, 21)};

    const double latitudeSpan = description.maxLatitude - description.minLatitude;
    const double longitudeSpan = description.maxLongitude - description.minLongitude;
    // Streets grow in proportion to the density, buildings and POIs with its square. Density 1
    // gives 8 lines: 7 * 4 * 2 = 56 streets, and 64 each of buildings and POIs.
    const int lines = 8 * density;
    const double latitudeStep = latitudeSpan / lines;
    const double longitudeStep = longitudeSpan / lines;

    // Streets along the grid lines, split into pieces of 12 nodes.
    const QStringList streetKinds = {QStringLiteral("highway=residential"), QStringLiteral("highway=primary"),
                                     QStringLiteral("highway=service")};
    // Runs over the inner grid lines alone, so no street lies on the border of the map.
    for (int line = 1; line < lines; ++line) {
        for (int piece = 0; piece < 4; ++piece) {
            for (bool horizontal : {true, false}) {
                Coordinates street;
                for (int node = 0; node < 12; ++node) {
                    // Neighbouring pieces share a node: the first covers steps 0 to 11, the second
                    // 11 to 22, and the fourth ends at 44 / 44, the far edge.
                    const double along = (piece * 11 + node) / 44.0;
                    street.append(horizontal ? LatLon{description.minLatitude + line * latitudeStep,
                                                      description.minLongitude + along * longitudeSpan}
                                             : LatLon{description.minLatitude + along * latitudeSpan,
                                                      description.minLongitude + line * longitudeStep});
                }
                Way way;
                way.dataBlocks = {{street}};
                way.tags = QStringList{streetKinds[line % streetKinds.size()]};
                way.name = QStringLiteral("Street %1").arg(line);
                // Alternates by line, so the map contains both coordinate encodings.
                way.doubleDeltaEncoding = line % 2 == 0;
                // Every fourth line is shown from zoom 10 and so lands in both sub-files; the
                // others start at 13 and are found in the second alone.
                way.minZoom = line % 4 == 0 ? 10 : 13;
                description.ways.append(way);
            }
        }
    }

    // A building and a point of interest in every grid cell.
    for (int row = 0; row < lines; ++row) {
        for (int column = 0; column < lines; ++column) {
            // The building fills the middle of its cell, from 0.2 to 0.8 of each side, and so
            // keeps clear of the streets on the grid lines.
            const double south = description.minLatitude + (row + 0.2) * latitudeStep;
            const double west = description.minLongitude + (column + 0.2) * longitudeStep;
            const double north = south + 0.6 * latitudeStep;
            const double east = west + 0.6 * longitudeStep;
            Way building;
            // One data block with one ring, closed by repeating its first corner at the end.
            building.dataBlocks = {{{{south, west}, {north, west}, {north, east}, {south, east}, {south, west}}}};
            building.tags = QStringList{QStringLiteral("building=yes")};
            building.houseNumber = QString::number(row * lines + column);
            building.minZoom = 14;
            description.ways.append(building);

            Poi poi;
            poi.position = {(south + north) / 2, (west + east) / 2};
            poi.tags = QStringList{column % 2 ? QStringLiteral("amenity=cafe") : QStringLiteral("shop=bakery")};
            poi.name = multilingualName(QStringLiteral("Place %1").arg(row * lines + column),
                                        {{QStringLiteral("de"), QStringLiteral("Ort")}});
            // Spreads the POIs over minimum zooms 13, 14 and 15, which fills three rows of the
            // zoom table in the second sub-file.
            poi.minZoom = 13 + (row + column) % 3;
            description.pois.append(poi);
        }
    }
    return description;
}

} // namespace MapFixture
