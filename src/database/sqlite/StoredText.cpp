/*
 * Escapes and unescapes stored texts by ordered replacement, and shortens texts by UTF-16 units.
 */
#include "sqlite/StoredText.h"

namespace sqlite {

QString quoteQuotes(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("\\''"));
    quoted.replace(QLatin1String("%"), QLatin1String("\\%\\"));
    return quoted;
}

QString unquoteQuotes(const QString &text)
{
    QString unquoted = text;
    unquoted.replace(QLatin1String("\\''"), QLatin1String("'"));
    unquoted.replace(QLatin1String("\\%\\"), QLatin1String("%"));
    return unquoted;
}

QString cutText(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    // With "ab" and an emoji of two units, a cut at 3 would halve the pair, so 2 units stay.
    const bool splitsPair = maxLength > 0 && text.at(maxLength - 1).isHighSurrogate();
    return text.left(splitsPair ? maxLength - 1 : maxLength);
}

} // namespace sqlite
