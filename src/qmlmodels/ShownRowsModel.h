#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVector>

/**
 * The rows of a list model that a filter leaves shown: those whose role
 * `shownRole` (an item property such as "visible") reads true, following the
 * items as they change.
 *
 * A filter may hide all but a few rows of a long list: thousands of
 * waypoints, one of them shown. A view that made a row of no height for each
 * hidden item would make all of them before it shows anything, and the
 * window would stand still for as long; a view of this model makes rows for
 * the shown items only.
 *
 * Each change of the whole list reaches the views as the same change of the
 * shown rows: a row inserted, removed or moved (the list sorts itself by
 * moves) is inserted, removed or moved here, so that a view keeps its other
 * rows, where they are, with an open menu of theirs. Only a reset or a new
 * layout of the whole list resets the shown rows.
 *
 * Each row also carries the role "sourceRow", its row in the whole list, in
 * which the list counts its selection. It follows the row as hidden rows
 * before it come and go. rowOf() gives the way back, for a view's current
 * row.
 */
class ShownRowsModel : public QAbstractListModel
{
    Q_OBJECT
    /// The whole list.
    Q_PROPERTY(QAbstractItemModel *source READ source WRITE set_source NOTIFY sourceChanged)
    /// The name of the role whose value tells whether a row shows.
    Q_PROPERTY(QString shownRole READ shownRole WRITE set_shownRole NOTIFY shownRoleChanged)
    /// The number of shown rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ShownRowsModel(QObject *parent = nullptr);

    QAbstractItemModel *source() const { return m_source; }
    QString shownRole() const { return m_shownRole; }
    int count() const { return m_rows.size(); }

    /// The row that shows the row @p sourceRow of the whole list; -1 when that row is hidden or none.
    Q_INVOKABLE int rowOf(int sourceRow) const;

    bool set_source(QAbstractItemModel *source);
    bool set_shownRole(const QString &shownRole);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void sourceChanged();
    void shownRoleChanged();
    void countChanged();

private:
    /// Whether the row @p sourceRow of the whole list shows.
    bool shows(int sourceRow) const;
    /// The first shown row whose row in the whole list is @p sourceRow or after it.
    int firstFrom(int sourceRow) const;
    /// Finds the roles by their names in the whole list's roles, and the shown rows anew.
    void findRoles();
    /// Finds the shown rows anew, as a reset.
    void rebuild();

    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceRowsMoved(int first, int last, int destination);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);

    /// Tells the views that the rows from @p from on have a new place in the whole list.
    void renumberFrom(int from);
    /// Announces the number of rows when it changed.
    void recount();

    QPointer<QAbstractItemModel> m_source;
    QString m_shownRole;
    /// The role that tells whether a row shows; -1: every row shows.
    int m_shownRoleId = -1;
    int m_sourceRowRole = Qt::UserRole;
    /// The rows of the whole list that show, in its order.
    QVector<int> m_rows;
    int m_count = 0;
    QVector<QMetaObject::Connection> m_sourceConnections;
};
