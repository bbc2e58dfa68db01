/*
 * Reads points and ways for a tile rectangle out of a binary map file. openFile() must succeed
 * first: it parses the header and sets up the read buffer and index cache, which share one file
 * device. A request is mapped to a sub-file and a range of blocks; each block's bytes are located
 * through the index, loaded into the buffer and decoded in stored order, points before ways. The
 * buffer's position and corrupt flag are the state the decoding methods share, so their reads
 * cannot be reordered. Index errors mostly fail the request, while bad block contents cost at most
 * that block.
 */
#include "MFMapFile.h"

#include "MFIndexCache.h"
#include "MFLatLongUtils.h"
#include "MFMapFileHeader.h"
#include "MFMapFileInfo.h"
#include "MFMercatorProjection.h"
#include "MFPoiWayBundle.h"
#include "MFQueryParameters.h"
#include "MFReadBuffer.h"
#include "MFRegularFile.h"
#include "MFSubFileParameter.h"
#include "MFTile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <climits>

// Both way filter settings are static and so apply to every open map file; the distance is in
// metres.
bool MFMapFile::wayFilterEnabled = true;
int MFMapFile::wayFilterDistance = 20;

const QString MFMapFile::TAG_KEY_NAME = QStringLiteral("name");
const QString MFMapFile::TAG_KEY_HOUSE_NUMBER = QStringLiteral("addr:housenumber");
const QString MFMapFile::TAG_KEY_REF = QStringLiteral("ref");
const QString MFMapFile::TAG_KEY_ELE = QStringLiteral("ele");
const QString MFMapFile::INVALID_FIRST_WAY_OFFSET = QStringLiteral("invalid first way offset: ");

namespace {
const QString BLOCK_SIGNATURE = QStringLiteral("###TileStart");
const QString POI_SIGNATURE = QStringLiteral("***POIStart");
const QString WAY_SIGNATURE = QStringLiteral("---WayStart");
// These limits are checked before any vector is sized from a count in the file.
const int MAXIMUM_WAY_COORDINATE_BLOCKS = 32767;
const int MAXIMUM_WAY_NODES = 32767;
// A way node is two signed variable-length integers, at least one byte each.
const int MINIMUM_BYTES_PER_WAY_NODE = 2;
// Longitudes this close beyond the antimeridian are rounding errors of the delta encoding.
const double LONGITUDE_TOLERANCE = 0.001;

// Pulls 180.0004 back to 180, but leaves 180.5 alone, as that is no rounding error.
double correctedLongitude(double longitude)
{
    if (longitude < -180 && longitude > -180 - LONGITUDE_TOLERANCE)
        return -180;
    if (longitude > 180 && longitude < 180 + LONGITUDE_TOLERANCE)
        return 180;
    return longitude;
}

// Offsets in the file are whole microdegrees: 52500000 becomes 52.5.
double degrees(int microdegrees)
{
    return MFLatLongUtils::microdegreesToDegrees(microdegrees);
}
}

// Takes ownership of the file, which closeFile() deletes. The time stamp is the current time until
// openFile() replaces it with the file's own.
MFMapFile::MFMapFile(QFile *inputFile, const QString &preferredLanguage)
    : MFMapDataStore(preferredLanguage)
    , inputFile(inputFile)
    , timestamp(QDateTime::currentMSecsSinceEpoch())
{
}

MFMapFile::~MFMapFile()
{
    // A virtual call would not reach a subclass's override from here, so the destructor uses the
    // non-virtual helper.
    closeFile();
}

bool MFMapFile::openFile()
{
    if (!inputFile)
        return false;
    QString error;
    if (!MFRegularFile::open(*inputFile, &error)) {
        const QFileInfo file(inputFile->fileName());
        // The reason is added only when the path exists but is not a regular file, such as a
        // directory.
        const QString reason = file.exists() && !file.isFile() ? QStringLiteral(": ") + error : QString();
        qWarning().nospace().noquote() << "Error opening file for reading: " << inputFile->fileName() << reason;
        return false;
    }

    // The size is kept because processBlocks() checks block addresses against it before reading.
    fileSize = inputFile->size();
    readBuffer.reset(new MFReadBuffer(inputFile.get()));
    mapFileHeader.reset(new MFMapFileHeader);
    // An unusable header does not undo the setup: the objects stay, and isReadable() turns reads
    // away through this flag.
    headerUsable = mapFileHeader->readHeader(*readBuffer, fileSize);
    databaseIndexCache.reset(new MFIndexCache(inputFile.get(), INDEX_CACHE_SIZE));

    // Not every file system records a creation time; the last change is the next best thing.
    const QFileInfo fileInfo(*inputFile);
    const QDateTime created = fileInfo.birthTime();
    timestamp = (created.isValid() ? created : fileInfo.lastModified()).toMSecsSinceEpoch();

    return headerUsable;
}

