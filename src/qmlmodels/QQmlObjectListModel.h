#pragma once

#include "QQmlObjectListModelBase.h"

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QVariant>

/// A list model of QObject items of class @p T, shown to QML views.
///
/// Each row is one item. Role 256 "qtObject" holds the item itself and the
/// roles from 257 on are the properties of T's meta-object, one per
/// property and named after it (role 257 is always "objectName"). When an
/// item emits the notify signal of a property, the views are told that this
/// role of that row changed; a view's write of a role sets the property.
///
/// Ownership: the model becomes the parent of every item that arrives
/// without one and schedules such an item for deletion (deleteLater) when it
/// leaves the list. An item that arrives with a parent stays with it.
///
/// An item stands in the model at most once: adding an item that the model
/// already holds is refused.
///
/// The model takes no lock; an owner that shares it across threads brings
/// its own.
template <class T>
class QQmlObjectListModel : public QQmlObjectListModelBase
{
public:
    /// @param displayRole name of the item property shown under
    ///        Qt::DisplayRole; empty gives the model no display role.
    /// @param uidRole name of the item property that identifies an item for
    ///        get(const QString &); empty turns the lookup by uid off.
    explicit QQmlObjectListModel(QObject *parent = nullptr,
                                 const QByteArray &displayRole = QByteArray(),
                                 const QByteArray &uidRole = QByteArray());
    /// Items that die with the model (its children) tell it nothing more.
    ~QQmlObjectListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    int size() const override;
    int count() const override;
    bool isEmpty() const override;
    bool contains(QObject *item) const override;
    int indexOf(QObject *item) const override;
    int roleForName(const QByteArray &name) const override;
    void clear() override;
    void append(QObject *item) override;
    void prepend(QObject *item) override;
    void insert(int idx, QObject *item) override;
    void move(int idx, int pos) override;
    void remove(QObject *item) override;
    void remove(int idx) override;
    QObject *get(int idx) const override;
    QObject *get(const QString &uid) const override;
    QObject *getFirst() const override;
    QObject *getLast() const override;
    QVariantList toVarArray() const override;

    /// Adds @p item as the last row; a null item is ignored.
    void append(T *item);
    /// Adds @p item as the first row; a null item is ignored.
    void prepend(T *item);
    /// Inserts @p item at row @p idx (0 to count); other rows are ignored.
    void insert(int idx, T *item);
    /// Adds the entries of @p list at the end in one block of rows. Null
    /// entries become empty rows; items already held are left out.
    void append(const QList<T *> &list);
    /// Adds the non-null entries of @p list at the front in one block of
    /// rows, in list order; items already held are left out.
    void prepend(const QList<T *> &list);
    /// Removes the rows of the items of @p list (items not held are passed
    /// over): each block of adjacent rows at once, the last block first, and
    /// the new count told once at the end. Thousands of rows scattered over a
    /// long list go in one walk of it, without a search for each row, and a
    /// view, a filtered one too, follows block by block, keeping the rows
    /// that stay.
    void remove(const QList<T *> &list);

    /// The item at row @p idx, or null outside the rows.
    T *at(int idx) const;
    /// The rows in order.
    const QList<T *> &toList() const;

    /// The role whose value is the item itself.
    static int baseRole() { return Qt::UserRole; }

protected:
    void itemPropertyChanged(QObject *item, int signalIndex) override;

private:
    static const QModelIndex &noParent();
    static const QByteArray &emptyBA();
    static const QString &emptyStr();
    static const QSet<QByteArray> &roleNamesBlacklist();
    static const QByteArray &className();

    QByteArray roleName(int role) const;
    QList<T *> entriesNotHeld(const QList<T *> &list, bool keepNulls) const;
    void warnHeld(T *item) const;
    void attachItem(T *item);
    void detachItem(T *item);
    void rekeyUid(T *item);
    void forgetUid(T *item);
    void refreshCount();

    int cachedCount = 0;
    QByteArray uidRoleName;
    QByteArray displayRoleName;
    QMetaObject itemMetaObject;
    QMetaMethod handlerMethod;
    QHash<int, QByteArray> roles;
    QHash<int, int> signalIndexToRole;
    QList<T *> items;
    /// The watcher of each item held, which hands its notify signals over.
    QHash<T *, QQmlObjectListModelItemWatcher *> watchers;
    QHash<QString, T *> indexByUid;
};

