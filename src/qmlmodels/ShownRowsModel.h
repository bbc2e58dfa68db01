#pragma once

#include <QHash>
#include <QSortFilterProxyModel>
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
 * Each row also carries the role "sourceRow", its row in the whole list, in
 * which the list counts its selection. It follows the row as hidden rows
 * before it come and go. rowOf() gives the way back, for a view's current
 * row.
 */
class ShownRowsModel : public QSortFilterProxyModel
{
    Q_OBJECT
    /// The whole list.
    Q_PROPERTY(QAbstractItemModel *source READ sourceModel WRITE set_source NOTIFY sourceChanged)
    /// The name of the role whose value tells whether a row shows.
    Q_PROPERTY(QString shownRole READ shownRole WRITE set_shownRole NOTIFY shownRoleChanged)
    /// The number of shown rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ShownRowsModel(QObject *parent = nullptr);

    QString shownRole() const { return m_shownRole; }
    int count() const { return rowCount(); }

    /// The row that shows the row @p sourceRow of the whole list; -1 when that row is hidden or none.
    Q_INVOKABLE int rowOf(int sourceRow) const;

    bool set_source(QAbstractItemModel *source);
    bool set_shownRole(const QString &shownRole);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void sourceChanged();
    void shownRoleChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    /// Finds the roles by their names in the whole list's roles.
    void findRoles();
    /// Tells the views that the rows' places in the whole list may have changed.
    void renumber();
    /// Announces the number of rows when it changed.
    void recount();

    QString m_shownRole;
    int m_sourceRowRole = Qt::UserRole;
    int m_count = 0;
    // The whole list's announcements after which the rows' places are told anew.
    QVector<QMetaObject::Connection> m_sourceConnections;
};
