/*
 * Exercises theme rules from XML to drawing: how they are built, when they match, how nested rules
 * are simplified and in what order a tree of them runs its instructions. parseRules feeds the
 * builder with the reader, a stack of enclosing rules and a cache of matchers, and returns a list
 * in document order that the tests index by number. Instructions that write to a log take the
 * place of real drawing, so an order of calls can be compared as text. Where warnings matter, or
 * would clutter the output, a WarningRecorder is set up before the code that logs them.
 */
#include "MFAnyMatcher.h"
#include "MFClosedWayMatcher.h"
#include "MFElementNodeMatcher.h"
#include "MFElementWayMatcher.h"
#include "MFKeyMatcher.h"
#include "MFLatLong.h"
#include "MFLinearWayMatcher.h"
#include "MFNegativeMatcher.h"
#include "MFNegativeRule.h"
#include "MFPointOfInterest.h"
#include "MFPolylineContainer.h"
#include "MFPositiveRule.h"
#include "MFRenderContext.h"
#include "MFRenderInstruction.h"
#include "MFRendererJob.h"
#include "MFRuleBuilder.h"
#include "MFRuleMatcherCache.h"
#include "MFValueMatcher.h"
#include "WarningRecorder.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

/** The rules of a theme snippet, built as the theme parser builds them. */
struct ParsedRules
{
    QList<QSharedPointer<MFRule>> topLevel;
    /** Every rule in document order. */
    QList<QSharedPointer<MFRule>> all;
};

// The snippet gets a root element so that several rules side by side form one document. The cache
// belongs to the caller, who decides which parses share matchers.
ParsedRules parseRules(const QString &xml, MFRuleMatcherCache *cache)
{
    ParsedRules result;
    QStack<QSharedPointer<MFRule>> ruleStack;
    QXmlStreamReader reader("<rendertheme>" + xml + "</rendertheme>");
    while (!reader.atEnd()) {
        reader.readNext();
        // Skips the root element and the white space between rules. Text has no name, so it never
        // equals rule.
        if (reader.name() != QLatin1String("rule"))
            continue;
        if (reader.isStartElement()) {
            // The builder reads the attributes at the reader's current position, so it has to run
            // on the start element. The new rule is not on the stack yet: the builder sees only
            // the rules around it, which it needs to simplify tests or find a rule unreachable.
            const QSharedPointer<MFRule> rule = MFRuleBuilder("rule", &reader, &ruleStack, cache).build();
            if (ruleStack.isEmpty())
                result.topLevel.append(rule);
            else
                ruleStack.top()->addSubRule(rule);
            result.all.append(rule);
            // Also done for a rule without content, because the reader reports a start and an end
            // for it too, and the end pops it again.
            ruleStack.push(rule);
        } else if (reader.isEndElement()) {
            ruleStack.pop();
        }
    }
    // A malformed snippet ends the loop as well, since atEnd is true after an error. The assertion
    // reveals it in debug builds.
    Q_ASSERT(!reader.hasError());
    return result;
}

// For a single rule without a parent. The cache ends with this function, while the rule holds
// shared pointers to its matchers and stays usable.
QSharedPointer<MFRule> parseRule(const QString &attributes)
{
    MFRuleMatcherCache cache;
    return parseRules("<rule " + attributes + "/>", &cache).all.first();
}

/** "k=v,k=v" as tags; an empty text gives no tags. */
QList<MFTag> tags(const QString &text)
{
    QList<MFTag> result;
    // Splitting an empty text gives one empty part, which would become a tag, so empty parts are
    // skipped. A part such as "=x" is kept and gives a tag with an empty key.
    for (const QString &tag : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        result.append(MFTag(tag));
    return result;
}

/** An instruction that logs what it is asked to do. */
class RecordingInstruction : public MFRenderInstruction
{
public:
    // The log is not owned and has to outlive the instruction. The tests declare it before the
    // rules for that reason of lifetime.
    RecordingInstruction(const QString &name, QStringList *log)
        : name(name)
        , log(log)
    {
    }

    void destroy() override { log->append(name + " destroy"); }
    void renderNode(MFRenderCallback *, const QSharedPointer<MFRenderContext> &,
                    const QSharedPointer<MFPointOfInterest> &) override
    {
        log->append(name + " node");
    }
    void renderWay(MFRenderCallback *, const QSharedPointer<MFRenderContext> &,
                   const QSharedPointer<MFPolylineContainer> &) override
    {
        log->append(name + " way");
    }
    void scaleStrokeWidth(float scaleFactor, int zoomLevel) override
    {
        log->append(QStringLiteral("%1 stroke %2 %3").arg(name).arg(scaleFactor).arg(zoomLevel));
    }
    void scaleTextSize(float scaleFactor, int zoomLevel) override
    {
        log->append(QStringLiteral("%1 text %2 %3").arg(name).arg(scaleFactor).arg(zoomLevel));
    }

private:
    QString name;
    QStringList *log;
};

QSharedPointer<MFRenderInstruction> instruction(const QString &name, QStringList *log)
{
    return QSharedPointer<MFRenderInstruction>(new RecordingInstruction(name, log));
}

// The two points differ, so the way is open, and its layer is 0 because it is built from points.
// The zoom level enters through the tile, which the tests pass on to matchWay as the upper left
// one.
QSharedPointer<MFPolylineContainer> linearWay(const QString &tagText, int zoomLevel)
{
    const MFTile tile(0, 0, zoomLevel, 256);
    return QSharedPointer<MFPolylineContainer>(
            new MFPolylineContainer({MFPoint(0, 0), MFPoint(10, 0)}, tile, tile, tags(tagText)));
}

// The any matcher implements three interfaces, and a pointer to each base may have a different
// address. Converting here gives the pointer that a rule's element matcher would hold, in the type
// QCOMPARE needs; anyClosed does the same for the closed matcher.
const MFElementMatcher *anyElement()
{
    return MFAnyMatcher::INSTANCE.data();
}

const MFClosedMatcher *anyClosed()
{
    return MFAnyMatcher::INSTANCE.data();
}

} // namespace

