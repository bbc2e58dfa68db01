#pragma once

#include <QByteArray>

/// Tells tile images from other bodies (error pages, empty answers) without decoding them.
namespace TileImageCheck {

/**
 * Whether @p bytes begin like an image in a format Qt can read, judged by the
 * header alone (QImageReader's format detection). Safe on any thread.
 */
bool isImage(const QByteArray &bytes);

} // namespace TileImageCheck
