/*
 * Keeps the numbers of the source rows that show, in ascending order, and turns the source's
 * signals into inserts, removals and moves of that list. A new source or role name goes through
 * findRoles() to a full rebuild; after that the handlers patch the numbers in place. Every lookup
 * is a binary search, so each handler has to leave the numbers sorted and matching the source
 * before the next search. Removal takes two signals: rows leave the list before the source drops
 * them, and later rows are renumbered once it has.
 */
#include "ShownRowsModel.h"

#include <algorithm>

ShownRowsModel::ShownRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

bool ShownRowsModel::set_source(QAbstractItemModel *source)
{
    if (m_source == source)
        return false;
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_source = source;
    if (source) {
        // Only top-level rows are tracked; signals about children of a source row would carry row
        // numbers of another list.
        const auto noParent = [](const QModelIndex &parent) { return !parent.isValid(); };
        m_sourceConnections = {
            connect(source, &QAbstractItemModel::rowsInserted, this,
                    [this, noParent](const QModelIndex &parent, int first, int last) {
                        if (noParent(parent))
                            sourceRowsInserted(first, last);
                    }),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this, noParent](const QModelIndex &parent, int first, int last) {
                        if (noParent(parent))
                            sourceRowsAboutToBeRemoved(first, last);
                    }),
            connect(source, &QAbstractItemModel::rowsRemoved, this,
                    [this, noParent](const QModelIndex &parent, int first, int last) {
                        if (noParent(parent))
                            sourceRowsRemoved(first, last);
                    }),
            connect(source, &QAbstractItemModel::rowsMoved, this,
                    [this, noParent](const QModelIndex &parent, int first, int last, const QModelIndex &to, int row) {
                        if (noParent(parent) && noParent(to))
                            sourceRowsMoved(first, last, row);
                    }),
            connect(source, &QAbstractItemModel::dataChanged, this, &ShownRowsModel::sourceDataChanged),
            connect(source, &QAbstractItemModel::modelReset, this, &ShownRowsModel::rebuild),
            connect(source, &QAbstractItemModel::layoutChanged, this, &ShownRowsModel::rebuild),
            connect(source, &QObject::destroyed, this, [this] { set_source(nullptr); }),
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
    const QHash<int, QByteArray> roles = m_source ? m_source->roleNames() : QHash<int, QByteArray>();
    // An unset name and a name the source lacks both give -1, which shows every row.
    m_shownRoleId = m_shownRole.isEmpty() ? -1 : roles.key(m_shownRole.toUtf8(), -1);
    // The extra role takes the number after the source's highest, so it can't clash: with roles up
    // to Qt::UserRole + 4 it is Qt::UserRole + 5.
    m_sourceRowRole = Qt::UserRole;
    for (auto role = roles.cbegin(); role != roles.cend(); ++role)
        m_sourceRowRole = qMax(m_sourceRowRole, role.key() + 1);
    rebuild();
}

void ShownRowsModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    const int rows = m_source ? m_source->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        if (shows(row))
            m_rows.append(row);
    }
    endResetModel();
    recount();
}

bool ShownRowsModel::shows(int sourceRow) const
{
    // Without a role that tells, every row shows.
    return m_shownRoleId < 0 || m_source->index(sourceRow, 0).data(m_shownRoleId).toBool();
}

int ShownRowsModel::firstFrom(int sourceRow) const
{
    // The result is also the insert position for a hidden row. With rows {1, 4, 6}, asking for 4
    // gives 1, for 5 gives 2, and for 7 gives 3, the size, so callers must check the bound before
    // reading.
    return int(std::lower_bound(m_rows.cbegin(), m_rows.cend(), sourceRow) - m_rows.cbegin());
}

int ShownRowsModel::rowOf(int sourceRow) const
{
    const int row = firstFrom(sourceRow);
    return row < m_rows.size() && m_rows.at(row) == sourceRow ? row : -1;
}

int ShownRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ShownRowsModel::data(const QModelIndex &index, int role) const
{
    // Rejects foreign and out-of-range indexes before m_rows is read by position.
    if (!m_source || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int sourceRow = m_rows.at(index.row());
    if (role == m_sourceRowRole)
        return sourceRow;
    return m_source->index(sourceRow, 0).data(role);
}

QHash<int, QByteArray> ShownRowsModel::roleNames() const
{
    QHash<int, QByteArray> roles = m_source ? m_source->roleNames() : QHash<int, QByteArray>();
    roles.insert(m_sourceRowRole, QByteArrayLiteral("sourceRow"));
    return roles;
}

void ShownRowsModel::sourceRowsInserted(int first, int last)
{
    const int inserted = last - first + 1;
    // Found before the shift, while the numbers still describe the source without the new rows.
    // With {1, 4} and source rows 2 to 3 inserted, this is 1 and the 4 becomes 6; if row 3 shows,
    // the result is {1, 3, 6}.
    const int at = firstFrom(first);
    for (int row = at; row < m_rows.size(); ++row)
        m_rows[row] += inserted;
    QVector<int> shown;
    for (int row = first; row <= last; ++row) {
        if (shows(row))
            shown.append(row);
    }
    if (!shown.isEmpty()) {
        beginInsertRows(QModelIndex(), at, at + shown.size() - 1);
        // Opens a gap of placeholders in one step, then fills it, so the views get a single insert
        // for the whole block.
        m_rows.insert(at, shown.size(), 0);
        std::copy(shown.cbegin(), shown.cend(), m_rows.begin() + at);
        endInsertRows();
    }
    renumberFrom(at + shown.size());
    recount();
}

void ShownRowsModel::sourceRowsAboutToBeRemoved(int first, int last)
{
    const int from = firstFrom(first);
    // The search for last + 1 makes a half-open range; equal ends mean that only hidden rows go.
    const int to = firstFrom(last + 1);
    if (from == to)
        return;
    beginRemoveRows(QModelIndex(), from, to - 1);
    m_rows.remove(from, to - from);
    endRemoveRows();
}

void ShownRowsModel::sourceRowsRemoved(int first, int last)
{
    const int removed = last - first + 1;
    // The removed rows have already left the list, so this finds the first shown row behind them.
    // With {1, 6} and source rows 2 to 3 gone, the 6 becomes 4.
    const int at = firstFrom(first);
    for (int row = at; row < m_rows.size(); ++row)
        m_rows[row] -= removed;
    renumberFrom(at);
    recount();
}

void ShownRowsModel::sourceRowsMoved(int first, int last, int destination)
{
    const int moved = last - first + 1;
    // Where each row of the whole list went.
    const auto placeOf = [=](int row) {
        // The destination counts rows as they stood before the move. Moving rows 1 to 2 before row
        // 5 sends them to 3 and 4, while rows 3 and 4 step back to 1 and 2.
        if (row >= first && row <= last)
            return destination > last ? row + destination - last - 1 : row - (first - destination);
        if (destination > last && row > last && row < destination)
            return row - moved;
        if (destination < first && row >= destination && row < first)
            return row + moved;
        return row;
    };
    // All three positions must be taken before the renumbering, since the views expect the move in
    // terms of the old order.
    const int from = firstFrom(first);
    const int to = firstFrom(last + 1);
    const int before = firstFrom(destination);
    // Shown rows moved past other shown rows: the same move here; else only their places changed.
    const bool movesHere = from < to && before != from && before != to;
    if (movesHere)
        beginMoveRows(QModelIndex(), from, to - 1, QModelIndex(), before);
    for (int &row : m_rows)
        row = placeOf(row);
    // The new numbers still stand in the old order; sorting them carries out the announced move
    // and restores the order that firstFrom() needs.
    std::sort(m_rows.begin(), m_rows.end());
    if (movesHere)
        endMoveRows();
    renumberFrom(0);
}

void ShownRowsModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QVector<int> &roles)
{
    if (topLeft.parent().isValid())
        return;
    // An empty role list means that any role may have changed, so visibility is checked again then
    // too.
    if (m_shownRoleId >= 0 && (roles.isEmpty() || roles.contains(m_shownRoleId))) {
        for (int sourceRow = topLeft.row(); sourceRow <= bottomRight.row(); ++sourceRow) {
            // Searched anew for each source row, because an insert or removal in an earlier pass
            // shifts the positions behind it.
            const int row = firstFrom(sourceRow);
            const bool listed = row < m_rows.size() && m_rows.at(row) == sourceRow;
            if (shows(sourceRow) == listed)
                continue;
            if (listed) {
                beginRemoveRows(QModelIndex(), row, row);
                m_rows.remove(row);
                endRemoveRows();
            } else {
                beginInsertRows(QModelIndex(), row, row);
                m_rows.insert(row, sourceRow);
                endInsertRows();
            }
        }
        recount();
    }
    // Taken after the rows have come and gone, so the range covers just the rows that now show.
    // Role numbers pass unchanged, as data() uses the source's own.
    const int from = firstFrom(topLeft.row());
    const int to = firstFrom(bottomRight.row() + 1);
    if (from < to)
        Q_EMIT dataChanged(index(from, 0), index(to - 1, 0), roles);
}

void ShownRowsModel::renumberFrom(int from)
{
    if (from < m_rows.size())
        Q_EMIT dataChanged(index(from, 0), index(m_rows.size() - 1, 0), {m_sourceRowRole});
}

void ShownRowsModel::recount()
{
    // m_count holds the last announced number, whereas count() reads the list directly; comparing
    // them keeps the signal quiet when a change leaves the number alone.
    if (m_count == m_rows.size())
        return;
    m_count = m_rows.size();
    Q_EMIT countChanged();
}
