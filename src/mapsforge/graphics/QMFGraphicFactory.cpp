/*
 * Builds the Qt objects behind the engine's abstract graphic types and gives them out in shared
 * pointers, which then own them. Bitmaps that hold no image and paints of a foreign type come back
 * as null pointers, so callers have to test the result. Named colours come from getColor(), which
 * QMFCanvas uses as well. platformSpecificSources() differs in returning a raw pointer that the
 * caller owns.
 */
#include "QMFGraphicFactory.h"

#include "MFRegularFile.h"
#include "QMFBitmap.h"
#include "QMFCanvas.h"
#include "QMFMatrix.h"
#include "QMFPaint.h"
#include "QMFPath.h"
#include "QMFPointTextContainer.h"
#include "QMFSvgBitmap.h"
#include "QMFTileBitmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace {

/** @p bitmap, or null when it holds no image: a failed load is never handed out as a bitmap. */
template<class Bitmap>
Bitmap *loaded(Bitmap *bitmap)
{
    // Takes over the new object: it is either passed on to the shared pointer or deleted here, so
    // a failed load leaks nothing.
    if (!bitmap->isDestroyed())
        return bitmap;
    delete bitmap;
    return nullptr;
}

} // namespace

QSharedPointer<MFBitmap> QMFGraphicFactory::createBitmap(int width, int height, bool hasAlpha)
{
    return QSharedPointer<MFBitmap>(loaded(new QMFBitmap(width, height, hasAlpha)));
}

QSharedPointer<MFCanvas> QMFGraphicFactory::createCanvas()
{
    return QSharedPointer<MFCanvas>(new QMFCanvas());
}

int QMFGraphicFactory::createColor(MFColor::Color color)
{
    return getColor(color);
}

int QMFGraphicFactory::createColor(int alpha, int red, int green, int blue)
{
    // Masking keeps an oversized channel out of its neighbour: a blue of 300 becomes 44 and does
    // not add to green. Alpha needs no mask, since the shift by 24 pushes its higher bits out.
    return int((quint32(alpha) << 24) + ((quint32(red) & 0xFF) << 16) + ((quint32(green) & 0xFF) << 8)
               + (quint32(blue) & 0xFF));
}

QSharedPointer<MFMatrix> QMFGraphicFactory::createMatrix()
{
    return QSharedPointer<MFMatrix>(new QMFMatrix());
}

QSharedPointer<MFPaint> QMFGraphicFactory::createPaint()
{
    return QSharedPointer<MFPaint>(new QMFPaint());
}

QSharedPointer<MFPaint> QMFGraphicFactory::createPaint(const QSharedPointer<MFPaint> &paint)
{
    // A null pointer fails this cast as well and also yields null.
    const auto *source = dynamic_cast<const QMFPaint *>(paint.data());
    if (!source) {
        qWarning() << "createPaint(): paint is not of type QMFPaint";
        return QSharedPointer<MFPaint>();
    }
    return QSharedPointer<MFPaint>(new QMFPaint(*source));
}

QSharedPointer<MFPath> QMFGraphicFactory::createPath()
{
    return QSharedPointer<MFPath>(new QMFPath());
}

QSharedPointer<MFPointTextContainer>
QMFGraphicFactory::createPointTextContainer(const MFPoint &xy, MFDisplay::Display display, int priority,
                                            const QString &text, const QSharedPointer<MFPaint> &paintFront,
                                            const QSharedPointer<MFPaint> &paintBack,
                                            const QSharedPointer<MFSymbolContainer> &symbolContainer,
                                            MFPosition::Position position, int maxTextWidth)
{
    return QSharedPointer<MFPointTextContainer>(new QMFPointTextContainer(
        xy, display, priority, text, paintFront, paintBack, symbolContainer, position, maxTextWidth));
}

QSharedPointer<MFBitmap> QMFGraphicFactory::createResourceBitmap(QIODevice *input, unsigned int hash)
{
    Q_UNUSED(hash)
    return QSharedPointer<MFBitmap>(loaded(new QMFBitmap(input)));
}

QSharedPointer<MFTileBitmap> QMFGraphicFactory::createTileBitmap(QIODevice *input, int tileSize, bool hasAlpha)
{
    return QSharedPointer<MFTileBitmap>(loaded(new QMFTileBitmap(input, tileSize, hasAlpha)));
}

QSharedPointer<MFTileBitmap> QMFGraphicFactory::createTileBitmap(int tileSize, bool hasAlpha)
{
    return QSharedPointer<MFTileBitmap>(loaded(new QMFTileBitmap(tileSize, tileSize, hasAlpha)));
}

QIODevice *QMFGraphicFactory::platformSpecificSources(const QString &relativePathPrefix, const QString &src)
{
    // A theme names its symbols relative to its own folder; a source that is
    // absolute or climbs out of that folder is refused.
    QString folder = QDir::cleanPath(relativePathPrefix);
    // The closing slash makes the prefix test stop at a folder boundary. With "/maps/theme", the
    // source "../theme2/a.png" becomes "/maps/theme2/a.png", which would pass without the slash.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Cleaning resolves ".." before the comparison, so "icons/../a.png" is still accepted as a
    // file of the folder.
    const QString path = QDir::cleanPath(relativePathPrefix + QDir::separator() + src);
    // The first two conditions catch what the prefix test cannot: an empty prefix turns the folder
    // into "/", which every joined path starts with, and an absolute source looks like a path
    // inside the folder once it is joined.
    if (relativePathPrefix.isEmpty() || QDir::isAbsolutePath(src) || !path.startsWith(folder)) {
        qWarning() << "platformSpecificSources(): refusing a source outside the theme folder:" << relativePathPrefix
                   << src;
        return nullptr;
    }
    // A missing file gives null without a warning, unlike a refused source.
    if (!QFileInfo::exists(path))
        return nullptr;
    auto *file = new QFile(path);
    if (!MFRegularFile::open(*file)) {
        // Nobody else owns the file object yet, so it has to be deleted before returning.
        delete file;
        return nullptr;
    }
    return file;
}

QSharedPointer<MFBitmap> QMFGraphicFactory::renderSvg(QIODevice *input, float scaleFactor, int width, int height,
                                                      int percent, unsigned int hash)
{
    const QImage image = QMFSvgBitmap::getImageFromStream(input, hash, scaleFactor, width, height, percent);
    // Tested before the bitmap is built, so loaded() is not needed here.
    if (image.isNull())
        return QSharedPointer<MFBitmap>();
    return QSharedPointer<MFBitmap>(new QMFBitmap(image));
}

int QMFGraphicFactory::getColor(MFColor::Color color)
{
    switch (color) {
    case MFColor::BLACK:
        return int(0xFF000000u);
    case MFColor::BLUE:
        return int(0xFF0000FFu);
    case MFColor::GREEN:
        return int(0xFF00FF00u);
    case MFColor::RED:
        return int(0xFFFF0000u);
    case MFColor::TRANSPARENT:
        return 0;
    case MFColor::WHITE:
        return int(0xFFFFFFFFu);
    }
    // Reached only by a value outside the cases above, such as a cast integer; it is logged and
    // drawn as opaque black.
    qWarning() << "createColor() invalid argument" << int(color);
    return int(0xFF000000u);
}
