/*
 * Hands a property change of one item to the model as the stored item and its signal index, which
 * only exists while a slot runs from a signal.
 */
#include "QQmlObjectListModelBase.h"

QQmlObjectListModelBase::QQmlObjectListModelBase(QObject *parent)
    : QAbstractListModel(parent)
{
}

QQmlObjectListModelItemWatcher::QQmlObjectListModelItemWatcher(QObject *item, QQmlObjectListModelBase *model)
    : QObject(model)
    , m_item(item)
    , m_model(model)
{
}

void QQmlObjectListModelItemWatcher::onItemPropertyChanged()
{
    m_model->itemPropertyChanged(m_item, senderSignalIndex());
}
