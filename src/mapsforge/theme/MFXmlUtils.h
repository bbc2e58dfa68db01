#ifndef MFXMLUTILS_H
#define MFXMLUTILS_H

#include <QSharedPointer>
#include <QString>

class MFBitmap;
class MFBitmapCache;
class MFDisplayModel;
class MFGraphicFactory;
class QIODevice;
class QStringRef;
class QXmlStreamAttributes;

/**
 * What every reader of render-theme XML shares: attribute value readers, the
 * reporting of unknown and missing attributes, and the loading of symbol and
 * pattern sources.
 *
 * Nothing here stops reading a theme: each problem is one warning in the Qt
 * message log and a fallback value.
 */
class MFXmlUtils
{
public:
    MFXmlUtils() = default;

    /** The largest symbol or pattern file a theme may load, in bytes. */
    static constexpr qint64 MAX_RESOURCE_SIZE = 16 * 1024 * 1024;

    /**
     * Warns "missing attribute '<attribute>' for element: <element>" and
     * returns false when @p value is null, that is when the attribute was absent.
     */
    static bool checkMandatoryAttribute(const QString &elementName, const QString &attributeName,
                                        const QString *value);
    /** True exactly for "1" and "true" (case-sensitive). */
    static bool parseBoolean(const QString &value);
    static bool parseBoolean(const QStringRef &value);
    /** A decimal unsigned number cut to its low 8 bits; 0 for unreadable text, a minus sign included. Never warns. */
    static quint8 parseNonNegativeByte(const QString &name, const QString &value);
    /** A decimal integer, 0 for unreadable text; a negative value is reported and kept. */
    static int parseNonNegativeInteger(const QString &name, const QString &value);
    /** A float, 0 for unreadable text; a negative value is reported and kept. */
    static float parseNonNegativeFloat(const QString &name, const QString &value);
    /** Warns "Attribute '<name>' must not be negative: <value>" and returns false for a negative value. */
    static bool checkForNegativeValue(const QString &name, float value);

    /**
     * The largest magnitude of a length in a theme, in pixels before any
     * scaling: far above the sizes and offsets of real themes, and small
     * enough that every size made from it by the display, zoom and base
     * factors stays a finite number of pixels well inside the int range.
     */
    static constexpr float MAX_LENGTH = 10000;
    /** The largest magnitude of the theme's base stroke width and base text size. */
    static constexpr float MAX_BASE_SIZE = 100;

    /**
     * @p value of the attribute @p name made fit for sizes and offsets: NaN
     * and infinities give @p defaultValue, values beyond ±@p limit are
     * limited to it, each with one warning.
     */
    static float limitedFloat(const QString &name, float value, float defaultValue, float limit = MAX_LENGTH);

    /**
     * The ARGB colour of @p text in any form Qt's named-colour parser reads
     * (#RGB, #RRGGBB, #AARRGGBB, SVG names, "transparent"); opaque black,
     * without a message, for text it cannot read.
     */
    static int getColor(const QSharedPointer<MFGraphicFactory> &graphicFactory, const QString &text);
    /** As getColor(), with @p alpha in place of the parsed alpha unless @p alpha is negative. */
    static int getColor(const QSharedPointer<MFGraphicFactory> &graphicFactory, const QString &text, int alpha);

    /** Reports an attribute that @p elementName does not know; the caller ignores the attribute. */
    static void createXmlPullParserException(const QString &elementName, const QString &name,
                                             const QString &value, int index);

    /** The value of the first attribute with the local name @p name, or a null string. */
    static QString getAttribute(const QXmlStreamAttributes &attributes, const QString &name);

    /** @p name when it starts with '/', else @p relativePathPrefix and @p name joined without a separator. */
    static QString getAbsoluteName(const QString &relativePathPrefix, const QString &name);
    /** @p pathName when it starts with the separator, else @p parentPath, separator, @p pathName. */
    static QString getFile(const QString &parentPath, const QString &pathName);

    /**
     * Opens the symbol or pattern file that @p src names, for the theme in
     * the folder @p relativePathPrefix. The forms are "jar:<name>" and
     * "file:<name>" (both taken inside the theme folder), a Qt resource path
     * ":/…", and a path relative to the theme folder.
     *
     * Whatever the form, only a regular file (never a FIFO or a device, which
     * could block) of at most MAX_RESOURCE_SIZE bytes that lies inside the
     * theme's folder (after resolving "..", links
     * and the like) is opened; anything else is a warning and a null result.
     *
     * @return a device open for reading that the caller owns, or null.
     */
    static QIODevice *createInputStream(const QString &relativePathPrefix, const QString &src);

    /**
     * The bitmap of @p src (see createInputStream()): rendered from SVG when
     * the name ends with ".svg" (any case), decoded otherwise.
     *
     * @param width, height requested size in pixels, 0 meaning not given
     * @param percent scale in per cent, 100 meaning unchanged
     * @param cache the theme's bitmaps, from which the bitmap comes when it
     *        was made before and which keeps it otherwise; may be null
     * @return the bitmap, or null when @p src is empty or cannot be read
     */
    static QSharedPointer<MFBitmap> createBitmap(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                                 const QSharedPointer<MFDisplayModel> &displayModel,
                                                 const QString &relativePathPrefix, const QString &src, int width,
                                                 int height, int percent, MFBitmapCache *cache = nullptr);
};

#endif // MFXMLUTILS_H
