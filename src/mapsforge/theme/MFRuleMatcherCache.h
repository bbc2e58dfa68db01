#ifndef MFRULEMATCHERCACHE_H
#define MFRULEMATCHERCACHE_H

#include "MFAttributeMatcher.h"

#include <QHash>
#include <QString>

/**
 * The key and value matchers made during one theme parse, so that every rule
 * of the parse with an equal key list (or value list) shares one matcher.
 *
 * One cache belongs to one parse, and so to one thread; the matchers it hands
 * out live on in the rules after the cache is gone.
 */
class MFRuleMatcherCache
{
public:
    /**
     * The any-matcher when the first key is "*"; otherwise the key matcher of
     * this parse for the same keys in the same order, made on first request.
     */
    QSharedPointer<MFAttributeMatcher> getKeyMatcher(const QList<QString> &keys);
    /** As getKeyMatcher(), for values. */
    QSharedPointer<MFAttributeMatcher> getValueMatcher(const QList<QString> &values);

private:
    template<typename Matcher>
    static QSharedPointer<MFAttributeMatcher>
    getMatcher(QHash<QList<QString>, QSharedPointer<MFAttributeMatcher>> &matchers, const QList<QString> &list);

    QHash<QList<QString>, QSharedPointer<MFAttributeMatcher>> keyMatchers;
    QHash<QList<QString>, QSharedPointer<MFAttributeMatcher>> valueMatchers;
};

#endif // MFRULEMATCHERCACHE_H
