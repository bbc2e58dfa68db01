#ifndef MFREQUIREDFIELDS_H
#define MFREQUIREDFIELDS_H

#include <QtGlobal>

class MFMapFileInfoBuilder;
class MFReadBuffer;

/**
 * Readers of the fixed part of a map file header.
 *
 * Each reads its field at the buffer's current position and stores it in the
 * builder. A value that fails its check is reported as a warning (the text
 * followed by the value) and stored as read; only the magic bytes and the header
 * size, without which nothing else can be read, and a file shorter than its
 * header states, whose data cannot be read whole, make a reader report failure.
 */
class MFRequiredFields
{
public:
    MFRequiredFields() = default;

    /** The file versions this reader decodes. */
    static bool isSupportedFileVersion(int fileVersion);

    /** Loads the first 24 bytes and checks the magic text; false for anything but a map file. */
    static bool readMagicByte(MFReadBuffer &readBuffer);
    /** Checks the header size and loads the rest of the header; false when that is impossible. */
    static bool readRemainingHeader(MFReadBuffer &readBuffer);
    /**
     * Stores @p fileSize, the real size, warning when the header states another;
     * false when the file is shorter than the header states (cut off).
     */
    static bool readFileSize(MFReadBuffer &readBuffer, qint64 fileSize, MFMapFileInfoBuilder &builder);
    static void readFileVersion(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder);
    static void readMapDate(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder);
    static void readBoundingBox(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder);
    static void readTilePixelSize(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder);
    static void readProjectionName(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder);
    static void readPoiTags(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder);
    static void readWayTags(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder);
};

#endif // MFREQUIREDFIELDS_H
