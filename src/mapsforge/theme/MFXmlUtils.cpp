/*
 * Parses and checks theme attribute values, and opens the symbol files that a theme names. Bad
 * values lead to a warning or a substitute value, not to an exception, so parsing can go on. For a
 * symbol, createBitmap() asks createInputStream() to turn the source text into a path;
 * openThemeResource() checks that path against the theme folder and opens it; the stream then goes
 * to the graphic factory, directly or by way of the bitmap cache.
 */
#include "MFXmlUtils.h"

#include "MFBitmap.h"
#include "MFBitmapCache.h"
#include "MFDisplayModel.h"
#include "MFGraphicFactory.h"
#include "MFRegularFile.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedPointer>
#include <QXmlStreamAttributes>

#include <cmath>

namespace {

const QLatin1String JAR_PREFIX("jar:");
// Begins with JAR_PREFIX, so it has to be tested before the shorter prefix is cut off.
const QLatin1String JAR_PACKAGE_PREFIX("jar:/org/mapsforge/android/maps/rendertheme");
const QLatin1String FILE_PREFIX("file:");

bool isResourcePath(const QString &path)
{
    // Qt marks paths into compiled-in resources with a leading colon.
    return path.startsWith(QLatin1Char(':'));
}

/**
 * The folder that a theme's sources must lie in: the canonical theme folder
 * on disk (links resolved), or the cleaned resource folder of a built-in
 * theme. Null when the folder does not exist.
 */
QString confinementRoot(const QString &relativePathPrefix)
{
    if (isResourcePath(relativePathPrefix))
        return QDir::cleanPath(relativePathPrefix);
    return QFileInfo(relativePathPrefix).canonicalFilePath();
}

/** @p path with every "..", "." and link resolved; the path must exist. */
QString resolvedPath(const QString &path)
{
    if (isResourcePath(path))
        return QDir::cleanPath(path);
    return QFileInfo(path).canonicalFilePath();
}

/**
 * What names the file behind @p device for the bitmap cache: its path, size
 * and modification time, so that a file changed on disk is loaded anew.
 */
QString sourceIdentity(const QIODevice *device, const QString &fallback)
{
    const auto *file = qobject_cast<const QFile *>(device);
    if (!file)
        return fallback;
    // Files from openThemeResource() carry their resolved path, so two spellings of one file give
    // the same identity.
    const QFileInfo info(file->fileName());
    return QStringLiteral("%1|%2|%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

bool isInside(const QString &path, const QString &root)
{
    // An empty root would become "/" below and accept any absolute path.
    if (root.isEmpty())
        return false;
    // The closing slash keeps "/themes/ab/x.png" from passing as inside "/themes/a". The size test
    // excludes the folder itself.
    const QString folder = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(folder) && path.size() > folder.size();
}

/**
 * Opens @p path for reading when it is an acceptable source of the theme in
 * @p relativePathPrefix; otherwise warns and returns null. The two texts
 * start the warnings for a missing and for an unreadable file.
 */
QIODevice *openThemeResource(const QString &relativePathPrefix, const QString &path, const char *missingText,
                             const char *unreadableText)
{
    // Comes first because a missing file has no canonical path and would be reported as outside
    // the folder.
    if (!QFileInfo::exists(path)) {
        qWarning().noquote() << missingText + path;
        return nullptr;
    }
    // The comparison uses the resolved target: from "/themes/a", the path "/themes/a/../b/x.png"
    // becomes "/themes/b/x.png" and is refused.
    const QString resolved = resolvedPath(path);
    if (!isInside(resolved, confinementRoot(relativePathPrefix))) {
        qWarning().noquote() << QStringLiteral("resource outside the theme folder: ") + path;
        return nullptr;
    }
    const QFileInfo info(resolved);
    if (!info.isFile()) {
        qWarning().noquote() << QStringLiteral("resource is not a regular file: ") + path;
        return nullptr;
    }
    // A file of exactly the maximum size is accepted.
    if (info.size() > MFXmlUtils::MAX_RESOURCE_SIZE) {
        qWarning().noquote() << QStringLiteral("resource too large: ") + path << info.size();
        return nullptr;
    }
    // Opens the resolved name, the one just checked. The scoped pointer deletes the file object if
    // opening fails; on success take() passes it to the caller.
    QScopedPointer<QFile> file(new QFile(resolved));
    QString error;
    if (!MFRegularFile::open(*file, &error)) {
        qWarning().noquote() << unreadableText + path + QStringLiteral(": ") + error;
        return nullptr;
    }
    return file.take();
}

} // namespace

bool MFXmlUtils::checkMandatoryAttribute(const QString &elementName, const QString &attributeName,
                                         const QString *value)
{
    // Only a null pointer means missing; an empty string counts as present.
    if (value)
        return true;
    qWarning().noquote() << QStringLiteral("missing attribute '") + attributeName + QStringLiteral("' for element: ")
            + elementName;
    return false;
}

bool MFXmlUtils::parseBoolean(const QString &value)
{
    // The comparison is case-sensitive, so "TRUE", "yes" and a null string are all false.
    return value == QLatin1String("1") || value == QLatin1String("true");
}

bool MFXmlUtils::parseBoolean(const QStringRef &value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

quint8 MFXmlUtils::parseNonNegativeByte(const QString &, const QString &value)
{
    // Keeps the low eight bits: 255 stays 255 and 300 gives 44. Text that is no number gives 0.
    return quint8(value.toUInt(nullptr, 10) & 0xff);
}

int MFXmlUtils::parseNonNegativeInteger(const QString &name, const QString &value)
{
    // Text that is no integer, or one too large for int, gives 0. A negative number is reported
    // but still returned, so callers must be ready for it.
    const int result = value.toInt(nullptr, 10);
    checkForNegativeValue(name, float(result));
    return result;
}

float MFXmlUtils::parseNonNegativeFloat(const QString &name, const QString &value)
{
    // As for integers, a negative result is returned after the warning.
    const float result = value.toFloat();
    checkForNegativeValue(name, result);
    return result;
}

bool MFXmlUtils::checkForNegativeValue(const QString &name, float value)
{
    // NaN is no negative number; it is reported where it is used.
    if (!(value < 0))
        return true;
    qWarning().noquote().nospace() << "Attribute '" << name << "' must not be negative: " << value;
    return false;
}

float MFXmlUtils::limitedFloat(const QString &name, float value, float defaultValue, float limit)
{
    // Must precede the range test: NaN fails every comparison and would end up as the limit
    // instead of the default.
    if (!std::isfinite(value)) {
        qWarning().noquote().nospace() << "Attribute '" << name << "' is not a finite number, using " << defaultValue
                                       << ": " << value;
        return defaultValue;
    }
    if (std::abs(value) <= limit)
        return value;
    // Keeps the sign: with a limit of 100, a value of -250 becomes -100.
    const float limited = std::copysign(limit, value);
    qWarning().noquote().nospace() << "Attribute '" << name << "' is out of range, using " << limited << ": "
                                   << value;
    return limited;
}

int MFXmlUtils::getColor(const QSharedPointer<MFGraphicFactory> &graphicFactory, const QString &text)
{
    // A negative alpha asks for the alpha of the colour text itself.
    return getColor(graphicFactory, text, -1);
}

int MFXmlUtils::getColor(const QSharedPointer<MFGraphicFactory> &graphicFactory, const QString &text, int alpha)
{
    QColor color;
    color.setNamedColor(text);
    // An alpha of 0 or more replaces the one in the text: "#80ff0000" gives alpha 128 by default,
    // but 255 when 255 is passed.
    return graphicFactory->createColor(alpha < 0 ? color.alpha() : alpha, color.red(), color.green(), color.blue());
}

void MFXmlUtils::createXmlPullParserException(const QString &elementName, const QString &name,
                                              const QString &value, int index)
{
    // Only logs, so the caller carries on with its next attribute.
    qWarning().noquote().nospace() << "unknown attribute (" << index << ") in element '" << elementName
                                   << "': " << name << "=" << value;
}

QString MFXmlUtils::getAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == name)
            return attribute.value().toString();
    }
    // The null string lets callers tell an absent attribute from one that is present.
    return QString();
}