void MFMapFile::close()
{
    closeFile();
}

// The cache and the buffer hold raw pointers to the file, so they go first. The header stays, so
// the bounding box and start position can still be queried after closing. Calling this twice is
// harmless, as each pointer is tested or merely reset.
void MFMapFile::closeFile()
{
    if (databaseIndexCache) {
        databaseIndexCache->destroy();
        databaseIndexCache.reset();
    }
    readBuffer.reset();
    // The file may live on a worker thread without an event loop, where a deferred
    // deletion would never run: delete it here and now.
    if (inputFile) {
        inputFile->close();
        inputFile.reset();
    }
}

// Guards each read: false before openFile(), after a header that could not be used, and after
// closeFile().
bool MFMapFile::isReadable() const
{
    return headerUsable && inputFile && readBuffer && databaseIndexCache;
}

QSharedPointer<MFMapFileInfo> MFMapFile::getMapFileInfo() const
{
    return mapFileHeader ? mapFileHeader->getMapFileInfo() : QSharedPointer<MFMapFileInfo>();
}

QStringList MFMapFile::getMapLanguages() const
{
    const QSharedPointer<MFMapFileInfo> info = getMapFileInfo();
    // Splitting an empty string would give a list with one empty language, so a blank preference
    // returns early.
    if (!info || info->languagesPreference.trimmed().isEmpty())
        return {};
    return info->languagesPreference.split(QLatin1Char(','));
}

// Changes the info object that getMapFileInfo() hands out, so everyone holding that pointer sees
// the new range. Without a header nothing happens.
void MFMapFile::restrictToZoomRange(int minZoom, int maxZoom)
{
    if (const QSharedPointer<MFMapFileInfo> info = getMapFileInfo()) {
        info->zoomLevelMax = maxZoom;
        info->zoomLevelMin = minZoom;
    }
}

MFBoundingBox MFMapFile::boundingBox()
{
    const QSharedPointer<MFMapFileInfo> info = getMapFileInfo();
    return info ? info->boundingBox : MFBoundingBox();
}

// The file has one time stamp, whichever tile is asked for.
qint64 MFMapFile::getDataTimestamp(const MFTile &)
{
    return timestamp;
}

QSharedPointer<MFMapReadResult> MFMapFile::readLabels(const MFTile &tile)
{
    // A single tile is read as a rectangle whose two corners coincide.
    return readMapData(tile, tile, MFSelector::LABELS);
}

QSharedPointer<MFMapReadResult> MFMapFile::readLabels(const MFTile &upperLeft, const MFTile &lowerRight)
{
    return readMapData(upperLeft, lowerRight, MFSelector::LABELS);
}

QSharedPointer<MFMapReadResult> MFMapFile::readMapData(const MFTile &tile)
{
    return readMapData(tile, tile, MFSelector::ALL);
}

QSharedPointer<MFMapReadResult> MFMapFile::readPoiData(const MFTile &tile)
{
    return readMapData(tile, tile, MFSelector::POIS);
}

QSharedPointer<MFMapReadResult> MFMapFile::readPoiData(const MFTile &upperLeft, const MFTile &lowerRight)
{
    return readMapData(upperLeft, lowerRight, MFSelector::POIS);
}

MFLatLong MFMapFile::startPosition()
{
    const QSharedPointer<MFMapFileInfo> info = getMapFileInfo();
    if (!info)
        return MFLatLong();
    // A map without a valid start position opens at the centre of its bounding box.
    return info->startPosition.isValid() ? info->startPosition : info->boundingBox.getCenterPoint();
}

int MFMapFile::startZoomLevel()
{
    const QSharedPointer<MFMapFileInfo> info = getMapFileInfo();
    // A negative level means that the header names none.
    if (!info || info->startZoomLevel < 0)
        return DEFAULT_START_ZOOM_LEVEL;
    return info->startZoomLevel;
}

// Compares areas only; the tile's zoom level plays no part.
bool MFMapFile::supportsTile(const MFTile &tile)
{
    const QSharedPointer<MFMapFileInfo> info = getMapFileInfo();
    return info && tile.getBoundingBox().intersects(info->boundingBox);
}

