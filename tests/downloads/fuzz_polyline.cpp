// libFuzzer entry point over the polyline decoder: it must read nothing beyond
// its input and return only valid coordinates, at most one per two bytes.

#include "GlobalUtils.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(discardMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Raw data has no terminating zero, so that a read past the end shows.
    const QByteArray encoded = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QList<QGeoCoordinate> points = GlobalUtils::decodeGooglePolyline(encoded);
    if (size_t(points.size()) > size / 2)
        std::abort();
    for (const QGeoCoordinate &point : points) {
        if (!point.isValid())
            std::abort();
    }
    return 0;
}
