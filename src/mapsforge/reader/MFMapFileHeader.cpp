/*
 * Parses the header of a map file and answers which sub-file serves a zoom level. readHeader()
 * takes the fields from the buffer in a fixed order, since each read starts where the one before
 * stopped, and passes them through one builder into the header summary. The sub-file descriptions
 * come last because they need the bounding box and the debug flag read earlier. Accepted
 * descriptions fill a table indexed by zoom level, and later lookups first clamp the requested
 * zoom with getQueryZoomLevel() and then index that table with getSubFileParameter().
 */
#include "MFMapFileHeader.h"

#include "MFMapFileInfo.h"
#include "MFMapFileInfoBuilder.h"
#include "MFOptionalFields.h"
#include "MFReadBuffer.h"
#include "MFRequiredFields.h"
#include "MFSubFileParameter.h"
#include "MFSubFileParameterBuilder.h"

#include <QDebug>

#include <limits>

namespace {
const int BASE_ZOOM_LEVEL_MAX = 20;
const int ZOOM_LEVEL_MAX = 22;
const qint64 SUB_FILE_START_ADDRESS_MIN = 70;
const int SIGNATURE_LENGTH_INDEX = 16;

/**
 * Reads one sub-file description; null, after a warning, when it cannot be
 * used. @p insideFile turns false when the sub-file starts or ends outside the
 * file of @p fileSize bytes.
 */
QSharedPointer<MFSubFileParameter> readSubFileParameter(MFReadBuffer &readBuffer, qint64 fileSize,
                                                        const MFMapFileInfoBuilder &info, bool &insideFile)
{
    MFSubFileParameterBuilder builder;
    // A bad value only clears this flag and reading goes on, so the buffer still ends up at the
    // next description and the sub-files after it can be used.
    bool usable = true;

    builder.baseZoomLevel = readBuffer.readByte();
    if (builder.baseZoomLevel > BASE_ZOOM_LEVEL_MAX) {
        qWarning().nospace() << "invalid base zoom level: " << builder.baseZoomLevel;
        usable = false;
    }
    builder.zoomLevelMin = readBuffer.readByte();
    if (builder.zoomLevelMin > ZOOM_LEVEL_MAX) {
        qWarning().nospace() << "invalid minimum zoom level: " << builder.zoomLevelMin;
        usable = false;
    }
    builder.zoomLevelMax = readBuffer.readByte();
    if (builder.zoomLevelMax > ZOOM_LEVEL_MAX) {
        qWarning().nospace() << "invalid maximum zoom level: " << builder.zoomLevelMax;
        usable = false;
    }
    if (builder.zoomLevelMin > builder.zoomLevelMax) {
        qWarning().nospace() << "invalid zoom level range: " << builder.zoomLevelMin << ' ' << builder.zoomLevelMax;
        usable = false;
    }
    builder.startAddress = readBuffer.readLong();
    // With a file of 1000 bytes, a start of 50 only drops this sub-file, while 1000 also clears
    // insideFile, because the last byte is at 999.
    if (builder.startAddress < SUB_FILE_START_ADDRESS_MIN || builder.startAddress >= fileSize) {
        qWarning().nospace() << "invalid start address: " << builder.startAddress;
        usable = false;
        // One in the header is merely unusable; one before or past the file means the file is not whole.
        if (builder.startAddress < 0 || builder.startAddress >= fileSize)
            insideFile = false;
    }
    builder.indexStartAddress = builder.startAddress;
    // In a debug file the index begins 16 bytes after the start address; otherwise the two
    // addresses are equal.
    if (info.optionalFields && info.optionalFields->isDebugFile)
        builder.indexStartAddress += SIGNATURE_LENGTH_INDEX;
    builder.subFileSize = readBuffer.readLong();
    // The end is compared only while all earlier values were accepted, so the start address is
    // below fileSize and the subtraction stays positive, whereas adding a huge size to the start
    // could overflow. For 1000 bytes and a start of 900, a size of 100 fits and 101 does not.
    if (builder.subFileSize < 1) {
        qWarning().nospace() << "invalid sub-file size: " << builder.subFileSize;
        usable = false;
    } else if (usable && builder.subFileSize > fileSize - builder.startAddress) {
        qWarning().nospace() << "sub-file ends beyond the file: " << builder.startAddress << " + "
                             << builder.subFileSize << " > " << fileSize;
        usable = false;
        insideFile = false;
    }
    builder.boundingBox = info.boundingBox;
    if (!usable)
        return {};

    // The block grid follows from the bounding box; its index has to fit in the sub-file.
    QSharedPointer<MFSubFileParameter> parameter = builder.build();
    // A refusal here leaves insideFile alone, so it costs this sub-file but does not make the
    // whole file count as incomplete.
    if (parameter->blocksWidth < 1 || parameter->blocksHeight < 1
        || parameter->indexEndAddress - parameter->startAddress > parameter->subFileSize) {
        qWarning().nospace() << "invalid number of blocks: " << parameter->blocksWidth << " x "
                             << parameter->blocksHeight << " in sub-file size " << parameter->subFileSize;
        return {};
    }
    return parameter;
}
}

