// Importing a 256 MiB Mapsforge map through the offline map import, from its
// zip archive and by copy, against the floors of the same byte work: reading
// the archive's entry through libzip straight into a file, and cp.
//
// The map is a real map file of the fixture writer followed by filler that
// deflates to about two thirds (random and repeated bytes in turn), its
// header's file size set to match. Each iteration runs every contender into
// an empty folder, so that all see the same page cache and machine load.
// Reported: median seconds of each and the ratios of our time to the floor's
// (1 means as fast as the floor).

#include <OfflineMapImporter.h>

#include <GlobalSettings.h>
#include <MapFileObject.h>
#include <MapFixtureWriter.h>

#include "ZipBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <zip.h>

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 MapSize = qint64(256) * 1024 * 1024;
// Where a map file's header keeps the file's size: after the magic bytes,
// the header size and the file version.
constexpr int FileSizeOffset = 20 + 4 + 4;

/// The folder holding "alps.map" and its archive "alps.zip", written once.
const QTemporaryDir &workFolder()
{
    static QTemporaryDir folder;
    static const bool written = [] {
        MapFixture::MapDescription description;
        QByteArray map = MapFixture::write(description);
        const quint64 size = quint64(MapSize);
        qToBigEndian(size, map.data() + FileSizeOffset);
        QFile file(folder.filePath(QStringLiteral("alps.map")));
        if (!file.open(QIODevice::WriteOnly) || file.write(map) != map.size())
            qFatal("cannot write the map");
        QRandomGenerator random(42);
        QByteArray chunk(1024 * 1024, Qt::Uninitialized);
        for (qint64 done = map.size(); done < MapSize; done += chunk.size()) {
            for (int i = 0; i < chunk.size(); i += 4096) {
                // A random block, then a block repeating it.
                if ((i / 4096) % 3 == 2)
                    memcpy(chunk.data() + i, chunk.constData() + i - 4096, 4096);
                else
                    random.fillRange(reinterpret_cast<quint32 *>(chunk.data() + i), 1024);
            }
            file.write(chunk.constData(), qMin<qint64>(chunk.size(), MapSize - done));
        }
        file.close();
        if (!zipAsMapWithPython(folder.filePath(QStringLiteral("alps.zip")), file.fileName()))
            qFatal("cannot write the archive");
        return true;
    }();
    Q_UNUSED(written)
    return folder;
}

/// The floor of the zip import: the archive's first entry through libzip into @p target.
bool libzipIntoFile(const QString &archive, const QString &target)
{
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
    if (!zip)
        return false;
    zip_file_t *entry = zip_fopen_index(zip, 0, 0);
    QFile out(target);
    bool ok = entry && out.open(QIODevice::WriteOnly);
    std::vector<char> buffer(1024 * 1024);
    while (ok) {
        const zip_int64_t read = zip_fread(entry, buffer.data(), buffer.size());
        if (read <= 0) {
            ok = read == 0;
            break;
        }
        ok = out.write(buffer.data(), read) == read;
    }
    if (entry)
        zip_fclose(entry);
    zip_discard(zip);
    return ok;
}

void BM_ImportMap(benchmark::State &state)
{
    const QTemporaryDir &folder = workFolder();
    const QString archive = folder.filePath(QStringLiteral("alps.zip"));
    const QString map = folder.filePath(QStringLiteral("alps.map"));
    const QString into = folder.filePath(QStringLiteral("maps"));
    const QString landed = into + QStringLiteral("/alps.map");

    OfflineMapImporter::Options options;
    options.folders.setFolder(DataFolders::OfflineMaps, into);
    options.copyFilesAlwaysToLocalDirectory = true;
    const auto import = [&](const QString &file) {
        const OfflineMapImporter::Result result =
            OfflineMapImporter::import(file, OfflineMapImporter::Source::UserFile, options,
                                       QThread::currentThread());
        if (!result.map || QFileInfo(landed).size() != MapSize)
            state.SkipWithError(qPrintable(QStringLiteral("import failed: ") + result.error));
        delete result.map;
    };

    std::vector<double> zipImport, zipFloor, copyImport, copyFloor;
    for (auto _ : state) {
        zipFloor.push_back(timedIntoFreshFolder(into, [&] {
            if (!libzipIntoFile(archive, landed))
                state.SkipWithError("libzip failed");
        }));
        zipImport.push_back(timedIntoFreshFolder(into, [&] { import(archive); }));
        copyFloor.push_back(timedIntoFreshFolder(into, [&] {
            QProcess::execute(QStringLiteral("cp"), {map, landed});
        }));
        copyImport.push_back(timedIntoFreshFolder(into, [&] { import(map); }));
    }
    state.counters["map_MB"] = double(MapSize) / (1024 * 1024);
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / (1024 * 1024);
    state.counters["zip_import_s"] = median(zipImport);
    state.counters["libzip_s"] = median(zipFloor);
    state.counters["zip_ratio"] = median(zipImport) / median(zipFloor);
    state.counters["copy_import_s"] = median(copyImport);
    state.counters["cp_s"] = median(copyFloor);
    state.counters["copy_ratio"] = median(copyImport) / median(copyFloor);
}

} // namespace

BENCHMARK(BM_ImportMap)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
