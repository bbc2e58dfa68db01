#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include "LoopbackHttpServer.h"

/**
 * Map tiles drawn by the tests: each tile is one plain colour that depends on
 * its zoom, column and row, so a screenshot shows which tile lies where.
 */
namespace TestTiles {

/// The colour of tile (@p x, @p y) at zoom @p z; opaque unless @p alpha is given.
QColor colour(int z, int x, int y, int alpha = 255);

/// The tile as PNG bytes, @p size pixels square.
QByteArray png(int z, int x, int y, int size = 256, int alpha = 255);

/**
 * An image bomb: a PNG of @p side pixels square (32-bit colour) of one
 * colour, a few hundred kilobytes that decode into side² × 4 bytes. Written
 * while it is compressed, so that making it costs no such memory.
 */
QByteArray pngBomb(int side);

/**
 * A route handler serving "PREFIX{z}/{x}/{y}.png" (any suffix) as PNG tiles
 * of @p size pixels; other paths below the prefix get 404.
 */
LoopbackHttpServer::Handler handler(const QString &prefix, int size = 256);

/**
 * Starts @p server with the tiles of handler() below "/tiles/"; false when
 * it cannot listen.
 */
bool startServer(LoopbackHttpServer &server);

/// The address of the tiles that startServer() serves on @p server, as an online map stores it.
QString tileUrl(const LoopbackHttpServer &server);

} // namespace TestTiles
