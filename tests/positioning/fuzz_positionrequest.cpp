// libFuzzer entry point over the position server's request reader: the first
// line of the input is the request line, the others its header lines. Any
// bytes give no answer, a failure, a refusal of a web page's request or a
// position within the protocol's ranges, and every answer is a complete
// reply with a JSON body, readable by pages unless it is a refusal.

#include "PositionRequest.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtNumeric>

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

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(discardMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Raw data has no terminating zero, so that a read past the end shows.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const int lineEnd = input.indexOf('\n');
    const QByteArray line = lineEnd < 0 ? input : QByteArray::fromRawData(input.constData(), lineEnd + 1);
    bool fromWebPage = false;
    if (lineEnd >= 0 && PositionRequest::hasHeaders(line)) {
        for (int start = lineEnd + 1; start < input.size();) {
            const int end = input.indexOf('\n', start);
            const int length = (end < 0 ? input.size() : end + 1) - start;
            fromWebPage |= PositionRequest::isFromWebPage(QByteArray::fromRawData(input.constData() + start, length));
            start += length;
        }
    }
    PositionRequest request = PositionRequest::fromRequestLine(line);
    if (request.outcome() != PositionRequest::NotAGetRequest && fromWebPage)
        request = PositionRequest::refusal();
    const QByteArray reply = request.reply();
    if (request.outcome() == PositionRequest::NotAGetRequest) {
        check(reply.isEmpty());
        return 0;
    }

    static const QByteArray contentType = "HTTP/1.0 200 Ok\r\nContent-Type: application/json; charset=\"utf-8\"\r\n";
    const QByteArray head = contentType
        + (request.outcome() == PositionRequest::Refused ? "\r\n" : "Access-Control-Allow-Origin: *\r\n\r\n");
    check(reply.startsWith(head));
    const QJsonDocument body = QJsonDocument::fromJson(reply.mid(head.size()));
    check(body.isObject());
    const QString result = body.object().value(QStringLiteral("result")).toString();

    if (request.outcome() != PositionRequest::Accepted) {
        check(result == QLatin1String("error") && !request.errorMessage().isEmpty());
        return 0;
    }
    check(result == QLatin1String("ok"));
    const QGeoPositionInfo &position = request.position();
    const QGeoCoordinate coordinate = position.coordinate();
    check(position.isValid());
    check(coordinate.latitude() >= -90 && coordinate.latitude() <= 90);
    check(coordinate.longitude() >= -180 && coordinate.longitude() <= 180);
    check(qIsNaN(coordinate.altitude()) || qIsFinite(coordinate.altitude()));
    const qint64 time = position.timestamp().toMSecsSinceEpoch();
    check(time >= 0 && time <= Q_INT64_C(253402300799000) && time % 1000 == 0);
    for (const QGeoPositionInfo::Attribute attribute :
         {QGeoPositionInfo::HorizontalAccuracy, QGeoPositionInfo::VerticalAccuracy, QGeoPositionInfo::Direction,
          QGeoPositionInfo::GroundSpeed}) {
        check(!position.hasAttribute(attribute) || qIsFinite(position.attribute(attribute)));
    }
    return 0;
}
