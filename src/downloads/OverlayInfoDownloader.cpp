/*
 * Requests the "overlays" list and turns the reply into items of the remote products list.
 * downloadProductsList() sends the request; processDownloadedListInternal() takes the reply's
 * data, has readProduct() build one item per product object and appends it.
 */
#include "OverlayInfoDownloader.h"

#include "CatalogueReply.h"

#include <DefaultMapServers.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>


OverlayInfoDownloader::OverlayInfoDownloader(GlobalSettings *settings,
                                             AbstractBackgroundDownloader *backgroundDownloader,
                                             QObject *parent)
    : ProductInfoDownloader(settings, backgroundDownloader, parent)
{
    m_productDownloadType = BackgroundDownloadItem::Type_Overlay;
    m_targetFolder = settings->offlineOverlaysPath();
}

void OverlayInfoDownloader::downloadProductsList()
{
    requestList(QStringLiteral("overlays"),
                {{QStringLiteral("lang"), m_settings ? m_settings->preferedLanguage() : QString()}});
}

ProductInfoDownloadItem *OverlayInfoDownloader::readProduct(const QJsonObject &product) const
{
    using namespace CatalogueReply;
    auto *item = new ProductInfoDownloadItem;

    const QString category = shownText(product, QLatin1String("cat"));
    // Without a category the item keeps the section it was made with; with one, its own priority
    // is passed back unchanged.
    if (!category.isEmpty())
        setSection(item, capitalised(category), item->sectionPriority());
    const QString name = shownText(product, QLatin1String("pid"));
    // A name without a translation is shown as it came.
    item->update_name(GlobalLanguageHandler::getInstance()->categoryNameTranslations().value(name, name));
    // "fn" only has to be present; the address and the file name both come from "zip_fn". A
    // product lacking either key is still listed, but gets no file here.
    if (product.contains(QLatin1String("fn")) && product.contains(QLatin1String("zip_fn"))) {
        const QString filename = text(product, QLatin1String("zip_fn"));
        setProductFile(item,
                       DefaultMapServers::ownServer(DefaultMapServers::CatalogueHost)
                           + QStringLiteral("/downloads/overlays/") + filename,
                       filename);
    }
    readCommonValues(item, product);
    return item;
}

void OverlayInfoDownloader::processDownloadedListInternal(const QByteArray &data)
{
    QList<QJsonObject> products;
    if (readReply(data, &products)) {
        for (const QJsonObject &product : qAsConst(products)) {
            ProductInfoDownloadItem *item = readProduct(product);
            // The item has no parent, so without a list to take it, it must be deleted here.
            if (remoteProductsList())
                remoteProductsList()->append(item);
            else
                delete item;
        }
    }
    // Signalled for an unreadable reply too, so that the progress display does not stay open.
    Q_EMIT closeProgressInfo();
}
