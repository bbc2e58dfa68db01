#pragma once

#include <QByteArray>
#include <QGeoCoordinate>
#include <QList>

#include <cmath>

/**
 * Writes @p points as an encoded polyline with six decimals, the form of an
 * OSRM route line: per point the differences of latitude and longitude to
 * the previous point, zig-zag signed, in five-bit groups offset by 63.
 */
inline QByteArray writePolyline(const QList<QGeoCoordinate> &points)
{
    QByteArray out;
    qint64 last[2] = {0, 0};
    for (const QGeoCoordinate &point : points) {
        const qint64 values[2] = {qint64(std::llround(point.latitude() * 1e6)),
                                  qint64(std::llround(point.longitude() * 1e6))};
        for (int i = 0; i < 2; ++i) {
            const qint64 delta = values[i] - last[i];
            last[i] = values[i];
            quint64 bits = delta < 0 ? ~(quint64(delta) << 1) : quint64(delta) << 1;
            for (; bits >= 0x20; bits >>= 5)
                out += char((0x20 | (bits & 0x1f)) + 63);
            out += char(bits + 63);
        }
    }
    return out;
}