bool MFMapFileHeader::readHeader(MFReadBuffer &readBuffer, qint64 fileSize)
{
    if (!MFRequiredFields::readMagicByte(readBuffer) || !MFRequiredFields::readRemainingHeader(readBuffer))
        return false;

    MFMapFileInfoBuilder builder;
    MFRequiredFields::readFileVersion(readBuffer, builder);
    const bool wholeFile = MFRequiredFields::readFileSize(readBuffer, fileSize, builder);
    MFRequiredFields::readMapDate(readBuffer, builder);
    MFRequiredFields::readBoundingBox(readBuffer, builder);
    MFRequiredFields::readTilePixelSize(readBuffer, builder);
    MFRequiredFields::readProjectionName(readBuffer, builder);
    MFOptionalFields::readOptionalFields(readBuffer, builder);
    MFRequiredFields::readPoiTags(readBuffer, builder);
    MFRequiredFields::readWayTags(readBuffer, builder);
    const bool subFilesInside = readSubFileParameters(readBuffer, fileSize, builder);

    // Built before the checks below, so the summary is available for a file that is then refused.
    mapFileInfo = builder.build();

    if (readBuffer.isCorrupt()) {
        qWarning() << "the map file header is cut short or malformed";
        return false;
    }
    // Shown, such a map would stay blank where its data is missing, without a word.
    if (!wholeFile || !subFilesInside) {
        qWarning() << "the map file cannot be read whole";
        return false;
    }
    return MFRequiredFields::isSupportedFileVersion(builder.fileVersion);
}

// The result tells only whether the sub-files lie inside the file, not whether one is usable: with
// none accepted it can still be true and the table stays empty.
bool MFMapFileHeader::readSubFileParameters(MFReadBuffer &readBuffer, qint64 fileSize, MFMapFileInfoBuilder &builder)
{
    const int numberOfSubFiles = readBuffer.readByte();
    if (numberOfSubFiles < 1)
        qWarning().nospace() << "invalid number of sub-files: " << numberOfSubFiles;
    builder.numberOfSubFiles = numberOfSubFiles;

    // Reversed limits let the first accepted sub-file set both ends of the range.
    zoomLevelMinimum = std::numeric_limits<int>::max();
    zoomLevelMaximum = std::numeric_limits<int>::min();

    bool insideFile = true;
    QVector<QSharedPointer<MFSubFileParameter>> usable;
    // Stopping at a corrupt buffer keeps a wrong count from driving further reads.
    for (int index = 0; index < numberOfSubFiles && !readBuffer.isCorrupt(); ++index) {
        const QSharedPointer<MFSubFileParameter> parameter =
            readSubFileParameter(readBuffer, fileSize, builder, insideFile);
        if (!parameter)
            continue;
        usable.append(parameter);
        zoomLevelMinimum = qMin(zoomLevelMinimum, parameter->zoomLevelMin);
        zoomLevelMaximum = qMax(zoomLevelMaximum, parameter->zoomLevelMax);
        builder.zoomLevelMin = zoomLevelMinimum;
        builder.zoomLevelMax = zoomLevelMaximum;
    }

    subFileParameters.clear();
    if (usable.isEmpty())
        return insideFile;
    // One entry per zoom level from 0: ranges 5 to 7 and 10 to 12 give 13 entries, with 0 to 4, 8
    // and 9 left null. Where ranges overlap, the later sub-file wins.
    subFileParameters.resize(zoomLevelMaximum + 1);
    for (const QSharedPointer<MFSubFileParameter> &parameter : qAsConst(usable)) {
        for (int zoomLevel = parameter->zoomLevelMin; zoomLevel <= parameter->zoomLevelMax; ++zoomLevel)
            subFileParameters[zoomLevel] = parameter;
    }
    return insideFile;
}

int MFMapFileHeader::getQueryZoomLevel(int zoomLevel) const
{
    if (zoomLevel > zoomLevelMaximum)
        return zoomLevelMaximum;
    if (zoomLevel < zoomLevelMinimum)
        return zoomLevelMinimum;
    return zoomLevel;
}

QSharedPointer<MFSubFileParameter> MFMapFileHeader::getSubFileParameter(int queryZoomLevel) const
{
    // Catches the limits left when no sub-file was accepted, as well as levels beyond the table; a
    // gap between ranges also yields null, so callers must test the result.
    if (queryZoomLevel < 0 || queryZoomLevel >= subFileParameters.size())
        return {};
    return subFileParameters.at(queryZoomLevel);
}
