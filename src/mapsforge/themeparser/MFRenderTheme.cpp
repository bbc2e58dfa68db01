/*
 * Passes map elements to the theme's rules and replays remembered answers. On a cache miss an
 * empty list goes through the top-level rules in the order they were added; they draw and collect
 * the matching instructions, and the list is then stored. On a hit the stored instructions draw
 * directly and no rule is asked. Scaling goes through the same rules, separately for each zoom
 * level, with the last factor recorded so that repeated tiles cost nothing.
 */
#include "MFRenderTheme.h"

#include "MFPointOfInterest.h"
#include "MFPolylineContainer.h"
#include "MFRenderContext.h"
#include "MFRenderInstruction.h"
#include "MFRenderThemeBuilder.h"
#include "MFRendererJob.h"
#include "MFRule.h"

#include <QtDebug>

// Copies plain values and keeps no pointer, so the builder must not be null but need not outlive
// this call.
MFRenderTheme::MFRenderTheme(const MFRenderThemeBuilder *builder)
    : baseStrokeWidth(builder->baseStrokeWidth)
    , baseTextSize(builder->baseTextSize)
    , hasBackgroundOutside(builder->hasBackgroundOutside)
    , mapBackground(builder->mapBackground)
    , mapBackgroundOutside(builder->mapBackgroundOutside)
    , wayMatchingCache(MATCHING_CACHE_SIZE)
    , poiMatchingCache(MATCHING_CACHE_SIZE)
{
}

// Neither the matching caches nor the recorded scale factors are reset here, so rules belong in
// before the first match or scaling; questions already answered would not consult a later rule.
void MFRenderTheme::addRule(const QSharedPointer<MFRule> &rule)
{
    rules.append(rule);
}

void MFRenderTheme::setLevels(int levels)
{
    this->levels = levels;
}

void MFRenderTheme::matchNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                              const QSharedPointer<MFPointOfInterest> &poi)
{
    // A point is asked about as not closed. An open way with the same tags and zoom level would
    // have an equal key, which is why points and ways need separate caches.
    const MFMatchingCacheKey key(poi->tags, renderContext->rendererJob->getTile().zoomLevel, MFClosed::NO);
    if (const InstructionList *matching = poiMatchingCache.object(key)) {
        for (const QSharedPointer<MFRenderInstruction> &instruction : *matching)
            instruction->renderNode(renderCallback, renderContext, poi);
        return;
    }
    auto *matching = new InstructionList;
    for (const QSharedPointer<MFRule> &rule : qAsConst(rules))
        rule->matchNode(renderCallback, renderContext, *matching, poi);
    checkMatchCount(*matching);
    // The cache takes ownership of the list, so the count check has to come first. A cost of 1
    // makes the cache limit a number of entries. Empty answers are stored too, which spares
    // unmatched elements a second walk through the rules.
    poiMatchingCache.insert(key, matching, 1);
}

void MFRenderTheme::matchClosedWay(MFRenderCallback *renderCallback,
                                   const QSharedPointer<MFRenderContext> &renderContext,
                                   const QSharedPointer<MFPolylineContainer> &way)
{
    matchWay(renderCallback, renderContext, MFClosed::YES, way);
}

void MFRenderTheme::matchLinearWay(MFRenderCallback *renderCallback,
                                   const QSharedPointer<MFRenderContext> &renderContext,
                                   const QSharedPointer<MFPolylineContainer> &way)
{
    matchWay(renderCallback, renderContext, MFClosed::NO, way);
}

void MFRenderTheme::matchWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                             MFClosed::Closed closed, const QSharedPointer<MFPolylineContainer> &way)
{
    // Here the zoom level comes from the way's own tile, not from the job's tile as in
    // matchNode().
    const MFTile &tile = way->getUpperLeft();
    const MFMatchingCacheKey key(way->getTags(), tile.zoomLevel, closed);
    if (const InstructionList *matching = wayMatchingCache.object(key)) {
        for (const QSharedPointer<MFRenderInstruction> &instruction : *matching)
            instruction->renderWay(renderCallback, renderContext, way);
        return;
    }
    auto *matching = new InstructionList;
    for (const QSharedPointer<MFRule> &rule : qAsConst(rules))
        rule->matchWay(renderCallback, way, tile, closed, *matching, renderContext);
    checkMatchCount(*matching);
    wayMatchingCache.insert(key, matching, 1);
}

void MFRenderTheme::checkMatchCount(const InstructionList &matching)
{
    if (matching.size() < MFRule::MAX_MATCHED_INSTRUCTIONS || tooManyMatchesReported)
        return;
    qWarning().noquote() << QStringLiteral("a map element matches more than %1 instructions of the render theme; "
                                           "the others are not drawn")
                                .arg(MFRule::MAX_MATCHED_INSTRUCTIONS);
    tooManyMatchesReported = true;
}

void MFRenderTheme::scaleRules(QHash<qint16, float> &appliedByZoom, float baseSize, float scaleFactor,
                               int zoomLevel, void (MFRule::*scale)(float, int))
{
    const qint16 zoom = qint16(zoomLevel);
    const auto applied = appliedByZoom.constFind(zoom);
    // The factor is compared exactly, as the same inputs repeat the same value. With a base size
    // of 2, factor 1.5 at level 13 hands 3 to the rules; a second call with 1.5 returns here,
    // while another factor rescales and replaces the entry.
    if (applied != appliedByZoom.constEnd() && *applied == scaleFactor)
        return;
    for (const QSharedPointer<MFRule> &rule : qAsConst(rules)) {
        if (rule->getZoomMin() <= zoomLevel && zoomLevel <= rule->getZoomMax())
            (rule.data()->*scale)(scaleFactor * baseSize, zoomLevel);
    }
    appliedByZoom.insert(zoom, scaleFactor);
}

void MFRenderTheme::scaleStrokeWidth(float scaleFactor, int zoomLevel)
{
    scaleRules(strokeScaleByZoom, baseStrokeWidth, scaleFactor, zoomLevel, &MFRule::scaleStrokeWidth);
}

void MFRenderTheme::scaleTextSize(float scaleFactor, int zoomLevel)
{
    scaleRules(textScaleByZoom, baseTextSize, scaleFactor, zoomLevel, &MFRule::scaleTextSize);
}

void MFRenderTheme::destroy()
{
    // The cached lists share ownership of the instructions, so they are dropped before the rules
    // give back their resources.
    wayMatchingCache.clear();
    poiMatchingCache.clear();
    for (const QSharedPointer<MFRule> &rule : qAsConst(rules))
        rule->destroy();
}
