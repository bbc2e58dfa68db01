#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>

/// The QML face of every object list model.
///
/// QML sees a list of QObject items through this meta-object: the read-only
/// property `count`, its signal `countChanged()` and the slots below, which
/// QQmlObjectListModel<T> implements for one item class. Keeping the
/// meta-object here lets a class template, which cannot carry Q_OBJECT,
/// serve QML.
class QQmlObjectListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit QQmlObjectListModelBase(QObject *parent = nullptr);

Q_SIGNALS:
    /// Emitted once after an operation that changed the number of rows,
    /// after the views have been told of the rows.
    void countChanged();

public Q_SLOTS:
    /// Number of rows.
    virtual int size() const = 0;
    /// Number of rows; the value of the property `count`.
    virtual int count() const = 0;
    /// Whether the model has no rows.
    virtual bool isEmpty() const = 0;
    /// Whether @p item stands in a row of the model.
    virtual bool contains(QObject *item) const = 0;
    /// First row holding @p item, or -1.
    virtual int indexOf(QObject *item) const = 0;
    /// Role number of the role called @p name, or -1.
    virtual int roleForName(const QByteArray &name) const = 0;
    /// Removes every row.
    virtual void clear() = 0;
    /// Adds @p item as the last row.
    virtual void append(QObject *item) = 0;
    /// Adds @p item as the first row.
    virtual void prepend(QObject *item) = 0;
    /// Inserts @p item at row @p idx, which lies between 0 and count.
    virtual void insert(int idx, QObject *item) = 0;
    /// Moves the entry at row @p idx to row @p pos.
    virtual void move(int idx, int pos) = 0;
    /// Removes the first row holding @p item.
    virtual void remove(QObject *item) = 0;
    /// Removes row @p idx.
    virtual void remove(int idx) = 0;
    /// Item at row @p idx, or null.
    virtual QObject *get(int idx) const = 0;
    /// Item whose uid property reads @p uid, or null.
    virtual QObject *get(const QString &uid) const = 0;
    /// Item of the first row, or null.
    virtual QObject *getFirst() const = 0;
    /// Item of the last row, or null.
    virtual QObject *getLast() const = 0;
    /// The rows as a list of variants holding the items.
    virtual QVariantList toVarArray() const = 0;

protected:
    /// The property of @p item whose notify signal has the index @p signalIndex changed.
    virtual void itemPropertyChanged(QObject *item, int signalIndex) = 0;

    friend class QQmlObjectListModelItemWatcher;
};

/**
 * Hands the notify signals of one item's properties to its model, together
 * with the item. The model learns the item without QObject::sender(), which
 * looks through every connection into its receiver: a model that received
 * the signals of thousands of items itself would pay for the whole list on
 * every notification, and closing a track of 5,000 waypoints would take
 * many seconds. A child of the model, so that it moves to the model's thread.
 */
class QQmlObjectListModelItemWatcher : public QObject
{
    Q_OBJECT

public:
    QQmlObjectListModelItemWatcher(QObject *item, QQmlObjectListModelBase *model);

public Q_SLOTS:
    /// Receives the notify signals of the item's properties.
    void onItemPropertyChanged();

private:
    QObject *const m_item;
    QQmlObjectListModelBase *const m_model;
};
