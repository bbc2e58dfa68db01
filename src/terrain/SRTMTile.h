#pragma once

#include <QtGlobal>

/**
 * The height file format and the height lookup shared by the elevation
 * provider, the hillshade tiles and the 3D view.
 *
 * A height file covers one degree by one degree with 1201 × 1201 signed
 * 16-bit big-endian samples, row 0 on the northern edge, column 0 on the
 * western edge, neighbouring samples 3 arc-seconds apart; -32768 marks a
 * void sample.
 */
namespace SRTMTile {

/// Samples per row and per column.
constexpr int GridSize = 1201;
/// The size of a height file in bytes.
constexpr qint64 FileSize = qint64(GridSize) * GridSize * 2;
/// The value of a void sample.
constexpr qint16 VoidSample = -32768;
/// Samples below this are taken as void.
constexpr float LowestValidHeight = -1000.0f;

/// The whole degree of a tile's south-west corner that holds @p degrees: truncated, minus 1 below 0.
int cornerDegree(double degrees);

/**
 * The southern edge of the tile that holds @p latitude: cornerDegree(),
 * kept to the tiles there are (-90 to 89), so that a pole names the last
 * tile before it and no latitude names a file that cannot exist.
 */
int southEdge(double latitude);
/// The western edge of the tile that holds @p longitude, kept to -180 to 179 like southEdge().
int westEdge(double longitude);

/// Where a coordinate lies within its tile: the cell of four samples and the position inside it.
struct Cell
{
    /// Seconds of arc from the tile's southern and western edges, in single precision.
    float latSec = 0;
    float lonSec = 0;
    /// The cell's south-west sample: row counted from the south, column from the west.
    int u = 0;
    int v = 0;
    /// Fractions from the southern to the northern and from the western to the eastern samples.
    float ty = 0;
    float tx = 0;
};

/// The cell of (@p latitude, @p longitude) in the tile whose edges southEdge() and westEdge() give.
Cell cellOf(double latitude, double longitude);

/**
 * The sample of row @p y counted from the south and column @p x from the
 * west in a grid of @p size × @p size samples held in @p data of @p length
 * bytes; VoidSample when it lies outside the data.
 */
qint16 readSample(int y, int x, int size, const char *data, qint64 length);

/// The four samples around a cell.
struct Corners
{
    float southWest = 0; ///< row u, column v
    float north = 0;     ///< row u + 1, column v
    float east = 0;      ///< row u, column v + 1
    float northEast = 0; ///< row u + 1, column v + 1
};

/// The four samples of @p cell read from the height file held in @p data.
Corners cornersOf(const Cell &cell, const char *data, qint64 length);

/**
 * Replaces every void sample (below LowestValidHeight) by the highest valid
 * one of the four, so that one hole does not pull the height towards -32768 m.
 * Returns false when all four are void; they are then LowestValidHeight.
 */
bool fillVoids(Corners &corners);

/// The bilinear height between the four samples at the cell's position, in single precision.
float interpolate(const Corners &corners, const Cell &cell);

} // namespace SRTMTile
