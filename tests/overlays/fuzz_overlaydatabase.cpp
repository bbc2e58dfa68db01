// libFuzzer entry point over the overlay database reader: every input is
// written to a file and opened as an overlay database, and an open one gets
// a loading pass over the whole world and is unloaded. A file the reader
// changed is a finding, besides anything the sanitizers report.

#include <DBOverlayProvider.h>
#include <GlobalImageProvider.h>
#include <GlobalSettings.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString overlayFile;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler(discardMessages);
    // In memory when the fuzzing script gives a folder there.
    const QDir folder(qEnvironmentVariable("OMBRELIN_FUZZ_TMP", QDir::tempPath()));
    overlayFile = folder.filePath(QStringLiteral("fuzz-overlay-%1.overlaydb").arg(QCoreApplication::applicationPid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile::remove(overlayFile);
    {
        QFile file(overlayFile);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QByteArray before = digest(overlayFile);
    {
        GlobalImageProvider images;
        DBOverlayProvider provider(GlobalSettings::getInstance(), &images);
        if (provider.open(overlayFile)) {
            provider.loadNewObjectsInternal(QGeoRectangle(QGeoCoordinate(90, -180), QGeoCoordinate(-90, 180)), 12,
                                            QThread::currentThread());
            QCoreApplication::processEvents();
            provider.stopLoading();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (digest(overlayFile) != before) {
        std::fprintf(stderr, "overlay reader fuzzer: the file changed\n");
        std::abort();
    }
    return 0;
}
