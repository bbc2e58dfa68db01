// libFuzzer entry point over the reader of the notes beside the files the
// program placed (PendingFiles): every input is laid down as the note of a
// placed file and as that of a placed folder, each in turn, and read as the
// libraries and the start's sweep read them. Beyond what the sanitizers
// report, a file that goes is a finding: the sweep is told that a row names
// every one of them, and no note may make it remove anything else.
//
// With OMBRELIN_FUZZ_SEEDS set to a folder, the start first writes seeds
// there with the program's own writer: the note of a file, and that of a
// folder with what it holds and came from.

#include <PendingFiles.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString folder;
/// The notes as the program wrote them: of town.map, and of the folder Alps.
QByteArray townNote;
QByteArray alpsNote;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString noteOf(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.ombrelin-pending-")
        + QString::fromLatin1(QCryptographicHash::hash(info.fileName().toUtf8(), QCryptographicHash::Sha1).toHex());
}

/// Places a file "town.map" and a folder "Alps" in @p maps, as an import does, marked by their notes.
bool placeBoth(const QString &maps)
{
    if (!writeFile(maps + QStringLiteral("/.arriving"), "map bytes")
        || PendingFiles::place(maps + QStringLiteral("/.arriving"), maps + QStringLiteral("/town.map"))
            != GlobalUtils::RenameResult::Renamed)
        return false;
    PendingFiles::keep(maps + QStringLiteral("/town.map"));
    for (const QString &name : {QStringLiteral("theme.xml"), QStringLiteral("symbols/hut.svg")}) {
        if (!writeFile(maps + QStringLiteral("/.staging/") + name, "style bytes"))
            return false;
    }
    if (PendingFiles::place(maps + QStringLiteral("/.staging"), maps + QStringLiteral("/Alps"),
                            {QStringLiteral("https://example.org/alps.zip")})
        != GlobalUtils::RenameResult::Renamed)
        return false;
    PendingFiles::keep(maps + QStringLiteral("/Alps"));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    const QDir temporary(qEnvironmentVariable("OMBRELIN_FUZZ_TMP", QDir::tempPath()));
    folder = temporary.filePath(QStringLiteral("fuzz-notes-%1").arg(QCoreApplication::applicationPid()));
    QDir(folder).removeRecursively();
    if (!placeBoth(folder))
        std::abort();
    townNote = readFile(noteOf(folder + QStringLiteral("/town.map")));
    alpsNote = readFile(noteOf(folder + QStringLiteral("/Alps")));
    if (qEnvironmentVariableIsSet("OMBRELIN_FUZZ_SEEDS")) {
        const QString seeds = qEnvironmentVariable("OMBRELIN_FUZZ_SEEDS");
        QDir().mkpath(seeds);
        QFile::copy(noteOf(folder + QStringLiteral("/town.map")), seeds + QStringLiteral("/file-note"));
        QFile::copy(noteOf(folder + QStringLiteral("/Alps")), seeds + QStringLiteral("/folder-note"));
    }
    qInstallMessageHandler(discardMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const QString town = folder + QStringLiteral("/town.map");
    const QString alps = folder + QStringLiteral("/Alps");
    for (const QString &noted : {town, alps}) {
        // The other note as the program wrote it: written again, should a sweep have settled it.
        if (!writeFile(noteOf(town), noted == town ? input : townNote)
            || !writeFile(noteOf(alps), noted == alps ? input : alpsNote))
            std::abort();
        PendingFiles::isPlaced(noted);
        PendingFiles::sources(alps);
        PendingFiles::sweep(folder, [](const QString &) { return PendingFiles::Use::Kept; }, true);
        if (!QFileInfo(town).isFile() || !QFileInfo(alps + QStringLiteral("/theme.xml")).isFile()
            || !QFileInfo(alps + QStringLiteral("/symbols/hut.svg")).isFile()) {
            std::fprintf(stderr, "note reader fuzzer: a placed file went\n");
            std::abort();
        }
    }
    return 0;
}
