#pragma once

#include "BackgroundDownloadItem.h"
#include "BackgroundDownloadItemModel.h"

#include <PendingWrites.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class DatabaseManager;

/**
 * The persistent download queue: every file download the user asked for, one
 * DOWNLOAD_QUEUE row each, downloaded one at a time in queue order and
 * continued from the bytes on disk after a pause or a restart.
 *
 * Each file is downloaded into a hidden partial file beside its target
 * (BackgroundDownloadItem::partialFilename()), which is continued after a
 * pause or a restart and takes the target's name only once it is whole; so a
 * name that looks finished never holds a part of a file.
 *
 * The constructor loads the queue and repairs what the last run left: an item
 * that was downloading waits again; a custom item (a map or overlay from a
 * URL the user gave) that is neither waiting nor paused has already been
 * dealt with and leaves the queue with its row. An item whose import had
 * stored the rows of a new edition of its library file, and was cut off
 * before the new file took that file's place, is finished then
 * (PendingFiles::finishRenewal()) and downloaded. Bytes that an earlier
 * version left under the target of an unfinished item, and a whole file
 * that the queue had placed there for an import the end of the program cut
 * off, move to its partial file, to be finished again. A partial file is
 * marked as the program's (PendingFiles::adopt()) once its download starts;
 * those in the maps, overlays and styles folders that no item continues
 * (their item has gone) are removed when they bear that mark, as are style
 * archives that were downloading (WholeFile::removeStale()). Any other
 * file there, hidden or not and named like a partial file or not, stays.
 *
 * Targets come from the database, which can be imported from elsewhere: the
 * queue writes and deletes only files inside the maps, overlays and styles
 * folders (see isTargetInDataFolders()); an item with another target fails.
 * Once an import has replaced the database, the rows of the items stored
 * before belong to the old content: they are no longer written or deleted
 * (items queued afterwards are stored in the new one).
 *
 * Implementations add, cancel, pause and resume items; for the last three a
 * null item means every item of the queue. downloadItemFinished() announces
 * each completed file for the application to import it, and importEnded()
 * ends the download: an item and its row say "downloaded" only once the
 * library holds what it brought. Until then the item stays downloading,
 * which no pause, cancellation or resumption changes, and a program that
 * ends meanwhile finishes it again at its next start (the whole file goes
 * back to the partial file, which the server then confirms). Everything
 * runs on the GUI thread.
 */
class AbstractBackgroundDownloader : public QObject
{
    Q_OBJECT
    /// The queue in queue order; a child of the downloader.
    Q_PROPERTY(BackgroundDownloadItemModel *downloads READ downloads NOTIFY downloadsChanged)

public:
    /// Loads and repairs the queue stored in @p database (not owned).
    explicit AbstractBackgroundDownloader(DatabaseManager *database, QObject *parent = nullptr);

    BackgroundDownloadItemModel *downloads() const { return m_downloads; }

    /// The live item queued for @p url (the latest one queued), or null.
    BackgroundDownloadItem *getPtrDownloadItemForUrl(const QString &url) const;

    /// Queues @p item (which the queue takes) and stores it; it waits for its turn.
    virtual void addDownload(BackgroundDownloadItem *item) = 0;
    /// Cancels @p item, or every waiting, paused and running item when null, and deletes their files.
    virtual void cancelDownload(BackgroundDownloadItem *item) = 0;
    /// Pauses @p item, or the running and every waiting item when null; the files stay.
    virtual void pauseDownload(BackgroundDownloadItem *item) = 0;
    /// Lets @p item, or every item not yet downloaded when null, wait for its turn again.
    virtual void resumeDownload(BackgroundDownloadItem *item) = 0;

    /**
     * Whether the queue may write and delete @p target: an absolute path that
     * is no folder and no symbolic link (a dangling one included), in the
     * maps, overlays or styles folder of the settings or below it.
     */
    static bool isTargetInDataFolders(const QString &target);

    /**
     * Readies @p item for another download through its existing entry. A
     * downloaded item starts from nothing: its bytes downloaded go to 0, and
     * its file stays where it is, in use by the library; the new one arrives
     * beside it under a free name, and the library renews the item's file
     * with it once the rows are stored (BackgroundDownloadItem::libraryFile()),
     * so that a download that fails, is cancelled, is refused by the
     * database or is cut off by the program's end loses nothing; an item
     * whose library file has gone from the library renews nothing. A partial file that was started for a size other than
     * @p statedSize is removed and started again too. An item in any other state
     * keeps its bytes on disk, to continue from them while the server still
     * has the same file. In every state the size the file must reach becomes
     * @p statedSize, the size a catalogue states now (-1: none, the server's
     * answer decides): the size of an earlier download is out of date once
     * the file changed on the server. False, with nothing changed, when the
     * partial file cannot be deleted (it is open elsewhere).
     */
    static bool prepareDownloadAgain(BackgroundDownloadItem *item, qlonglong statedSize);

