/*
 * Fetches a product list over HTTP and turns chosen products into entries of the background queue.
 * requestList() empties the list and starts the fetch, whose end arrives in downloadFinished() or
 * downloadCanceled(); a successful reply goes on to the derived reader, which has readReply() and
 * the set and read helpers to fill items with. From then on a product and its queue entry are tied
 * by the item's ptrDownloadItem, and downloading, cancelling and pausing one product go through
 * that pointer.
 */
#include "ProductInfoDownloader.h"

#include "AbstractBackgroundDownloader.h"
#include "CatalogueReply.h"
#include "GlobalUtils.h"
#include "HttpFileDownloader.h"

#include <DefaultMapServers.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>

#include <QFileInfo>
#include <QIODevice>
#include <QUrl>
#include <QUrlQuery>

ProductInfoDownloader::ProductInfoDownloader(GlobalSettings *settings,
                                             AbstractBackgroundDownloader *backgroundDownloader,
                                             QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_backgroundDownloader(backgroundDownloader)
    , m_remoteProductsList(new ProductInfoDownloadItemModel(this))
    , m_listDownloader(new HttpFileDownloader(false, this))
{
    Q_ASSERT(settings && backgroundDownloader);
    m_listDownloader->setSizeLimit(CatalogueReply::MaxListBytes);
    connect(m_listDownloader, &HttpFileDownloader::downloadCanceled, this,
            &ProductInfoDownloader::downloadCanceled);
    connect(m_listDownloader, &HttpFileDownloader::downloadFinished, this,
            &ProductInfoDownloader::downloadFinished);
}

bool ProductInfoDownloader::set_remoteProductsList(ProductInfoDownloadItemModel *remoteProductsList)
{
    // The former model is not deleted: the one made by the constructor stays a child of this
    // object. A model from elsewhere must outlive its use here, as the member is a plain pointer.
    if (m_remoteProductsList == remoteProductsList)
        return false;
    m_remoteProductsList = remoteProductsList;
    Q_EMIT remoteProductsListChanged(m_remoteProductsList);
    return true;
}

void ProductInfoDownloader::cancelRequest()
{
    m_listDownloader->cancelDownload();
}

void ProductInfoDownloader::requestList(const QString &product,
                                        const QList<QPair<QString, QString>> &extraQuery)
{
    QUrl url(DefaultMapServers::ownServer(DefaultMapServers::CatalogueHost)
             + QStringLiteral("/iap/getProducts"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("product"), product);
    query.addQueryItem(QStringLiteral("s"), QStringLiteral("ombrelin"));
    // Values are percent-encoded first because QUrlQuery would leave a plus sign as it is: "a+b"
    // is sent as "a%2Bb". Keys are added unencoded, so they must be plain already.
    for (const auto &item : extraQuery)
        query.addQueryItem(item.first, QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    url.setQuery(query);
    // Emptied before the request, so a failed or cancelled one leaves an empty list, not the old
    // products.
    if (m_remoteProductsList)
        m_remoteProductsList->clear();
    m_listDownloader->startDownload(url);
}

void ProductInfoDownloader::downloadFinished(QIODevice *device, const QString &message)
{
    // An empty message means success. Only the failure branch closes the progress display itself,
    // as the reader does so after success.
    if (!message.isEmpty()) {
        Q_EMIT closeProgressInfo();
        Q_EMIT showMessage(message, GlobalLanguageHandler::getInstance()->errorTitle());
    } else {
        processDownloadedListInternal(*m_listDownloader->getPtrBuffer());
    }
    if (device)
        device->deleteLater();
    // Comes last because the reader works on a reference to this very buffer.
    m_listDownloader->clearBuffer();
}

void ProductInfoDownloader::downloadCanceled(QIODevice *device)
{
    if (device)
        device->deleteLater();
    Q_EMIT closeProgressInfo();
}

bool ProductInfoDownloader::readReply(const QByteArray &data, QList<QJsonObject> *products)
{
    // Too many entries count as a failure too, with a message of their own. The caller still has
    // to emit closeProgressInfo() after false.
    const CatalogueReply::Reading reading = CatalogueReply::readProducts(data, products);
    if (reading == CatalogueReply::Reading::Read)
        return true;
    Q_EMIT showMessage(reading == CatalogueReply::Reading::TooManyEntries
                           ? CatalogueReply::tooManyEntriesMessage()
                           : tr("Error parsing result from webserver. Please try again in a few minutes "
                                "and contact us if the problem persists."),
                       GlobalLanguageHandler::getInstance()->errorTitle());
    return false;
}

void ProductInfoDownloader::setProductFile(ProductInfoDownloadItem *item, const QString &url,
                                           const QString &filename) const
{
    item->update_url(url);
    item->update_filename(filename);
    // The entry is looked up by address alone, so a list fetched again can find entries queued
    // earlier.
    item->update_ptrDownloadItem(m_backgroundDownloader ? m_backgroundDownloader->getPtrDownloadItemForUrl(url)
                                                        : nullptr);
}

void ProductInfoDownloader::setSection(ProductInfoDownloadItem *item, const QString &section, int priority)
{
    item->update_section(section);
    item->update_sectionPriority(priority);
    // This copy survives a search, which blanks the section; searchName() restores the heading
    // from it.
    item->update_constSection(section);
}

void ProductInfoDownloader::readCommonValues(ProductInfoDownloadItem *item, const QJsonObject &product)
{
    using namespace CatalogueReply;
    item->update_website(webAddress(text(product, QLatin1String("co"))));
    item->update_version(shownText(product, QLatin1String("v")));
    item->update_time(localMidnight(text(product, QLatin1String("d"))));
    // Both sizes are kept because expectedSize() chooses between them by the file name when a
    // download is asked for.
    item->update_fileSize(size(product, QLatin1String("fs")));
    item->update_zipSize(size(product, QLatin1String("zip_fs")));
}

qlonglong ProductInfoDownloader::expectedSize(const ProductInfoDownloadItem *item)
{
    // With a file size of 900 and a zip size of 300, "lake.zip" gives 300 and "lake.map" gives
    // 900. A stated 0 becomes -1, since the queue would take 0 as a real size to check against,
    // while a negative one makes it use the server's.
    const qlonglong stated = item->filename().endsWith(QLatin1String(".zip")) ? item->zipSize() : item->fileSize();
    return stated > 0 ? stated : -1;
}

void ProductInfoDownloader::downloadProduct(ProductInfoDownloadItem *item)
{
    if (!item || !m_backgroundDownloader)
        return;
    BackgroundDownloadItem *entry = item->ptrDownloadItem();
    // An entry of another type may share the address but belongs to another kind of file, so it is
    // left alone and a new one is made.
    if (entry && entry->downloadType() == m_productDownloadType) {
        if (!AbstractBackgroundDownloader::prepareDownloadAgain(entry, expectedSize(item))) {
            Q_EMIT showMessage(tr("Cannot re-download file because it is opened."),
                               GlobalLanguageHandler::getInstance()->errorTitle());
            return;
        }
        // Named in messages as the catalogue names it now.
        entry->set_chosenName(item->name());
        m_backgroundDownloader->resumeDownload(entry);
        return;
    }
    // Tested only here, since an existing entry carries its own address.
    if (item->url().isEmpty())
        return;
    // The name comes from the reply: only its last path part is taken, and
    // getNextValidFilename() makes it a new file directly in the folder.
    const QFileInfo name(item->filename());
    // baseName() stops at the first dot and suffix() starts after the last: "sub/lake.v2.map"
    // yields "lake" and "map", thus lake.map, or lake_0.map when that is taken.
    const QString target = GlobalUtils::getNextValidFilename(m_targetFolder, name.baseName(), name.suffix());
    auto *created = new BackgroundDownloadItem(item->url(), target, expectedSize(item), 0,
                                               BackgroundDownloadItem::State_Idle, m_productDownloadType);
    created->set_chosenName(item->name());
    // Tied before queueing, because addDownload() can start the download at once and change the
    // entry's state before it returns.
    item->update_ptrDownloadItem(created);
    m_backgroundDownloader->addDownload(created);
}

void ProductInfoDownloader::cancelDownloadProduct(ProductInfoDownloadItem *item)
{
    // The entry must be tested for null here: cancelDownload() takes null as the whole queue, so a
    // product never queued would otherwise stop all the others.
    if (item && item->ptrDownloadItem() && m_backgroundDownloader)
        m_backgroundDownloader->cancelDownload(item->ptrDownloadItem());
}

void ProductInfoDownloader::cancelDownloadProduct()
{
    if (m_backgroundDownloader)
        m_backgroundDownloader->cancelDownload(nullptr);
}

void ProductInfoDownloader::pauseDownloadProduct(ProductInfoDownloadItem *item)
{
    // As with cancelling, a null entry must not get through, or the whole queue would pause.
    if (item && item->ptrDownloadItem() && m_backgroundDownloader)
        m_backgroundDownloader->pauseDownload(item->ptrDownloadItem());
}

void ProductInfoDownloader::pauseDownloadProduct()
{
    if (m_backgroundDownloader)
        m_backgroundDownloader->pauseDownload(nullptr);
}

void ProductInfoDownloader::searchName(const QString &query)
{
    if (!m_remoteProductsList)
        return;
    // A null list can be set from outside, hence the test above.
    const QList<ProductInfoDownloadItem *> items = m_remoteProductsList->toList();
    for (ProductInfoDownloadItem *item : items) {
        if (query.isEmpty()) {
            item->set_visible(true);
            item->update_section(item->constSection());
        } else {
            item->set_visible(item->name().contains(query, Qt::CaseInsensitive)
                              || item->details().contains(query, Qt::CaseInsensitive));
            // The heading is blanked for hidden items as well; constSection is untouched, so the
            // empty query can bring it back.
            item->update_section(QString());
        }
    }
}