// Common path of all reads. It returns null if the request cannot be served, and otherwise leaves
// the block range, zoom level and tile bitmask in queryParameters for the steps that follow.
QSharedPointer<MFMapReadResult> MFMapFile::readMapData(const MFTile &upperLeft, const MFTile &lowerRight,
                                                       MFSelector::Selector selector)
{
    if (!isReadable())
        return {};
    if (lowerRight.tileX < upperLeft.tileX || lowerRight.tileY < upperLeft.tileY) {
        qWarning() << "upperLeft tile must be above and left of lowerRight tile";
        return {};
    }
    if (!upperLeft.isValid() || !lowerRight.isValid()) {
        qWarning().nospace() << "invalid tile: " << upperLeft.zoomLevel << '/' << upperLeft.tileX << '/'
                             << upperLeft.tileY;
        return {};
    }

    MFQueryParameters queryParameters;
    // The zoom level comes from the upper-left tile alone, so both corners must have the same one.
    // The header may map it to another level, which then selects the sub-file.
    queryParameters.queryZoomLevel = mapFileHeader->getQueryZoomLevel(upperLeft.zoomLevel);

    const QSharedPointer<MFSubFileParameter> subFileParameter
        = mapFileHeader->getSubFileParameter(queryParameters.queryZoomLevel);
    if (!subFileParameter) {
        qWarning().nospace() << "no sub-file for zoom level: " << queryParameters.queryZoomLevel;
        return {};
    }

    // processBlocks() takes its rows and columns from these parameters and processWays() its
    // bitmask, so both calls must come before decoding.
    queryParameters.calculateBaseTiles(upperLeft, lowerRight, subFileParameter);
    queryParameters.calculateBlocks(subFileParameter);

    // This is the area of the requested tiles, not of the blocks, which may reach further; the
    // filters for points and ways rely on that.
    const MFBoundingBox boundingBox = MFTile::getBoundingBox(upperLeft, lowerRight);
    return processBlocks(queryParameters, subFileParameter, boundingBox, selector);
}

// Walks the block range row by row, finds each block's bytes through the index and merges the
// decoded bundles. Most index errors return null and discard what was gathered so far.
QSharedPointer<MFMapReadResult> MFMapFile::processBlocks(const MFQueryParameters &queryParameters,
                                                         const QSharedPointer<MFSubFileParameter> &subFileParameter,
                                                         const MFBoundingBox &boundingBox,
                                                         MFSelector::Selector selector)
{
    QSharedPointer<MFMapReadResult> result(new MFMapReadResult);
    bool examinedBlocks = false;
    bool allWater = true;
    // Blocks do not overlap, so one request never loads more than the sub-file holds;
    // an index that says otherwise would have the same bytes read again and again.
    const qint64 loadableBytes = qMin(subFileParameter->subFileSize, fileSize - subFileParameter->startAddress);
    // Summed over the whole request rather than checked per block, since each overlapping block
    // can look valid by itself.
    qint64 loadedBytes = 0;

    for (qint64 row = queryParameters.fromBlockY; row <= queryParameters.toBlockY; ++row) {
        for (qint64 column = queryParameters.fromBlockX; column <= queryParameters.toBlockX; ++column) {
            // Blocks are numbered row by row: with 10 blocks per row, row 2 and column 3 give
            // block 23.
            const qint64 blockNumber = row * subFileParameter->blocksWidth + column;
            const qint64 indexEntry = databaseIndexCache->getIndexEntry(subFileParameter, blockNumber);
            examinedBlocks = true;
            // One block without the water bit settles the answer for the whole request. Blocks
            // without data count as well, because this runs before the size check.
            allWater = allWater && (indexEntry & BITMASK_INDEX_WATER) != 0;

            const qint64 currentBlockPointer = indexEntry & BITMASK_INDEX_OFFSET;
            // Offset 0 is never a block, so the 0 that getIndexEntry() gives for a bad number or
            // missing bytes ends the request here.
            if (currentBlockPointer < 1 || currentBlockPointer > subFileParameter->subFileSize) {
                qWarning().nospace() << "invalid current block pointer: " << currentBlockPointer;
                qWarning().nospace() << "subFileSize: " << subFileParameter->subFileSize;
                return {};
            }

            qint64 nextBlockPointer;
            // A block ends where the next one starts; the last block has no successor and ends
            // with the sub-file.
            if (blockNumber + 1 == subFileParameter->numberOfBlocks) {
                nextBlockPointer = subFileParameter->subFileSize;
            } else {
                nextBlockPointer = databaseIndexCache->getIndexEntry(subFileParameter, blockNumber + 1)
                    & BITMASK_INDEX_OFFSET;
                if (nextBlockPointer > subFileParameter->subFileSize) {
                    qWarning().nospace() << "invalid next block pointer: " << nextBlockPointer;
                    qWarning().nospace() << "sub-file size: " << subFileParameter->subFileSize;
                    return {};
                }
            }

            const qint64 currentBlockSize = nextBlockPointer - currentBlockPointer;
            // A next pointer of 0 or one lying before the current block shows up here as a
            // negative size.
            if (currentBlockSize < 0) {
                qWarning().nospace() << "current block size must not be negative: " << currentBlockSize;
                return {};
            }
            // Two equal pointers mark a block without data, which is normal and needs no warning.
            if (currentBlockSize == 0)
                continue;
            // An oversized block is skipped alone; the remaining blocks are still read.
            if (currentBlockSize > MFReadBuffer::getMaximumBufferSize()) {
                qWarning().nospace() << "current block size too large: " << currentBlockSize;
                continue;
            }
            // Pointers count from the start of the sub-file: with start 1000 and pointers 200 and
            // 350, 150 bytes are read at 1200.
            const qint64 blockAddress = subFileParameter->startAddress + currentBlockPointer;
            if (blockAddress + currentBlockSize > fileSize) {
                qWarning().nospace() << "current block largher than file size: " << currentBlockSize;
                return {};
            }

            loadedBytes += currentBlockSize;
            if (loadedBytes > loadableBytes) {
                qWarning().nospace() << "invalid block index: blocks overlap beyond the sub-file size "
                                     << subFileParameter->subFileSize;
                return {};
            }

            // The seek must come right before the read, because the index lookups above move the
            // position of the same file.
            if (!inputFile->seek(blockAddress) || !readBuffer->readFromFile(int(currentBlockSize))) {
                qWarning().nospace() << "reading current block has failed: " << currentBlockSize;
                return {};
            }

            // Stored coordinates are offsets from the block's corner, so the corner is computed
            // from the tile numbers at the sub-file's base zoom level.
            const double tileLatitude = MFMercatorProjection::tileYToLatitude(
                subFileParameter->boundaryTileTop + row, subFileParameter->baseZoomLevel);
            const double tileLongitude = MFMercatorProjection::tileXToLongitude(
                subFileParameter->boundaryTileLeft + column, subFileParameter->baseZoomLevel);

            const QSharedPointer<MFPoiWayBundle> poiWayBundle = processBlock(
                queryParameters, subFileParameter, boundingBox, tileLatitude, tileLongitude, selector);
            // A dropped block gives null and leaves the results of the other blocks in place.
            if (poiWayBundle)
                result->add(poiWayBundle);
        }
    }

    // A request that examines no block lies outside the map: that is no evidence of water.
    result->isWater = examinedBlocks && allWater;
    return result;
}

