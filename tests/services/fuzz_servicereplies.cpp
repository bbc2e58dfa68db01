// libFuzzer entry point over the readers of the replies of the online
// services: the first byte picks the Nominatim search or reverse-lookup
// reader, the OSRM reader (with its polyline) or the MapQuest reader; the
// rest is the reply body. Each must answer exactly once, with plain values
// within the bounds of what is shown: names and descriptions of at most
// ShownText::DescriptionLength, routes of at most maxRoutePoints.

#include <MapQuestRoutingProvider.h>
#include <NominatimSearchProvider.h>
#include <OSRMRoutingProvider.h>
#include <SearchResult.h>
#include <ShownText.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <WhatIsHereResult.h>

#include <QCoreApplication>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A fatal message still ends the process after the handler returns.
void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// The using declarations make the readers callable from here, so a body goes in without any
// request being sent.
struct Nominatim : NominatimSearchProvider
{
    using NominatimSearchProvider::processReceivedSearchData;
    using NominatimSearchProvider::processReceivedWhatIsHereData;
};

template <class Provider>
struct Routing : Provider
{
    using Provider::processReceivedData;
    using Provider::setTargetTrack;
};

// libFuzzer reports the abort as a crash and keeps the input. Unlike an assert, the check also
// holds in builds with NDEBUG.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Both signals are connected whichever reader runs and share one counter, so a reader that answers
// on both fails with 2. The lambdas run inside the emit: an answer put off to the event loop would
// leave the count at 0.
void fuzzSearch(const QByteArray &body, bool reverse)
{
    Nominatim provider;
    int answers = 0;
    QObject::connect(&provider, &AbstractSearchProvider::searchFinished,
                     [&answers](const QList<SearchResult *> &results, const QString &message) {
                         ++answers;
                         // Results and a message exclude each other; both may be empty.
                         check(message.isEmpty() || results.isEmpty());
                         for (SearchResult *result : results) {
                             check(result->position().isValid());
                             check(result->name().size() <= ShownText::DescriptionLength);
                             // The receiver frees the results, or they would pile up from input to
                             // input.
                             delete result;
                         }
                     });
    QObject::connect(&provider, &AbstractSearchProvider::whatIsHereFinished,
                     [&answers](WhatIsHereResult *result, const QString &) {
                         ++answers;
                         check(!result || result->description().size() <= ShownText::DescriptionLength);
                         delete result;
                     });
    if (reverse)
        provider.processReceivedWhatIsHereData(body);
    else
        provider.processReceivedSearchData(body);
    check(answers == 1);
}

template <class Provider>
void fuzzRoute(const QByteArray &body)
{
    Routing<Provider> provider;
    GpsTrack track;
    // The reader gets a track that already has a segment, because the checks below read the first
    // one.
    track.segments.append(new TrackSegment());
    provider.setTargetTrack(&track);
    int answers = 0;
    QObject::connect(&provider, &AbstractRoutingProvider::routeCalculationFinished,
                     [&](GpsTrack *result, const QString &message) {
                         ++answers;
                         // Success hands back the very track that was set, without a message;
                         // failure gives null.
                         check(result == nullptr || (result == &track && message.isEmpty()));
                         check(message.size() <= ShownText::DescriptionLength);
                     });
    provider.processReceivedData(body);
    check(answers == 1);
    // Checked after a failure too, so a rejected reply may not leave too many points behind
    // either.
    check(track.segments.first()->points.size() <= AbstractRoutingProvider::maxRoutePoints);
    for (const TrackPoint *point : track.segments.first()->points)
        check(point->getAsGeoCoordinate().isValid());
}

} // namespace

// Called once by libFuzzer before the first input. The handler comes first, to catch messages from
// the application's construction as well; being static, the application outlives this call.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(discardMessages);
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is nothing to pick a reader by, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    // Every byte value picks a reader: the input "2{}" starts with 50, and 50 % 4 = 2 hands "{}"
    // to the OSRM reader.
    switch (data[0] % 4) {
    case 0:
        fuzzSearch(body, false);
        break;
    case 1:
        fuzzSearch(body, true);
        break;
    case 2:
        fuzzRoute<OSRMRoutingProvider>(body);
        break;
    default:
        fuzzRoute<MapQuestRoutingProvider>(body);
        break;
    }
    return 0;
}
