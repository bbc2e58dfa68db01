/*
 * Passes the parent on to the list template, which supplies the model's behaviour.
 */
#include "BaseMenuItemListModel.h"

BaseMenuItemListModel::BaseMenuItemListModel(QObject *parent)
    : QQmlObjectListModel<BaseMenuItem>(parent)
{
}