// Decodes the block now in the buffer: optional signature, zoom table, offset of the first way,
// points, then ways. It gives null when the block has to be dropped.
QSharedPointer<MFPoiWayBundle> MFMapFile::processBlock(const MFQueryParameters &queryParameters,
                                                       const QSharedPointer<MFSubFileParameter> &subFileParameter,
                                                       const MFBoundingBox &boundingBox, double tileLatitude,
                                                       double tileLongitude, MFSelector::Selector selector)
{
    const auto dropCorruptBlock = []() {
        qWarning() << "invalid block data: the block is cut short or holds impossible counts; block dropped";
        return QSharedPointer<MFPoiWayBundle>();
    };

    if (!processBlockSignature())
        return {};

    const QVector<QPair<int, int>> zoomTable = readZoomTable(subFileParameter);
    if (readBuffer->isCorrupt())
        return dropCorruptBlock();
    // The row is relative to the sub-file's lowest level: query level 14 with a minimum of 12 uses
    // row 2. A level outside the table gives the counts 0 and 0, hence an empty bundle.
    const QPair<int, int> counts = zoomTable.value(queryParameters.queryZoomLevel - subFileParameter->zoomLevelMin);

    const int firstWayOffset = readBuffer->readUnsignedInt();
    if (firstWayOffset < 0) {
        qWarning().nospace().noquote() << INVALID_FIRST_WAY_OFFSET << firstWayOffset;
        return {};
    }
    // The offset counts from the byte after itself, so the position is taken before the points are
    // read: position 30 and offset 70 put the ways at 100.
    const qint64 wayStart = qint64(readBuffer->getBufferPosition()) + firstWayOffset;
    if (wayStart > readBuffer->getBufferSize()) {
        qWarning().nospace().noquote() << INVALID_FIRST_WAY_OFFSET << wayStart;
        return {};
    }

    // Above the base zoom level a tile is smaller than a block, so the block also holds elements
    // outside the requested area.
    const bool filterRequired = queryParameters.queryZoomLevel > subFileParameter->baseZoomLevel;

    QList<QSharedPointer<MFPointOfInterest>> pois;
    processPOIs(tileLatitude, tileLongitude, counts.first, boundingBox, filterRequired, pois);
    if (readBuffer->isCorrupt())
        return dropCorruptBlock();

    QList<QSharedPointer<MFWay>> ways;
    // Points are decoded for every selector; a request for points alone stops before the ways.
    if (selector != MFSelector::POIS) {
        // Points that ran past the start of the ways were misread, so the block is dropped. Ending
        // short of it is fine, as the jump below closes the gap.
        if (readBuffer->getBufferPosition() > wayStart) {
            qWarning().nospace() << "invalid buffer position: " << readBuffer->getBufferPosition();
            return {};
        }
        readBuffer->setBufferPosition(int(wayStart));
        processWays(queryParameters, counts.second, boundingBox, filterRequired, tileLatitude, tileLongitude, ways,
                    selector);
        if (readBuffer->isCorrupt())
            return dropCorruptBlock();
    }

    return QSharedPointer<MFPoiWayBundle>(new MFPoiWayBundle(pois, ways));
}

