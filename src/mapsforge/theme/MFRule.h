#ifndef MFRULE_H
#define MFRULE_H

#include "MFAttributeMatcher.h"
#include "MFClosedMatcher.h"
#include "MFElementMatcher.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class MFPointOfInterest;
class MFPolylineContainer;
class MFRenderCallback;
class MFRenderContext;
class MFRenderInstruction;
class MFRuleBuilder;
class MFTile;

/**
 * A rule of a render theme: a test of a map element by zoom range, element
 * kind, closed state and tags, with the instructions that draw an accepted
 * element and the sub-rules asked after them.
 *
 * The tests run cheapest first, and a failed test skips the whole subtree.
 * A rule without an element test (a missing or unknown "e") accepts nothing;
 * one without a closed test (an unknown "closed") accepts no way.
 *
 * At most MAX_MATCHED_INSTRUCTIONS instructions draw one map element: real
 * themes draw an element with a handful, while a theme from outside could
 * have thousands draw every element of a tile, without bound in time and
 * memory. Instructions beyond that count are skipped, subtree and all.
 */
class MFRule
{
public:
    /** The most instructions that draw one map element. */
    static constexpr int MAX_MATCHED_INSTRUCTIONS = 100;

    /** Takes the category, zoom range and element and closed matchers of @p ruleBuilder. */
    explicit MFRule(const MFRuleBuilder *ruleBuilder);
    virtual ~MFRule() = default;

    /** Whether a point of interest with @p tags at @p zoomLevel passes the rule's own tests. */
    bool matchesNode(const QList<MFTag> &tags, int zoomLevel) const;
    /** Whether a way with @p tags and @p closed state at @p zoomLevel passes the rule's own tests. */
    bool matchesWay(const QList<MFTag> &tags, int zoomLevel, MFClosed::Closed closed) const;

    void addRenderingInstruction(const QSharedPointer<MFRenderInstruction> &renderInstruction);
    void addSubRule(const QSharedPointer<MFRule> &rule);

    /**
     * When the rule accepts @p poi at the zoom level of the render context's
     * job, has each of its instructions draw it and appends them to
     * @p matchingList, then asks the sub-rules in order; nothing more once
     * the list holds MAX_MATCHED_INSTRUCTIONS.
     */
    void matchNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                   QList<QSharedPointer<MFRenderInstruction>> &matchingList,
                   const QSharedPointer<MFPointOfInterest> &poi) const;
    /** As matchNode(), for the way container @p way at the zoom level of @p tile. */
    void matchWay(MFRenderCallback *renderCallback, const QSharedPointer<MFPolylineContainer> &way,
                  const MFTile &tile, MFClosed::Closed closed,
                  QList<QSharedPointer<MFRenderInstruction>> &matchingList,
                  const QSharedPointer<MFRenderContext> &renderContext) const;

    /** Passes the stroke scale on to every instruction, then to every sub-rule, without a zoom test. */
    void scaleStrokeWidth(float scaleFactor, int zoomLevel);
    /** Passes the text scale on to every instruction, then to every sub-rule, without a zoom test. */
    void scaleTextSize(float scaleFactor, int zoomLevel);
    /** Destroys every instruction, then every sub-rule. */
    void destroy();

    /** The rule's category (attribute "cat"), null when absent. */
    QString getCategory() const { return cat; }
    const QSharedPointer<MFClosedMatcher> &getClosedMatcher() const { return closedMatcher; }
    const QSharedPointer<MFElementMatcher> &getElementMatcher() const { return elementMatcher; }
    int getZoomMax() const { return zoomMax; }
    int getZoomMin() const { return zoomMin; }
    const QList<QSharedPointer<MFRenderInstruction>> &getRenderInstructions() const { return renderInstructions; }
    const QList<QSharedPointer<MFRule>> &getSubRules() const { return subRules; }

protected:
    /** The tag test of the rule, made after the zoom, element and closed tests. */
    virtual bool matchesTags(const QList<MFTag> &tags) const = 0;

private:
    bool matchesZoomAndElement(int zoomLevel, MFElement::Element element) const;

    QString cat;
    QSharedPointer<MFClosedMatcher> closedMatcher;
    QSharedPointer<MFElementMatcher> elementMatcher;
    int zoomMax;
    int zoomMin;
    QList<QSharedPointer<MFRenderInstruction>> renderInstructions;
    QList<QSharedPointer<MFRule>> subRules;
};

#endif // MFRULE_H
