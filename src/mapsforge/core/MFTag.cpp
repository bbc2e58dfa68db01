/*
 * Builds tags from a pair or from one text and gives them value equality with a matching hash, so
 * that they can serve as keys in Qt's hash containers.
 */
#include "MFTag.h"

#include "MFUtils.h"

MFTag::MFTag(const QString &key, const QString &value)
    : key(key)
    , value(value)
{
}

MFTag::MFTag(const QString &text)
{
    const int separator = text.indexOf(QLatin1Char('='));
    if (separator < 0) {
        key = text;
        value = text;
    } else {
        key = text.left(separator);
        value = text.mid(separator + 1);
    }
}

bool MFTag::isValid() const
{
    return !key.isNull() || !value.isNull();
}

QString MFTag::toString() const
{
    return QStringLiteral("key: %1, value: %2").arg(key, value);
}

bool MFTag::equals(const MFTag &other) const
{
    return this == &other || (key == other.key && value == other.value);
}

int MFTag::hashCode() const
{
    // Qt compares null and empty strings as equal and hashString() gives 0 for both, so equal tags
    // hash alike even where isValid() differs.
    int result = 1;
    result = MFUtils::hashStep(result, MFUtils::hashString(key));
    result = MFUtils::hashStep(result, MFUtils::hashString(value));
    return result;
}

uint qHash(const MFTag &tag)
{
    return uint(tag.hashCode());
}

uint qHash(const MFTag *tag)
{
    return uint(tag->hashCode());
}