bool MFMapFile::processBlockSignature()
{
    // Only debug files carry signatures. The fixed-length text has to be consumed, or all later
    // reads would be shifted.
    if (!getMapFileInfo()->debugFile)
        return true;
    const QString signatureBlock = readBuffer->readUTF8EncodedString(SIGNATURE_LENGTH_BLOCK);
    if (!signatureBlock.startsWith(BLOCK_SIGNATURE)) {
        qWarning().nospace().noquote() << "invalid block signature: " << signatureBlock;
        return false;
    }
    return true;
}

// Turns the counts per zoom level into running totals, because a level also shows the elements of
// the lower levels: rows (3, 1) and (2, 4) become (3, 1) and (5, 5).
QVector<QPair<int, int>> MFMapFile::readZoomTable(const QSharedPointer<MFSubFileParameter> &subFileParameter)
{
    const int rows = subFileParameter->zoomLevelMax - subFileParameter->zoomLevelMin + 1;
    QVector<QPair<int, int>> zoomTable(rows);
    qint64 cumulatedNumberOfPois = 0;
    qint64 cumulatedNumberOfWays = 0;
    for (int row = 0; row < rows; ++row) {
        // Going through quint32 turns a negative value into a large positive one, so the totals
        // can only grow and the check below catches it.
        cumulatedNumberOfPois += quint32(readBuffer->readUnsignedInt());
        cumulatedNumberOfWays += quint32(readBuffer->readUnsignedInt());
        // The totals are 64 bits wide and are capped here, since a plain cast to int could wrap
        // round to a small count.
        zoomTable[row] = qMakePair(int(qMin<qint64>(cumulatedNumberOfPois, INT_MAX)),
                                   int(qMin<qint64>(cumulatedNumberOfWays, INT_MAX)));
    }
    // Every record takes at least one byte: counts beyond the bytes left cannot be right.
    if (cumulatedNumberOfPois + cumulatedNumberOfWays > readBuffer->getRemainingBytes()) {
        qWarning().nospace() << "invalid zoom table: " << cumulatedNumberOfPois << " POIs and "
                             << cumulatedNumberOfWays << " ways in " << readBuffer->getRemainingBytes() << " bytes";
        // The flag tells processBlock() to drop the block, so the table can be returned without a
        // separate error value.
        readBuffer->markCorrupt();
    }
    return zoomTable;
}

