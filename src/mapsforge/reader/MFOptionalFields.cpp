/*
 * Decodes the part of the map header whose fields are present only when their bit in a leading
 * flags byte is set. The static readOptionalFields() reads that byte, and the constructor turns it
 * into presence flags. The member function of the same name then reads the values that follow. All
 * reads advance the same buffer, so each field must be consumed exactly when its flag is set.
 */
#include "MFOptionalFields.h"

#include "MFLatLongUtils.h"
#include "MFMapFileInfoBuilder.h"
#include "MFReadBuffer.h"

#include <QDebug>

namespace {
const unsigned char HEADER_BITMASK_DEBUG = 0x80;
const unsigned char HEADER_BITMASK_START_POSITION = 0x40;
const unsigned char HEADER_BITMASK_START_ZOOM_LEVEL = 0x20;
const unsigned char HEADER_BITMASK_LANGUAGES_PREFERENCE = 0x10;
const unsigned char HEADER_BITMASK_COMMENT = 0x08;
const unsigned char HEADER_BITMASK_CREATED_BY = 0x04;
const int START_ZOOM_LEVEL_MAX = 22;
}

// The bits are independent: 0x44, for example, is 0x40 + 0x04 and announces a start position and a
// creator.
MFOptionalFields::MFOptionalFields(unsigned char flags)
    : hasComment(flags & HEADER_BITMASK_COMMENT)
    , hasCreatedBy(flags & HEADER_BITMASK_CREATED_BY)
    , hasLanguagesPreference(flags & HEADER_BITMASK_LANGUAGES_PREFERENCE)
    , hasStartPosition(flags & HEADER_BITMASK_START_POSITION)
    , hasStartZoomLevel(flags & HEADER_BITMASK_START_ZOOM_LEVEL)
    , isDebugFile(flags & HEADER_BITMASK_DEBUG)
{
}

void MFOptionalFields::readOptionalFields(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder)
{
    // Past the end of the buffer readByte() gives 0, so no optional field then counts as present.
    QSharedPointer<MFOptionalFields> optionalFields(new MFOptionalFields(uchar(readBuffer.readByte())));
    // The builder shares this object, so the values read next are visible through it.
    builder.optionalFields = optionalFields;
    optionalFields->readOptionalFields(readBuffer);
}

void MFOptionalFields::readOptionalFields(MFReadBuffer &readBuffer)
{
    // This order is the file's order; swapping two reads would decode one field's bytes as
    // another's.
    readMapStartPosition(readBuffer);
    readMapStartZoomLevel(readBuffer);
    readLanguagesPreference(readBuffer);
    if (hasComment)
        comment = readBuffer.readUTF8EncodedString();
    if (hasCreatedBy)
        createdBy = readBuffer.readUTF8EncodedString();
}

void MFOptionalFields::readMapStartPosition(MFReadBuffer &readBuffer)
{
    if (!hasStartPosition)
        return;
    // Latitude comes first in the file. Separate statements fix the order, which C++ leaves open
    // for function arguments.
    const double latitude = MFLatLongUtils::microdegreesToDegrees(readBuffer.readInt());
    const double longitude = MFLatLongUtils::microdegreesToDegrees(readBuffer.readInt());
    startPosition = MFLatLong(latitude, longitude);
}

void MFOptionalFields::readMapStartZoomLevel(MFReadBuffer &readBuffer)
{
    if (!hasStartZoomLevel)
        return;
    startZoomLevel = readBuffer.readByte();
    // An out-of-range level is only reported; the value is kept.
    if (startZoomLevel > START_ZOOM_LEVEL_MAX)
        qWarning().nospace() << "invalid map start zoom level: " << startZoomLevel;
}

void MFOptionalFields::readLanguagesPreference(MFReadBuffer &readBuffer)
{
    if (hasLanguagesPreference)
        languagesPreference = readBuffer.readUTF8EncodedString();
}
