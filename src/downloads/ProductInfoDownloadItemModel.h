#pragma once

#include "ProductInfoDownloadItem.h"

#include <QQmlObjectListModel.h>

/**
 * The products of a catalogue as QML lists them, one row per item with its
 * properties as roles. It parents the items that arrive without a parent.
 */
class ProductInfoDownloadItemModel : public QQmlObjectListModel<ProductInfoDownloadItem>
{
    Q_OBJECT

public:
    explicit ProductInfoDownloadItemModel(QObject *parent = nullptr);
};
