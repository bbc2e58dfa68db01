#pragma once

#include <QByteArray>
#include <QImage>

class GlobalSettings;

/**
 * Tells tile images from other bodies (error pages, empty answers) and from
 * image bombs without decoding them, and decodes tiles within bounds.
 *
 * A tile of a few kilobytes may claim 30,000 pixels a side and take
 * gigabytes once decoded: an image's size is read from its header first, and
 * one larger than the tiles of the map could be is refused unread.
 */
namespace TileImageCheck {

/**
 * The longest side a tile image may have: four times the larger of the map
 * view's tile size and the size at which Mapsforge tiles are rendered.
 * Screens of high density get tiles of twice the size; nothing needs more.
 */
int maxSide(const GlobalSettings &settings);

/**
 * Whether @p bytes begin like an image in a format Qt can read whose header
 * claims no side longer than @p maxSide pixels, judged by the header alone
 * (QImageReader's format detection and size). Safe on any thread.
 */
bool isImage(const QByteArray &bytes, int maxSide);

/**
 * The image in @p bytes decoded when isImage(@p bytes, @p maxSide) holds;
 * a null image otherwise, or when the data do not decode. Safe on any thread.
 */
QImage decode(const QByteArray &bytes, int maxSide);

} // namespace TileImageCheck