class TestMFRules : public QObject
{
    Q_OBJECT

private slots:
    void enumerationWords_data();
    void enumerationWords();
    void elementAndClosedCoverage();
    void tagMatcherCoverage();
    void negativeMatcher_data();
    void negativeMatcher();

    void matching_data();
    void matching();
    void builderDefaults();
    void negativeRules_data();
    void negativeRules();
    void keyAndValueMatchersAreSharedPerParse();
    void builderWarnings_data();
    void builderWarnings();

    void optimizer_data();
    void optimizer();
    void tagTestsAreNeverOptimizedAway();

    void matchWayDrawsDepthFirst();
    void rejectedRuleSkipsSubRules();
    void matchNodeUsesJobZoomLevel();
    void treeWalks();
};

// The words are case-sensitive, and 3 stands for an unknown word in both enumerations. For
// instance "yes" is 2 as a closed value but 3 as an element, while "Yes" is 3 as both. The same 3
// appears in the text of the builder's warnings.
void TestMFRules::enumerationWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("closed");
    QTest::addColumn<int>("element");
    QTest::newRow("any") << "any" << 0 << 0;
    QTest::newRow("no") << "no" << 1 << 3;
    QTest::newRow("yes") << "yes" << 2 << 3;
    QTest::newRow("node") << "node" << 3 << 1;
    QTest::newRow("way") << "way" << 3 << 2;
    QTest::newRow("Yes") << "Yes" << 3 << 3;
    QTest::newRow("YES") << "YES" << 3 << 3;
    QTest::newRow("Node") << "Node" << 3 << 3;
    QTest::newRow("empty") << "" << 3 << 3;
}

void TestMFRules::enumerationWords()
{
    QFETCH(QString, word);
    QFETCH(int, closed);
    QFETCH(int, element);
    QCOMPARE(int(MFClosed::fromString(word)), closed);
    QCOMPARE(int(MFElement::fromString(word)), element);
}

void TestMFRules::elementAndClosedCoverage()
{
    const QSharedPointer<MFElementMatcher> node = MFElementNodeMatcher::INSTANCE;
    const QSharedPointer<MFElementMatcher> way = MFElementWayMatcher::INSTANCE;
    const QSharedPointer<MFElementMatcher> any = MFAnyMatcher::INSTANCE;
    // A matcher is covered by another if that one already accepts whatever it accepts. Node is
    // covered by any, but any is not covered by node, which would turn ways away.
    QVERIFY(node->isCoveredBy(any));
    QVERIFY(node->isCoveredBy(node));
    QVERIFY(!node->isCoveredBy(way));
    QVERIFY(any->isCoveredBy(any));
    QVERIFY(!any->isCoveredBy(node));
    QVERIFY(!any->isCoveredBy(way));

    const QSharedPointer<MFClosedMatcher> closed = MFClosedWayMatcher::INSTANCE;
    const QSharedPointer<MFClosedMatcher> linear = MFLinearWayMatcher::INSTANCE;
    const QSharedPointer<MFClosedMatcher> anyClosedState = MFAnyMatcher::INSTANCE;
    QVERIFY(closed->isCoveredBy(anyClosedState));
    QVERIFY(!closed->isCoveredBy(linear));
    QVERIFY(linear->isCoveredBy(linear));
    QVERIFY(!anyClosedState->isCoveredBy(closed));

    // ANY is not a wildcard when it is the value being tested: the closed matcher and the node
    // matcher both reject it.
    QVERIFY(closed->matches(MFClosed::YES) && !closed->matches(MFClosed::NO) && !closed->matches(MFClosed::ANY));
    QVERIFY(linear->matches(MFClosed::NO) && !linear->matches(MFClosed::YES));
    QVERIFY(node->matches(MFElement::NODE) && !node->matches(MFElement::WAY) && !node->matches(MFElement::ANY));

    // One object behind the three interfaces, told apart by its code.
    QCOMPARE(any->matcherType, 1);
    QCOMPARE(anyClosedState->matcherType, 1);
    QCOMPARE(QSharedPointer<MFAttributeMatcher>(MFAnyMatcher::INSTANCE)->matcherType, 1);
    QCOMPARE(closed->matcherType, 8);
    QCOMPARE(linear->matcherType, 5);
    QCOMPARE(node->matcherType, 7);
    QCOMPARE(way->matcherType, 6);
}

