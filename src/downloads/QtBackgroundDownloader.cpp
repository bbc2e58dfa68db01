#include "QtBackgroundDownloader.h"

#include "GlobalUtils.h"
#include "HttpFileDownloader.h"
#include "PendingFiles.h"
#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

/// Milliseconds between the end of one download and the start of the next, or an abort for many items.
constexpr int NextStepDelayMs = 10;
/// Progress moves in steps of at least 1/ProgressSteps of the file.
constexpr int ProgressSteps = 500;

qint64 sizeOnDisk(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace

QtBackgroundDownloader::QtBackgroundDownloader(DatabaseManager *database, QObject *parent)
    : AbstractBackgroundDownloader(database, parent)
    , m_downloader(new HttpFileDownloader(false, this))
{
    connect(m_downloader, &HttpFileDownloader::downloadCanceled, this,
            &QtBackgroundDownloader::downloadCanceled);
    connect(m_downloader, &HttpFileDownloader::downloadFinished, this,
            &QtBackgroundDownloader::downloadFinished);
    connect(m_downloader, &HttpFileDownloader::downloadProgress, this,
            &QtBackgroundDownloader::downloadProgress);
    connect(m_downloader, &HttpFileDownloader::answerArrived, this, &QtBackgroundDownloader::answerArrived);
    downloadNextFile();
}

bool QtBackgroundDownloader::isCurrent(const BackgroundDownloadItem *item) const
{
    return item && item == m_currentItem;
}

void QtBackgroundDownloader::addDownload(BackgroundDownloadItem *item)
{
    if (!item)
        return;
    takeFreeTarget(item);
    downloads()->append(item);
    registerUrl(item);
    item->update_itemState(BackgroundDownloadItem::State_WaitingForDownload);
    persist(item);
    downloadNextFile();
}

void QtBackgroundDownloader::cancelDownload(BackgroundDownloadItem *item)
{
    // Its file is whole and on its way into the library, which keeps it.
    if (isAwaitingImport(item))
        return;
    if (isCurrent(item)) {
        // The abort arrives at once in downloadCanceled(), which completes the cancellation.
        item->update_itemState(BackgroundDownloadItem::State_Canceled);
        m_downloader->cancelDownload();
        return;
    }
    QList<BackgroundDownloadItem *> custom;
    const auto cancelQueued = [&](BackgroundDownloadItem *queued) {
        const bool downloaded = queued->itemState() == BackgroundDownloadItem::State_Downloaded;
        queued->update_itemState(BackgroundDownloadItem::State_Canceled);
        if (queued->isCustomItem())
            custom.append(queued);
        else
            persist(queued);
        removeFiles(queued, downloaded, "Error removing canceled file: ");
    };
    if (item) {
        cancelQueued(item);
    } else {
        for (BackgroundDownloadItem *queued : downloads()->toList()) {
            const BackgroundDownloadItem::ItemState state = queued->itemState();
            if (isAwaitingImport(queued))
                continue;
            if (isCurrent(queued)) {
                queued->update_itemState(BackgroundDownloadItem::State_Canceled);
                abortLater(queued);
            } else if (state == BackgroundDownloadItem::State_WaitingForDownload
                       || state == BackgroundDownloadItem::State_Paused) {
                cancelQueued(queued);
            }
        }
    }
    for (BackgroundDownloadItem *removed : qAsConst(custom))
        removeItem(removed);
}

void QtBackgroundDownloader::pauseDownload(BackgroundDownloadItem *item)
{
    if (isAwaitingImport(item))
        return;
    if (isCurrent(item)) {
        // The abort arrives at once in downloadCanceled(), which makes the item paused.
        item->update_itemState(BackgroundDownloadItem::State_Pausing);
        m_downloader->cancelDownload();
        return;
    }
    if (item) {
        item->update_itemState(BackgroundDownloadItem::State_Paused);
        persist(item);
        return;
    }
    for (BackgroundDownloadItem *queued : downloads()->toList()) {
        if (isAwaitingImport(queued))
            continue;
        if (isCurrent(queued)) {
            queued->update_itemState(BackgroundDownloadItem::State_Pausing);
            abortLater(queued);
        } else if (queued->itemState() == BackgroundDownloadItem::State_WaitingForDownload) {
            queued->update_itemState(BackgroundDownloadItem::State_Paused);
            persist(queued);
        }
    }
}

void QtBackgroundDownloader::resumeDownload(BackgroundDownloadItem *item)
{
    if (isAwaitingImport(item))
        return;
    if (isCurrent(item)) {
        // Still running: it goes on, whatever pause or cancellation was on its way.
        item->update_itemState(BackgroundDownloadItem::State_Downloading);
    } else if (item) {
        item->update_itemState(BackgroundDownloadItem::State_WaitingForDownload);
        persist(item);
    } else {
        for (BackgroundDownloadItem *queued : downloads()->toList()) {
            if (isCurrent(queued) || isAwaitingImport(queued)
                || queued->itemState() == BackgroundDownloadItem::State_Downloaded)
                continue;
            queued->update_itemState(BackgroundDownloadItem::State_WaitingForDownload);
            persist(queued);
        }
    }
    downloadNextFile();
}

void QtBackgroundDownloader::abortLater(BackgroundDownloadItem *item)
{
    QTimer::singleShot(NextStepDelayMs, this, [this, item = QPointer<BackgroundDownloadItem>(item)] {
        // Only when the item still runs and is still meant to stop: a resume in between keeps it going.
        if (isCurrent(item)
            && (item->itemState() == BackgroundDownloadItem::State_Pausing
                || item->itemState() == BackgroundDownloadItem::State_Canceled)) {
            m_downloader->cancelDownload();
        }
    });
}

void QtBackgroundDownloader::downloadNextFile()
{
    if (m_currentItem)
        return;
    BackgroundDownloadItem *item = nullptr;
    for (BackgroundDownloadItem *queued : downloads()->toList()) {
        if (queued->itemState() == BackgroundDownloadItem::State_WaitingForDownload) {
            item = queued;
            break;
        }
    }
    if (!item)
        return;
    m_currentItem = item;
    item->update_failureReason(QString());
    item->update_itemState(BackgroundDownloadItem::State_Downloading);

    const QString target = item->targetFilename();
    if (!isTargetInDataFolders(target)) {
        qWarning().noquote() << "Refusing a download target outside the maps, overlays and styles folders:"
                             << target;
        fail(item, tr("The file would lie outside the folders of maps, overlays and styles."));
        endCurrent(nullptr);
        return;
    }

    const QString partial = item->partialFilename();
    // A link there is no partial file of ours, and is not written through.
    if (QFileInfo(partial).isSymLink())
        QFile::remove(partial);
    // Marked before its first byte: a start that finds it without its item knows it as the queue's own.
    if (!markPartialFile(partial))
        qWarning().noquote() << "Cannot mark the partial file of a download as the program's:" << partial;
    auto *file = new QFile(partial, this);
    const qint64 size = sizeOnDisk(partial);
    const QUrl url(item->url(), QUrl::TolerantMode);
    bool started = false;
    // The downloader continues the bytes only while the server names their
    // file as the item remembers it; bytes of a file never named (a row of an
    // earlier version included) are rewritten. Its HEAD tells the file's
    // length either way.
    if (size > 0) {
        item->update_bytesDownloaded(size);
        if (item->fileSize() > 0)
            item->update_progress(qMin(1.0f, float(size) / float(item->fileSize())));
        started = m_downloader->resumeDownload(url, file, item->validator());
    } else {
        item->update_progress(0.0f);
        started = m_downloader->startDownload(url, file);
    }
    if (!started && isCurrent(item)) {
        fail(item, tr("The download could not start."));
        endCurrent(file);
    }
}

qint64 QtBackgroundDownloader::expectedSize() const
{
    const qint64 queued = m_currentItem->fileSize();
    const qint64 stated = m_downloader->totalSize();
    // A size the server gave for bytes that have just been replaced by a whole
    // new answer was the size of another file; this answer's own counts.
    const bool replaced = m_currentItem->sizeFromServer() && m_downloader->keptBytes() == 0 && stated >= 0;
    return queued >= 0 && !replaced ? queued : stated;
}

bool QtBackgroundDownloader::takeSize(BackgroundDownloadItem *item, qint64 size)
{
    if (size < 0 || size == item->fileSize())
        return false;
    item->update_fileSize(size);
    item->update_sizeFromServer(true);
    return true;
}

void QtBackgroundDownloader::answerArrived()
{
    BackgroundDownloadItem *item = m_currentItem;
    if (!item)
        return;
    // Stored before the first byte is written, so that a program killed at
    // any moment later still knows which file the bytes on disk are of.
    const bool learntValidator = takeValidator(item);
    if (takeSize(item, expectedSize()) || learntValidator)
        persist(item);
}

void QtBackgroundDownloader::downloadProgress(qint64 bytesRead, qint64 totalBytes)
{
    Q_UNUSED(totalBytes) // the part's length; the downloader knows the whole file's
    BackgroundDownloadItem *item = m_currentItem;
    if (!item)
        return;
    const qint64 size = expectedSize();
    if (size <= 0)
        return;
    const float fraction = qMin(1.0f, float(bytesRead + m_downloader->keptBytes()) / float(size));
    if (int(fraction * ProgressSteps) > ProgressSteps * item->progress())
        item->update_progress(fraction);
}

void QtBackgroundDownloader::downloadFinished(QIODevice *device, const QString &message)
{
    BackgroundDownloadItem *item = m_currentItem;
    if (!item) {
        endCurrent(device);
        return;
    }
    const qint64 onDisk = sizeOnDisk(item->partialFilename());
    item->update_bytesDownloaded(onDisk);
    takeValidator(item);
    QString failure = message;
    if (failure.isEmpty()) {
        // Complete means every stated size: the server's answers (checked by
        // the downloader) and the size the item was queued with.
        const qint64 expected = expectedSize();
        takeSize(item, expected >= 0 ? expected : onDisk);
        if (item->fileSize() != onDisk)
            failure = tr("%1 bytes on disk instead of %2").arg(onDisk).arg(item->fileSize());
    }
    if (failure.isEmpty()) {
        // Stored as whole before the file takes its name, and again with the
        // name it took: a program killed meanwhile finds the file, marked, to
        // be the item's own at its next start.
        persist(item);
        failure = placeWholeFile(item);
        if (failure.isEmpty())
            persist(item);
    }
    if (!failure.isEmpty()) {
        qDebug().noquote().nospace() << "Background download failed: " << failure;
        fail(item, failure);
    } else {
        // Downloading still, in its row too, until its import has ended.
        item->update_progress(1.0f);
    }
    endCurrent(device);
    if (failure.isEmpty())
        announce(item);
}

void QtBackgroundDownloader::downloadCanceled(QIODevice *device)
{
    BackgroundDownloadItem *item = m_currentItem;
    if (!item) {
        qWarning() << "QtBackgroundDownloader: CurrentItem is NULL.";
        endCurrent(device);
        return;
    }
    item->update_bytesDownloaded(sizeOnDisk(item->partialFilename()));
    takeValidator(item);
    if (item->itemState() == BackgroundDownloadItem::State_Pausing) {
        item->update_itemState(BackgroundDownloadItem::State_Paused);
        persist(item);
    } else {
        item->update_itemState(BackgroundDownloadItem::State_Canceled);
        removeFiles(item, false, "Error deleting canceled file: ");
        if (item->isCustomItem())
            removeItem(item);
        else
            persist(item);
    }
    endCurrent(device);
}

void QtBackgroundDownloader::takeFreeTarget(BackgroundDownloadItem *item)
{
    const auto reserved = [this, item](const QString &path) {
        const QList<BackgroundDownloadItem *> items = downloads()->toList();
        return std::any_of(items.cbegin(), items.cend(), [&](const BackgroundDownloadItem *queued) {
            return queued != item && queued->targetFilename() == path;
        });
    };
    const QString target = item->targetFilename();
    if (target.isEmpty() || !reserved(target))
        return;
    const QFileInfo info(target);
    item->update_targetFilename(
        GlobalUtils::getNextValidFilename(info.path(), info.completeBaseName(), info.suffix(), reserved));
}

QString QtBackgroundDownloader::placeWholeFile(BackgroundDownloadItem *item)
{
    // Beside whatever has the name: a file of the user's, one an import
    // placed meanwhile, or the item's own earlier download, which its import
    // renews only once the library has stored the new file's rows.
    const QString partial = item->partialFilename();
    const QString placed = WholeFile::moveIntoPlace(partial, item->targetFilename());
    if (placed.isEmpty()) {
        return tr("The downloaded file could not be given its name %1: %2")
            .arg(item->targetFilename(), QString::fromLocal8Bit(std::strerror(errno)));
    }
    // The file bears the mark of its new name now.
    PendingFiles::settle(partial);
    item->update_targetFilename(placed);
    return QString();
}

bool QtBackgroundDownloader::takeValidator(BackgroundDownloadItem *item)
{
    return item->update_validator(m_downloader->validator());
}

void QtBackgroundDownloader::endCurrent(QIODevice *device)
{
    m_currentItem = nullptr;
    if (device)
        device->deleteLater();
    QTimer::singleShot(NextStepDelayMs, this, &QtBackgroundDownloader::downloadNextFile);
}
