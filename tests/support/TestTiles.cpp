/*
 * Makes map tiles as flat-coloured PNG pictures and serves them over a loopback HTTP server. A
 * request path is split into zoom, column and row, which alone decide the colour that fills the
 * picture. Apart from that, a picture of huge dimensions is put together from raw PNG chunks with
 * zlib, its pixels never held in memory as a whole. The route and the URL template share the
 * /tiles/ prefix and must change together.
 */
#include "TestTiles.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

namespace {

/// A PNG chunk: length, type, data and the CRC of type and data.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // The length counts the data alone, while the CRC covers the type too: IEND has length 0 and
    // still a CRC over its four letters.
    const QByteArray typeAndData = QByteArray(type, 4) + data;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += typeAndData;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(typeAndData.constData()),
                                        uInt(typeAndData.size()))),
                          crc.data());
    return chunk + crc;
}

} // namespace

// For tile numbers from zero up, red stays within 20 to 109, green within 150 to 239 and blue
// within 30 to 229; z 1, x 2, y 3 gives (93, 200, 220).
QColor TestTiles::colour(int z, int x, int y, int alpha)
{
    // Neighbouring tiles and neighbouring zoom levels differ in every channel,
    // and no colour is close to its own inverse.
    return QColor(20 + (x * 67 + z * 29) % 90, 150 + (y * 89 + z * 53) % 90, 30 + (z * 71 + x * 13 + y * 31) % 200,
                  alpha);
}

QByteArray TestTiles::png(int z, int x, int y, int size, int alpha)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour(z, x, y, alpha));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray TestTiles::pngBomb(int side)
{
    // The last three bytes stay zero: deflate compression, the standard filter method and no
    // interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(side), header.data());
    qToBigEndian<quint32>(quint32(side), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA

    // Every row: filter byte 0, then side × 4 zero bytes.
    const qint64 rawSize = qint64(side) * (1 + 4 * qint64(side));
    // Filter bytes and samples are all zero, so one block serves for any stretch of rows: a side
    // of 10000 makes 400,010,000 bytes from it.
    const QByteArray zeros(1 << 20, '\0');
    QByteArray compressed;
    z_stream stream = {};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    char out[1 << 16];
    // Goes on after the last piece is handed over, until zlib has taken all of it in.
    for (qint64 done = 0; done < rawSize || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const int piece = int(qMin<qint64>(zeros.size(), rawSize - done));
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            stream.avail_in = uInt(piece);
            done += piece;
        }
        stream.next_out = reinterpret_cast<Bytef *>(out);
        stream.avail_out = sizeof out;
        deflate(&stream, Z_NO_FLUSH);
        compressed.append(out, int(sizeof out - stream.avail_out));
    }
    int result = Z_OK;
    // One call may fill the output buffer before the stream ends, so finishing repeats.
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(out);
        stream.avail_out = sizeof out;
        result = deflate(&stream, Z_FINISH);
        compressed.append(out, int(sizeof out - stream.avail_out));
    }
    deflateEnd(&stream);

    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
        + pngChunk("IEND", QByteArray());
}

LoopbackHttpServer::Handler TestTiles::handler(const QString &prefix, int size)
{
    return [prefix, size](const LoopbackHttpServer::Request &request) {
        // With the prefix /tiles/, "/tiles/3/4/5.png" becomes "3/4/5"; the extension is dropped
        // unchecked.
        QString rest = request.path.mid(prefix.size());
        rest = rest.left(rest.lastIndexOf(QLatin1Char('.')) < 0 ? rest.size() : rest.lastIndexOf(QLatin1Char('.')));
        const QStringList parts = rest.split(QLatin1Char('/'));
        bool ok[3] = {false, false, false};
        const int z = parts.value(0).toInt(&ok[0]);
        const int x = parts.value(1).toInt(&ok[1]);
        const int y = parts.value(2).toInt(&ok[2]);
        // Missing parts read as empty strings, which fail toInt(), so short paths end here as
        // well.
        if (parts.size() != 3 || !ok[0] || !ok[1] || !ok[2])
            return LoopbackHttpServer::Response::withBody("text/plain", "not a tile path", 404);
        return LoopbackHttpServer::Response::withBody("image/png", png(z, x, y, size));
    };
}

bool TestTiles::startServer(LoopbackHttpServer &server)
{
    if (!server.start())
        return false;
    server.route(QStringLiteral("/tiles/"), handler(QStringLiteral("/tiles/")));
    return true;
}

QString TestTiles::tileUrl(const LoopbackHttpServer &server)
{
    return server.url().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
}
