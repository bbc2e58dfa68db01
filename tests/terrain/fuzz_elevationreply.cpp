// libFuzzer entry point over the reader of the MapQuest elevation service's
// reply: the input is the reply body. The reader answers with heights and
// the request's points, or with an error and nothing else; a height is a
// finite number.

#include <MapQuestAltitudeProvider.h>

#include <QCoreApplication>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_elevationreply";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = [] {
        qInstallMessageHandler(discardMessages);
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(application)

    static const QList<QGeoCoordinate> points{{47, 11}, {48, 12}};
    const MapQuestAltitudeProvider::Answer answer =
        MapQuestAltitudeProvider::parseReply(QByteArray(reinterpret_cast<const char *>(data), int(size)), points);
    if (!answer.error.isEmpty()) {
        check(answer.heights.isEmpty() && answer.coordinates.isEmpty());
    } else if (!answer.heights.isEmpty()) {
        check(answer.coordinates == points);
        for (const float height : answer.heights)
            check(std::isfinite(height));
    }
    return 0;
}
