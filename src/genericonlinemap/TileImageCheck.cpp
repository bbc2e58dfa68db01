/*
 * Judges a tile by the format and size its reader reports before any pixels are decoded; the check
 * and the decoder share one size test, so both apply the same bound.
 */
#include "TileImageCheck.h"

#include <GlobalSettings.h>

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <limits>

namespace {

constexpr int maxTileScale = 4;

/// Whether the reader's image has a size of at most @p maxSide a side, read from its header.
bool hasBoundedSize(QImageReader &reader, int maxSide)
{
    // A reader that cannot tell the size returns an invalid one, which counts as out of bounds.
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() && size.width() <= maxSide && size.height() <= maxSide;
}

} // namespace

int TileImageCheck::maxSide(const GlobalSettings &settings)
{
    // Widened to 64 bits before the multiplication, which could overflow an int. Tile sizes of 256
    // and 512 give 4 × 512 = 2048.
    const qint64 side = qint64(maxTileScale) * std::max(settings.tileSize(), settings.mapsforgeTileSize());
    return int(std::min<qint64>(side, std::numeric_limits<int>::max()));
}

bool TileImageCheck::isImage(const QByteArray &bytes, int maxSide)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return !reader.format().isEmpty() && hasBoundedSize(reader, maxSide);
}

QImage TileImageCheck::decode(const QByteArray &bytes, int maxSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!hasBoundedSize(reader, maxSide))
        return QImage();
    return reader.read();
}
