#include "LeftoverFiles.h"

#include "ImportFiles.h"

#include <DataFolders.h>
#include <DatabaseManager.h>
#include <PendingFiles.h>
#include <WholeFile.h>

#include <QFileInfo>
#include <QSet>

namespace LeftoverFiles {

void removeAll(const DataFolders &folders, const QStringList &otherFolders, DatabaseManager &database)
{
    QSet<QString> swept;
    // A database that cannot tell now (held by another program) is not asked again, each time after its wait.
    bool unreadable = false;
    for (int index = 0; index < DataFolders::KindCount; ++index) {
        const auto kind = DataFolders::Kind(index);
        const QString folder = folders.folder(kind);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        swept.insert(QFileInfo(folder).absoluteFilePath());
        WholeFile::removeStale(folder);
        // In the libraries a placed file keeps its note, the mark that it goes with its last row.
        const bool library =
            kind == DataFolders::MapStyles || kind == DataFolders::OfflineMaps || kind == DataFolders::OfflineOverlays;
        if (library)
            ImportFiles::removeStagingLeftovers(folder);
        // A style's theme copy lies in the folder of its archive.
        PendingFiles::sweep(
            folder,
            [&](const QString &path) {
                const std::optional<bool> named =
                    unreadable ? std::nullopt : database.rowsNameFile(kind, path, folders);
                if (!named) {
                    unreadable = true;
                    return PendingFiles::Use::Unknown;
                }
                if (!*named)
                    return PendingFiles::Use::Unnamed;
                return library ? PendingFiles::Use::Kept : PendingFiles::Use::Named;
            },
            kind == DataFolders::MapStyles);
    }
    for (const QString &folder : otherFolders) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !swept.contains(QFileInfo(folder).absoluteFilePath()))
            WholeFile::removeStale(folder);
    }
}

} // namespace LeftoverFiles
