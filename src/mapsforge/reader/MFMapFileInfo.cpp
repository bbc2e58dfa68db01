/*
 * Copies the header fields gathered by the builder into one summary object and answers whether a
 * zoom level lies in its range.
 */
#include "MFMapFileInfo.h"

#include "MFMapFileInfoBuilder.h"
#include "MFOptionalFields.h"

MFMapFileInfo::MFMapFileInfo(const MFMapFileInfoBuilder &builder)
    : boundingBox(builder.boundingBox)
    , debugFile(false)
    , fileSize(builder.fileSize)
    , fileVersion(builder.fileVersion)
    , mapDate(builder.mapDate)
    , numberOfSubFiles(builder.numberOfSubFiles)
    , poiTags(builder.poiTags)
    , projectionName(builder.projectionName)
    , startZoomLevel(0)
    , tilePixelSize(builder.tilePixelSize)
    , wayTags(builder.wayTags)
    , zoomLevelMin(builder.zoomLevelMin)
    , zoomLevelMax(builder.zoomLevelMax)
{
    // The builder holds no optional fields until MFOptionalFields has stored them there. The
    // initializer list therefore gives debugFile and startZoomLevel, which have no default of
    // their own, their values for the absent case.
    if (const MFOptionalFields *optional = builder.optionalFields.data()) {
        comment = optional->comment;
        createdBy = optional->createdBy;
        debugFile = optional->isDebugFile;
        languagesPreference = optional->languagesPreference;
        startPosition = optional->startPosition;
        startZoomLevel = optional->startZoomLevel;
    }
}

bool MFMapFileInfo::supportsZoomLevel(int zoomLevel) const
{
    // Both ends count: with a range of 8 to 12, levels 8 and 12 pass.
    return zoomLevel >= zoomLevelMin && zoomLevel <= zoomLevelMax;
}
