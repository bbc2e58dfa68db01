// mapsforge-dump FILE [ZOOM X Y]
//
// Prints the header of a Mapsforge map file and, given a tile, the points of
// interest and ways the reader returns for it. For looking at real files and for
// tests of the reader.

#include "MFMapFile.h"
#include "MFMapFileHeader.h"
#include "MFMapFileInfo.h"
#include "MFSubFileParameter.h"
#include "MFTile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

// Checks the command line, opens the map through MFMapFile and prints its header; with four
// arguments it also reads one tile and prints what came back. The dump goes to standard output and
// errors go to standard error, and the exit code tells a wrong call from a file that does not open
// and a tile that cannot be read. The small text helpers give positions, tags and missing values
// the same form throughout the dump.
enum ExitCode { Success = 0, CannotOpen = 1, Usage = 2, ReadFailed = 3 };

// Latitude comes first. Six decimals resolve about 0.1 m on the ground.
QString position(const MFLatLong &latLong)
{
    return QStringLiteral("%1,%2").arg(latLong.latitude, 0, 'f', 6).arg(latLong.longitude, 0, 'f', 6);
}

// Tests for null, not for empty: a text that is present but empty prints as nothing, so it can be
// told from a missing one.
QString orNone(const QString &text)
{
    return text.isNull() ? QStringLiteral("none") : text;
}

QString tagList(const QList<MFTag> &tags)
{
    QStringList texts;
    for (const MFTag &tag : tags)
        texts.append(tag.key + QLatin1Char('=') + tag.value);
    return texts.join(QStringLiteral("; "));
}

// Uses the file info without a null check, so call it only after openFile() has succeeded.
void printHeader(QTextStream &out, const QString &fileName, MFMapFile &mapFile)
{
    const QSharedPointer<MFMapFileInfo> info = mapFile.getMapFileInfo();
    const MFBoundingBox &box = info->boundingBox;
    // The map date is in milliseconds and printed in UTC, so the output does not depend on the
    // local time zone.
    out << "file: " << fileName << '\n'
        << "file version: " << info->fileVersion << '\n'
        << "file size: " << info->fileSize << '\n'
        << "map date: " << QDateTime::fromMSecsSinceEpoch(info->mapDate, Qt::UTC).toString(Qt::ISODate) << '\n'
        << "bounding box: " << position(MFLatLong(box.minLatitude, box.minLongitude)) << " - "
        << position(MFLatLong(box.maxLatitude, box.maxLongitude)) << '\n'
        << "tile pixel size: " << info->tilePixelSize << '\n'
        << "projection: " << info->projectionName << '\n'
        << "zoom levels: " << info->zoomLevelMin << '-' << info->zoomLevelMax << '\n'
        << "start position: " << (info->startPosition.isValid() ? position(info->startPosition) : QStringLiteral("none"))
        << '\n'
        << "start zoom level: " << info->startZoomLevel << '\n'
        << "languages: " << orNone(info->languagesPreference) << '\n'
        << "comment: " << orNone(info->comment) << '\n'
        << "created by: " << orNone(info->createdBy) << '\n'
        << "debug file: " << (info->debugFile ? "yes" : "no") << '\n'
        << "POI tags: " << info->poiTags.size() << '\n'
        << "way tags: " << info->wayTags.size() << '\n'
        << "sub-files: " << info->numberOfSubFiles << '\n';

    const QSharedPointer<MFMapFileHeader> header = mapFile.getMapFileHeader();
    // Neighbouring zoom levels can share one sub-file. Comparing with the last one printed lists
    // it once: if levels 8 to 11 return the same object, only level 8 prints a line.
    QSharedPointer<MFSubFileParameter> previous;
    for (int zoomLevel = info->zoomLevelMin; zoomLevel <= info->zoomLevelMax; ++zoomLevel) {
        const QSharedPointer<MFSubFileParameter> subFile = header->getSubFileParameter(zoomLevel);
        // Levels without a sub-file are skipped and leave the last one printed unchanged.
        if (!subFile || subFile == previous)
            continue;
        previous = subFile;
        out << "  zoom " << subFile->zoomLevelMin << '-' << subFile->zoomLevelMax << ", base zoom "
            << subFile->baseZoomLevel << ", " << subFile->blocksWidth << " x " << subFile->blocksHeight
            << " blocks, start " << subFile->startAddress << ", size " << subFile->subFileSize << '\n';
    }
}