// Decodes the first numberOfPois point records. A bad signature or tag number empties the list
// without marking the buffer corrupt, so processBlock() can still go on to the ways.
void MFMapFile::processPOIs(double tileLatitude, double tileLongitude, int numberOfPois,
                            const MFBoundingBox &boundingBox, bool filterRequired,
                            QList<QSharedPointer<MFPointOfInterest>> &pois)
{
    pois.clear();
    const QSharedPointer<MFMapFileInfo> info = getMapFileInfo();
    const QVector<MFTag> &poiTags = info->poiTags;

    // Testing the flag on each round ends the loop soon after the data runs out, instead of after
    // the full count.
    for (int elementCounter = 0; elementCounter < numberOfPois && !readBuffer->isCorrupt(); ++elementCounter) {
        if (info->debugFile) {
            const QString signaturePoi = readBuffer->readUTF8EncodedString(SIGNATURE_LENGTH_POI);
            if (!signaturePoi.startsWith(POI_SIGNATURE)) {
                qWarning().nospace().noquote() << "invalid POI signature: " << signaturePoi;
                pois.clear();
                return;
            }
        }

        const double latitude = tileLatitude + degrees(readBuffer->readSignedInt());
        const double longitude = tileLongitude + degrees(readBuffer->readSignedInt());

        const int specialByte = readBuffer->readByte();
        // One byte holds both the layer and the number of tags, separated by masks.
        const int layer = (specialByte & POI_LAYER_BITMASK) >> POI_LAYER_SHIFT;
        const int numberOfTags = specialByte & POI_NUMBER_OF_TAGS_BITMASK;

        QList<MFTag> tags;
        // Leaves room for the name, house number and elevation that may follow the numbered tags.
        tags.reserve(numberOfTags + 3);
        for (int tagIndex = 0; tagIndex < numberOfTags; ++tagIndex) {
            const int tagId = readBuffer->readUnsignedInt();
            // Tag numbers index the header's tag list, so valid ones run from 0 to its size minus
            // 1.
            if (tagId < 0 || tagId >= poiTags.size()) {
                qWarning().nospace() << "invalid POI tag ID: " << tagId;
                pois.clear();
                return;
            }
            tags.append(poiTags.at(tagId));
        }

        const int featureByte = readBuffer->readByte();
        // The flagged fields follow in this fixed order, and an absent one takes up no bytes. Only
        // the name is multilingual and goes through extractLocalized().
        if (featureByte & POI_FEATURE_NAME)
            tags.append(MFTag(TAG_KEY_NAME, extractLocalized(readBuffer->readUTF8EncodedString())));
        if (featureByte & POI_FEATURE_HOUSE_NUMBER)
            tags.append(MFTag(TAG_KEY_HOUSE_NUMBER, readBuffer->readUTF8EncodedString()));
        if (featureByte & POI_FEATURE_ELEVATION)
            tags.append(MFTag(TAG_KEY_ELE, QString::number(readBuffer->readSignedInt())));

        // The filter comes last because a point carries no size: its fields must all be read to
        // reach the next record.
        if (!filterRequired || boundingBox.contains(latitude, longitude))
            pois.append(QSharedPointer<MFPointOfInterest>(
                new MFPointOfInterest(layer, tags, MFLatLong(latitude, longitude))));
    }
}