QString MFXmlUtils::getAbsoluteName(const QString &relativePathPrefix, const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return relativePathPrefix + name;
}

QString MFXmlUtils::getFile(const QString &parentPath, const QString &pathName)
{
    if (pathName.startsWith(QDir::separator()))
        return pathName;
    return parentPath + QDir::separator() + pathName;
}

// The caller owns the returned device; null means that the source was refused or could not be
// opened, and a warning has been given.
QIODevice *MFXmlUtils::createInputStream(const QString &relativePathPrefix, const QString &src)
{
    if (src.startsWith(JAR_PREFIX)) {
        // Names from the Java class path: taken inside the theme folder.
        QString name = src.mid(src.startsWith(JAR_PACKAGE_PREFIX) ? JAR_PACKAGE_PREFIX.size() : JAR_PREFIX.size());
        // With its leading separator the name would count as absolute in getFile().
        // "jar:/symbols/a.png" thus becomes "symbols/a.png" in the theme folder.
        while (name.startsWith(QDir::separator()))
            name.remove(0, 1);
        return openThemeResource(relativePathPrefix, getFile(relativePathPrefix, name),
                                 "resource not found or opening error: ", "resource not found or opening error: ");
    }
    if (src.startsWith(FILE_PREFIX)) {
        const QString name = src.mid(FILE_PREFIX.size());
        QString path = getFile(relativePathPrefix, name);
        // A rooted name is tried first as an absolute path and, if nothing exists there, inside
        // the theme folder. Either way the result must still pass the folder check.
        if (!QFileInfo::exists(path) && name.startsWith(QDir::separator()))
            path = getFile(relativePathPrefix, name.mid(1));
        return openThemeResource(relativePathPrefix, path, "file does not exist: ", "cannot open file: ");
    }
    // A resource path is already complete and is not joined to the theme folder.
    if (isResourcePath(src))
        return openThemeResource(relativePathPrefix, src, "file does not exist: ", "cannot open file: ");
    return openThemeResource(relativePathPrefix, relativePathPrefix + QDir::separator() + src, "cannot open file: ",
                             "cannot open file: ");
}

