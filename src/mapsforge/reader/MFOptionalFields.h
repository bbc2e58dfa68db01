#ifndef MFOPTIONALFIELDS_H
#define MFOPTIONALFIELDS_H

#include "MFLatLong.h"

#include <QString>

class MFMapFileInfoBuilder;
class MFReadBuffer;

/**
 * The flag-controlled optional part of a map file header: start position, start
 * zoom level, languages preference, comment and creator, and the debug flag.
 */
class MFOptionalFields
{
public:
    /** Sets the presence flags from the header's flags byte. */
    explicit MFOptionalFields(unsigned char flags);

    /** Reads the flags byte and the optional values that follow it, and hands them to @p builder. */
    static void readOptionalFields(MFReadBuffer &readBuffer, MFMapFileInfoBuilder &builder);

    /** Reads the present optional values in file order. */
    void readOptionalFields(MFReadBuffer &readBuffer);
    void readMapStartPosition(MFReadBuffer &readBuffer);
    void readMapStartZoomLevel(MFReadBuffer &readBuffer);
    void readLanguagesPreference(MFReadBuffer &readBuffer);

    QString comment;
    QString createdBy;
    bool hasComment;
    bool hasCreatedBy;
    bool hasLanguagesPreference;
    bool hasStartPosition;
    bool hasStartZoomLevel;
    /** Debug signatures are present in front of the index, blocks, POIs and ways. */
    bool isDebugFile;
    QString languagesPreference;
    /** The invalid position when the header has none. */
    MFLatLong startPosition;
    /** 0 when the header has none. */
    int startZoomLevel = 0;
};

#endif // MFOPTIONALFIELDS_H
