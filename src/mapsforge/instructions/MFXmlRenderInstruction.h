#ifndef MFXMLRENDERINSTRUCTION_H
#define MFXMLRENDERINSTRUCTION_H

#include "MFGraphicEnums.h"
#include "MFRenderInstruction.h"
#include "MFScale.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>

#include <functional>

class MFBitmap;
class MFBitmapCache;
class MFDisplayModel;
class MFGraphicFactory;
class MFPaint;
class QStringRef;
class QXmlStreamReader;

/**
 * What the drawing instructions of a render theme share: the graphic factory
 * and display model they were built with, their category, the requested size
 * of their bitmap, the XML attribute names, the reading and reporting of
 * attributes, and the per-zoom tables their scaled sizes are kept in.
 *
 * Every length read from an attribute is multiplied by the display scale
 * factor at once; the zoom-dependent factors are applied later, per zoom
 * level, by scaleStrokeWidth() and scaleTextSize().
 */
class MFXmlRenderInstruction : public MFRenderInstruction
{
public:
    static const QString ALIGN_CENTER;
    static const QString ALL;
    static const QString CAT;
    static const QString DISPLAY;
    static const QString DY;
    static const QString FILL;
    static const QString FONT_FAMILY;
    static const QString FONT_SIZE;
    static const QString FONT_STYLE;
    static const QString ID;
    static const QString K;
    static const QString NONE;
    static const QString POSITION;
    static const QString PRIORITY;
    static const QString R;
    static const QString RADIUS;
    static const QString REPEAT;
    static const QString REPEAT_GAP;
    static const QString REPEAT_START;
    static const QString ROTATE;
    static const QString SCALE;
    static const QString SCALE_RADIUS;
    static const QString SRC;
    static const QString STROKE;
    static const QString STROKE_DASHARRAY;
    static const QString STROKE_LINECAP;
    static const QString STROKE_LINEJOIN;
    static const QString STROKE_WIDTH;
    static const QString SYMBOL_HEIGHT;
    static const QString SYMBOL_ID;
    static const QString SYMBOL_PERCENT;
    static const QString SYMBOL_SCALING;
    static const QString SYMBOL_WIDTH;

    /** The value of the element's "cat" attribute; null when it had none. */
    QString getCategory() const { return category; }

    /**
     * Makes the instruction take its bitmap from @p bitmapCache, the bitmaps
     * of its theme, and keep it there; without one each instruction loads
     * its own. Set before the first render.
     */
    void setBitmapCache(const QSharedPointer<MFBitmapCache> &bitmapCache) { this->bitmapCache = bitmapCache; }

    /** "all" and "none" (exactly, case-sensitively) name their modes; any other text is STROKE. */
    static MFScale::Scale scaleFromValue(const QString &value);

protected:
    /** A zoom level's scaled paints. */
    using PaintsByZoom = QHash<int, QSharedPointer<MFPaint>>;
    /** A zoom level's scaled lengths. */
    using ValuesByZoom = QHash<int, float>;
    /** Takes one attribute (name, value) and tells whether the element accepts it. */
    using AttributeReader = std::function<bool(const QStringRef &name, const QString &value)>;

    MFXmlRenderInstruction(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                           const QSharedPointer<MFDisplayModel> &displayModel);

    /**
     * Hands each attribute of the element that @p reader stands on to
     * @p readAttribute, in document order. An attribute it refuses is
     * reported with its index and skipped.
     */
    static void extractValues(const QString &elementName, const QXmlStreamReader *reader,
                              const AttributeReader &readAttribute);
    /** Takes "cat"; false for any other attribute. */
    bool extractCategory(const QStringRef &name, const QString &value);
    /**
     * Takes "symbol-height", "symbol-percent", "symbol-scaling" and
     * "symbol-width"; false for others. Heights and widths are limited like
     * lengths (see scaledLength()).
     */
    bool extractBitmapSize(const QStringRef &name, const QString &value);

    /**
     * The bitmap of @p src in the theme folder @p relativePathPrefix, at the
     * requested size; null when @p src is empty or cannot be loaded.
     */
    QSharedPointer<MFBitmap> createBitmap(const QString &relativePathPrefix, const QString &src) const;

    /** The display scale factor that every length is multiplied by. */
    float displayScale() const;
    /**
     * A length attribute (any sign) times the display scale factor; 0 for
     * text that is no number. NaN and infinities give @p defaultValue (before
     * display scaling), and magnitudes beyond MFXmlUtils::MAX_LENGTH are
     * limited to it, each with a warning.
     */
    float scaledLength(const QString &name, const QString &value, float defaultValue = 0) const;
    /** As scaledLength(), for a length that must not be negative: a negative one is reported and kept. */
    float scaledNonNegativeLength(const QString &name, const QString &value, float defaultValue = 0) const;
    /** The ARGB colour of a colour attribute. */
    int color(const QString &value) const;
    /** A new paint of @p color and @p style. */
    QSharedPointer<MFPaint> createPaint(MFColor::Color color, MFStyle::Style style) const;
    /** An independent copy of @p paint, for one zoom level's table. */
    QSharedPointer<MFPaint> copyPaint(const QSharedPointer<MFPaint> &paint) const;

    /** The factor that sizes following the stroke get under @p scale: 1 for NONE. */
    static float strokeFactor(MFScale::Scale scale, float factor);
    /** The zoom level of the tile that @p renderContext renders. */
    static int zoomLevel(const QSharedPointer<MFRenderContext> &renderContext);
    /** The paint of @p zoomLevel in @p paints, or @p base when the level has none. */
    static QSharedPointer<MFPaint> paintOfZoom(const PaintsByZoom &paints, int zoomLevel,
                                               const QSharedPointer<MFPaint> &base);

    QSharedPointer<MFDisplayModel> displayModel;
    QSharedPointer<MFGraphicFactory> graphicFactory;
    QString category;
    /** Requested bitmap height in pixels, display-scaled; 0 when not given. */
    float height = 0;
    /** Requested bitmap size in per cent. */
    int percent = 100;
    /** Requested bitmap width in pixels, display-scaled; 0 when not given. */
    float width = 0;

private:
    QSharedPointer<MFBitmapCache> bitmapCache;
};

#endif // MFXMLRENDERINSTRUCTION_H