void printTile(QTextStream &out, const MFTile &tile, const MFMapReadResult &result)
{
    out << "tile " << tile.zoomLevel << '/' << tile.tileX << '/' << tile.tileY << ": " << result.pois.size()
        << " POIs, " << result.ways.size() << " ways, water: " << (result.isWater ? "yes" : "no") << '\n';
    for (const QSharedPointer<MFPointOfInterest> &poi : result.pois)
        out << "POI layer " << poi->layer << " at " << position(poi->position) << ": " << tagList(poi->tags) << '\n';
    // A way can have several coordinate lists; each gets an indented line of its own below the
    // way's layer and tags.
    for (const QSharedPointer<MFWay> &way : result.ways) {
        out << "way layer " << way->layer;
        if (way->labelPosition.isValid())
            out << ", label at " << position(way->labelPosition);
        out << ": " << tagList(way->tags) << '\n';
        for (const QVector<MFLatLong> &coordinates : way->latLongs) {
            QStringList nodes;
            for (const MFLatLong &node : coordinates)
                nodes.append(position(node));
            out << "  " << nodes.join(QLatin1Char(' ')) << '\n';
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the header of a Mapsforge map file and the POIs and ways of one tile."));
    parser.addHelpOption();
    parser.addOption({{QStringLiteral("l"), QStringLiteral("language")},
                      QStringLiteral("Preferred language of names."), QStringLiteral("code")});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The map file."));
    // One entry stands for three arguments. It only shapes the help text; the count is checked by
    // hand below.
    parser.addPositionalArgument(QStringLiteral("zoom x y"), QStringLiteral("A tile to print."), QStringLiteral("[zoom x y]"));
    // Ends the program itself on --help or an unknown option.
    parser.process(application);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = parser.positionalArguments();
    // Either the file alone or the file with all three tile numbers; a partial tile is a usage
    // error.
    if (arguments.size() != 1 && arguments.size() != 4) {
        err << parser.helpText();
        return Usage;
    }

    int tileNumbers[3] = {0, 0, 0};
    // Checks the tile numbers before the map is opened. With only a file given the loop does not
    // run. Argument 0 is the file, hence index + 1.
    for (int index = 0; index < 3 && arguments.size() == 4; ++index) {
        bool ok = false;
        tileNumbers[index] = arguments.at(index + 1).toInt(&ok);
        if (!ok || tileNumbers[index] < 0) {
            err << "not a tile number: " << arguments.at(index + 1) << '\n';
            return Usage;
        }
    }

    const QString fileName = arguments.first();
    MFMapFile mapFile(new QFile(fileName), parser.value(QStringLiteral("language")));
    if (!mapFile.openFile()) {
        err << "cannot read map file: " << fileName << '\n';
        return CannotOpen;
    }
    printHeader(out, fileName, mapFile);
    if (arguments.size() == 1)
        return Success;

    // The command line gives zoom, x, y, but MFTile takes x, y, zoom and then the tile size: "14
    // 8580 5737" becomes MFTile(8580, 5737, 14, 256).
    const MFTile tile(tileNumbers[1], tileNumbers[2], tileNumbers[0], 256);
    const QSharedPointer<MFMapReadResult> result = mapFile.readMapData(tile);
    if (!result) {
        // Writes out the buffered header before the error. Otherwise the error would come first,
        // as err is destroyed, and so flushed, before out.
        out.flush();
        err << "reading tile " << tile.zoomLevel << '/' << tile.tileX << '/' << tile.tileY << " failed\n";
        return ReadFailed;
    }
    printTile(out, tile, *result);
    return Success;
}
