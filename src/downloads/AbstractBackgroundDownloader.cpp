#include "AbstractBackgroundDownloader.h"

#include "GlobalUtils.h"
#include "PendingFiles.h"
#include "WholeFile.h"

#include <DatabaseManager.h>
#include <GlobalSettings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AbstractBackgroundDownloader::AbstractBackgroundDownloader(DatabaseManager *database,
                                                           QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_downloads(new BackgroundDownloadItemModel(this))
{
    if (m_database) {
        m_database->getDownloadItems(*m_downloads, -1);
        for (const BackgroundDownloadItem *item : m_downloads->toList())
            m_rowGeneration.insert(item, m_database->contentGeneration());
    }

    QList<BackgroundDownloadItem *> handled;
    QSet<const BackgroundDownloadItem *> interrupted;
    for (BackgroundDownloadItem *item : m_downloads->toList()) {
        const BackgroundDownloadItem::ItemState state = item->itemState();
        if (state == BackgroundDownloadItem::State_Downloading) {
            // Interrupted by the end of the last run: it continues from the bytes on disk.
            item->update_itemState(BackgroundDownloadItem::State_WaitingForDownload);
            interrupted.insert(item);
        } else if (item->isCustomItem() && state != BackgroundDownloadItem::State_WaitingForDownload
                   && state != BackgroundDownloadItem::State_Paused) {
            handled.append(item);
            continue;
        }
        registerUrl(item);
    }
    for (BackgroundDownloadItem *item : qAsConst(handled))
        removeItem(item);
    for (BackgroundDownloadItem *item : m_downloads->toList()) {
        if (finishCutRenewal(item))
            continue;
        takeBytesOffTarget(item, interrupted.contains(item));
    }
    removeLeftovers();
}

bool AbstractBackgroundDownloader::finishCutRenewal(BackgroundDownloadItem *item)
{
    const QString target = item->targetFilename();
    const QString libraryFile = item->libraryFile();
    if (item->itemState() == BackgroundDownloadItem::State_Downloaded || libraryFile.isEmpty()
        || !isTargetInDataFolders(target) || !isTargetInDataFolders(libraryFile)
        || !PendingFiles::finishRenewal(target, libraryFile))
        return false;
    // Its import had stored the rows of the new file, which has its place now.
    item->update_failureReason(QString());
    item->update_itemState(BackgroundDownloadItem::State_Downloaded);
    persist(item);
    return true;
}

void AbstractBackgroundDownloader::takeBytesOffTarget(BackgroundDownloadItem *item, bool interrupted)
{
    const BackgroundDownloadItem::ItemState state = item->itemState();
    const bool unfinished = state == BackgroundDownloadItem::State_WaitingForDownload
        || state == BackgroundDownloadItem::State_Paused || state == BackgroundDownloadItem::State_Failed;
    const QString target = item->targetFilename();
    const QString partial = item->partialFilename();
    // A target that is the item's earlier file is the library's, which the new one only renews.
    if (!unfinished || GlobalUtils::sameFile(target, item->libraryFile()) || !isTargetInDataFolders(target)
        || !QFileInfo(target).isFile() || QFileInfo::exists(partial) || QFileInfo(partial).isSymLink())
        return;
    // Only the item's own bytes: the whole file the queue placed and marked
    // while the item was downloading (its row may not say so yet), or as
    // many bytes as its row says it wrote there. A file of the user's that
    // took the name is neither, nor one another import placed there after
    // the library let go of the item's earlier file, while a download again
    // waited, paused or failed before its first byte.
    const bool ownBytes = (interrupted && PendingFiles::isPlaced(target))
        || (item->bytesDownloaded() > 0 && QFileInfo(target).size() == item->bytesDownloaded());
    if (!ownBytes)
        return;
    if (GlobalUtils::renameWithoutReplacing(target, partial) != GlobalUtils::RenameResult::Renamed) {
        qWarning().noquote() << "Cannot move the partly downloaded file aside:" << target;
        return;
    }
    // The name is free again, for the file once it is whole.
    PendingFiles::settle(target);
}

