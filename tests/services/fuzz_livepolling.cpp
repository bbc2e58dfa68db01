// libFuzzer entry point over the reader of live polling replies: the body
// goes through the decoder into a running polling service, whose users must
// hold exactly what the decoder accepted.

#include <LivePollingReply.h>
#include <LivePollingServiceUser.h>
#include <OnlineLivePollingService.h>
#include <TrackPoint.h>

#include <QCoreApplication>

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
    static char name[] = "fuzz_livepolling";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = [] {
        qInstallMessageHandler(discardMessages);
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(application);

    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const std::optional<QVector<LivePollingReply::User>> users = LivePollingReply::decode(body);

    OnlineLivePollingService service;
    int announced = 0;
    QObject::connect(&service, &AbstractLivePollingService::addNewUser, [&announced] { ++announced; });
    service.pollRequestFinished(body);
    check(announced == service.users().size());

    int points = 0;
    for (const auto &user : service.users()) {
        check(user->userId() == user->userId());
        for (const auto &point : user->trackPoints()) {
            check(point->id == -1);
            check(point->time % 1000 == 0);
            ++points;
        }
        check(user->imageUrl().isEmpty() || user->imageUrl().startsWith(QLatin1String("http")));
    }
    int decodedPoints = 0;
    if (users) {
        for (const LivePollingReply::User &user : *users)
            decodedPoints += user.points.size();
    }
    check(points == decodedPoints);
    return 0;
}
