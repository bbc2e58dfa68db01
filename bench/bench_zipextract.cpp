// Extracting a 256 MiB map from its zip archive, as the offline map import
// does, against Info-ZIP's unzip extracting the same archive.
//
// The map holds synthetic map-like bytes (tag numbers, small varint
// coordinate deltas and names) that, like real map files, deflate only to
// about five sixths of their size. The archive is
// written once by Python's zipfile module. Each iteration extracts it once with
// unzip and once with ZipExtractor, each into an empty folder, so that both see
// the same page cache and machine load. Reported: median seconds and MB/s of
// both, the archive's size, and the ratio of unzip's time to ours (1 means as
// fast as unzip).

#include <ZipExtractor.h>

#include "ZipBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 MapSize = qint64(256) * 1024 * 1024;

/// A deterministic stream of map-like bytes.
class MapBytes
{
public:
    QByteArray next(int size)
    {
        static const char *const names[] = {"Hauptstraße", "Kirchweg", "Am Bach", "Bergstraße",
                                            "Lindenallee", "Waldweg", "Dorfplatz", "Mühlgasse"};
        QByteArray bytes;
        bytes.reserve(size + 64);
        while (bytes.size() < size) {
            bytes.append(char(random() % 32));            // tag number
            for (int i = 0; i < 4; ++i) {                  // coordinate deltas
                quint32 delta = random() % 4096;
                while (delta >= 0x80) {
                    bytes.append(char(0x80 | (delta & 0x7f)));
                    delta >>= 7;
                }
                bytes.append(char(delta));
            }
            if (random() % 16 == 0)
                bytes.append(names[random() % 8]);
        }
        bytes.truncate(size);
        return bytes;
    }

private:
    quint32 random()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    quint32 m_state = 2463534242u;
};

/// The folder holding the archive "alps.zip" with the map "alps.map", written once.
const QTemporaryDir &workFolder()
{
    static QTemporaryDir folder;
    static const bool written = [] {
        const QString map = folder.filePath(QStringLiteral("alps.map"));
        QFile file(map);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the map");
        MapBytes bytes;
        for (qint64 done = 0; done < MapSize; done += 1024 * 1024)
            file.write(bytes.next(1024 * 1024));
        file.close();
        if (!zipAsMapWithPython(folder.filePath(QStringLiteral("alps.zip")), map))
            qFatal("cannot write the archive");
        QFile::remove(map);
        return true;
    }();
    Q_UNUSED(written)
    return folder;
}

void BM_ExtractMapZip(benchmark::State &state)
{
    const QTemporaryDir &folder = workFolder();
    const QString archive = folder.filePath(QStringLiteral("alps.zip"));
    const QString into = folder.filePath(QStringLiteral("out"));
    const QString extracted = into + QStringLiteral("/alps.map");

    std::vector<double> ours;
    std::vector<double> peer;
    for (auto _ : state) {
        peer.push_back(timedIntoFreshFolder(into, [&] {
            QProcess::execute(QStringLiteral("unzip"),
                              {QStringLiteral("-qq"), QStringLiteral("-o"), archive,
                               QStringLiteral("-d"), into});
            if (QFileInfo(extracted).size() != MapSize)
                state.SkipWithError("unzip failed");
        }));
        ours.push_back(timedIntoFreshFolder(into, [&] {
            const QStringList written = ZipExtractor::extract(
                archive, into, {"map", "mbtiles", "db", "sqlitedb"}, false, true, 1, false);
            if (written != QStringList{extracted} || QFileInfo(extracted).size() != MapSize)
                state.SkipWithError("ZipExtractor failed");
        }));
    }
    const double megabytes = double(MapSize) / (1024 * 1024);
    state.counters["ours_s"] = median(ours);
    state.counters["unzip_s"] = median(peer);
    state.counters["ours_MBps"] = megabytes / median(ours);
    state.counters["unzip_MBps"] = megabytes / median(peer);
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / (1024 * 1024);
    state.counters["ratio"] = median(peer) / median(ours);
}

} // namespace

BENCHMARK(BM_ExtractMapZip)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

BENCHMARK_MAIN();
