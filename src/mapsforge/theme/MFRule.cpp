/*
 * Walks a tree of rules for one map element, drawing with the instructions of each accepted rule
 * before descending into its sub-rules. The shared tests for zoom, kind and closed state are made
 * here, and the tag test is left to the subclass through matchesTags(). One matching list passes
 * through the whole walk, both collecting the instructions used and counting towards the limit.
 * Scaling and destroying walk the same tree but test nothing.
 */
#include "MFRule.h"

#include "MFPolylineContainer.h"
#include "MFRenderContext.h"
#include "MFRenderInstruction.h"
#include "MFRendererJob.h"
#include "MFRuleBuilder.h"
#include "MFTile.h"
#include "MFPointOfInterest.h"

// Reads the builder, which must not be null, without keeping a pointer to it. The rule starts with
// no instructions or sub-rules; they are added afterwards.
MFRule::MFRule(const MFRuleBuilder *ruleBuilder)
    : cat(ruleBuilder->cat)
    , closedMatcher(ruleBuilder->closedMatcher)
    , elementMatcher(ruleBuilder->elementMatcher)
    , zoomMax(ruleBuilder->zoomMax)
    , zoomMin(ruleBuilder->zoomMin)
{
    renderInstructions.reserve(4);
    subRules.reserve(4);
}

bool MFRule::matchesZoomAndElement(int zoomLevel, MFElement::Element element) const
{
    // Both ends of the range are included: with zoomMin 12 and zoomMax 14, levels 12, 13 and 14
    // pass. The null check must come before the call on the matcher.
    return zoomMin <= zoomLevel && zoomLevel <= zoomMax && elementMatcher && elementMatcher->matches(element);
}

bool MFRule::matchesNode(const QList<MFTag> &tags, int zoomLevel) const
{
    return matchesZoomAndElement(zoomLevel, MFElement::NODE) && matchesTags(tags);
}

bool MFRule::matchesWay(const QList<MFTag> &tags, int zoomLevel, MFClosed::Closed closed) const
{
    // The closed matcher is checked for null before use, and the tags, which may need a search
    // through lists, come last.
    return matchesZoomAndElement(zoomLevel, MFElement::WAY) && closedMatcher && closedMatcher->matches(closed)
            && matchesTags(tags);
}

void MFRule::addRenderingInstruction(const QSharedPointer<MFRenderInstruction> &renderInstruction)
{
    renderInstructions.append(renderInstruction);
}

void MFRule::addSubRule(const QSharedPointer<MFRule> &rule)
{
    subRules.append(rule);
}

void MFRule::matchNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                       QList<QSharedPointer<MFRenderInstruction>> &matchingList,
                       const QSharedPointer<MFPointOfInterest> &poi) const
{
    if (!matchesNode(poi->tags, renderContext->rendererJob->getTile().zoomLevel))
        return;
    for (const auto &renderInstruction : renderInstructions) {
        // The size includes entries from rules walked earlier and any the caller left in the list.
        // Starting at 98, a rule with four instructions draws two, then returns without asking its
        // sub-rules.
        if (matchingList.size() >= MAX_MATCHED_INSTRUCTIONS)
            return;
        renderInstruction->renderNode(renderCallback, renderContext, poi);
        matchingList.append(renderInstruction);
    }
    for (const auto &subRule : subRules) {
        // Checked again for each sub-rule, since the one before may have filled the list; this
        // spares the tests of the remaining ones.
        if (matchingList.size() >= MAX_MATCHED_INSTRUCTIONS)
            return;
        subRule->matchNode(renderCallback, renderContext, matchingList, poi);
    }
}

void MFRule::matchWay(MFRenderCallback *renderCallback, const QSharedPointer<MFPolylineContainer> &way,
                      const MFTile &tile, MFClosed::Closed closed,
                      QList<QSharedPointer<MFRenderInstruction>> &matchingList,
                      const QSharedPointer<MFRenderContext> &renderContext) const
{
    // The closed state comes from the caller and is handed down unchanged, so the whole subtree
    // judges the way alike.
    if (!matchesWay(way->getTags(), tile.zoomLevel, closed))
        return;
    for (const auto &renderInstruction : renderInstructions) {
        if (matchingList.size() >= MAX_MATCHED_INSTRUCTIONS)
            return;
        renderInstruction->renderWay(renderCallback, renderContext, way);
        matchingList.append(renderInstruction);
    }
    for (const auto &subRule : subRules) {
        if (matchingList.size() >= MAX_MATCHED_INSTRUCTIONS)
            return;
        subRule->matchWay(renderCallback, way, tile, closed, matchingList, renderContext);
    }
}

void MFRule::scaleStrokeWidth(float scaleFactor, int zoomLevel)
{
    // qAsConst keeps the loop from detaching the list, which a range-based for over a non-const Qt
    // container could do by copying it.
    for (const auto &renderInstruction : qAsConst(renderInstructions))
        renderInstruction->scaleStrokeWidth(scaleFactor, zoomLevel);
    for (const auto &subRule : qAsConst(subRules))
        subRule->scaleStrokeWidth(scaleFactor, zoomLevel);
}

void MFRule::scaleTextSize(float scaleFactor, int zoomLevel)
{
    for (const auto &renderInstruction : qAsConst(renderInstructions))
        renderInstruction->scaleTextSize(scaleFactor, zoomLevel);
    for (const auto &subRule : qAsConst(subRules))
        subRule->scaleTextSize(scaleFactor, zoomLevel);
}

void MFRule::destroy()
{
    // The lists are not cleared, so the instructions stay reachable afterwards and a second call
    // would destroy each of them again.
    for (const auto &renderInstruction : qAsConst(renderInstructions))
        renderInstruction->destroy();
    for (const auto &subRule : qAsConst(subRules))
        subRule->destroy();
}
