#include "SRTMTile.h"

#include <algorithm>
#include <cmath>

int SRTMTile::cornerDegree(double degrees)
{
    const int whole = int(degrees);
    return degrees < 0 ? whole - 1 : whole;
}

namespace {

/// The edge of the tile holding @p degrees among the tiles from @p first to @p last; no number gives @p last.
int edgeWithin(double degrees, int first, int last)
{
    // Clamped before the conversion to int, which is undefined for values beyond its range.
    const double inRange = std::fmax(first, std::fmin(last + 1, degrees));
    return std::clamp(SRTMTile::cornerDegree(inRange), first, last);
}

} // namespace

int SRTMTile::southEdge(double latitude)
{
    return edgeWithin(latitude, -90, 89);
}

int SRTMTile::westEdge(double longitude)
{
    return edgeWithin(longitude, -180, 179);
}

SRTMTile::Cell SRTMTile::cellOf(double latitude, double longitude)
{
    Cell cell;
    // A point on a negative whole degree lies on the northern or eastern edge
    // of the tile below it: its fraction is 1.
    const double fy = latitude - southEdge(latitude);
    const double fx = longitude - westEdge(longitude);
    cell.latSec = float(fy * 60 * 60);
    cell.lonSec = float(fx * 60 * 60);
    cell.u = int(cell.latSec / 3.0f);
    cell.v = int(cell.lonSec / 3.0f);
    cell.ty = float(std::fmod(double(cell.latSec), 3.0) / 3.0);
    cell.tx = float(std::fmod(double(cell.lonSec), 3.0) / 3.0);
    return cell;
}

qint16 SRTMTile::readSample(int y, int x, int size, const char *data, qint64 length)
{
    const qint64 index = (qint64(size - 1 - y) * size + x) * 2;
    if (index < 0 || index + 1 >= length || !data)
        return VoidSample;
    const auto *bytes = reinterpret_cast<const uchar *>(data) + index;
    return qint16(quint16(bytes[0]) << 8 | bytes[1]);
}

SRTMTile::Corners SRTMTile::cornersOf(const Cell &cell, const char *data, qint64 length)
{
    Corners corners;
    corners.southWest = readSample(cell.u, cell.v, GridSize, data, length);
    corners.north = readSample(cell.u + 1, cell.v, GridSize, data, length);
    corners.east = readSample(cell.u, cell.v + 1, GridSize, data, length);
    corners.northEast = readSample(cell.u + 1, cell.v + 1, GridSize, data, length);
    return corners;
}

bool SRTMTile::fillVoids(Corners &corners)
{
    float *values[] = {&corners.north, &corners.northEast, &corners.southWest, &corners.east};
    float highest = LowestValidHeight;
    bool anyValid = false;
    for (const float *value : values) {
        highest = std::max(highest, *value);
        anyValid = anyValid || *value >= LowestValidHeight;
    }
    const float replacement = float(int(highest));
    for (float *value : values) {
        if (*value < LowestValidHeight)
            *value = replacement;
    }
    return anyValid;
}

float SRTMTile::interpolate(const Corners &corners, const Cell &cell)
{
    const float s1 = corners.north * cell.ty * (1 - cell.tx);
    const float s2 = corners.northEast * cell.ty * cell.tx + s1;
    const float s3 = corners.southWest * (1 - cell.ty) * (1 - cell.tx) + s2;
    return corners.east * (1 - cell.ty) * cell.tx + s3;
}
