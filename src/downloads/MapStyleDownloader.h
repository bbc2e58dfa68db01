#pragma once

#include "MapStyleDownloadItemModel.h"

#include <CancelableProcess.h>

#include <QObject>
#include <QPointer>
#include <QString>

class HttpFileDownloader;
class QIODevice;
class WholeFile;

/**
 * The style catalogue of the program's own server and the download of one
 * render style archive into the styles folder, from the catalogue or from an
 * address the user typed. A style is not queued: it is downloaded at once
 * into a hidden temporary file there (WholeFile), which takes a new random
 * name ending in ".zip" once it has arrived whole; styleDownloaded() hands it
 * to the application for the import, with the name the user chose it by. A failed or cancelled archive leaves
 * nothing behind, nor does one cut short by the end of the program.
 *
 * Every request ends with closeProgressInfo() (after a message when it
 * failed), except a successful style download, whose progress the import
 * takes over. Only http and https addresses are downloaded, and the list
 * reply is read up to CatalogueReply::MaxListBytes. One request at a time;
 * GUI thread only. Nothing half-downloaded outlives the downloader.
 */
class MapStyleDownloader : public QObject, public CancelableProcess
{
    Q_OBJECT
    /// The styles of the last list reply; a child of the downloader.
    Q_PROPERTY(MapStyleDownloadItemModel *remoteStylesList READ remoteStylesList
                   WRITE set_remoteStylesList NOTIFY remoteStylesListChanged)

public:
    /// A downloader that writes style archives into @p folder.
    explicit MapStyleDownloader(const QString &folder, QObject *parent = nullptr);
    /// A style archive still downloading (its page closed, the program ends) is dropped and deleted.
    ~MapStyleDownloader() override;

    MapStyleDownloadItemModel *remoteStylesList() const { return m_remoteStylesList; }

    /// Empties the list and requests it anew from the server.
    Q_INVOKABLE void downloadStylesList();
    /// Downloads the style archive at @p url, which names it.
    Q_INVOKABLE void downloadStyle(const QString &url);
    /// Downloads the archive of @p style, named by its name; a style without address fails with the downloader's message.
    Q_INVOKABLE void downloadStyle(MapStyleDownloadItem *style);

public Q_SLOTS:
    bool set_remoteStylesList(MapStyleDownloadItemModel *remoteStylesList);
    /// Cancels the request in flight.
    void cancelRequest() override;
    /// Reads the list reply @p data into the list, then emits closeProgressInfo().
    void processDownloadedListInternal(const QByteArray &data);

Q_SIGNALS:
    void remoteStylesListChanged(MapStyleDownloadItemModel *remoteStylesList);
    /// The request has ended (but for a downloaded style, which is being imported).
    void closeProgressInfo();
    /**
     * The archive at the full path @p filename is ready for the import;
     * @p name is what the user chose: the catalogue entry's name or the
     * address typed (the file's own name is a random one); @p address is
     * where it came from.
     */
    void styleDownloaded(const QString &filename, const QString &name, const QString &address);
    /// A message for the user under @p title.
    void showMessage(const QString &message, const QString &title);

private Q_SLOTS:
    void downloadFinished(QIODevice *device, const QString &message);
    void downloadCanceled(QIODevice *device);

private:
    /// Downloads the style archive at @p url, chosen as @p name.
    void startStyleDownload(const QString &url, const QString &name);

    const QString m_folder;
    MapStyleDownloadItemModel *m_remoteStylesList;
    HttpFileDownloader *m_downloader;
    /// Whether the request in flight is a style archive (else the list).
    bool m_styleMode = false;
    /// The archive of the style download in flight, deleted with its device.
    QPointer<WholeFile> m_archive;
    /// What the user chose for the style download in flight.
    QString m_styleName;
    /// The address of the style download in flight.
    QString m_styleAddress;
};