void AbstractBackgroundDownloader::removeLeftovers() const
{
    QSet<QString> partials;
    for (const BackgroundDownloadItem *item : m_downloads->toList())
        partials.insert(QFileInfo(item->partialFilename()).absoluteFilePath());
    const DataFolders folders = GlobalSettings::getInstance()->dataFolders();
    for (const DataFolders::Kind kind :
         {DataFolders::OfflineMaps, DataFolders::OfflineOverlays, DataFolders::MapStyles}) {
        const QDir folder(folders.folder(kind));
        for (const QFileInfo &file :
             folder.entryInfoList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = file.absoluteFilePath();
            if (partials.contains(path)) {
                // Continued in this run: work under way, which no sweep of ended runs' notes takes.
                if (!PendingFiles::adopt(path))
                    qWarning().noquote() << "Cannot mark a partly downloaded file as the program's:" << path;
                continue;
            }
            // A download cut short whose item has gone, by a cancellation or
            // the import of another database, is continued by nobody. Only
            // a file the queue marked as its own goes: one of the user's
            // under a name like it stays.
            if (PendingFiles::isPlaced(path) && !PendingFiles::removePlaced(path))
                qWarning().noquote() << "Cannot remove a partly downloaded file no download continues:" << path;
        }
        // And a style archive that was downloading.
        WholeFile::removeStale(folder.path());
    }
}

