/*
 * Builds a style item from its name and address, leaving the other properties to
 * MapStyleDownloader.
 */
#include "MapStyleDownloadItem.h"

MapStyleDownloadItem::MapStyleDownloadItem(const QString &name, const QString &url, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_url(url)
{
}
