#pragma once

#include <QString>

namespace sqlite {

/**
 * The escaped form in which the program's database files keep their texts:
 * every "'" becomes "\''", then every "%" becomes "\%\". Stored files rely on
 * it, the application database as well as overlay databases. Values are bound
 * as parameters either way; this is not an SQL escape.
 */
QString quoteQuotes(const QString &text);
/// The inverse of quoteQuotes(): "\''" becomes "'", then "\%\" becomes "%".
QString unquoteQuotes(const QString &text);

} // namespace sqlite