QSharedPointer<MFBitmap> MFXmlUtils::createBitmap(const QSharedPointer<MFGraphicFactory> &graphicFactory,
                                                  const QSharedPointer<MFDisplayModel> &displayModel,
                                                  const QString &relativePathPrefix, const QString &src, int width,
                                                  int height, int percent, MFBitmapCache *cache)
{
    // An empty source means no bitmap, and is not reported.
    if (src.isEmpty())
        return {};
    QScopedPointer<QIODevice> input(createInputStream(relativePathPrefix, src));
    if (!input) {
        qWarning().noquote() << QStringLiteral("Error reading: ") + relativePathPrefix + QStringLiteral(", ") + src;
        return {};
    }
    // Serves as a name for hashing and as the fallback identity; the file itself has already been
    // opened by its resolved path.
    const QString absoluteName = getAbsoluteName(relativePathPrefix, src);
    const float scale = displayModel->getScaleFactor();
    // Captures the stream and other locals by reference, so it must not be kept and run after this
    // call returns.
    const auto make = [&]() {
        // Only SVG sources are given the scale, size and percentage; other images go to the
        // factory with just their stream and name hash.
        if (src.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            const uint hash = qHash(absoluteName + QString::number(width) + QString::number(height)
                                    + QString::number(percent));
            return graphicFactory->renderSvg(input.data(), scale, width, height, percent, hash);
        }
        return graphicFactory->createResourceBitmap(input.data(), qHash(absoluteName));
    };
    if (!cache)
        return make();
    // Size, percentage and scale belong to the key because the same SVG file gives a different
    // bitmap for each combination.
    return cache->bitmap({sourceIdentity(input.data(), absoluteName), width, height, percent, scale}, make);
}
