#pragma once

#include "BackgroundDownloadItemModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

class AbstractBackgroundDownloader;
class BackgroundDownloadItem;
class GlobalSettings;

/**
 * The download manager of the interface: puts files given by URL into the
 * download queue and downloads, cancels and pauses queue items again.
 *
 * A file goes into the folder of its type (custom maps into the maps folder,
 * custom overlays into the overlays folder, render styles into the styles
 * folder) as a new file directly in it, whatever the URL or the given name
 * hold. Instances come from the application core; QML holds them in
 * properties. GUI thread only.
 */
class QmlFileDownloaderHelper : public QObject
{
    Q_OBJECT
    /// The download queue, for the page's list; it never changes.
    Q_PROPERTY(BackgroundDownloadItemModel *ptrDownloadQueue READ ptrDownloadQueue
                   NOTIFY ptrDownloadQueueChanged)

public:
    /// A download manager on @p downloader's queue and @p settings' folders (neither owned).
    QmlFileDownloaderHelper(GlobalSettings *settings, AbstractBackgroundDownloader *downloader,
                            QObject *parent = nullptr);

    BackgroundDownloadItemModel *ptrDownloadQueue() const { return m_ptrDownloadQueue; }

    /**
     * Queues @p url as a new item of the BackgroundDownloadItem::DownloadType
     * @p type. The file is called @p filename, else by the URL's file name,
     * else by a random name; a name without suffix gets the type's (".map",
     * ".db", ".zip"). Its target is the first free name of that form in the
     * type's folder (name.map, name_0.map …), of which only the part before
     * the first dot and the part after the last dot are kept. A type without a
     * folder gets no target, and the item fails in the queue.
     */
    Q_INVOKABLE void downloadFile(const QString &url, const QString &filename, int type);
    /**
     * Queues @p item again. A downloaded item starts from scratch: its file is
     * deleted first (when that fails, showMessage() says so and nothing else
     * happens). Any other item continues from the bytes in its file. The file
     * is checked against the size the server answers now, not the size of an
     * earlier download.
     */
    Q_INVOKABLE void downloadItem(BackgroundDownloadItem *item);
    /// Cancels @p item, or every item of the queue when null.
    Q_INVOKABLE void cancelDownloadItem(BackgroundDownloadItem *item = nullptr);
    /// Pauses @p item, or every item of the queue when null.
    Q_INVOKABLE void pauseDownloadItem(BackgroundDownloadItem *item = nullptr);

Q_SIGNALS:
    /// Never emitted: the queue does not change.
    void ptrDownloadQueueChanged(BackgroundDownloadItemModel *ptrDownloadQueue);
    /// For the page, which hides its progress indicator on it; this object never emits it.
    void closeProgressInfo();
    /// A message for the user under @p title.
    void showMessage(const QString &message, const QString &title);

private:
    /// The folder of files of @p type; empty for a type without one.
    QString folderFor(int type) const;

    QPointer<GlobalSettings> m_settings;
    QPointer<AbstractBackgroundDownloader> m_downloader;
    QPointer<BackgroundDownloadItemModel> m_ptrDownloadQueue;
};
