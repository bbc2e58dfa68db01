#ifndef MFMAPFILE_H
#define MFMAPFILE_H

#include "MFMapDataStore.h"
#include "MFSelector.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class MFIndexCache;
class MFMapFileHeader;
class MFMapFileInfo;
class MFPoiWayBundle;
class MFQueryParameters;
class MFReadBuffer;
class MFSubFileParameter;
class QFile;

/**
 * The data store over one Mapsforge binary map file, versions 3 and 4.
 *
 * openFile() reads the header; each read then loads the blocks covering the
 * requested tiles from the sub-file of the request's zoom level and decodes their
 * points of interest and ways. One read buffer and one index cache serve every
 * read, so a map file is used by one thread at a time.
 *
 * Damaged files are read defensively: a block whose data runs past its end or
 * holds impossible counts is dropped with a warning while the other blocks of the
 * request are still read, and no count from the file can make the reader loop or
 * allocate beyond the bytes it has loaded.
 */
class MFMapFile : public MFMapDataStore
{
public:
    static constexpr qint64 BITMASK_INDEX_OFFSET = 0x7FFFFFFFFFLL;
    static constexpr qint64 BITMASK_INDEX_WATER = 0x8000000000LL;
    static constexpr int DEFAULT_START_ZOOM_LEVEL = 12;
    static constexpr int INDEX_CACHE_SIZE = 64;
    static constexpr int POI_FEATURE_NAME = 0x80;
    static constexpr int POI_FEATURE_HOUSE_NUMBER = 0x40;
    static constexpr int POI_FEATURE_ELEVATION = 0x20;
    static constexpr int POI_LAYER_BITMASK = 0xf0;
    static constexpr int POI_LAYER_SHIFT = 4;
    static constexpr int POI_NUMBER_OF_TAGS_BITMASK = 0x0f;
    static constexpr int SIGNATURE_LENGTH_BLOCK = 32;
    static constexpr int SIGNATURE_LENGTH_POI = 32;
    static constexpr int SIGNATURE_LENGTH_WAY = 32;
    static constexpr int WAY_FEATURE_NAME = 0x80;
    static constexpr int WAY_FEATURE_HOUSE_NUMBER = 0x40;
    static constexpr int WAY_FEATURE_REF = 0x20;
    static constexpr int WAY_FEATURE_LABEL_POSITION = 0x10;
    static constexpr int WAY_FEATURE_DATA_BLOCKS_BYTE = 0x08;
    static constexpr int WAY_FEATURE_DOUBLE_DELTA_ENCODING = 0x04;
    static constexpr int WAY_LAYER_BITMASK = 0xf0;
    static constexpr int WAY_LAYER_SHIFT = 4;
    static constexpr int WAY_NUMBER_OF_TAGS_BITMASK = 0x0f;

    /** Whether ways are tested against the request area above the base zoom level. */
    static bool wayFilterEnabled;
    /** Metres added around the request area for that test. */
    static int wayFilterDistance;

    static const QString TAG_KEY_NAME;
    static const QString TAG_KEY_HOUSE_NUMBER;
    static const QString TAG_KEY_REF;
    static const QString TAG_KEY_ELE;
    static const QString INVALID_FIRST_WAY_OFFSET;

    /**
     * A map file over @p inputFile, which it takes over, naming places in
     * @p preferredLanguage where the map has that language. Reads nothing yet.
     */
    MFMapFile(QFile *inputFile, const QString &preferredLanguage);
    ~MFMapFile() override;

    /**
     * Opens the file and reads its header. False when the file cannot be opened or
     * is no regular file (a FIFO or a device is refused at once, never waited
     * on), is not a map file, has a header cut short or malformed, has a version other
     * than 3 or 4, or cannot be read whole (it is shorter than its header states, or a
     * sub-file starts or ends outside it); each with a warning. The header summary
     * stays available when the header could be loaded, also for a refused file.
     */
    bool openFile();

    /** The header summary; null when no header could be loaded. */
    QSharedPointer<MFMapFileInfo> getMapFileInfo() const;
    QSharedPointer<MFMapFileHeader> getMapFileHeader() const { return mapFileHeader; }
    /**
     * The languages of the map as the header lists them, split at ",", empty parts
     * kept and nothing trimmed; empty when the header lists none.
     */
    QStringList getMapLanguages() const;
    /** Overwrites the zoom range of the header summary; reads keep the file's own range. */
    void restrictToZoomRange(int minZoom, int maxZoom);

