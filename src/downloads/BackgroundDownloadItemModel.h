#pragma once

#include "BackgroundDownloadItem.h"

#include <QQmlObjectListModel.h>

/**
 * The download queue as QML shows it: one row per BackgroundDownloadItem in
 * queue order, with the item's properties as roles. It parents the items that
 * arrive without a parent and deletes them later when they leave.
 */
class BackgroundDownloadItemModel : public QQmlObjectListModel<BackgroundDownloadItem>
{
    Q_OBJECT

public:
    explicit BackgroundDownloadItemModel(QObject *parent = nullptr);
};