void TestMFRules::tagMatcherCoverage()
{
    const QSharedPointer<MFAttributeMatcher> ab(new MFKeyMatcher({"a", "b"}));
    const QSharedPointer<MFAttributeMatcher> bc(new MFKeyMatcher({"b", "c"}));
    const QSharedPointer<MFAttributeMatcher> c(new MFKeyMatcher({"c"}));
    const QSharedPointer<MFAttributeMatcher> abAgain(new MFKeyMatcher({"a", "b"}));
    const QSharedPointer<MFAttributeMatcher> any = MFAnyMatcher::INSTANCE;
    // One shared key is enough: ab counts as covered by bc because of b, although bc does not
    // accept a. Coverage between tag matchers is therefore weaker than a subset, and it would be
    // no ground for dropping a nested rule's tag test.
    QVERIFY(ab->isCoveredBy(bc));
    QVERIFY(!ab->isCoveredBy(c));
    QVERIFY(ab->isCoveredBy(ab));
    QVERIFY(ab->isCoveredBy(abAgain));
    QVERIFY(ab->isCoveredBy(any));
    QVERIFY(!any->isCoveredBy(ab));

    const QSharedPointer<MFAttributeMatcher> primary(new MFValueMatcher({"primary"}));
    const QSharedPointer<MFAttributeMatcher> roads(new MFValueMatcher({"secondary", "primary"}));
    QVERIFY(primary->isCoveredBy(roads));
    QVERIFY(!roads->isCoveredBy(c));
    // A key matcher asks with null values, so a value matcher never covers it.
    QVERIFY(!ab->isCoveredBy(primary));

    const QSharedPointer<MFAttributeMatcher> negative(new MFNegativeMatcher({"a"}, {"b"}));
    // A negative matcher is covered by nothing, not even by itself or by the any matcher.
    QVERIFY(!negative->isCoveredBy(negative));
    QVERIFY(!negative->isCoveredBy(any));
    QCOMPARE(ab->matcherType, 2);
    QCOMPARE(primary->matcherType, 3);
    QCOMPARE(negative->matcherType, 4);

    // Without tags a key or value matcher has nothing to find, while the any matcher accepts even
    // that. A key matcher without keys matches no tag either.
    QVERIFY(!ab->matches({}));
    QVERIFY(!primary->matches({}));
    QVERIFY(any->matches({}));
    QVERIFY(!MFKeyMatcher({}).matches(tags("a=b")));
}

// The matcher accepts in two cases: no tag has one of the keys, or some tag has one of the values.
// The second case looks at the values of all tags, so tunnel=yes,bridge=no passes through the "no"
// of the bridge.
void TestMFRules::negativeMatcher_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("tagText");
    QTest::addColumn<bool>("matches");

    const QStringList tunnel{"tunnel"};
    const QStringList no{"no"};
    QTest::newRow("no tags") << tunnel << no << "" << true;
    QTest::newRow("without the key") << tunnel << no << "highway=primary" << true;
    QTest::newRow("with the key") << tunnel << no << "tunnel=yes" << false;
    QTest::newRow("value under another key") << tunnel << no << "tunnel=yes,bridge=no" << true;
    QTest::newRow("value under the key") << tunnel << no << "tunnel=no" << true;
    // A star has no special meaning in this matcher, neither as a value nor as a key: it is
    // compared like any other text.
    QTest::newRow("star is literal, no match") << tunnel << QStringList{"*"} << "tunnel=yes" << false;
    QTest::newRow("star is literal, match") << tunnel << QStringList{"*"} << "tunnel=*" << true;
    QTest::newRow("star key is literal") << QStringList{"*"} << no << "tunnel=yes" << true;
}

void TestMFRules::negativeMatcher()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QFETCH(QString, tagText);
    QFETCH(bool, matches);
    QCOMPARE(MFNegativeMatcher(keys, values).matches(tags(tagText)), matches);
}

