#include "sqlite/SqliteException.h"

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

} // namespace sqlite
