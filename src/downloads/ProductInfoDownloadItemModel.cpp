/*
 * Hands the parent to the list model, which does the rest.
 */
#include "ProductInfoDownloadItemModel.h"

ProductInfoDownloadItemModel::ProductInfoDownloadItemModel(QObject *parent)
    : QQmlObjectListModel<ProductInfoDownloadItem>(parent)
{
}
