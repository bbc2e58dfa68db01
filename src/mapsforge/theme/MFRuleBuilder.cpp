/*
 * Turns the attributes of one rule element into matchers and then into a rule. The constructor
 * does the reading: extractValues() fills the text fields, reports problems through validate(),
 * splits the lists and settles the element and closed matchers against the ancestors. build() then
 * decides from the value list between a negative and a positive rule, and obtains the attribute
 * matchers for it. The ancestor stack and the matcher cache are borrowed, so both must outlive the
 * builder.
 */
#include "MFRuleBuilder.h"

#include "MFAnyMatcher.h"
#include "MFClosedWayMatcher.h"
#include "MFElementNodeMatcher.h"
#include "MFElementWayMatcher.h"
#include "MFLinearWayMatcher.h"
#include "MFNegativeMatcher.h"
#include "MFNegativeRule.h"
#include "MFPositiveRule.h"
#include "MFRuleMatcherCache.h"
#include "MFRuleOptimizer.h"
#include "MFXmlUtils.h"

#include <QDebug>
#include <QXmlStreamReader>

namespace {

const QLatin1String ZOOM_MIN("zoom-min");
const QLatin1String ZOOM_MAX("zoom-max");
const QLatin1String NEGATION("~");

} // namespace

MFRuleBuilder::MFRuleBuilder(const QString &elementName, const QXmlStreamReader *reader,
                             const QStack<QSharedPointer<MFRule>> *ruleStack, MFRuleMatcherCache *matcherCache)
    : ruleStack(ruleStack)
    , matcherCache(matcherCache)
{
    // Needs ruleStack already set, because the element and closed matchers are optimized against
    // it.
    extractValues(elementName, reader);
}

void MFRuleBuilder::extractValues(const QString &elementName, const QXmlStreamReader *reader)
{
    const QXmlStreamAttributes attributes = reader->attributes();
    for (int i = 0; i < attributes.size(); ++i) {
        const QString name = attributes.at(i).name().toString();
        const QString value = attributes.at(i).value().toString();
        if (name == QLatin1String("e"))
            element = value;
        else if (name == QLatin1String("k"))
            keys = value;
        else if (name == QLatin1String("v"))
            values = value;
        else if (name == QLatin1String("cat"))
            cat = value;
        else if (name == QLatin1String("closed"))
            closed = value;
        else if (name == ZOOM_MIN)
            zoomMin = MFXmlUtils::parseNonNegativeByte(name, value);
        else if (name == ZOOM_MAX)
            zoomMax = MFXmlUtils::parseNonNegativeByte(name, value);
        else
            MFXmlUtils::createXmlPullParserException(elementName, name, value, i);
    }

    validate(elementName);

    // Empty parts are kept, so "a||b" gives three entries, and an absent attribute gives a list
    // with one empty string rather than an empty list.
    keyList = keys.split(QLatin1Char('|'));
    valueList = values.split(QLatin1Char('|'));

    // Without an "e" the rule has no element test and accepts nothing; the
    // missing attribute has been reported.
    if (!element.isNull())
        elementMatcher = getElementMatcher(MFElement::fromString(element));
    closedMatcher = getClosedMatcher(closed.isNull() ? MFClosed::ANY : MFClosed::fromString(closed));

    // Runs after both matchers are chosen; a null element matcher passes through unchanged.
    elementMatcher = MFRuleOptimizer::optimize(elementMatcher, ruleStack);
    closedMatcher = MFRuleOptimizer::optimize(closedMatcher, ruleStack);
}

// Stops at the first problem: a rule lacking both "e" and "k" is reported for "e" alone.
bool MFRuleBuilder::validate(const QString &elementName) const
{
    // An attribute that was not read is still a null string; it is handed over as a null pointer,
    // which the check takes as missing.
    if (!MFXmlUtils::checkMandatoryAttribute(elementName, QStringLiteral("e"), element.isNull() ? nullptr : &element)
        || !MFXmlUtils::checkMandatoryAttribute(elementName, QStringLiteral("k"), keys.isNull() ? nullptr : &keys)
        || !MFXmlUtils::checkMandatoryAttribute(elementName, QStringLiteral("v"), values.isNull() ? nullptr : &values))
        return false;
    // Equal bounds are accepted, so 12 and 12 describe a rule for a single zoom level.
    if (zoomMin > zoomMax) {
        qWarning().noquote().nospace() << "'" << ZOOM_MIN << "' > '" << ZOOM_MAX << "': " << zoomMin << " " << zoomMax;
        return false;
    }
    return true;
}

QSharedPointer<MFRule> MFRuleBuilder::build()
{
    // Removing the marker also answers whether it was there: "~|a" leaves just "a" for the
    // negative matcher. As the list is changed, a second call would take the positive branch.
    if (valueList.removeAll(NEGATION) > 0) {
        // A negative test needs keys and values together in one matcher, so it bypasses the cache,
        // which holds them apart.
        const QSharedPointer<MFAttributeMatcher> attributeMatcher(new MFNegativeMatcher(keyList, valueList));
        return QSharedPointer<MFRule>(new MFNegativeRule(this, attributeMatcher));
    }
    const auto keyMatcher = MFRuleOptimizer::optimize(matcherCache->getKeyMatcher(keyList), ruleStack);
    const auto valueMatcher = MFRuleOptimizer::optimize(matcherCache->getValueMatcher(valueList), ruleStack);
    return QSharedPointer<MFRule>(new MFPositiveRule(this, keyMatcher, valueMatcher));
}

QSharedPointer<MFElementMatcher> MFRuleBuilder::getElementMatcher(MFElement::Element element)
{
    switch (element) {
    case MFElement::ANY:
        // The same any-matcher object also serves as closed matcher and as attribute matcher.
        return MFAnyMatcher::INSTANCE;
    case MFElement::NODE:
        return MFElementNodeMatcher::INSTANCE;
    case MFElement::WAY:
        return MFElementWayMatcher::INSTANCE;
    }
    qWarning() << "unknown element value:" << int(element);
    return {};
}

QSharedPointer<MFClosedMatcher> MFRuleBuilder::getClosedMatcher(MFClosed::Closed closed)
{
    switch (closed) {
    case MFClosed::ANY:
        return MFAnyMatcher::INSTANCE;
    case MFClosed::NO:
        return MFLinearWayMatcher::INSTANCE;
    case MFClosed::YES:
        return MFClosedWayMatcher::INSTANCE;
    }
    qWarning() << "unknown closed value:" << int(closed);
    return {};
}
