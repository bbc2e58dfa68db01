#pragma once

#include "AbstractBackgroundDownloader.h"

#include <QPointer>

class HttpFileDownloader;
class QFile;
class QIODevice;

/**
 * The download queue on an HttpFileDownloader: one item at a time, the first
 * waiting one in queue order, into its target file.
 *
 * The file is downloaded into the item's hidden partial file beside its
 * target, and takes the target's name once it is whole, marked as placed by
 * the program (PendingFiles), or the next free name, which the item then
 * takes, when something has that name: nothing is written over, not even
 * the item's own earlier download, which the library renews with the new
 * file once it has stored its rows (BackgroundDownloadItem::libraryFile()).
 * Partial bytes are continued (the downloader asks the server for
 * the rest) when the item knows the validator of the file they came from and
 * the server still names its file so; otherwise, and for an empty or missing
 * partial file, the file is downloaded whole. The validator and the size the
 * answer gives are stored with the item as soon as its headers arrive, before
 * its first byte is written. An item becomes Downloaded only when the file on
 * disk has exactly the size that every source states: the server's answers
 * and the size the item was queued with (a catalogue's); a size the server
 * gave earlier counts only while the bytes it was given for are continued,
 * since a whole new answer replaces them. Anything else, an error included,
 * leaves it Failed with its partial file, which a resume continues, and with
 * the reason in its failureReason. A server that stops sending fails the item
 * too (see HttpFileDownloader), so that the next item gets its turn. Nothing
 * is retried by itself.
 *
 * States are written to the database as they settle (waiting, paused,
 * downloaded once the import has ended, failed, canceled), the running
 * item's row when its answer tells something new of its file, and its size
 * on disk when it is whole, before it takes its name; a row left
 * downloading by a killed program waits again at the next start, which
 * continues the file, or finishes and announces it again when it was whole. The progress moves
 * in steps of at least 1/500 of the file.
 *
 * The next item starts from the event loop, 10 ms after the last one ended.
 */
class QtBackgroundDownloader : public AbstractBackgroundDownloader
{
    Q_OBJECT

public:
    /// Loads the queue from @p database and starts its first waiting item.
    explicit QtBackgroundDownloader(DatabaseManager *database, QObject *parent = nullptr);

    void addDownload(BackgroundDownloadItem *item) override;
    void cancelDownload(BackgroundDownloadItem *item) override;
    void pauseDownload(BackgroundDownloadItem *item) override;
    void resumeDownload(BackgroundDownloadItem *item) override;

private Q_SLOTS:
    void downloadFinished(QIODevice *device, const QString &message);
    void downloadProgress(qint64 bytesRead, qint64 totalBytes);
    /// Stores what the answer tells of the current item's file: its validator and, unless stated, its size.
    void answerArrived();
    void downloadCanceled(QIODevice *device);
    void downloadNextFile();

private:
    /// Whether @p item is the one being downloaded (also while it is pausing).
    bool isCurrent(const BackgroundDownloadItem *item) const;
    /// Aborts the current download 10 ms from now, if @p item is still current then.
    void abortLater(BackgroundDownloadItem *item);
    /// Ends the current download: no current item, @p device deleted later, the next item started later.
    void endCurrent(QIODevice *device);
    /// The size the file of the current item must have; -1 while unknown.
    qint64 expectedSize() const;
    /// Gives @p item the validator of the bytes in its file; whether it changed.
    bool takeValidator(BackgroundDownloadItem *item);
    /// Gives @p item the size the download found (not -1), as the server's; whether it changed.
    bool takeSize(BackgroundDownloadItem *item, qint64 size);
    /**
     * Gives @p item, before it is queued, the next free name beside its
     * target when another item has that target, whose file may still be to
     * come: no two items download into one file.
     */
    void takeFreeTarget(BackgroundDownloadItem *item);
    /**
     * Gives the whole file of the current @p item its target's name, marked
     * as placed, or the next free one when the name is taken, even by the
     * item's own earlier download (the item's target then follows); the
     * reason for the user when it cannot, else empty.
     */
    QString placeWholeFile(BackgroundDownloadItem *item);

    HttpFileDownloader *m_downloader;
    QPointer<BackgroundDownloadItem> m_currentItem;
};
