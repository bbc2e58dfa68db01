/*
 * Passes the parent on; the base class does the list work.
 */
#include "BackgroundDownloadItemModel.h"

BackgroundDownloadItemModel::BackgroundDownloadItemModel(QObject *parent)
    : QQmlObjectListModel<BackgroundDownloadItem>(parent)
{
}
