#include "HillshadeTileMaker.h"

#include <QBuffer>
#include <QDebug>

#include <cmath>

namespace {

// The light from azimuth 45° and altitude 1°, over terrain with z factor 1,
// scale 1 and unit resolution in both directions.
constexpr double sinAltitude = 0.01745240643728351;
constexpr double azimuthRadians = 0.7853981633974483;
constexpr double cosAltitudeTimesZ = 0.12498096189454891;
constexpr double zSquared = 0.015625;
constexpr double resolution = 1.0;

/// The alpha bytes of an N × N grid of pixels, row after row.
class AlphaGrid
{
public:
    explicit AlphaGrid(int size)
        : m_size(size)
        , m_alpha(size * size, 0)
    {
    }

    quint8 &at(int row, int column) { return m_alpha[row * m_size + column]; }

    /// Row 0 and the last row repeat their inner neighbours, then column 0 and the last column.
    void fillBorder()
    {
        const int last = m_size - 1;
        for (int column = 0; column < m_size; ++column) {
            at(0, column) = at(1, column);
            at(last, column) = at(last - 1, column);
        }
        for (int row = 0; row < m_size; ++row) {
            at(row, 0) = at(row, 1);
            at(row, last) = at(row, last - 1);
        }
    }

    /**
     * Smooths the inner pixels in place, north to south and west to east, so
     * that the neighbours to the north and west are already smoothed.
     */
    void smooth(int divisor)
    {
        for (int r = 1; r < m_size - 1; ++r) {
            for (int c = 1; c < m_size - 1; ++c) {
                const int corners = at(r - 1, c - 1) + at(r - 1, c + 1) + at(r + 1, c - 1) + at(r + 1, c + 1);
                const int sides = at(r - 1, c) + at(r + 1, c) + at(r, c - 1) + at(r, c + 1);
                at(r, c) = quint8((corners + 4 * at(r, c) + 2 * sides) / divisor);
            }
        }
    }

private:
    int m_size;
    QVector<quint8> m_alpha;
};

} // namespace

int HillshadeTileMaker::usableFilterFactor(int stored)
{
    return stored < 1 ? defaultFilterFactor : stored;
}

quint8 HillshadeTileMaker::shadeValue(float west, float east, float north, float south)
{
    const double x = double(west - east) / resolution;
    const double y = double(south - north) / resolution;
    const double aspect = std::atan2(y, x);
    const double g = x * x + y * y;
    const double cang = (sinAltitude - std::sin(aspect - azimuthRadians) * std::sqrt(g) * cosAltitudeTimesZ)
        / std::sqrt(1 + g * zSquared);
    if (cang <= 0)
        return 1;
    // cang never exceeds 1, so the value stays below 256.
    return quint8(int(float(cang * 254 + 1)));
}

QImage HillshadeTileMaker::shadeTile(const QVector<float> &heights, int tileSize, int filterFactor)
{
    const int n = tileSize + 2;
    if (tileSize < 1 || heights.size() != n * n)
        return QImage();
    const auto height = [&heights, n](int row, int column) { return heights[row * n + column]; };

    AlphaGrid alpha(n);
    for (int r = 1; r <= tileSize; ++r) {
        for (int c = 1; c <= tileSize; ++c)
            alpha.at(r, c) = shadeValue(height(r, c - 1), height(r, c + 1), height(r - 1, c), height(r + 1, c));
    }
    alpha.fillBorder();
    alpha.smooth(usableFilterFactor(filterFactor));

    QImage tile(tileSize, tileSize, QImage::Format_RGBA8888);
    tile.fill(0);
    for (int r = 0; r < tileSize; ++r) {
        uchar *line = tile.scanLine(r);
        for (int c = 0; c < tileSize; ++c)
            line[4 * c + 3] = alpha.at(r + 1, c + 1);
    }
    return tile;
}

QByteArray HillshadeTileMaker::encodeTile(const QImage &tile)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !tile.save(&buffer, "PNG", 100))
        qWarning("Error compressing hillshade tile");
    return png;
}
