// libFuzzer entry point over the zip extractor: every input is extracted as an
// archive twice, once keeping its folders and once flat, into a target two
// folders deep in a sandbox. Anything written outside the target (in the
// sandbox, or in the root folder where names climbing further end), a
// symbolic link anywhere, a temporary file left behind or a listed path that
// is not a file in the target is a finding.

#include "WholeFile.h"
#include "ZipExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString sandbox;
QString archive;
QString target;
QStringList rootEntries;

QStringList listRoot()
{
    return QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                               | QDir::System);
}

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

[[noreturn]] void finding(const char *what, const QString &path)
{
    std::fprintf(stderr, "zip extractor fuzzer: %s: %s\n", what, qPrintable(path));
    std::abort();
}

bool insideTarget(const QString &path)
{
    return path.startsWith(target + QLatin1Char('/'));
}

void checkSandbox(const QStringList &written)
{
    for (const QString &path : written) {
        const QFileInfo info(path);
        if (!insideTarget(path) || info.isSymLink() || !info.isFile())
            finding("listed path is no file in the target", path);
    }
    QDirIterator it(sandbox, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink())
            finding("symbolic link", path);
        if (WholeFile::isTemporaryName(it.fileName()))
            finding("temporary file left behind", path);
        if (path != archive && !(target + QLatin1Char('/')).startsWith(path + QLatin1Char('/')) && !insideTarget(path))
            finding("written outside the target", path);
    }
    if (listRoot() != rootEntries)
        finding("written into the root folder", listRoot().join(QLatin1Char(' ')));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(discardMessages);
    sandbox = QStringLiteral("/dev/shm/ombrelin-fuzz-zip-%1").arg(QCoreApplication::applicationPid());
    archive = sandbox + QStringLiteral("/input.zip");
    target = sandbox + QStringLiteral("/1/target");
    QDir(sandbox).removeRecursively();
    QDir().mkpath(target);
    rootEntries = listRoot();
    std::atexit([] { QDir(sandbox).removeRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    for (const bool keepSubfolders : {true, false}) {
        const QStringList written = ZipExtractor::extract(archive, target, {}, keepSubfolders,
                                                          !keepSubfolders, 0, keepSubfolders);
        checkSandbox(written);
        QDir(target).removeRecursively();
    }
    return 0;
}
