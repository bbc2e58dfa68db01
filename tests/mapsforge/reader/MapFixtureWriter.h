#ifndef MAPFIXTUREWRITER_H
#define MAPFIXTUREWRITER_H

#include <QByteArray>
#include <QDir>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

/**
 * Writes small map files in the Mapsforge binary format (version 3 or 4) from a
 * description of points of interest and ways, for tests, benchmarks and the
 * fuzzer corpus.
 *
 * The writer shares no code with the reader: its tile arithmetic and encoders are
 * its own, so that a fault on one side is not mirrored on the other.
 */
namespace MapFixture {

struct LatLon
{
    double latitude = 0;
    double longitude = 0;
};

struct Poi
{
    LatLon position;
    int layer = 5;
    /** "key=value" texts; each becomes an entry of the POI tag table. */
    QStringList tags;
    /** Written when not null; may hold several languages (see multilingualName()). */
    QString name;
    QString houseNumber;
    bool hasElevation = false;
    int elevation = 0;
    /** The lowest zoom level that shows the POI. */
    int minZoom = 0;
};

/** One coordinate list of a way: a line, or one ring of an area. */
using Coordinates = QVector<LatLon>;
/** The coordinate lists of one way data block (an outer ring and its inner rings, or one line). */
using WayDataBlock = QVector<Coordinates>;

struct Way
{
    /** Each data block becomes a way of its own when read back. */
    QVector<WayDataBlock> dataBlocks;
    int layer = 5;
    QStringList tags;
    QString name;
    QString houseNumber;
    QString ref;
    bool hasLabelPosition = false;
    LatLon labelPosition;
    bool doubleDeltaEncoding = false;
    int minZoom = 0;
};

struct SubFile
{
    int baseZoomLevel = 14;
    int zoomLevelMin = 12;
    int zoomLevelMax = 21;
    /** Base-zoom tiles (x, y) whose index entry carries the water flag. */
    QSet<QPair<int, int>> waterTiles;
};

struct MapDescription
{
    int fileVersion = 4;
    qint64 mapDate = 1700000000000;
    double minLatitude = 52.5;
    double minLongitude = 13.3;
    double maxLatitude = 52.55;
    double maxLongitude = 13.45;
    int tilePixelSize = 256;
    QString projection = QStringLiteral("Mercator");
    /** Writes the debug signatures in front of the index, blocks, POIs and ways. */
    bool debugFile = false;
    bool hasStartPosition = false;
    LatLon startPosition;
    /** Written when not negative. */
    int startZoomLevel = -1;
    /** Each written when not null. */
    QString languagesPreference;
    QString comment;
    QString createdBy;
    QVector<SubFile> subFiles = {SubFile()};
    QVector<Poi> pois;
    QVector<Way> ways;
};

/** Where the parts of a written file lie, for tests that damage one of them. */
struct Layout
{
    qint64 headerSize = 0;
    QVector<qint64> subFileStarts;
    /** Absolute offsets of the non-empty blocks, in file order. */
    QVector<qint64> blockStarts;
};

/** The map file of @p description; fills @p layout when given. */
QByteArray write(const MapDescription &description, Layout *layout = nullptr);
/** Writes the map file of @p description to @p path. */
bool writeFile(const MapDescription &description, const QString &path);

/**
 * Runs a tool that writes fixtures into the folder it is given as its one
 * argument: makes the application and the folder, then calls @p write with
 * the folder. Returns the tool's exit code: 0 when written, 1 when @p write
 * failed or the folder cannot be made, 2 after a usage line.
 */
int writeToFolder(int argc, char *argv[], const std::function<bool(const QDir &)> &write);

/** A sub-file of base zoom level @p baseZoomLevel for the zoom levels @p zoomLevelMin to @p zoomLevelMax. */
SubFile subFile(int baseZoomLevel, int zoomLevelMin, int zoomLevelMax);

/** A name in @p defaultName with further languages: pairs of language code and name. */
QString multilingualName(const QString &defaultName, const QVector<QPair<QString, QString>> &translations);

/** Appends an unsigned variable-length integer. */
void appendUnsignedVarint(QByteArray &out, quint32 value);
/** Appends a signed variable-length integer. */
void appendSignedVarint(QByteArray &out, qint32 value);

/** Web-Mercator tile arithmetic of the writer, at tile edge 256. */
int longitudeToTileX(double longitude, int zoomLevel);
int latitudeToTileY(double latitude, int zoomLevel);
double tileXToLongitude(qint64 tileX, int zoomLevel);
double tileYToLatitude(qint64 tileY, int zoomLevel);

/**
 * A dense map for benchmarks and stress tests: a grid of streets, building
 * outlines and points of interest over the default area, with two sub-files.
 * @p density scales the number of features per base tile.
 */
MapDescription denseMap(int density);

} // namespace MapFixture

#endif // MAPFIXTUREWRITER_H