void TestMFRules::matching_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("tagText");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("matches");

    // Both zoom limits are inclusive: 12 and 14 match, 11 and 15 do not. The rows vary the kind as
    // well, since e='any' accepts all three.
    const QString zoomed = QStringLiteral("e='any' k='highway' v='primary' zoom-min='12' zoom-max='14'");
    QTest::newRow("zoom 11") << zoomed << "highway=primary" << 11 << "node" << false;
    QTest::newRow("zoom 12") << zoomed << "highway=primary" << 12 << "node" << true;
    QTest::newRow("zoom 13") << zoomed << "highway=primary" << 13 << "linear" << true;
    QTest::newRow("zoom 14") << zoomed << "highway=primary" << 14 << "closed" << true;
    QTest::newRow("zoom 15") << zoomed << "highway=primary" << 15 << "node" << false;

    const QString primary = QStringLiteral("e='way' k='highway' v='primary'");
    QTest::newRow("key and value") << primary << "highway=primary" << 10 << "linear" << true;
    // Key and value are looked up separately over the whole tag list: highway supplies the key and
    // ref supplies the value, so the rule matches although no single tag is highway=primary.
    QTest::newRow("key and value from two tags") << primary << "highway=secondary,ref=primary" << 10 << "linear"
                                                 << true;
    QTest::newRow("value missing") << primary << "highway=secondary" << 10 << "linear" << false;
    QTest::newRow("key missing") << primary << "railway=primary" << 10 << "linear" << false;
    QTest::newRow("key case differs") << primary << "Highway=primary" << 10 << "linear" << false;
    QTest::newRow("way rule, node") << primary << "highway=primary" << 10 << "node" << false;
    // Without a closed attribute a way rule takes open and closed ways alike.
    QTest::newRow("way rule, closed way") << primary << "highway=primary" << 10 << "closed" << true;
    QTest::newRow("no tags") << primary << "" << 10 << "linear" << false;

    const QString node = QStringLiteral("e='node' k='amenity' v='cafe|pub'");
    QTest::newRow("node rule, node") << node << "amenity=pub" << 16 << "node" << true;
    QTest::newRow("node rule, way") << node << "amenity=pub" << 16 << "linear" << false;

    const QString closed = QStringLiteral("e='way' k='building' v='*' closed='yes'");
    QTest::newRow("closed rule, closed way") << closed << "building=yes" << 16 << "closed" << true;
    QTest::newRow("closed rule, linear way") << closed << "building=yes" << 16 << "linear" << false;
    // Here the element test rejects the node. A closed state that does not fit would not do it, as
    // the unknown closed rows show.
    QTest::newRow("closed rule, node") << closed << "building=yes" << 16 << "node" << false;
    const QString linear = QStringLiteral("e='way' k='natural' v='coastline' closed='no'");
    QTest::newRow("linear rule, linear way") << linear << "natural=coastline" << 16 << "linear" << true;
    QTest::newRow("linear rule, closed way") << linear << "natural=coastline" << 16 << "closed" << false;

    QTest::newRow("star key, no tags") << "e='any' k='*' v='*'" << "" << 0 << "node" << true;
    // A star is a wildcard only as the first entry of the list, and then it outweighs the entries
    // after it. In any later place it matches nothing but a key that is itself a star.
    QTest::newRow("star first key") << "e='any' k='*|highway' v='*'" << "name=x" << 0 << "node" << true;
    QTest::newRow("star later key is literal")
            << "e='any' k='highway|*' v='*'" << "name=x" << 0 << "node" << false;
    QTest::newRow("literal star key") << "e='any' k='highway|*' v='*'" << "*=x" << 0 << "node" << true;
    // The text after the last bar counts even when empty, so this rule accepts a tag whose key is
    // empty.
    QTest::newRow("empty key entry") << "e='any' k='highway|' v='x'" << "=x" << 0 << "node" << true;
    QTest::newRow("spaces belong to the key") << "e='any' k=' highway' v='*'" << "highway=x" << 0 << "node"
                                              << false;

    // A tilde among the values makes the rule negative, and the other values become exceptions:
    // tunnel=yes is rejected, tunnel=false accepted. The element test still applies, so a node
    // fails whatever its tags are.
    const QString negative = QStringLiteral("e='way' k='tunnel' v='~|no|false'");
    QTest::newRow("negative, without key") << negative << "highway=primary" << 10 << "linear" << true;
    QTest::newRow("negative, key with other value") << negative << "tunnel=yes" << 10 << "linear" << false;
    QTest::newRow("negative, key with listed value") << negative << "tunnel=false" << 10 << "linear" << true;
    QTest::newRow("negative, value elsewhere") << negative << "tunnel=yes,bridge=no" << 10 << "linear" << true;
    QTest::newRow("negative, node") << negative << "highway=primary" << 10 << "node" << false;
    QTest::newRow("negation only, without key") << "e='any' k='tunnel' v='~'" << "a=b" << 10 << "node" << true;
    QTest::newRow("negation only, with key") << "e='any' k='tunnel' v='~'" << "tunnel=no" << 10 << "node"
                                             << false;
    // Next to a tilde the star is an ordinary value, so tunnel=yes finds no exception and fails.
    // The row below shows that the tilde works in any position, even after a leading star.
    QTest::newRow("negation with star value") << "e='any' k='tunnel' v='~|*'" << "tunnel=yes" << 10 << "node"
                                              << false;
    QTest::newRow("negation after star") << "e='any' k='tunnel' v='*|~'" << "tunnel=yes" << 10 << "node" << false;

    // No zoom level can satisfy both limits, so such a rule never matches; 13 fails although it
    // lies between the two numbers.
    QTest::newRow("zoom-min above zoom-max")
            << "e='any' k='*' v='*' zoom-min='14' zoom-max='12'" << "" << 13 << "node" << false;
    // Without a usable element value the rule still exists but matches neither nodes nor ways. The
    // misspelt "Way" has the same effect as leaving the attribute out.
    QTest::newRow("missing e, node") << "k='*' v='*'" << "" << 13 << "node" << false;
    QTest::newRow("missing e, way") << "k='*' v='*'" << "" << 13 << "linear" << false;
    QTest::newRow("unknown e") << "e='Way' k='*' v='*'" << "" << 13 << "linear" << false;
    // An unknown closed value blocks ways only. Matching a node does not look at the closed state,
    // so the node in the next row is accepted.
    QTest::newRow("unknown closed, way") << "e='any' k='*' v='*' closed='maybe'" << "" << 13 << "linear" << false;
    QTest::newRow("unknown closed, node") << "e='any' k='*' v='*' closed='maybe'" << "" << 13 << "node" << true;
    // A missing k acts like an empty key, so the tag highway=x is not matched even though the
    // value is a star.
    QTest::newRow("missing k matches empty key only")
            << "e='any' v='*'" << "highway=x" << 13 << "node" << false;
}

