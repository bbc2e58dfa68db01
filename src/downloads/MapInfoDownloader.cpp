/*
 * Turns the server's map list into sorted catalogue items. downloadProductsList() requests the
 * list, and processDownloadedListInternal() takes the reply's bytes, has them parsed, builds one
 * item per product with readProduct(), sorts the batch and appends it to the remote list. A ranked
 * table decides section headings and their order, and region names pass through the language
 * handler's translations. Whatever the reply holds, the progress display is told to close at the
 * end.
 */
#include "MapInfoDownloader.h"

#include "CatalogueReply.h"

#include <DefaultMapServers.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <ShownText.h>


#include <algorithm>

namespace {

// Pairs a "cat" value as the reply spells it with its untranslated heading. A row's position in
// the table becomes its section priority, so inserting or moving a row renumbers those after it.
struct RankedCategory
{
    const char *category;
    const char *heading;
};

// The ranked values of "cat", in priority order.
const RankedCategory rankedCategories[] = {
    {"group", QT_TRANSLATE_NOOP("MapInfoDownloader", "Grouped Regions")},
    {"europe", QT_TRANSLATE_NOOP("MapInfoDownloader", "Europe")},
    {"samerica", QT_TRANSLATE_NOOP("MapInfoDownloader", "South America")},
    {"asia", QT_TRANSLATE_NOOP("MapInfoDownloader", "Asia")},
    {"canada", QT_TRANSLATE_NOOP("MapInfoDownloader", "Canada")},
    {"usa", QT_TRANSLATE_NOOP("MapInfoDownloader", "USA")},
};

// Falls back to the name itself when there is no translation, so an unknown region still shows
// under the server's spelling.
QString regionName(const QString &name)
{
    return GlobalLanguageHandler::getInstance()->regionNameTranslations().value(name, name);
}

} // namespace

MapInfoDownloader::MapInfoDownloader(GlobalSettings *settings,
                                     AbstractBackgroundDownloader *backgroundDownloader, QObject *parent)
    : ProductInfoDownloader(settings, backgroundDownloader, parent)
{
    m_productDownloadType = BackgroundDownloadItem::Type_Map;
    m_targetFolder = settings->offlineMapsPath();
}

void MapInfoDownloader::downloadProductsList()
{
    requestList(QStringLiteral("mapsforge"));
}

ProductInfoDownloadItem *MapInfoDownloader::readProduct(const QJsonObject &product) const
{
    using namespace CatalogueReply;
    auto *item = new ProductInfoDownloadItem;

    const QString category = shownText(product, QLatin1String("cat"));
    if (!category.isEmpty()) {
        const auto ranked = std::find_if(std::begin(rankedCategories), std::end(rankedCategories),
                                         [&](const RankedCategory &entry) {
                                             return category == QLatin1String(entry.category);
                                         });
        // The distance from the table's start is the priority: "europe" gives 1, "usa" gives 5.
        // tr() is applied here because the table holds only marked source text, and its context
        // has to stay this class's name for the lookup to match. An unranked category keeps the
        // priority the new item came with.
        if (ranked != std::end(rankedCategories))
            setSection(item, tr(ranked->heading), int(ranked - std::begin(rankedCategories)));
        else
            setSection(item, capitalised(category), item->sectionPriority());
    }
    item->update_name(regionName(shownText(product, QLatin1String("pid"))));

    if (product.contains(QLatin1String("k"))) {
        // Cut once before the split, which bounds the names to translate, and again as a finished
        // sentence, since translations and separators can lengthen it. Without translations "x,y"
        // becomes "Vector map of: x, y."
        QStringList regions =
            ShownText::cut(text(product, QLatin1String("k")), ShownText::DescriptionLength).split(QLatin1Char(','));
        for (QString &region : regions)
            region = regionName(region);
        item->update_details(ShownText::cut(tr("Vector map of: %1.").arg(regions.join(QStringLiteral(", "))),
                                            ShownText::DescriptionLength));
    }
    if (product.contains(QLatin1String("fn"))) {
        const QString filename = text(product, QLatin1String("fn"));
        setProductFile(item,
                       DefaultMapServers::ownServer(DefaultMapServers::DownloadHost)
                           + QStringLiteral("/maps/mapsforge/") + filename,
                       filename);
    }
    if (product.contains(QLatin1String("img"))) {
        // The code is lowercased to form the image's file name: "DE" asks for
        // "/images/flags/de.png".
        item->update_imageUrl(DefaultMapServers::ownServer(DefaultMapServers::CatalogueHost)
                              + QStringLiteral("/images/flags/")
                              + text(product, QLatin1String("img")).toLower() + QStringLiteral(".png"));
    }
    readCommonValues(item, product);
    return item;
}

void MapInfoDownloader::processDownloadedListInternal(const QByteArray &data)
{
    QList<QJsonObject> products;
    if (readReply(data, &products)) {
        QList<ProductInfoDownloadItem *> items;
        items.reserve(products.size());
        for (const QJsonObject &product : qAsConst(products))
            items.append(readProduct(product));
        std::sort(items.begin(), items.end(), &ProductInfoDownloadItem::compare_group_name_asc);
        // The new items are held only by this local list until the remote list takes them, so
        // without a remote list they are deleted here.
        if (remoteProductsList())
            remoteProductsList()->append(items);
        else
            qDeleteAll(items);
    }
    Q_EMIT closeProgressInfo();
}
