#pragma once

#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

#include <QString>

#include <memory>
#include <utility>

/**
 * The insert and the update of one table for a batch of records: a record
 * whose row id is below 1 is inserted, any other updates its row. Each
 * statement is prepared on first use and run again for the next record.
 */
class RowWriter
{
public:
    /// @p updateSql takes the row id as its parameter @p idParameter.
    RowWriter(sqlite::SqliteDatabase &database, QString insertSql, QString updateSql,
              int idParameter)
        : m_database(database)
        , m_insertSql(std::move(insertSql))
        , m_updateSql(std::move(updateSql))
        , m_idParameter(idParameter)
    {
    }

    /// The statement for a record with row id @p id, ready for the caller to
    /// bind the values; for an update the id is bound already.
    sqlite::SqliteStatement &statementFor(qint64 id)
    {
        if (id < 1)
            return prepared(m_insert, m_insertSql);
        sqlite::SqliteStatement &update = prepared(m_update, m_updateSql);
        update.bindInt64(m_idParameter, id);
        return update;
    }

    /// Runs @p statement; returns the new row id after an insert, else @p id.
    qint64 run(sqlite::SqliteStatement &statement, qint64 id)
    {
        statement.execute();
        statement.reset();
        return id < 1 ? m_database.lastInsertRowId() : id;
    }

private:
    sqlite::SqliteStatement &prepared(std::unique_ptr<sqlite::SqliteStatement> &statement,
                                      const QString &sql)
    {
        if (!statement)
            statement = std::make_unique<sqlite::SqliteStatement>(m_database, sql);
        return *statement;
    }

    sqlite::SqliteDatabase &m_database;
    QString m_insertSql;
    QString m_updateSql;
    int m_idParameter;
    std::unique_ptr<sqlite::SqliteStatement> m_insert;
    std::unique_ptr<sqlite::SqliteStatement> m_update;
};
