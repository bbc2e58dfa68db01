#ifndef MFMAPFILEINFO_H
#define MFMAPFILEINFO_H

#include "MFBoundingBox.h"
#include "MFLatLong.h"
#include "MFTag.h"

#include <QString>
#include <QVector>

class MFMapFileInfoBuilder;

/**
 * The summary of a map file header, built once when the file is opened and then
 * shared read-only.
 *
 * Absent optional values keep their defaults: null strings, the invalid start
 * position and start zoom level 0.
 */
class MFMapFileInfo
{
public:
    explicit MFMapFileInfo(const MFMapFileInfoBuilder &builder);

    /** Whether @p zoomLevel lies within [zoomLevelMin, zoomLevelMax]. */
    bool supportsZoomLevel(int zoomLevel) const;

    MFBoundingBox boundingBox;
    QString comment;
    QString createdBy;
    /** Debug signatures are present in the file. */
    bool debugFile;
    /** The real size of the file in bytes. */
    qint64 fileSize;
    int fileVersion;
    QString languagesPreference;
    /** Milliseconds since 1970-01-01 UTC. */
    qint64 mapDate;
    int numberOfSubFiles;
    /** The POI tag table, indexed by tag id. */
    QVector<MFTag> poiTags;
    QString projectionName;
    MFLatLong startPosition;
    int startZoomLevel;
    int tilePixelSize;
    /** The way tag table, indexed by tag id. */
    QVector<MFTag> wayTags;
    /** Smallest minimum zoom level of the usable sub-files. */
    int zoomLevelMin;
    /** Largest maximum zoom level of the usable sub-files. */
    int zoomLevelMax;
};

#endif // MFMAPFILEINFO_H
