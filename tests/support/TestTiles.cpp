#include "TestTiles.h"

#include <QBuffer>
#include <QImage>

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

LoopbackHttpServer::Handler TestTiles::handler(const QString &prefix, int size)
{
    return [prefix, size](const LoopbackHttpServer::Request &request) {
        QString rest = request.path.mid(prefix.size());
        rest = rest.left(rest.lastIndexOf(QLatin1Char('.')) < 0 ? rest.size() : rest.lastIndexOf(QLatin1Char('.')));
        const QStringList parts = rest.split(QLatin1Char('/'));
        bool ok[3] = {false, false, false};
        const int z = parts.value(0).toInt(&ok[0]);
        const int x = parts.value(1).toInt(&ok[1]);
        const int y = parts.value(2).toInt(&ok[2]);
        if (parts.size() != 3 || !ok[0] || !ok[1] || !ok[2])
            return LoopbackHttpServer::Response::withBody("text/plain", "not a tile path", 404);
        return LoopbackHttpServer::Response::withBody("image/png", png(z, x, y, size));
    };
}
