#ifndef MFRULEBUILDER_H
#define MFRULEBUILDER_H

#include "MFClosed.h"
#include "MFClosedMatcher.h"
#include "MFElement.h"
#include "MFElementMatcher.h"

#include <QList>
#include <QSharedPointer>
#include <QStack>
#include <QString>

class MFRule;
class MFRuleMatcherCache;
class QXmlStreamReader;

/**
 * Reads one rule element of a render theme and builds its rule.
 *
 * Attributes: "e" (element kind), "k" and "v" (keys and values, split at
 * "|"), "cat", "closed", "zoom-min" (default 0) and "zoom-max" (default 255).
 * A "~" among the values makes a negative rule. Key and value matchers come
 * from the parse's matcher cache; element and closed tests that an open
 * ancestor rule already makes are dropped. Problems are reported as warnings
 * and the rule is built all the same.
 */
class MFRuleBuilder
{
public:
    /**
     * Reads the attributes of the element whose start tag @p reader stands on.
     *
     * @param ruleStack the open ancestor rules, outermost first; not owned
     * @param matcherCache the key and value matchers of this parse; not owned, not null
     */
    MFRuleBuilder(const QString &elementName, const QXmlStreamReader *reader,
                  const QStack<QSharedPointer<MFRule>> *ruleStack, MFRuleMatcherCache *matcherCache);

    /** An MFNegativeRule when the values held "~", otherwise an MFPositiveRule. Call once. */
    QSharedPointer<MFRule> build();

    /** The shared matcher for @p element; null, with a warning, for a value outside the enumeration. */
    static QSharedPointer<MFElementMatcher> getElementMatcher(MFElement::Element element);
    /** The shared matcher for @p closed; null, with a warning, for a value outside the enumeration. */
    static QSharedPointer<MFClosedMatcher> getClosedMatcher(MFClosed::Closed closed);

private:
    friend class MFRule;

    void extractValues(const QString &elementName, const QXmlStreamReader *reader);
    bool validate(const QString &elementName) const;

    QString cat;
    QSharedPointer<MFClosedMatcher> closedMatcher;
    QSharedPointer<MFElementMatcher> elementMatcher;
    int zoomMax = 255;
    int zoomMin = 0;
    QString closed;
    QString element;
    QList<QString> keyList;
    QString keys;
    const QStack<QSharedPointer<MFRule>> *ruleStack;
    QList<QString> valueList;
    QString values;
    MFRuleMatcherCache *matcherCache;
};

#endif // MFRULEBUILDER_H