void TestMFRules::matching()
{
    QFETCH(QString, rule);
    QFETCH(QString, tagText);
    QFETCH(int, zoom);
    QFETCH(QString, kind);
    QFETCH(bool, matches);

    WarningRecorder recorder; // invalid rules warn; the warnings have their own test
    const QSharedPointer<MFRule> parsed = parseRule(rule);
    // Nodes have no closed state and use a call of their own. Of the two way kinds, "linear"
    // becomes NO.
    if (kind == "node")
        QCOMPARE(parsed->matchesNode(tags(tagText), zoom), matches);
    else
        QCOMPARE(parsed->matchesWay(tags(tagText), zoom, kind == "closed" ? MFClosed::YES : MFClosed::NO), matches);
}

void TestMFRules::builderDefaults()
{
    const auto rule = parseRule("e='way' k='highway' v='primary' cat='roads'");
    // Without zoom attributes the rule covers 0 to 255, and without a closed attribute it gets the
    // shared any matcher. The element test stays, because there is no parent rule that could make
    // it redundant.
    QCOMPARE(rule->getZoomMin(), 0);
    QCOMPARE(rule->getZoomMax(), 255);
    QCOMPARE(rule->getClosedMatcher().data(), anyClosed());
    QCOMPARE(rule->getElementMatcher().data(), static_cast<const MFElementMatcher *>(MFElementWayMatcher::INSTANCE.data()));
    QCOMPARE(rule->getCategory(), QStringLiteral("roads"));
    // A missing category is a null string, not merely an empty one.
    QVERIFY(parseRule("e='way' k='a' v='b'")->getCategory().isNull());
    QVERIFY(dynamic_cast<MFPositiveRule *>(rule.data()));

    // Zoom limits are kept modulo 256, so 300 becomes 300 - 256 = 44.
    const auto zoomed = parseRule("e='way' k='a' v='b' zoom-min='300' zoom-max='18'");
    QCOMPARE(zoomed->getZoomMin(), 44);
    QCOMPARE(zoomed->getZoomMax(), 18);
}

// The tilde has to be a whole entry between bars, at any place and any number of times. Inside a
// longer value, as in a~b, it is plain text and the rule stays positive.
void TestMFRules::negativeRules_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("negative");
    QTest::newRow("plain") << "no|false" << false;
    QTest::newRow("negation only") << "~" << true;
    QTest::newRow("negation first") << "~|no|false" << true;
    QTest::newRow("negation last") << "*|~" << true;
    QTest::newRow("negation twice") << "~|no|~" << true;
    QTest::newRow("tilde inside a value") << "a~b" << false;
}

void TestMFRules::negativeRules()
{
    QFETCH(QString, values);
    QFETCH(bool, negative);
    const auto rule = parseRule("e='any' k='tunnel' v='" + values + "'");
    // The dynamic cast gives null for a positive rule, so it serves as the test of the kind as
    // well as the access to the negative rule's matcher.
    const auto negativeRule = rule.dynamicCast<MFNegativeRule>();
    QCOMPARE(!negativeRule.isNull(), negative);
    if (negativeRule)
        QCOMPARE(negativeRule->getAttributeMatcher()->matcherType, 4);
}

