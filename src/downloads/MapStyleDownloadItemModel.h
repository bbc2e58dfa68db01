#pragma once

#include "MapStyleDownloadItem.h"

#include <QQmlObjectListModel.h>

/**
 * The styles of the style catalogue as QML lists them, one row per item with
 * its properties as roles. It parents the items that arrive without a parent.
 */
class MapStyleDownloadItemModel : public QQmlObjectListModel<MapStyleDownloadItem>
{
    Q_OBJECT

public:
    explicit MapStyleDownloadItemModel(QObject *parent = nullptr);
};
