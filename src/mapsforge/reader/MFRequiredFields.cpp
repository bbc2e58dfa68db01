/*
 * Decodes the fixed header fields of a map file one after another, sharing one read buffer and
 * storing the results in a builder. readMagicByte() has to run first, because it loads the opening
 * bytes, and readRemainingHeader() second, because it takes the header size from the end of those
 * bytes and then replaces them with the rest of the header. The other readers continue from
 * wherever the previous one stopped, so they must be called in the order in which the fields lie
 * in the file.
 */
#include "MFRequiredFields.h"

#include "MFLatLongUtils.h"
#include "MFMapFileInfoBuilder.h"
#include "MFReadBuffer.h"

#include <QDebug>

namespace {
const QString BINARY_OSM_MAGIC_BYTE = QStringLiteral("mapsforge binary OSM");
// Counts bytes, not characters; the two agree here because the text is plain ASCII.
const int BINARY_OSM_MAGIC_BYTE_LENGTH = 20;
const int HEADER_SIZE_MIN = 70;
const int HEADER_SIZE_MAX = 1000000;
const qint64 MAP_DATE_MIN = 1199999999999;
const QString MERCATOR = QStringLiteral("Mercator");

// Reads a signed 16-bit count followed by that many strings. A negative count gives an empty list
// and leaves the position just behind the count.
QVector<MFTag> readTags(MFReadBuffer &readBuffer, const char *countWarning, const char *tagWarning)
{
    const int numberOfTags = readBuffer.readShort();
    if (numberOfTags < 0) {
        qWarning().nospace() << countWarning << numberOfTags;
        return {};
    }
    QVector<MFTag> tags;
    tags.reserve(numberOfTags);
    // The corrupt check ends the loop early on truncated data: a count of 30000 with only ten
    // strings loaded stops at the first string that runs past the end instead of appending
    // thousands of null tags.
    for (int tagId = 0; tagId < numberOfTags && !readBuffer.isCorrupt(); ++tagId) {
        const QString tag = readBuffer.readUTF8EncodedString();
        if (tag.isNull())
            qWarning().nospace() << tagWarning << tagId;
        // A null tag is appended too, so that each later tag keeps the index it has in the file.
        tags.append(MFTag(tag));
    }
    return tags;
}
}

bool MFRequiredFields::isSupportedFileVersion(int fileVersion)
{
    return fileVersion == 3 || fileVersion == 4;
}

bool MFRequiredFields::readMagicByte(MFReadBuffer &readBuffer)
{
    // The extra 4 bytes are the header size, which readRemainingHeader() decodes from the same
    // loaded piece.
    if (!readBuffer.readFromFile(BINARY_OSM_MAGIC_BYTE_LENGTH + 4)) {
        qWarning() << "reading magic byte has failed";
        return false;
    }
    const QString magicByte = readBuffer.readUTF8EncodedString(BINARY_OSM_MAGIC_BYTE_LENGTH);
    if (magicByte != BINARY_OSM_MAGIC_BYTE) {
        qWarning().nospace().noquote() << "invalid magic byte: " << magicByte;
        return false;
    }
    return true;
}

bool MFRequiredFields::readRemainingHeader(MFReadBuffer &readBuffer)
{
    // Must be read before the next readFromFile(), which replaces the loaded bytes. The position
    // is 20 here, right behind the magic text.
    const int remainingHeaderSize = readBuffer.readInt();
    // Both limits are accepted: 70 passes, 69 is refused before anything is loaded. A size within
    // the range can still fail below if it exceeds the buffer's own maximum.
    if (remainingHeaderSize < HEADER_SIZE_MIN || remainingHeaderSize > HEADER_SIZE_MAX) {
        qWarning().nospace() << "invalid remaining header size: " << remainingHeaderSize;
        return false;
    }
    if (!readBuffer.readFromFile(remainingHeaderSize)) {
        qWarning().nospace() << "reading header data has failed: " << remainingHeaderSize;
        return false;
    }
    return true;
}

// With 1000 in the header, a real size of 1200 warns and returns true, while 800 warns and returns
// false.
bool MFRequiredFields::readFileSize(MFReadBuffer &readBuffer, qint64 fileSize, MFMapFileInfoBuilder &builder)
{
    const qint64 headerFileSize = readBuffer.readLong();
    if (headerFileSize != fileSize)
        qWarning().nospace() << "invalid file size: " << headerFileSize;
    builder.fileSize = fileSize;
    // Bytes after the stated end harm no read; missing ones leave blocks unreadable.
    return headerFileSize <= fileSize;
}

void MFRequiredFields::readFileVersion(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder)
{
    const int fileVersion = readBuffer.readInt();
    if (!isSupportedFileVersion(fileVersion))
        qWarning().nospace() << "unsupported file version: " << fileVersion;
    // An unsupported version is stored like any other, so a caller that wants to refuse the file
    // has to test it with isSupportedFileVersion().
    builder.fileVersion = fileVersion;
}

void MFRequiredFields::readMapDate(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder)
{
    const qint64 mapDate = readBuffer.readLong();
    if (mapDate <= MAP_DATE_MIN)
        qWarning().nospace() << "invalid map date: " << mapDate;
    builder.mapDate = mapDate;
}

// The four values are read in separate statements because C++ leaves the evaluation order of
// function arguments open; reading them inside the constructor call could swap the coordinates.
void MFRequiredFields::readBoundingBox(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder)
{
    const double minLatitude = MFLatLongUtils::microdegreesToDegrees(readBuffer.readInt());
    const double minLongitude = MFLatLongUtils::microdegreesToDegrees(readBuffer.readInt());
    const double maxLatitude = MFLatLongUtils::microdegreesToDegrees(readBuffer.readInt());
    const double maxLongitude = MFLatLongUtils::microdegreesToDegrees(readBuffer.readInt());
    builder.boundingBox = MFBoundingBox(minLatitude, minLongitude, maxLatitude, maxLongitude);
}

void MFRequiredFields::readTilePixelSize(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder)
{
    builder.tilePixelSize = readBuffer.readShort();
}

void MFRequiredFields::readProjectionName(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder)
{
    const QString projectionName = readBuffer.readUTF8EncodedString();
    // The comparison is exact and case-sensitive, so an empty or unreadable name warns as well.
    if (projectionName != MERCATOR)
        qWarning().nospace().noquote() << "unsupported projection: " << projectionName;
    builder.projectionName = projectionName;
}

void MFRequiredFields::readPoiTags(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder)
{
    builder.poiTags = readTags(readBuffer, "invalid number of POI tags: ", "POI tag must not be null: ");
}

void MFRequiredFields::readWayTags(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder)
{
    builder.wayTags = readTags(readBuffer, "invalid number of way tags: ", "way tag must not be null: ");
}
