/*
 * Constructs the style list on QQmlObjectListModel, which supplies its behaviour.
 */
#include "MapStyleDownloadItemModel.h"

MapStyleDownloadItemModel::MapStyleDownloadItemModel(QObject *parent)
    : QQmlObjectListModel<MapStyleDownloadItem>(parent)
{
}
