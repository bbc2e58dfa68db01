#ifndef MFRENDERTHEME_H
#define MFRENDERTHEME_H

#include "MFClosed.h"
#include "MFMatchingCacheKey.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QSharedPointer>

class MFPointOfInterest;
class MFPolylineContainer;
class MFRenderCallback;
class MFRenderContext;
class MFRenderInstruction;
class MFRenderThemeBuilder;
class MFRule;

/**
 * A parsed render theme as the renderer uses it: the top-level rules, the
 * number of drawing levels, the map backgrounds and the base sizes that
 * scale every stroke width and text size.
 *
 * Matching a map element asks the rules which instructions apply and has
 * them draw at once; the answer is remembered per question (tags without
 * the name, zoom level, closed state) in two least-recently-used caches, one
 * for points of interest and one for ways, so that a question seen before
 * replays the same drawing calls.
 *
 * A theme is matched and scaled by one thread at a time.
 */
class MFRenderTheme
{
public:
    /** How many answers each matching cache keeps. */
    static constexpr int MATCHING_CACHE_SIZE = 1024;

    /** Takes the base sizes and the backgrounds of @p builder; no rules, 0 levels. */
    explicit MFRenderTheme(const MFRenderThemeBuilder *builder);

    /** Appends a top-level rule. */
    void addRule(const QSharedPointer<MFRule> &rule);
    const QList<QSharedPointer<MFRule>> &getRules() const { return rules; }

    /** The number of drawing levels of the theme's areas, lines and circles. */
    int getLevels() const { return levels; }
    void setLevels(int levels);

    /** The ARGB colour of the map area. */
    int getMapBackground() const { return mapBackground; }
    /** The ARGB colour outside the map file's area. */
    int getMapBackgroundOutside() const { return mapBackgroundOutside; }
    /** Whether the theme gave a colour for outside the map file's area. */
    bool hasMapBackgroundOutside() const { return hasBackgroundOutside; }

    /** Has every instruction that applies to @p poi draw it. */
    void matchNode(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                   const QSharedPointer<MFPointOfInterest> &poi);
    /** Has every instruction that applies to the closed way @p way draw it. */
    void matchClosedWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                        const QSharedPointer<MFPolylineContainer> &way);
    /** Has every instruction that applies to the open way @p way draw it. */
    void matchLinearWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                        const QSharedPointer<MFPolylineContainer> &way);

    /**
     * Prepares the stroke sizes of @p zoomLevel for @p scaleFactor times the
     * base stroke width, in every rule whose zoom range holds the level;
     * nothing is done when that factor was the last one applied to the level.
     */
    void scaleStrokeWidth(float scaleFactor, int zoomLevel);
    /** As scaleStrokeWidth(), for text sizes and the base text size. */
    void scaleTextSize(float scaleFactor, int zoomLevel);

    /** Empties the caches and gives back the resources of every instruction. */
    void destroy();

private:
    using InstructionList = QList<QSharedPointer<MFRenderInstruction>>;

    void matchWay(MFRenderCallback *renderCallback, const QSharedPointer<MFRenderContext> &renderContext,
                  MFClosed::Closed closed, const QSharedPointer<MFPolylineContainer> &way);
    /** Warns, once per theme, when @p matching reached the rules' bound (MFRule::MAX_MATCHED_INSTRUCTIONS). */
    void checkMatchCount(const InstructionList &matching);
    /**
     * Unless @p appliedByZoom shows @p scaleFactor as the last factor of
     * @p zoomLevel, calls @p scale with the factor times @p baseSize on every
     * top-level rule whose zoom range holds the level, and records the factor.
     */
    void scaleRules(QHash<qint16, float> &appliedByZoom, float baseSize, float scaleFactor, int zoomLevel,
                    void (MFRule::*scale)(float, int));

    float baseStrokeWidth;
    float baseTextSize;
    bool hasBackgroundOutside;
    int levels = 0;
    int mapBackground;
    int mapBackgroundOutside;
    QCache<MFMatchingCacheKey, InstructionList> wayMatchingCache;
    QCache<MFMatchingCacheKey, InstructionList> poiMatchingCache;
    QList<QSharedPointer<MFRule>> rules;
    QHash<qint16, float> strokeScaleByZoom;
    QHash<qint16, float> textScaleByZoom;
    bool tooManyMatchesReported = false;
};

#endif // MFRENDERTHEME_H
