/*
 * Resolves a tag key to one of four shared objects, then lets that object pick the matching value
 * out of a tag list; both lookups are linear scans.
 */
#include "MFTextKey.h"

#include <QtDebug>

const QSharedPointer<MFTextKey> MFTextKey::TEXT_KEY_ELEVATION(new MFTextKey(QStringLiteral("ele")));
const QSharedPointer<MFTextKey> MFTextKey::TEXT_KEY_HOUSENUMBER(new MFTextKey(QStringLiteral("addr:housenumber")));
const QSharedPointer<MFTextKey> MFTextKey::TEXT_KEY_NAME(new MFTextKey(QStringLiteral("name")));
const QSharedPointer<MFTextKey> MFTextKey::TEXT_KEY_REF(new MFTextKey(QStringLiteral("ref")));

MFTextKey::MFTextKey(const QString &key)
    : key(key)
{
}

QSharedPointer<MFTextKey> MFTextKey::getInstance(const QString &key)
{
    // The four statics must already be constructed, so this must not run from another file's
    // static initialiser, whose order relative to theirs is unspecified.
    for (const QSharedPointer<MFTextKey> &textKey :
         {TEXT_KEY_ELEVATION, TEXT_KEY_HOUSENUMBER, TEXT_KEY_NAME, TEXT_KEY_REF}) {
        if (textKey->key == key)
            return textKey;
    }
    qWarning().noquote() << QStringLiteral("invalid key: ") + key;
    return QSharedPointer<MFTextKey>();
}

QString MFTextKey::getValue(const QList<MFTag> &tags) const
{
    for (const MFTag &tag : tags) {
        if (tag.key == key)
            return tag.value;
    }
    return QString();
}