void TestMFRules::keyAndValueMatchersAreSharedPerParse()
{
    MFRuleMatcherCache cache;
    // In document order, 0 is the outer rule, 1 the one nested in it, 2 has the same keys
    // reversed, 3 has stars only, and 4 has a star first among the keys but last among the values.
    const auto rules = parseRules("<rule e='way' k='highway|railway' v='primary'>"
                                  "  <rule e='way' k='highway|railway' v='secondary'/>"
                                  "</rule>"
                                  "<rule e='way' k='railway|highway' v='primary'/>"
                                  "<rule e='way' k='*' v='*'/>"
                                  "<rule e='way' k='*|x' v='primary|*'/>",
                                  &cache)
                               .all;
    QCOMPARE(rules.size(), 5);
    // The static casts do not check the type. They hold because none of the five rules has a
    // tilde, which would make it negative.
    const auto keyOf = [&rules](int i) { return rules.at(i).staticCast<MFPositiveRule>()->getKeyMatcher(); };
    const auto valueOf = [&rules](int i) { return rules.at(i).staticCast<MFPositiveRule>()->getValueMatcher(); };
    // Equal lists share one matcher, also between a rule and its parent. The order of the entries
    // matters: railway|highway gets its own matcher although it accepts the same keys.
    QCOMPARE(keyOf(0), keyOf(1));
    QVERIFY(keyOf(0) != keyOf(2));
    QCOMPARE(valueOf(0), valueOf(2));
    QVERIFY(valueOf(0) != valueOf(1));
    // A leading star gives the single any matcher for keys and values alike, so rules 3 and 4
    // share their key matcher. The star in primary|* comes second and leaves an ordinary value
    // matcher, type 3.
    QCOMPARE(keyOf(3).data(), static_cast<const MFAttributeMatcher *>(MFAnyMatcher::INSTANCE.data()));
    QCOMPARE(valueOf(3), keyOf(3));
    QCOMPARE(keyOf(4), keyOf(3));
    QCOMPARE(valueOf(4)->matcherType, 3);

    // Another parse makes its own matchers; the first parse's stay with its rules.
    MFRuleMatcherCache otherCache;
    const auto other = parseRules("<rule e='way' k='highway|railway' v='primary'/>", &otherCache).all.first();
    QVERIFY(other.staticCast<MFPositiveRule>()->getKeyMatcher() != keyOf(0));
    QVERIFY(other->matchesWay(tags("railway=primary"), 10, MFClosed::NO));
}

void TestMFRules::builderWarnings_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("valid") << "e='way' k='a' v='b' cat='c' closed='yes' zoom-min='3' zoom-max='9'" << QStringList();
    // The number in the message is the attribute's position counted from 0: e, k and v take 0 to
    // 2, so foo is 3.
    QTest::newRow("unknown attribute") << "e='way' k='a' v='b' foo='bar'"
                                       << QStringList{"unknown attribute (3) in element 'rule': foo=bar"};
    QTest::newRow("missing e") << "k='a' v='b'" << QStringList{"missing attribute 'e' for element: rule"};
    QTest::newRow("missing k") << "e='way' v='b'" << QStringList{"missing attribute 'k' for element: rule"};
    QTest::newRow("missing v") << "e='way' k='a'" << QStringList{"missing attribute 'v' for element: rule"};
    // The element also lacks k and v and has its zoom limits the wrong way round, yet only e is
    // reported: the first missing attribute ends the checks.
    QTest::newRow("missing e stops the checks") << "zoom-min='14' zoom-max='12'"
                                                << QStringList{"missing attribute 'e' for element: rule"};
    QTest::newRow("zoom range") << "e='way' k='a' v='b' zoom-min='14' zoom-max='12'"
                                << QStringList{"'zoom-min' > 'zoom-max': 14 12"};
    QTest::newRow("unknown e") << "e='Way' k='a' v='b'" << QStringList{"unknown element value: 3"};
    QTest::newRow("unknown closed") << "e='way' k='a' v='b' closed='Yes'" << QStringList{"unknown closed value: 3"};
    // A negative limit is accepted silently. It does not break the comparison with the default
    // maximum of 255 either, whether taken as -3 or wrapped to 253.
    QTest::newRow("negative zoom") << "e='way' k='a' v='b' zoom-min='-3'" << QStringList();
}

void TestMFRules::builderWarnings()
{
    QFETCH(QString, rule);
    QFETCH(QStringList, warnings);
    WarningRecorder recorder;
    // The builder returns a rule even when it has warned, so a faulty rule costs the caller no
    // null check.
    QVERIFY(parseRule(rule));
    QCOMPARE(recorder.warnings(), warnings);
}

