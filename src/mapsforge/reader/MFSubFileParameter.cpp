/*
 * Derives the block grid of one sub-file from the map's bounding box and gives the sub-file an
 * identity for comparing and hashing. The corner coordinates become tile numbers at the base zoom
 * level, and these yield the grid size, the block count and the end of the index. The hash is
 * computed once during construction, which works because the fields are constant.
 */
#include "MFSubFileParameter.h"

#include "MFMercatorProjection.h"
#include "MFSubFileParameterBuilder.h"
#include "MFUtils.h"

// Members are initialised in the order of their declaration, so blocksWidth and blocksHeight must
// stay declared before the fields computed from them, and hash last. Tile rows grow southwards,
// hence the minimum latitude gives the bottom row: rows 10 to 12 and columns 5 to 8 make 3 * 4 =
// 12 blocks and an index of 60 bytes.
MFSubFileParameter::MFSubFileParameter(const MFSubFileParameterBuilder &builder)
    : baseZoomLevel(builder.baseZoomLevel)
    , blocksHeight(qint64(MFMercatorProjection::latitudeToTileY(builder.boundingBox.minLatitude, builder.baseZoomLevel))
                   - MFMercatorProjection::latitudeToTileY(builder.boundingBox.maxLatitude, builder.baseZoomLevel) + 1)
    , blocksWidth(qint64(MFMercatorProjection::longitudeToTileX(builder.boundingBox.maxLongitude, builder.baseZoomLevel))
                  - MFMercatorProjection::longitudeToTileX(builder.boundingBox.minLongitude, builder.baseZoomLevel) + 1)
    , boundaryTileBottom(MFMercatorProjection::latitudeToTileY(builder.boundingBox.minLatitude, builder.baseZoomLevel))
    , boundaryTileLeft(MFMercatorProjection::longitudeToTileX(builder.boundingBox.minLongitude, builder.baseZoomLevel))
    , boundaryTileRight(MFMercatorProjection::longitudeToTileX(builder.boundingBox.maxLongitude, builder.baseZoomLevel))
    , boundaryTileTop(MFMercatorProjection::latitudeToTileY(builder.boundingBox.maxLatitude, builder.baseZoomLevel))
    , indexEndAddress(builder.indexStartAddress + blocksWidth * blocksHeight * BYTES_PER_INDEX_ENTRY)
    , indexStartAddress(builder.indexStartAddress)
    , numberOfBlocks(blocksWidth * blocksHeight)
    , startAddress(builder.startAddress)
    , subFileSize(builder.subFileSize)
    , zoomLevelMax(builder.zoomLevelMax)
    , zoomLevelMin(builder.zoomLevelMin)
    , hash(calculateHashCode())
{
}

bool MFSubFileParameter::equals(const MFSubFileParameter &other) const
{
    return this == &other
        || (startAddress == other.startAddress && subFileSize == other.subFileSize
            && baseZoomLevel == other.baseZoomLevel);
}

// Uses the same three fields as equals(), so equal sub-files have equal hashes.
int MFSubFileParameter::calculateHashCode() const
{
    int result = 7;
    result = MFUtils::hashStep(result, MFUtils::hashInt64(startAddress));
    result = MFUtils::hashStep(result, MFUtils::hashInt64(subFileSize));
    result = MFUtils::hashStep(result, baseZoomLevel);
    return result;
}

uint qHash(const MFSubFileParameter &parameter)
{
    return uint(parameter.hashCode());
}

uint qHash(const MFSubFileParameter *parameter)
{
    return uint(parameter->hashCode());
}
