#pragma once

#include "ProductInfoDownloader.h"

/**
 * The catalogue of overlays of the program's own server, asked for in the
 * interface language. Overlays are queued as
 * BackgroundDownloadItem::Type_Overlay into the overlays folder the settings
 * named when the catalogue was made. The list keeps the reply's order; names
 * are shown translated, every category as its own capitalised heading.
 */
class OverlayInfoDownloader : public ProductInfoDownloader
{
    Q_OBJECT

public:
    OverlayInfoDownloader(GlobalSettings *settings, AbstractBackgroundDownloader *backgroundDownloader,
                          QObject *parent = nullptr);

public Q_SLOTS:
    void downloadProductsList() override;
    void processDownloadedListInternal(const QByteArray &data) override;

private:
    /// A new item from the product object @p product of the reply.
    ProductInfoDownloadItem *readProduct(const QJsonObject &product) const;
};