// The expected columns describe the inner rule once its parent has been taken into account. A test
// the parent already guarantees becomes the any matcher. If the parent shuts out what the inner
// rule asks for, the inner test stays and a warning says that the rule is unreachable.
void TestMFRules::optimizer_data()
{
    QTest::addColumn<QString>("outer");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QString>("elementMatcher");
    QTest::addColumn<QString>("closedMatcher");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("way in way") << "e='way'" << "e='way'" << "any" << "any" << QStringList();
    QTest::newRow("node in way") << "e='way'" << "e='node'" << "node" << "any"
                                 << QStringList{"unreachable rule (e)"};
    QTest::newRow("way in node") << "e='node'" << "e='way'" << "way" << "any" << QStringList{"unreachable rule (e)"};
    // The inner rule has the wider test, so there is nothing to simplify and nothing to warn
    // about.
    QTest::newRow("any in way") << "e='way'" << "e='any'" << "any" << "any" << QStringList();
    QTest::newRow("way in any") << "e='any'" << "e='way'" << "way" << "any" << QStringList();
    QTest::newRow("closed in closed") << "e='way' closed='yes'" << "e='way' closed='yes'" << "any" << "any"
                                      << QStringList();
    // The two tests are judged separately: the element test is redundant and becomes any, while
    // the closed test contradicts the parent and is kept.
    QTest::newRow("linear in closed") << "e='way' closed='yes'" << "e='way' closed='no'" << "any" << "linear"
                                      << QStringList{"unreachable rule (closed)"};
    QTest::newRow("closed in any") << "e='way'" << "e='way' closed='yes'" << "any" << "closed" << QStringList();
    // The inner rule has no element matcher at all, and a null pointer is expected. The warning is
    // about the missing attribute, not about reachability. In the next row the parent lacks the
    // matcher, so the inner rule keeps its own.
    QTest::newRow("inner without e") << "e='way'" << "" << "null" << "any"
                                     << QStringList{"missing attribute 'e' for element: rule"};
    QTest::newRow("outer without e") << "" << "e='way'" << "way" << "any"
                                     << QStringList{"missing attribute 'e' for element: rule"};
}

void TestMFRules::optimizer()
{
    QFETCH(QString, outer);
    QFETCH(QString, inner);
    QFETCH(QString, elementMatcher);
    QFETCH(QString, closedMatcher);
    QFETCH(QStringList, warnings);

    // A word that is not in the hash yields a null pointer, so a misspelt word in the table would
    // be read like "null".
    const QHash<QString, const MFElementMatcher *> elementMatchers{
            {"any", anyElement()},
            {"way", MFElementWayMatcher::INSTANCE.data()},
            {"node", MFElementNodeMatcher::INSTANCE.data()},
            {"null", nullptr}};
    const QHash<QString, const MFClosedMatcher *> closedMatchers{{"any", anyClosed()},
                                                                 {"closed", MFClosedWayMatcher::INSTANCE.data()},
                                                                 {"linear", MFLinearWayMatcher::INSTANCE.data()}};
    MFRuleMatcherCache cache;
    WarningRecorder recorder;
    // Both rules have stars for key and value, so that just the element and closed tests differ
    // between rows. The recorder already runs here and collects the warnings of both rules.
    const auto rules = parseRules("<rule k='*' v='*' " + outer + "><rule k='*' v='*' " + inner + "/></rule>", &cache)
                               .all;
    QCOMPARE(recorder.warnings(), warnings);
    QCOMPARE(rules.at(1)->getElementMatcher().data(), elementMatchers.value(elementMatcher));
    QCOMPARE(rules.at(1)->getClosedMatcher().data(), closedMatchers.value(closedMatcher));
}

// A nested rule keeps its key and value tests even when its parent has exactly the same ones. Only
// the tests for element and closed state are ever replaced.
void TestMFRules::tagTestsAreNeverOptimizedAway()
{
    MFRuleMatcherCache cache;
    const auto rules = parseRules("<rule e='way' k='highway' v='*'>"
                                  "  <rule e='way' k='highway' v='primary'>"
                                  "    <rule e='way' k='highway' v='primary'/>"
                                  "  </rule>"
                                  "</rule>",
                                  &cache)
                               .all;
    const auto middle = rules.at(1).staticCast<MFPositiveRule>();
    const auto innermost = rules.at(2).staticCast<MFPositiveRule>();
    QCOMPARE(middle->getKeyMatcher()->matcherType, 2);
    // The matcher is the same object because the cache reuses it for equal key lists, not because
    // the inner rule took it from its parent.
    QCOMPARE(innermost->getKeyMatcher(), middle->getKeyMatcher());
    QCOMPARE(innermost->getValueMatcher()->matcherType, 3);
    // The nested way rules lost their element test, not their tag tests.
    QCOMPARE(innermost->getElementMatcher().data(), anyElement());
    // Asked directly, without its parents, the innermost rule has to turn the secondary road away
    // by its own value test.
    QVERIFY(!innermost->matchesWay(tags("highway=secondary"), 10, MFClosed::NO));
}

void TestMFRules::matchWayDrawsDepthFirst()
{
    QStringList log;
    MFRuleMatcherCache cache;
    const auto rules = parseRules("<rule e='way' k='highway' v='*'>"
                                  "  <rule e='way' k='*' v='primary'/>"
                                  "  <rule e='way' k='*' v='secondary'/>"
                                  "</rule>",
                                  &cache)
                               .all;
    const auto a = instruction("a", &log);
    const auto b = instruction("b", &log);
    const auto c = instruction("c", &log);
    const auto d = instruction("d", &log);
    rules.at(0)->addRenderingInstruction(a);
    rules.at(0)->addRenderingInstruction(b);
    rules.at(1)->addRenderingInstruction(c);
    rules.at(2)->addRenderingInstruction(d);

    const auto way = linearWay("highway=primary", 15);
    QList<QSharedPointer<MFRenderInstruction>> matchingList;
    // The callback and the render context are null, which works here because the recording
    // instructions ignore them.
    rules.at(0)->matchWay(nullptr, way, way->getUpperLeft(), MFClosed::NO, matchingList, {});
    // A rule first runs its own instructions in the order they were added and then goes through
    // its sub-rules. The rule for secondary does not match, so d is missing. The list of matches
    // is filled in the same order.
    QCOMPARE(log, (QStringList{"a way", "b way", "c way"}));
    QCOMPARE(matchingList, (QList<QSharedPointer<MFRenderInstruction>>{a, b, c}));
}

