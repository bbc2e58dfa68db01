#include "OverlayImporter.h"

#include "ImportFiles.h"

#include <PendingFiles.h>

#include <QFileInfo>
#include <QThread>
#include <QtDebug>

#include <memory>

namespace {

OverlayImporter::Result failure(const QString &message)
{
    OverlayImporter::Result result;
    result.error = message;
    return result;
}

} // namespace

QStringList OverlayImporter::supportedOverlayExtensions(bool includeCompressed, bool qmlList)
{
    const QString prefix = qmlList ? QStringLiteral("*.") : QString();
    QStringList extensions{prefix + QStringLiteral("overlaydb"), prefix + QStringLiteral("db")};
    if (includeCompressed)
        extensions.append(prefix + QStringLiteral("zip"));
    return extensions;
}

OverlayImporter::Result OverlayImporter::import(const QString &filename, const Options &options,
                                                QThread *importingThread)
{
    const DataFolders &folders = options.folders;
    const QString overlaysFolder = folders.folder(DataFolders::OfflineOverlays);
    QString overlayFile;

    if (filename.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        // An archive in the overlays folder was downloaded there to be unpacked.
        const ImportFiles::Unpacked unpacked =
            ImportFiles::unpackFirst(filename, overlaysFolder, supportedOverlayExtensions(false, false),
                                     folders.contains(DataFolders::OfflineOverlays, filename));
        if (!unpacked.error.isEmpty())
            return failure(unpacked.error);
        overlayFile = unpacked.file;
    } else if (folders.contains(DataFolders::OfflineOverlays, filename)
               || !options.copyFilesAlwaysToLocalDirectory) {
        overlayFile = filename;
    } else {
        overlayFile = ImportFiles::copyIntoFolder(filename, overlaysFolder);
        if (overlayFile.isEmpty())
            return failure(tr("Error copying file '%1'. Make sure that the file exists and that there is "
                              "sufficient free disk space.")
                               .arg(filename));
    }

    std::unique_ptr<DBOverlayProvider> provider;
    const QString suffix = QFileInfo(overlayFile).suffix().toLower();
    if (suffix == QLatin1String("overlaydb") || suffix == QLatin1String("db")) {
        provider = std::make_unique<DBOverlayProvider>(options.settings, options.imageProvider);
        DBOverlayProvider::OpenOptions openOptions = options.openOptions;
        openOptions.withImages = false;
        if (provider->open(overlayFile, openOptions)) {
            provider->stopLoading();
            provider->moveToThread(importingThread);
            Result result;
            result.provider = provider.release();
            return result;
        }
    }
    provider.reset();

    const bool listed = ImportFiles::isOneOf(overlayFile, options.listedFiles);
    if (folders.contains(DataFolders::OfflineOverlays, overlayFile) && !listed && !PendingFiles::remove(overlayFile))
        qWarning().noquote() << "Error deleting overlay file: " + overlayFile;
    return failure(tr("The format of the offline overlay '%1' could not be detected, there is insufficient free "
                      "disk space, or the file is corrupt. Please check the website for supported formats and "
                      "eventually try to re-download the file.")
                       .arg(filename));
}
