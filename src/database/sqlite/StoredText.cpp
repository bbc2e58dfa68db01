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

} // namespace sqlite