void TestMFRules::rejectedRuleSkipsSubRules()
{
    QStringList log;
    MFRuleMatcherCache cache;
    const auto rules = parseRules("<rule e='way' k='railway' v='*'><rule e='any' k='*' v='*'/></rule>", &cache).all;
    rules.at(0)->addRenderingInstruction(instruction("outer", &log));
    rules.at(1)->addRenderingInstruction(instruction("inner", &log));
    // On its own the inner rule would accept this way. Its silence below is therefore due to the
    // outer rule, whose rejection ends the walk before any sub-rule is asked.
    QVERIFY(rules.at(1)->matchesWay(tags("highway=primary"), 15, MFClosed::NO));

    const auto way = linearWay("highway=primary", 15);
    QList<QSharedPointer<MFRenderInstruction>> matchingList;
    rules.at(0)->matchWay(nullptr, way, way->getUpperLeft(), MFClosed::NO, matchingList, {});
    QVERIFY(log.isEmpty());
    QVERIFY(matchingList.isEmpty());
}

void TestMFRules::matchNodeUsesJobZoomLevel()
{
    QStringList log;
    MFRuleMatcherCache cache;
    const auto rules = parseRules("<rule e='node' k='amenity' v='*' zoom-min='16'>"
                                  "  <rule e='node' k='*' v='cafe'/>"
                                  "</rule>",
                                  &cache)
                               .all;
    const auto outer = instruction("outer", &log);
    const auto inner = instruction("inner", &log);
    rules.at(0)->addRenderingInstruction(outer);
    rules.at(1)->addRenderingInstruction(inner);
    const QSharedPointer<MFPointOfInterest> poi(new MFPointOfInterest(0, tags("amenity=cafe"), MFLatLong(48, 11)));

    // The inner rule has no zoom limit of its own, so at 15 it is held back by the outer rule
    // alone. The list of matches is new in each round, whereas the log runs through both and must
    // show just the round at 16.
    for (const int zoom : {15, 16}) {
        WarningRecorder recorder; // the job has no data store
        QSharedPointer<MFRenderContext> context(new MFRenderContext);
        // For nodes the zoom level comes from the tile of the job in the context, so the context
        // needs a job even though nothing is drawn.
        context->rendererJob.reset(new MFRendererJob(MFTile(0, 0, zoom, 256), {}, {}, {}, 1, false, false));
        QList<QSharedPointer<MFRenderInstruction>> matchingList;
        rules.at(0)->matchNode(nullptr, context, matchingList, poi);
        QCOMPARE(matchingList.size(), zoom == 16 ? 2 : 0);
    }
    QCOMPARE(log, (QStringList{"outer node", "inner node"}));
}

void TestMFRules::treeWalks()
{
    QStringList log;
    MFRuleMatcherCache cache;
    // The outer rule starts at zoom 18, yet it is scaled for 12 and 13 below and must pass both
    // calls on to its instructions and its sub-rule.
    const auto rules = parseRules("<rule e='way' k='*' v='*' zoom-min='18'><rule e='way' k='*' v='*'/></rule>",
                                  &cache)
                               .all;
    rules.at(0)->addRenderingInstruction(instruction("a", &log));
    rules.at(0)->addRenderingInstruction(instruction("b", &log));
    rules.at(1)->addRenderingInstruction(instruction("c", &log));

    // No zoom test of their own: the theme picks the rules to scale.
    rules.at(0)->scaleStrokeWidth(2.5f, 12);
    rules.at(0)->scaleTextSize(1.5f, 13);
    rules.at(0)->destroy();
    // Each walk finishes a rule's own instructions before it enters the sub-rule, the same order
    // as in drawing.
    QCOMPARE(log, (QStringList{"a stroke 2.5 12", "b stroke 2.5 12", "c stroke 2.5 12", "a text 1.5 13",
                               "b text 1.5 13", "c text 1.5 13", "a destroy", "b destroy", "c destroy"}));
    // Destroying reaches the instructions but leaves the tree as it was: the sub-rule and both
    // instructions are still listed.
    QCOMPARE(rules.at(0)->getSubRules(), QList<QSharedPointer<MFRule>>{rules.at(1)});
    QCOMPARE(rules.at(0)->getRenderInstructions().size(), 2);
}

// The tests need no window system, so a core application is enough. The moc output is included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestMFRules)
#include "tst_mfrules.moc"
