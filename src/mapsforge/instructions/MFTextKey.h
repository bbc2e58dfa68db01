#ifndef MFTEXTKEY_H
#define MFTEXTKEY_H

#include "MFTag.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

/**
 * The tag whose value a caption or path text writes: one of "ele",
 * "addr:housenumber", "name" and "ref". Each key has one shared instance,
 * made at program start.
 */
class MFTextKey
{
public:
    static const QSharedPointer<MFTextKey> TEXT_KEY_ELEVATION;
    static const QSharedPointer<MFTextKey> TEXT_KEY_HOUSENUMBER;
    static const QSharedPointer<MFTextKey> TEXT_KEY_NAME;
    static const QSharedPointer<MFTextKey> TEXT_KEY_REF;

    explicit MFTextKey(const QString &key);

    /** The shared instance of @p key (case-sensitive); null, with a warning, for any other text. */
    static QSharedPointer<MFTextKey> getInstance(const QString &key);

    /** The value of the first of @p tags with this key; a null string when none has it. */
    QString getValue(const QList<MFTag> &tags) const;

private:
    QString key;
};

#endif // MFTEXTKEY_H
