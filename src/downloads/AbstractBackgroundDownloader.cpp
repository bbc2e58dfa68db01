#include "AbstractBackgroundDownloader.h"

#include <DatabaseManager.h>
#include <GlobalSettings.h>

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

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
    for (BackgroundDownloadItem *item : m_downloads->toList()) {
        const BackgroundDownloadItem::ItemState state = item->itemState();
        if (state == BackgroundDownloadItem::State_Downloading) {
            // Interrupted by the end of the last run: it continues from the bytes on disk.
            item->update_itemState(BackgroundDownloadItem::State_WaitingForDownload);
        } else if (item->isCustomItem() && state != BackgroundDownloadItem::State_WaitingForDownload
                   && state != BackgroundDownloadItem::State_Paused) {
            handled.append(item);
            continue;
        }
        registerUrl(item);
    }
    for (BackgroundDownloadItem *item : qAsConst(handled))
        removeItem(item);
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
    if (item->itemState() == BackgroundDownloadItem::State_Downloaded || otherFile) {
        const QString target = item->targetFilename();
        // A target outside the data folders is left alone; the queue fails the item.
        if (QFileInfo::exists(target) && isTargetInDataFolders(target) && !QFile::remove(target))
            return false;
        item->update_bytesDownloaded(0);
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
    // Read before the write: a row inserted now lies in the content of this moment.
    const int generation = m_database->contentGeneration();
    if (m_database->addDownloadItem(item))
        m_rowGeneration.insert(item, generation);
}

void AbstractBackgroundDownloader::registerUrl(BackgroundDownloadItem *item)
{
    m_urlIndex.insert(item->url(), item);
}

void AbstractBackgroundDownloader::removeItem(BackgroundDownloadItem *item)
{
    if (m_database && rowIsCurrent(item))
        m_database->deleteDownloadItem(item);
    m_rowGeneration.remove(item);
    if (m_urlIndex.value(item->url()) == item)
        m_urlIndex.remove(item->url());
    m_downloads->remove(item);
}

void AbstractBackgroundDownloader::removeTargetFile(const QString &target, const char *warning)
{
    if (!QFileInfo::exists(target))
        return;
    if (!isTargetInDataFolders(target)) {
        qWarning().noquote() << "Not deleting a file outside the maps, overlays and styles folders:"
                             << target;
        return;
    }
    if (!QFile::remove(target))
        qWarning().noquote().nospace() << warning << target;
}