// Decodes the way records. Each states its size, so unwanted or damaged ones can be skipped by
// jumping to their end; errors that leave the list empty do not cost the block its points.
void MFMapFile::processWays(const MFQueryParameters &queryParameters, int numberOfWays,
                            const MFBoundingBox &boundingBox, bool filterRequired, double tileLatitude,
                            double tileLongitude, QList<QSharedPointer<MFWay>> &ways, MFSelector::Selector selector)
{
    ways.clear();
    const QSharedPointer<MFMapFileInfo> info = getMapFileInfo();
    const QVector<MFTag> &wayTags = info->wayTags;
    // Ways are tested against a box widened by wayFilterDistance, so one running just outside the
    // requested area is kept, unlike a point.
    const MFBoundingBox wayFilterBox = boundingBox.extendMeters(wayFilterDistance);

    for (int elementCounter = 0; elementCounter < numberOfWays && !readBuffer->isCorrupt(); ++elementCounter) {
        if (info->debugFile) {
            const QString signatureWay = readBuffer->readUTF8EncodedString(SIGNATURE_LENGTH_WAY);
            if (!signatureWay.startsWith(WAY_SIGNATURE)) {
                qWarning().nospace().noquote() << "invalid way signature: " << signatureWay;
                ways.clear();
                return;
            }
        }

        const int wayDataSize = readBuffer->readUnsignedInt();
        if (wayDataSize < 0) {
            qWarning().nospace() << "invalid way data size: " << wayDataSize;
            ways.clear();
            return;
        }
        if (wayDataSize > readBuffer->getRemainingBytes()) {
            qWarning().nospace() << "invalid way data size: " << wayDataSize;
            // A size beyond the buffer leaves no next record to continue with, so the whole block
            // is dropped, points included.
            readBuffer->markCorrupt();
            return;
        }
        // The size tells where the next record starts, whatever happens inside this one.
        const int wayEnd = readBuffer->getBufferPosition() + wayDataSize;

        if (queryParameters.useTileBitmask) {
            const int tileBitmask = readBuffer->readShort();
            // The way is wanted if the masks share a bit: 0110 and 0100 do, 0110 and 1000 do not.
            if ((queryParameters.queryTileBitmask & tileBitmask) == 0) {
                readBuffer->setBufferPosition(wayEnd);
                continue;
            }
        } else {
            // The two bitmask bytes are stored even when the query does not use them.
            readBuffer->skipBytes(2);
        }

        const int specialByte = readBuffer->readByte();
        const int layer = (specialByte & WAY_LAYER_BITMASK) >> WAY_LAYER_SHIFT;
        const int numberOfTags = specialByte & WAY_NUMBER_OF_TAGS_BITMASK;

        QList<MFTag> tags;
        tags.reserve(numberOfTags + 3);
        for (int tagIndex = 0; tagIndex < numberOfTags; ++tagIndex) {
            const int tagId = readBuffer->readUnsignedInt();
            // A bad tag number ends the ways of this block, including those already decoded.
            if (tagId < 0 || tagId >= wayTags.size()) {
                qWarning().nospace() << "invalid way tag ID: " << tagId;
                ways.clear();
                return;
            }
            tags.append(wayTags.at(tagId));
        }

        const int featureByte = readBuffer->readByte();
        const bool featureName = featureByte & WAY_FEATURE_NAME;
        const bool featureHouseNumber = featureByte & WAY_FEATURE_HOUSE_NUMBER;
        const bool featureRef = featureByte & WAY_FEATURE_REF;
        const bool featureLabelPosition = featureByte & WAY_FEATURE_LABEL_POSITION;
        const bool featureWayDataBlocksByte = featureByte & WAY_FEATURE_DATA_BLOCKS_BYTE;
        const bool featureWayDoubleDeltaEncoding = featureByte & WAY_FEATURE_DOUBLE_DELTA_ENCODING;

        if (featureName)
            tags.append(MFTag(TAG_KEY_NAME, extractLocalized(readBuffer->readUTF8EncodedString())));
        if (featureHouseNumber)
            tags.append(MFTag(TAG_KEY_HOUSE_NUMBER, readBuffer->readUTF8EncodedString()));
        if (featureRef)
            tags.append(MFTag(TAG_KEY_REF, readBuffer->readUTF8EncodedString()));

        const MFLatLong labelPosition = readOptionalLabelPosition(tileLatitude, tileLongitude, featureLabelPosition);

        const int wayDataBlocks = readOptionalWayDataBlocksByte(featureWayDataBlocksByte);
        if (wayDataBlocks < 1) {
            qWarning().nospace() << "invalid number of way data blocks: " << wayDataBlocks;
            ways.clear();
            return;
        }

        // The fields above already ran past the stated end, so this way is given up and reading
        // resumes at the next record.
        if (readBuffer->getBufferPosition() > wayEnd) {
            qWarning().nospace() << "invalid way data size: " << wayDataSize;
            readBuffer->setBufferPosition(wayEnd);
            continue;
        }
        // A label request keeps only ways with a name, house number or ref, plus those accepted by
        // wayAsLabelTagFilter(). Testing this before the coordinates saves decoding them.
        const bool canCarryLabel = selector == MFSelector::ALL || featureName || featureHouseNumber || featureRef
            || wayAsLabelTagFilter(tags);
        if (!canCarryLabel) {
            readBuffer->setBufferPosition(wayEnd);
            continue;
        }

        // Each data block becomes a way of its own, sharing layer, tags and label position with
        // the others of the record.
        for (int wayDataBlock = 0; wayDataBlock < wayDataBlocks; ++wayDataBlock) {
            CoordinateBlocks wayNodes;
            processWayDataBlock(tileLatitude, tileLongitude, featureWayDoubleDeltaEncoding, wayNodes);
            // A block that failed, or ran into the next record, leaves no trustworthy
            // position for the ones after it: go on with the next record.
            if (wayNodes.isEmpty() || readBuffer->getBufferPosition() > wayEnd)
                break;
            if (!filterRequired || !wayFilterEnabled || wayFilterBox.intersectsArea(wayNodes))
                ways.append(QSharedPointer<MFWay>(new MFWay(layer, tags, wayNodes, labelPosition)));
        }
        // Without this return the jump to wayEnd would go on in data already known to be bad;
        // processBlock() sees the flag and drops the block.
        if (readBuffer->isCorrupt())
            return;
        // Also passes over bytes of the record that were left unread after a break.
        readBuffer->setBufferPosition(wayEnd);
    }
}