    using MFMapDataStore::readLabels;
    using MFMapDataStore::readMapData;
    using MFMapDataStore::readPoiData;

    MFBoundingBox boundingBox() override;
    void close() override;
    /** The creation time of the file, for every tile. */
    qint64 getDataTimestamp(const MFTile &tile) override;
    QSharedPointer<MFMapReadResult> readLabels(const MFTile &tile) override;
    QSharedPointer<MFMapReadResult> readLabels(const MFTile &upperLeft, const MFTile &lowerRight) override;
    QSharedPointer<MFMapReadResult> readMapData(const MFTile &tile) override;
    QSharedPointer<MFMapReadResult> readPoiData(const MFTile &tile) override;
    QSharedPointer<MFMapReadResult> readPoiData(const MFTile &upperLeft, const MFTile &lowerRight) override;
    /** The header's start position, else the centre of the map. */
    MFLatLong startPosition() override;
    /** The header's start zoom level (0 when it has none). */
    int startZoomLevel() override;
    /** Whether the tile's area meets the map's bounding box. */
    bool supportsTile(const MFTile &tile) override;

    /**
     * Reads the tile rectangle from @p upperLeft to @p lowerRight in one pass,
     * returning what @p selector asks for. Null, after a warning, for inverted or
     * invalid tiles, for a zoom level no sub-file serves, for a broken block index
     * or a block that cannot be loaded, and after close(). Blocks whose content is
     * damaged are left out of the result.
     *
     * The result is water when every block examined is marked as water in the index.
     */
    QSharedPointer<MFMapReadResult> readMapData(const MFTile &upperLeft, const MFTile &lowerRight,
                                                MFSelector::Selector selector);

private:
    using CoordinateBlocks = QVector<QVector<MFLatLong>>;

    void closeFile();
    bool isReadable() const;

    QSharedPointer<MFMapReadResult> processBlocks(const MFQueryParameters &queryParameters,
                                                  const QSharedPointer<MFSubFileParameter> &subFileParameter,
                                                  const MFBoundingBox &boundingBox, MFSelector::Selector selector);
    QSharedPointer<MFPoiWayBundle> processBlock(const MFQueryParameters &queryParameters,
                                                const QSharedPointer<MFSubFileParameter> &subFileParameter,
                                                const MFBoundingBox &boundingBox, double tileLatitude,
                                                double tileLongitude, MFSelector::Selector selector);
    bool processBlockSignature();
    /** The POI and way counts of each zoom level of the sub-file, summed up over the lower levels. */
    QVector<QPair<int, int>> readZoomTable(const QSharedPointer<MFSubFileParameter> &subFileParameter);

    void processPOIs(double tileLatitude, double tileLongitude, int numberOfPois, const MFBoundingBox &boundingBox,
                     bool filterRequired, QList<QSharedPointer<MFPointOfInterest>> &pois);
    void processWays(const MFQueryParameters &queryParameters, int numberOfWays, const MFBoundingBox &boundingBox,
                     bool filterRequired, double tileLatitude, double tileLongitude,
                     QList<QSharedPointer<MFWay>> &ways, MFSelector::Selector selector);
    void processWayDataBlock(double tileLatitude, double tileLongitude, bool doubleDeltaEncoding,
                             CoordinateBlocks &coordinateBlocks);
    void decodeWayNodesSingleDelta(QVector<MFLatLong> &waySegment, double tileLatitude, double tileLongitude);
    void decodeWayNodesDoubleDelta(QVector<MFLatLong> &waySegment, double tileLatitude, double tileLongitude);
    MFLatLong readOptionalLabelPosition(double tileLatitude, double tileLongitude, bool present);
    int readOptionalWayDataBlocksByte(bool present);

    QSharedPointer<MFIndexCache> databaseIndexCache;
    qint64 fileSize = 0;
    std::unique_ptr<QFile> inputFile;
    QSharedPointer<MFMapFileHeader> mapFileHeader;
    QSharedPointer<MFReadBuffer> readBuffer;
    qint64 timestamp;
    /** The header was read whole and its version is supported. */
    bool headerUsable = false;
};

#endif // MFMAPFILE_H
