#pragma once

#include "BackgroundDownloadItem.h"
#include "ProductInfoDownloadItemModel.h"

#include <CancelableProcess.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class AbstractBackgroundDownloader;
class GlobalSettings;
class HttpFileDownloader;
class QIODevice;

/**
 * A catalogue of products (offline maps or overlays) of the program's own
 * server: fetches the list, answers searches and hands chosen products to the
 * download queue. The readers of each catalogue derive from it; they send the
 * list request, read the reply and fix the type and folder of the queued
 * files.
 *
 * A list request ends with exactly one closeProgressInfo(), after a message
 * when it failed or the reply could not be read. Replies longer than
 * CatalogueReply::MaxListBytes fail like a broken download.
 *
 * A product's file always goes into the catalogue's folder under a new name
 * made from its file name alone, and is queued with the size the catalogue
 * states, so that a short or swapped file fails in the queue. GUI thread only.
 */
class ProductInfoDownloader : public QObject, public CancelableProcess
{
    Q_OBJECT
    /// The products of the last list reply; a child of the catalogue.
    Q_PROPERTY(ProductInfoDownloadItemModel *remoteProductsList READ remoteProductsList
                   WRITE set_remoteProductsList NOTIFY remoteProductsListChanged)

public:
    /// A catalogue on @p settings and the queue @p backgroundDownloader (neither owned; both needed).
    ProductInfoDownloader(GlobalSettings *settings, AbstractBackgroundDownloader *backgroundDownloader,
                          QObject *parent = nullptr);

    ProductInfoDownloadItemModel *remoteProductsList() const { return m_remoteProductsList; }

    /**
     * Queues @p item's file, or queues its entry again when it has one of the
     * catalogue's type: a downloaded entry starts afresh, its file in use
     * until the new one renews it (AbstractBackgroundDownloader::
     * prepareDownloadAgain(); when its partial file cannot be deleted,
     * showMessage() says so and nothing else happens), any other continues.
     * A new entry gets the target `folder/NAME.SUFFIX` (NAME_0.SUFFIX … when
     * taken) from the file name's last path part. Either way the entry must
     * reach the size the catalogue states for the file now, or, when it
     * states none, the server's, and is named by the item's name, as the
     * messages about its file name it.
     */
    Q_INVOKABLE void downloadProduct(ProductInfoDownloadItem *item);
    /// Cancels @p item's queue entry, if any.
    Q_INVOKABLE void cancelDownloadProduct(ProductInfoDownloadItem *item);
    /// Cancels every entry of the queue, also those of no catalogue.
    Q_INVOKABLE void cancelDownloadProduct();
    /// Pauses @p item's queue entry, if any.
    Q_INVOKABLE void pauseDownloadProduct(ProductInfoDownloadItem *item);
    /// Pauses every entry of the queue.
    Q_INVOKABLE void pauseDownloadProduct();
    /**
     * Shows the items whose name, or else details, hold @p query (ignoring
     * case), without headings; the empty query shows every item under the
     * heading it was read with.
     */
    Q_INVOKABLE void searchName(const QString &query);

public Q_SLOTS:
    bool set_remoteProductsList(ProductInfoDownloadItemModel *remoteProductsList);
    /// Cancels the list request in flight; the queue is not touched.
    void cancelRequest() override;
    /// Empties the list and requests it anew from the server.
    virtual void downloadProductsList() = 0;
    /// Reads the list reply @p data into the list, then emits closeProgressInfo().
    virtual void processDownloadedListInternal(const QByteArray &data) = 0;

Q_SIGNALS:
    void remoteProductsListChanged(ProductInfoDownloadItemModel *remoteProductsList);
    /// The list request has ended, in any way.
    void closeProgressInfo();
    /// A message for the user under @p title.
    void showMessage(const QString &message, const QString &title);

protected:
    /**
     * Empties the list and requests it from the catalogue host: products of
     * the kind @p product, with the query items @p extraQuery.
     */
    void requestList(const QString &product, const QList<QPair<QString, QString>> &extraQuery = {});
    /**
     * The products of the reply @p data; false, with the message for an
     * unreadable reply sent, when it is no JSON document.
     */
    bool readReply(const QByteArray &data, QList<QJsonObject> *products);
    /// Sets @p item's address, file name and queue entry for the product file @p filename at @p url.
    void setProductFile(ProductInfoDownloadItem *item, const QString &url, const QString &filename) const;
    /// Sets @p item's headings and, with @p priority, its section priority.
    static void setSection(ProductInfoDownloadItem *item, const QString &section, int priority);
    /// Sets what both catalogues read alike: "co", "v", "d", "fs" and "zip_fs" of @p product.
    static void readCommonValues(ProductInfoDownloadItem *item, const QJsonObject &product);

    QPointer<GlobalSettings> m_settings;
    QPointer<AbstractBackgroundDownloader> m_backgroundDownloader;
    BackgroundDownloadItem::DownloadType m_productDownloadType = BackgroundDownloadItem::Type_Map;
    QString m_targetFolder;

private Q_SLOTS:
    void downloadFinished(QIODevice *device, const QString &message);
    void downloadCanceled(QIODevice *device);

private:
    /// The size the catalogue states for @p item's file; -1 when it states none.
    static qlonglong expectedSize(const ProductInfoDownloadItem *item);

    ProductInfoDownloadItemModel *m_remoteProductsList;
    HttpFileDownloader *m_listDownloader;
};
