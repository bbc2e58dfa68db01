// Downloading a 256 MiB file over loopback HTTP into a file, as the download
// queue does, against curl writing the same answer with -o.
//
// The loopback test server runs on a thread of this process and serves the
// file from memory. Each iteration downloads it once with curl and once with
// HttpFileDownloader, each into a new file, so that both see the same machine
// load. Reported: median seconds and MB/s of both and the ratio of curl's time
// to ours (1 means as fast as curl).

#include <HttpFileDownloader.h>
#include <LoopbackHttpServer.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 FileSize = qint64(256) * 1024 * 1024;

QByteArray content()
{
    QByteArray bytes(int(FileSize), Qt::Uninitialized);
    quint32 state = 2463534242u;
    auto *words = reinterpret_cast<quint32 *>(bytes.data());
    for (qint64 i = 0; i < FileSize / 4; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        words[i] = state;
    }
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

/// Seconds that @p run takes to write the file @p path, which is removed afterwards.
template <typename Run>
double timed(const QString &path, benchmark::State &state, Run run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (QFileInfo(path).size() != FileSize)
        state.SkipWithError("the file is incomplete");
    QFile::remove(path);
    return seconds;
}

void BM_DownloadFile(benchmark::State &state)
{
    LoopbackHttpServer server;
    if (!server.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    LoopbackHttpServer::FileRoute file;
    file.content = content();
    server.route(QStringLiteral("/alps.map"), LoopbackHttpServer::fileHandler(file));
    const QUrl url = server.url(QStringLiteral("/alps.map"));
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("alps.map"));

    HttpFileDownloader downloader(false);
    std::vector<double> ours;
    std::vector<double> peer;
    for (auto _ : state) {
        peer.push_back(timed(target, state, [&] {
            QProcess::execute(QStringLiteral("curl"),
                              {QStringLiteral("-s"), QStringLiteral("-o"), target, url.toString()});
        }));
        ours.push_back(timed(target, state, [&] {
            QFile device(target);
            QEventLoop loop;
            QObject::connect(&downloader, &HttpFileDownloader::downloadFinished, &loop,
                             [&](QIODevice *, const QString &message) {
                                 if (!message.isEmpty())
                                     state.SkipWithError("the download failed");
                                 loop.quit();
                             });
            downloader.startDownload(url, &device);
            loop.exec();
        }));
    }
    const double megabytes = double(FileSize) / (1024 * 1024);
    state.counters["ours_s"] = median(ours);
    state.counters["curl_s"] = median(peer);
    state.counters["ours_MBps"] = megabytes / median(ours);
    state.counters["curl_MBps"] = megabytes / median(peer);
    state.counters["ratio"] = median(peer) / median(ours);
}

} // namespace

BENCHMARK(BM_DownloadFile)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

int main(int argc, char **argv)
{
    // The downloader and its network access manager need an event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
