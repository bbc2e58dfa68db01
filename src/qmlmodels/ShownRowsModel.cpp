#include "ShownRowsModel.h"

ShownRowsModel::ShownRowsModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A row whose shown role changes comes or goes at once.
    setDynamicSortFilter(true);
    connect(this, &QAbstractItemModel::rowsInserted, this, &ShownRowsModel::recount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ShownRowsModel::recount);
    connect(this, &QAbstractItemModel::modelReset, this, &ShownRowsModel::recount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ShownRowsModel::recount);
}

bool ShownRowsModel::set_source(QAbstractItemModel *source)
{
    if (sourceModel() == source)
        return false;
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    setSourceModel(source);
    if (source) {
        // Connected after the proxy's own connections: the rows are placed anew when these run.
        m_sourceConnections = {
            connect(source, &QAbstractItemModel::rowsInserted, this, &ShownRowsModel::renumber),
            connect(source, &QAbstractItemModel::rowsRemoved, this, &ShownRowsModel::renumber),
            connect(source, &QAbstractItemModel::rowsMoved, this, &ShownRowsModel::renumber),
            connect(source, &QAbstractItemModel::layoutChanged, this, &ShownRowsModel::renumber),
        };
    }
    findRoles();
    Q_EMIT sourceChanged();
    return true;
}

bool ShownRowsModel::set_shownRole(const QString &shownRole)
{
    if (m_shownRole == shownRole)
        return false;
    m_shownRole = shownRole;
    findRoles();
    Q_EMIT shownRoleChanged();
    return true;
}

void ShownRowsModel::findRoles()
{
    const QHash<int, QByteArray> roles = sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
    // The proxy looks at the rows anew when this role changes.
    setFilterRole(roles.key(m_shownRole.toUtf8(), -1));
    m_sourceRowRole = Qt::UserRole;
    for (auto role = roles.cbegin(); role != roles.cend(); ++role)
        m_sourceRowRole = qMax(m_sourceRowRole, role.key() + 1);
    invalidateFilter();
}

bool ShownRowsModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Without a role that tells, every row shows.
    if (filterRole() < 0)
        return true;
    return sourceModel()->index(sourceRow, 0, sourceParent).data(filterRole()).toBool();
}

int ShownRowsModel::rowOf(int sourceRow) const
{
    if (!sourceModel())
        return -1;
    return mapFromSource(sourceModel()->index(sourceRow, 0)).row();
}

QVariant ShownRowsModel::data(const QModelIndex &index, int role) const
{
    if (role == m_sourceRowRole && index.isValid())
        return mapToSource(index).row();
    return QSortFilterProxyModel::data(index, role);
}

QHash<int, QByteArray> ShownRowsModel::roleNames() const
{
    QHash<int, QByteArray> roles = QSortFilterProxyModel::roleNames();
    roles.insert(m_sourceRowRole, QByteArrayLiteral("sourceRow"));
    return roles;
}

void ShownRowsModel::renumber()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {m_sourceRowRole});
}

void ShownRowsModel::recount()
{
    if (m_count == rowCount())
        return;
    m_count = rowCount();
    Q_EMIT countChanged();
}
