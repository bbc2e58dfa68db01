/*
 * Carries an SQLite failure's text through std::runtime_error as UTF-8, with the result code
 * beside it, and writes both to Qt's warning log.
 */
#include "sqlite/SqliteException.h"

#include <QDebug>

namespace sqlite {

SqliteException::SqliteException(const QString &message, int resultCode)
    : std::runtime_error(message.toStdString())
    , m_resultCode(resultCode)
{
}

QString SqliteException::message() const
{
    return QString::fromStdString(what());
}

int SqliteException::resultCode() const
{
    return m_resultCode;
}

void SqliteException::warn(const char *title, const char *file, int line) const
{
    // noquote() keeps Qt from quoting and escaping the message.
    qWarning().noquote() << title << message();
    qWarning().noquote() << "SQLite result code:" << m_resultCode;
    qWarning().noquote().nospace() << file << "," << line;
}

} // namespace sqlite
