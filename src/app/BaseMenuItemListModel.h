#pragma once

#include "BaseMenuItem.h"

#include <QQmlObjectListModel.h>

/**
 * The entries of one menu, in row order. The roles are the entry properties
 * and the entry itself ("qtObject"); there is no display role and no lookup
 * by uid. Entries that arrive without a parent become the model's.
 */
class BaseMenuItemListModel : public QQmlObjectListModel<BaseMenuItem>
{
    Q_OBJECT
public:
    explicit BaseMenuItemListModel(QObject *parent = nullptr);
};