    /**
     * Deletes the row of @p item (unless an import has replaced its database)
     * and removes it from the queue, which deletes it later; the application
     * does so with a custom item once its file has gone to its import.
     */
    void removeItem(BackgroundDownloadItem *item);

    /**
     * Leaves @p item failed for @p reason, and stored so: a download that
     * did not arrive, or one that arrived but whose import the library could
     * not take, so that no catalogue shows it as downloaded.
     */
    void fail(BackgroundDownloadItem *item, const QString &reason);

    /**
     * Ends the download of @p item, whose file downloadItemFinished()
     * announced: the library holds what it brought (@p failure empty) in
     * @p libraryFile, the item's library file from now on, and the item is
     * downloaded, in its row too; or its import failed for @p failure, and
     * the item fails (fail()), its library file as it was. A custom item
     * leaves the queue either way. Nothing for an item whose import was not
     * awaited.
     */
    void importEnded(BackgroundDownloadItem *item, const QString &failure, const QString &libraryFile = QString());
    /**
     * The library's last row of @p file has gone (its map or overlay was
     * deleted): no download again renews it from now on, so that a file that
     * takes its name later (a file of the user's, another import) stays as it
     * is, and the download comes as a file of its own.
     */
    void libraryFileDropped(const QString &file);
    /// Whether the file of @p item has been announced and its import has not ended yet.
    bool isAwaitingImport(const BackgroundDownloadItem *item) const;

Q_SIGNALS:
    /// Never emitted: the queue keeps its model.
    void downloadsChanged(BackgroundDownloadItemModel *downloads);
    /**
     * @p item has been downloaded completely: its file lies whole under its
     * target, placed and marked by the program (PendingFiles). The receiver
     * imports it and ends the download with importEnded().
     */
    void downloadItemFinished(BackgroundDownloadItem *item);

protected:
    /**
     * Writes the row of @p item, inserting it when it is not stored yet;
     * nothing for a row of a database that an import has replaced. The
     * write does not wait for the database: while another program holds it,
     * the row is written by a retry once the lock has ended, or with the
     * item's next change (PendingWrites).
     */
    void persist(BackgroundDownloadItem *item);
    /// Makes @p item the one getPtrDownloadItemForUrl() finds for its URL.
    void registerUrl(BackgroundDownloadItem *item);
    /// Announces the whole file of @p item (downloadItemFinished()), whose import importEnded() then ends.
    void announce(BackgroundDownloadItem *item);
    /**
     * Deletes the partial file of @p item and, @p withTarget, its target,
     * when they exist and the queue may touch them; a failure is logged as
     * @p warning followed by the path.
     */
    static void removeFiles(const BackgroundDownloadItem *item, bool withTarget, const char *warning);
    /**
     * Makes the partial file @p partial of a download that starts, when it
     * is not there yet, and marks it as the program's, work under way: the
     * mark by which a later start knows it as its own once no item
     * continues it. False when it cannot be made or marked.
     */
    static bool markPartialFile(const QString &partial);

private:
    /**
     * Moves the bytes of unfinished @p item that lie under its target to its
     * partial file: a part an earlier version wrote there, or the whole file
     * the queue placed for an import that the end of the program cut off,
     * which only an item @p interrupted while downloading can have; never
     * the item's library file, nor a file another import placed under the
     * name since.
     */
    static void takeBytesOffTarget(BackgroundDownloadItem *item, bool interrupted);
    /**
     * Finishes the renewal of the library file of unfinished @p item by its
     * whole file when the end of the program cut it after the rows were
     * stored, and makes the item downloaded; whether it did.
     */
    bool finishCutRenewal(BackgroundDownloadItem *item);
    /**
     * Removes the partial files in the download folders that no item
     * continues and that bear the program's mark; marks those items continue
     * as work under way.
     */
    void removeLeftovers() const;

    /// Whether the row of @p item, if it has one, lies in the database's current content.
    bool rowIsCurrent(const BackgroundDownloadItem *item) const;
    /// The write of persist(); whether the row is stored.
    bool storeRow(BackgroundDownloadItem *item);

    QPointer<DatabaseManager> m_database;
    /// The content generation of the database in which each stored item's row lies.
    QHash<const BackgroundDownloadItem *, int> m_rowGeneration;
    BackgroundDownloadItemModel *m_downloads;
    QHash<QString, QPointer<BackgroundDownloadItem>> m_urlIndex;
    /// The row writes the database refused while busy.
    PendingWrites m_rowWrites;
    /// The items whose file has been announced and whose import has not ended.
    QSet<const BackgroundDownloadItem *> m_awaitingImport;
};