// The class-wide values are function-local statics: C++ initialises them
// exactly once even when models of one class are built on several threads at
// the same time (lists inside objects created by thread-pool jobs).

template <class T>
const QModelIndex &QQmlObjectListModel<T>::noParent()
{
    static const QModelIndex index;
    return index;
}

template <class T>
const QByteArray &QQmlObjectListModel<T>::emptyBA()
{
    static const QByteArray name;
    return name;
}

template <class T>
const QString &QQmlObjectListModel<T>::emptyStr()
{
    static const QString key;
    return key;
}

template <class T>
const QSet<QByteArray> &QQmlObjectListModel<T>::roleNamesBlacklist()
{
    // Names that QML delegates already use for their own context.
    static const QSet<QByteArray> names{"id", "index", "class", "model", "modelData"};
    return names;
}

template <class T>
const QByteArray &QQmlObjectListModel<T>::className()
{
    static const QByteArray name =
        QByteArray("QQmlObjectListModel<") + T::staticMetaObject.className() + '>';
    return name;
}

template <class T>
QQmlObjectListModel<T>::QQmlObjectListModel(QObject *parent, const QByteArray &displayRole,
                                            const QByteArray &uidRole)
    : QQmlObjectListModelBase(parent)
    , uidRoleName(uidRole)
    , displayRoleName(displayRole)
    , itemMetaObject(T::staticMetaObject)
{
    const QMetaObject &watcherMeta = QQmlObjectListModelItemWatcher::staticMetaObject;
    handlerMethod = watcherMeta.method(watcherMeta.indexOfMethod("onItemPropertyChanged()"));

    if (!displayRoleName.isEmpty())
        roles.insert(Qt::DisplayRole, QByteArrayLiteral("display"));
    roles.insert(baseRole(), QByteArrayLiteral("qtObject"));

    // A blacklisted property keeps its number, so the roles of the
    // properties after it do not depend on the blacklist.
    int role = baseRole() + 1;
    for (int i = 0; i < itemMetaObject.propertyCount(); ++i, ++role) {
        const QMetaProperty property = itemMetaObject.property(i);
        const QByteArray name(property.name());
        if (roleNamesBlacklist().contains(name)) {
            qWarning() << "Can't have" << name << "as a role name in" << className().constData();
            continue;
        }
        roles.insert(role, name);
        if (property.hasNotifySignal())
            signalIndexToRole.insert(property.notifySignalIndex(), role);
    }
}

template <class T>
QQmlObjectListModel<T>::~QQmlObjectListModel()
{
    qDeleteAll(watchers);
}

template <class T>
int QQmlObjectListModel<T>::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: a view that walks the model as a tree must not
    // find the whole list again under every row.
    return parent.isValid() ? 0 : items.size();
}

template <class T>
QByteArray QQmlObjectListModel<T>::roleName(int role) const
{
    return role == Qt::DisplayRole ? displayRoleName : roles.value(role, emptyBA());
}

template <class T>
QVariant QQmlObjectListModel<T>::data(const QModelIndex &index, int role) const
{
    T *item = at(index.row());
    const QByteArray name = roleName(role);
    if (!item || name.isEmpty())
        return QVariant();
    if (role == baseRole())
        return QVariant::fromValue(static_cast<QObject *>(item));
    return item->property(name.constData());
}

template <class T>
bool QQmlObjectListModel<T>::setData(const QModelIndex &index, const QVariant &value, int role)
{
    T *item = at(index.row());
    const QByteArray name = roleName(role);
    if (role == baseRole() || !item || name.isEmpty())
        return false;
    // The views learn of the change through the property's notify signal.
    return item->setProperty(name.constData(), value);
}

template <class T>
QHash<int, QByteArray> QQmlObjectListModel<T>::roleNames() const
{
    return roles;
}

template <class T>
int QQmlObjectListModel<T>::size() const
{
    return cachedCount;
}

template <class T>
int QQmlObjectListModel<T>::count() const
{
    return cachedCount;
}

template <class T>
bool QQmlObjectListModel<T>::isEmpty() const
{
    return items.isEmpty();
}

template <class T>
bool QQmlObjectListModel<T>::contains(QObject *item) const
{
    return items.contains(qobject_cast<T *>(item));
}

