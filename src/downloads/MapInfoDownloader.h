#pragma once

#include "ProductInfoDownloader.h"

/**
 * The catalogue of offline vector maps of the program's own server. Maps are
 * queued as BackgroundDownloadItem::Type_Map into the maps folder the
 * settings named when the catalogue was made.
 *
 * The list reply's region names ("pid" and the comma-separated parts of "k")
 * are shown translated; six continents of "cat" are ranked and get
 * translated headings, any other category its own capitalised heading after
 * them. The list is sorted by section and then by name.
 */
class MapInfoDownloader : public ProductInfoDownloader
{
    Q_OBJECT

public:
    MapInfoDownloader(GlobalSettings *settings, AbstractBackgroundDownloader *backgroundDownloader,
                      QObject *parent = nullptr);

public Q_SLOTS:
    void downloadProductsList() override;
    void processDownloadedListInternal(const QByteArray &data) override;

private:
    /// A new item from the product object @p product of the reply.
    ProductInfoDownloadItem *readProduct(const QJsonObject &product) const;
};