bool AbstractBackgroundDownloader::markPartialFile(const QString &partial)
{
    // A note that describes a file gone from the name (removed for a download
    // again) says nothing of the one that comes.
    if (!PendingFiles::isPlaced(partial))
        PendingFiles::settle(partial);
    // Never through a link, nor waiting for a reader of a FIFO: only a regular file is marked.
    const int fd = ::open(QFile::encodeName(partial).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat status = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    return regular && PendingFiles::adopt(partial);
}

BackgroundDownloadItem *AbstractBackgroundDownloader::getPtrDownloadItemForUrl(const QString &url) const
{
    return m_urlIndex.value(url).data();
}

bool AbstractBackgroundDownloader::isTargetInDataFolders(const QString &target)
{
    const QFileInfo info(target);
    if (target.isEmpty() || info.isRelative() || info.isSymLink() || info.isDir())
        return false;
    const DataFolders folders = GlobalSettings::getInstance()->dataFolders();
    const QString folder = info.absolutePath();
    for (const DataFolders::Kind kind :
         {DataFolders::OfflineMaps, DataFolders::OfflineOverlays, DataFolders::MapStyles}) {
        if (folders.contains(kind, folder))
            return true;
    }
    return false;
}

bool AbstractBackgroundDownloader::prepareDownloadAgain(BackgroundDownloadItem *item, qlonglong statedSize)
{
    const qlonglong size = statedSize > 0 ? statedSize : -1;
    // Bytes of a file of another size are no beginning of the one stated now.
    const bool otherFile = size > 0 && item->fileSize() > 0 && item->fileSize() != size;
    const bool downloaded = item->itemState() == BackgroundDownloadItem::State_Downloaded;
    if (downloaded || otherFile) {
        // A target outside the data folders is left alone; the queue fails the item.
        const QString target = item->targetFilename();
        const QString partial = item->partialFilename();
        if (QFileInfo::exists(partial) && isTargetInDataFolders(target) && !QFile::remove(partial))
            return false;
        item->update_bytesDownloaded(0);
        if (downloaded) {
            // What the server called the file on disk describes no bytes of
            // the new one; kept, it would make the next start take the whole
            // file for the beginning of the new one.
            item->update_validator(QString());
        }
    }
    item->update_fileSize(size);
    item->update_sizeFromServer(false);
    return true;
}

bool AbstractBackgroundDownloader::rowIsCurrent(const BackgroundDownloadItem *item) const
{
    if (item->dbRowId() < 1)
        return true;
    if (m_rowGeneration.value(item, -1) == m_database->contentGeneration())
        return true;
    qWarning().noquote() << "Not writing a download of the database that an import replaced:" << item->url();
    return false;
}

void AbstractBackgroundDownloader::persist(BackgroundDownloadItem *item)
{
    if (!m_database || !rowIsCurrent(item))
        return;
    // The queue goes on in memory; a retry or the item's next change stores it.
    if (!m_rowWrites.write(item, QStringLiteral("the state of the download of %1").arg(item->url()),
                           [this, item] { return storeRow(item); })
        && !m_rowWrites.isPending(item))
        qWarning().noquote() << "The download's state is not stored now, the database refused it:" << item->url();
}

bool AbstractBackgroundDownloader::storeRow(BackgroundDownloadItem *item)
{
    // An import may have replaced the database since the write was kept.
    if (!m_database || !rowIsCurrent(item))
        return false;
    // Read before the write: a row inserted now lies in the content of this moment.
    const int generation = m_database->contentGeneration();
    if (!m_database->addDownloadItem(item))
        return false;
    m_rowGeneration.insert(item, generation);
    return true;
}

void AbstractBackgroundDownloader::registerUrl(BackgroundDownloadItem *item)
{
    m_urlIndex.insert(item->url(), item);
}

void AbstractBackgroundDownloader::fail(BackgroundDownloadItem *item, const QString &reason)
{
    item->update_failureReason(reason);
    item->update_itemState(BackgroundDownloadItem::State_Failed);
    persist(item);
}

void AbstractBackgroundDownloader::announce(BackgroundDownloadItem *item)
{
    m_awaitingImport.insert(item);
    Q_EMIT downloadItemFinished(item);
}

void AbstractBackgroundDownloader::libraryFileDropped(const QString &file)
{
    for (BackgroundDownloadItem *item : m_downloads->toList()) {
        if (GlobalUtils::sameFile(item->libraryFile(), file) && item->update_libraryFile(QString()))
            persist(item);
    }
}

bool AbstractBackgroundDownloader::isAwaitingImport(const BackgroundDownloadItem *item) const
{
    return item && m_awaitingImport.contains(item);
}

void AbstractBackgroundDownloader::importEnded(BackgroundDownloadItem *item, const QString &failure,
                                               const QString &libraryFile)
{
    if (!item || !m_awaitingImport.remove(item))
        return;
    // The file the queue placed is the library's now, or gone; its mark stays while it lies there.
    PendingFiles::keep(item->targetFilename());
    // A failed import leaves the library's file of the download as it was.
    if (failure.isEmpty())
        item->update_libraryFile(libraryFile);
    if (item->isCustomItem()) {
        removeItem(item);
    } else if (!failure.isEmpty()) {
        fail(item, failure);
    } else {
        item->update_failureReason(QString());
        item->update_itemState(BackgroundDownloadItem::State_Downloaded);
        persist(item);
    }
}

void AbstractBackgroundDownloader::removeItem(BackgroundDownloadItem *item)
{
    m_awaitingImport.remove(item);
    // A kept write of its state would store the row again.
    m_rowWrites.forget(item);
    // A refused delete leaves the row for the next start to read again.
    if (m_database && rowIsCurrent(item) && !m_database->deleteDownloadItem(item))
        qWarning().noquote() << "The download's row stays until the next start, the database refused it:"
                             << item->url();
    m_rowGeneration.remove(item);
    if (m_urlIndex.value(item->url()) == item)
        m_urlIndex.remove(item->url());
    m_downloads->remove(item);
}

void AbstractBackgroundDownloader::removeFiles(const BackgroundDownloadItem *item, bool withTarget,
                                               const char *warning)
{
    const QString target = item->targetFilename();
    QStringList files{item->partialFilename()};
    if (withTarget)
        files.append(target);
    for (const QString &file : qAsConst(files)) {
        if (!QFileInfo::exists(file))
            continue;
        if (!isTargetInDataFolders(target)) {
            qWarning().noquote() << "Not deleting a file outside the maps, overlays and styles folders:" << file;
            continue;
        }
        if (!QFile::remove(file))
            qWarning().noquote().nospace() << warning << file;
        else if (file == item->partialFilename())
            PendingFiles::settle(file);
    }
}
