// libFuzzer entry point over the reader of live polling replies: the body
// goes through the decoder into a polling service, whose users must hold
// exactly what the decoder accepted; stopping the service then frees them,
// so that memory stays bounded from input to input.

#include <LivePollingReply.h>
#include <LivePollingServiceUser.h>
#include <OnlineLivePollingService.h>
#include <TrackPoint.h>
#include <WebAddress.h>

#include <QCoreApplication>
#include <QUrl>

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
    static OnlineLivePollingService *service = [] { return new OnlineLivePollingService(application); }();
    static int announced = 0;
    static const bool connected = QObject::connect(service, &AbstractLivePollingService::addNewUser,
                                                   [] { ++announced; });
    check(connected);

    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const std::optional<QVector<LivePollingReply::User>> users = LivePollingReply::decode(body);

    announced = 0;
    service->pollRequestFinished(body);
    check(announced == service->users().size());

    int points = 0;
    for (const auto &user : service->users()) {
        for (const auto &point : user->trackPoints()) {
            check(point->id == -1);
            check(point->time % 1000 == 0);
            ++points;
        }
        check(user->imageUrl().isEmpty() || WebAddress::isWeb(QUrl(user->imageUrl(), QUrl::StrictMode)));
    }
    int decodedPoints = 0;
    if (users) {
        for (const LivePollingReply::User &user : *users)
            decodedPoints += user.points.size();
    }
    check(points == decodedPoints);

    service->stopService();
    check(service->users().isEmpty());
    // The users go on the next turn of an event loop, which the fuzzer has not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
