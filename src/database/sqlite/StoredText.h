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

/// The most characters of a name (of a map, an overlay, a feature, a track, a waypoint) kept from a file from outside.
constexpr int maxNameLength = 4096;
/// The most characters of a description, a comment or another text kept from a file from outside.
constexpr int maxTextLength = 65536;

/**
 * @p text cut after @p maxLength characters, never between the two halves
 * of a surrogate pair. Texts of files from outside are cut before they are
 * stored, so that a file cannot make the database and the pages that list
 * its records carry megabytes of one name.
 */
QString cutText(const QString &text, int maxLength);

} // namespace sqlite
