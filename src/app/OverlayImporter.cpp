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
    // The file this import placed, or was handed to own; the record may use another.
    QString ownedFile;

    // A finished download is the program's file from here on, marked as a file it placed.
    if (options.handedOver && !PendingFiles::adopt(filename))
        qWarning().noquote() << "Cannot note the downloaded overlay as the program's own:" << filename;

    // A downloaded archive goes once unpacked; the user's own stays.
    const bool copy =
        options.copyFilesAlwaysToLocalDirectory && !folders.contains(DataFolders::OfflineOverlays, filename);
    const ImportFiles::Arrival arrival =
        ImportFiles::bringIn(filename, overlaysFolder, supportedOverlayExtensions(false, false), copy,
                             options.shownName);
    if (!arrival.error.isEmpty())
        return failure(arrival.error);
    overlayFile = arrival.file;
    if (arrival.placed || (options.handedOver && overlayFile == filename))
        ownedFile = overlayFile;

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

    // Only a file placed for this import goes; the user's own, and a listed overlay's, stay.
    if (!ImportFiles::isOneOf(ownedFile, options.listedFiles))
        PendingFiles::removePlaced(ownedFile);
    return failure(tr("The format of the offline overlay '%1' could not be detected, there is insufficient free "
                      "disk space, or the file is corrupt. Please check the website for supported formats and "
                      "eventually try to re-download the file.")
                       .arg(options.shownName));
}
