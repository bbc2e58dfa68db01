#ifndef MFTAG_H
#define MFTAG_H

#include <QString>

/**
 * A key/value pair of map data or of a render-theme rule, such as highway=primary.
 *
 * The default tag holds two null strings and is not valid; empty strings count
 * as present.
 */
class MFTag
{
public:
    MFTag() = default;
    MFTag(const QString &key, const QString &value);
    /**
     * Reads "key=value", split at the first "=" (the value may hold further "=").
     * A text without "=" becomes both key and value.
     */
    explicit MFTag(const QString &text);

    /** False only when both key and value are null strings. */
    bool isValid() const;
    /** "key: <key>, value: <value>". */
    QString toString() const;

    /** Same object, or case-sensitively equal keys and values. */
    bool equals(const MFTag &other) const;
    bool operator==(const MFTag &other) const { return equals(other); }
    bool operator!=(const MFTag &other) const { return !equals(other); }
    int hashCode() const;

    QString key;
    QString value;
};

uint qHash(const MFTag &tag);
uint qHash(const MFTag *tag);

#endif // MFTAG_H