template <class T>
int QQmlObjectListModel<T>::indexOf(QObject *item) const
{
    return items.indexOf(qobject_cast<T *>(item));
}

template <class T>
int QQmlObjectListModel<T>::roleForName(const QByteArray &name) const
{
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

template <class T>
void QQmlObjectListModel<T>::clear()
{
    if (items.isEmpty())
        return;
    beginRemoveRows(noParent(), 0, items.size() - 1);
    for (T *item : qAsConst(items))
        detachItem(item);
    items.clear();
    endRemoveRows();
    refreshCount();
}

template <class T>
void QQmlObjectListModel<T>::append(QObject *item)
{
    append(qobject_cast<T *>(item));
}

template <class T>
void QQmlObjectListModel<T>::prepend(QObject *item)
{
    prepend(qobject_cast<T *>(item));
}

template <class T>
void QQmlObjectListModel<T>::insert(int idx, QObject *item)
{
    insert(idx, qobject_cast<T *>(item));
}

template <class T>
void QQmlObjectListModel<T>::move(int idx, int pos)
{
    if (idx == pos)
        return;
    const int n = items.size();
    if (idx < 0 || idx >= n || pos < 0 || pos >= n) {
        qWarning() << className().constData() << "ignores a move from row" << idx << "to row" << pos
                   << "of" << n << "rows";
        return;
    }
    // Moving down, the destination counts the rows before the entry leaves.
    beginMoveRows(noParent(), idx, idx, noParent(), pos > idx ? pos + 1 : pos);
    items.move(idx, pos);
    endMoveRows();
}

template <class T>
void QQmlObjectListModel<T>::remove(QObject *item)
{
    if (T *typed = qobject_cast<T *>(item))
        remove(items.indexOf(typed));
}

template <class T>
void QQmlObjectListModel<T>::remove(int idx)
{
    if (idx < 0 || idx >= items.size())
        return;
    beginRemoveRows(noParent(), idx, idx);
    detachItem(items.takeAt(idx));
    endRemoveRows();
    refreshCount();
}

template <class T>
QObject *QQmlObjectListModel<T>::get(int idx) const
{
    return at(idx);
}

template <class T>
QObject *QQmlObjectListModel<T>::get(const QString &uid) const
{
    return indexByUid.value(uid, nullptr);
}

template <class T>
QObject *QQmlObjectListModel<T>::getFirst() const
{
    return items.isEmpty() ? nullptr : items.first();
}

template <class T>
QObject *QQmlObjectListModel<T>::getLast() const
{
    return items.isEmpty() ? nullptr : items.last();
}

template <class T>
QVariantList QQmlObjectListModel<T>::toVarArray() const
{
    QVariantList list;
    list.reserve(items.size());
    for (T *item : items)
        list.append(QVariant::fromValue(item));
    return list;
}

template <class T>
void QQmlObjectListModel<T>::append(T *item)
{
    insert(items.size(), item);
}

template <class T>
void QQmlObjectListModel<T>::prepend(T *item)
{
    insert(0, item);
}

template <class T>
void QQmlObjectListModel<T>::insert(int idx, T *item)
{
    if (!item)
        return;
    if (items.contains(item)) {
        warnHeld(item);
        return;
    }
    if (idx < 0 || idx > items.size()) {
        qWarning() << className().constData() << "ignores an insertion at row" << idx << "of"
                   << items.size() << "rows";
        return;
    }
    beginInsertRows(noParent(), idx, idx);
    items.insert(idx, item);
    attachItem(item);
    endInsertRows();
    refreshCount();
}

template <class T>
void QQmlObjectListModel<T>::append(const QList<T *> &list)
{
    const QList<T *> added = entriesNotHeld(list, true);
    if (added.isEmpty())
        return;
    const int first = items.size();
    beginInsertRows(noParent(), first, first + added.size() - 1);
    items.reserve(first + added.size());
    items.append(added);
    for (T *item : added)
        attachItem(item);
    endInsertRows();
    refreshCount();
}

template <class T>
void QQmlObjectListModel<T>::prepend(const QList<T *> &list)
{
    const QList<T *> added = entriesNotHeld(list, false);
    if (added.isEmpty())
        return;
    beginInsertRows(noParent(), 0, added.size() - 1);
    items = added + items;
    for (T *item : added)
        attachItem(item);
    endInsertRows();
    refreshCount();
}

template <class T>
void QQmlObjectListModel<T>::remove(const QList<T *> &list)
{
    const QSet<T *> gone(list.cbegin(), list.cend());
    for (int last = items.size() - 1; last >= 0; --last) {
        if (!items.at(last) || !gone.contains(items.at(last)))
            continue;
        int first = last;
        while (first > 0 && items.at(first - 1) && gone.contains(items.at(first - 1)))
            --first;
        beginRemoveRows(noParent(), first, last);
        for (int row = first; row <= last; ++row)
            detachItem(items.at(row));
        items.erase(items.begin() + first, items.begin() + last + 1);
        endRemoveRows();
        last = first;
    }
    refreshCount();
}

template <class T>
T *QQmlObjectListModel<T>::at(int idx) const
{
    return idx >= 0 && idx < items.size() ? items.at(idx) : nullptr;
}

template <class T>
const QList<T *> &QQmlObjectListModel<T>::toList() const
{
    return items;
}

template <class T>
void QQmlObjectListModel<T>::itemPropertyChanged(QObject *object, int signalIndex)
{
    T *item = static_cast<T *>(object);
    const int row = items.indexOf(item);
    const int role = signalIndexToRole.value(signalIndex, -1);
    if (row >= 0 && role >= 0) {
        const QModelIndex changed = index(row, 0, noParent());
        QVector<int> changedRoles{role};
        if (roles.value(role) == displayRoleName)
            changedRoles.append(Qt::DisplayRole);
        Q_EMIT dataChanged(changed, changed, changedRoles);
    }
    const QByteArray name = roles.value(role, emptyBA());
    if (item && !uidRoleName.isEmpty() && !name.isEmpty() && name == uidRoleName)
        rekeyUid(item);
}

template <class T>
QList<T *> QQmlObjectListModel<T>::entriesNotHeld(const QList<T *> &list, bool keepNulls) const
{
    // One row per item: removing a second row of the same item would detach
    // (and perhaps delete) it while the first row still shows it.
    QSet<T *> held(items.cbegin(), items.cend());
    QList<T *> result;
    result.reserve(list.size());
    for (T *item : list) {
        if (!item) {
            if (keepNulls)
                result.append(item);
        } else if (!held.contains(item)) {
            held.insert(item);
            result.append(item);
        } else {
            warnHeld(item);
        }
    }
    return result;
}

template <class T>
void QQmlObjectListModel<T>::warnHeld(T *item) const
{
    qWarning() << className().constData() << "refuses a second row for" << item;
}

template <class T>
void QQmlObjectListModel<T>::attachItem(T *item)
{
    if (!item)
        return;
    if (!item->parent())
        item->setParent(this);
    // An address freed and taken again by a new item keeps no old watcher.
    delete watchers.take(item);
    auto *watcher = new QQmlObjectListModelItemWatcher(item, this);
    watchers.insert(item, watcher);
    const QMetaObject *meta = item->metaObject();
    for (auto it = signalIndexToRole.cbegin(); it != signalIndexToRole.cend(); ++it)
        connect(item, meta->method(it.key()), watcher, handlerMethod);
    if (!uidRoleName.isEmpty())
        rekeyUid(item);
}

template <class T>
void QQmlObjectListModel<T>::detachItem(T *item)
{
    if (!item)
        return;
    disconnect(this, nullptr, item, nullptr);
    delete watchers.take(item);
    if (!uidRoleName.isEmpty())
        forgetUid(item);
    if (item->parent() == this)
        item->deleteLater();
}

template <class T>
void QQmlObjectListModel<T>::forgetUid(T *item)
{
    const QString key = indexByUid.key(item, emptyStr());
    if (!key.isEmpty())
        indexByUid.remove(key);
}

template <class T>
void QQmlObjectListModel<T>::rekeyUid(T *item)
{
    forgetUid(item);
    const QString uid = item->property(uidRoleName.constData()).toString();
    if (!uid.isEmpty())
        indexByUid.insert(uid, item);
}

template <class T>
void QQmlObjectListModel<T>::refreshCount()
{
    if (cachedCount == items.size())
        return;
    cachedCount = items.size();
    Q_EMIT countChanged();
}