// Reads one group of coordinate lists. The output is assigned only after all of them succeeded, so
// an empty one tells processWays() of a failure.
void MFMapFile::processWayDataBlock(double tileLatitude, double tileLongitude, bool doubleDeltaEncoding,
                                   CoordinateBlocks &coordinateBlocks)
{
    const int numberOfWayCoordinateBlocks = readBuffer->readUnsignedInt();
    // Each list takes at least one byte, so a count above the bytes left is refused before memory
    // is reserved.
    if (numberOfWayCoordinateBlocks < 1 || numberOfWayCoordinateBlocks > MAXIMUM_WAY_COORDINATE_BLOCKS
        || numberOfWayCoordinateBlocks > readBuffer->getRemainingBytes()) {
        qWarning().nospace() << "invalid number of way coordinate blocks: " << numberOfWayCoordinateBlocks;
        return;
    }

    CoordinateBlocks wayCoordinates(numberOfWayCoordinateBlocks);
    for (QVector<MFLatLong> &waySegment : wayCoordinates) {
        const int numberOfWayNodes = readBuffer->readUnsignedInt();
        // A line needs two nodes, and with 100 bytes left there can be no more than 50.
        if (numberOfWayNodes < 2 || numberOfWayNodes > MAXIMUM_WAY_NODES
            || numberOfWayNodes > readBuffer->getRemainingBytes() / MINIMUM_BYTES_PER_WAY_NODE) {
            qWarning().nospace() << "invalid number of way nodes: " << numberOfWayNodes;
            return;
        }
        // The decoders take the number of nodes from the vector's size, so it must be set before
        // they run.
        waySegment.resize(numberOfWayNodes);
        if (doubleDeltaEncoding)
            decodeWayNodesDoubleDelta(waySegment, tileLatitude, tileLongitude);
        else
            decodeWayNodesSingleDelta(waySegment, tileLatitude, tileLongitude);
        if (readBuffer->isCorrupt())
            return;
    }
    coordinateBlocks = wayCoordinates;
}

// The first node is an offset from the block's corner, each later one from the node before:
// latitude values 100, 10, 5 give 100, 110, 115 microdegrees from the corner.
void MFMapFile::decodeWayNodesSingleDelta(QVector<MFLatLong> &waySegment, double tileLatitude, double tileLongitude)
{
    double wayNodeLatitude = tileLatitude + degrees(readBuffer->readSignedInt());
    double wayNodeLongitude = tileLongitude + degrees(readBuffer->readSignedInt());
    waySegment[0] = MFLatLong(wayNodeLatitude, wayNodeLongitude);

    for (int wayNodesIndex = 1; wayNodesIndex < waySegment.size(); ++wayNodesIndex) {
        wayNodeLatitude += degrees(readBuffer->readSignedInt());
        // The corrected longitude is carried on, so the next difference starts from the clamped
        // value.
        wayNodeLongitude = correctedLongitude(wayNodeLongitude + degrees(readBuffer->readSignedInt()));
        waySegment[wayNodesIndex] = MFLatLong(wayNodeLatitude, wayNodeLongitude);
    }
}

// From the second node on, the file stores the change of the difference: latitude values 100, 10,
// 5, -3 mean differences 10, 15, 12 and nodes at 100, 110, 125 and 137 microdegrees from the
// corner.
void MFMapFile::decodeWayNodesDoubleDelta(QVector<MFLatLong> &waySegment, double tileLatitude, double tileLongitude)
{
    double wayNodeLatitude = tileLatitude + degrees(readBuffer->readSignedInt());
    double wayNodeLongitude = tileLongitude + degrees(readBuffer->readSignedInt());
    waySegment[0] = MFLatLong(wayNodeLatitude, wayNodeLongitude);

    // Starting at zero makes the second node's value a plain difference.
    double previousSingleDeltaLatitude = 0;
    double previousSingleDeltaLongitude = 0;
    for (int wayNodesIndex = 1; wayNodesIndex < waySegment.size(); ++wayNodesIndex) {
        const double singleDeltaLatitude = degrees(readBuffer->readSignedInt()) + previousSingleDeltaLatitude;
        const double singleDeltaLongitude = degrees(readBuffer->readSignedInt()) + previousSingleDeltaLongitude;
        wayNodeLatitude += singleDeltaLatitude;
        wayNodeLongitude = correctedLongitude(wayNodeLongitude + singleDeltaLongitude);
        waySegment[wayNodesIndex] = MFLatLong(wayNodeLatitude, wayNodeLongitude);
        // What is carried over is the full difference, not the value read; otherwise later nodes
        // would drift off the line.
        previousSingleDeltaLatitude = singleDeltaLatitude;
        previousSingleDeltaLongitude = singleDeltaLongitude;
    }
}

// Reads nothing and gives a default position when the way has no label position; otherwise the two
// values are offsets from the block's corner.
MFLatLong MFMapFile::readOptionalLabelPosition(double tileLatitude, double tileLongitude, bool present)
{
    if (!present)
        return MFLatLong();
    const double latitude = tileLatitude + degrees(readBuffer->readSignedInt());
    const double longitude = tileLongitude + degrees(readBuffer->readSignedInt());
    return MFLatLong(latitude, longitude);
}

// A way without this field has one data block. A stored count may still be 0 or negative, which
// processWays() rejects.
int MFMapFile::readOptionalWayDataBlocksByte(bool present)
{
    return present ? readBuffer->readUnsignedInt() : 1;
}
