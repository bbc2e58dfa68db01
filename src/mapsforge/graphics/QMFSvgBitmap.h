#ifndef QMFSVGBITMAP_H
#define QMFSVGBITMAP_H

#include <QImage>

class QIODevice;
class QString;

/**
 * Renders SVG symbols into ARGB32 images.
 *
 * Size rules: with @p width and @p height both set (non-zero) the document
 * is stretched to that box; with one of them set the other follows the
 * document's aspect ratio; with neither, the symbol keeps its proportions and
 * covers @p scale² × 400 square pixels. A @p percent other than 100 then
 * scales both sides, and each side is rounded up to whole pixels. A result
 * larger than QMFImageLoader::maxImageSide on a side is shrunk, keeping its
 * proportions, to fit within it.
 *
 * A document that refers to anything outside itself (another file, a URL,
 * a style sheet to import) is refused before Qt reads it; see QMFSvgSource.
 */
class QMFSvgBitmap
{
public:
    QMFSvgBitmap() = default;

    /**
     * The SVG read from the rest of @p device rendered by the size rules, on
     * a fully transparent background. A null image, after a warning, when the
     * document is invalid, refers outside itself or the rules give no
     * positive size. @p hash is not
     * used.
     */
    static QImage getImageFromStream(QIODevice *device, unsigned int hash, float scale, int width, int height,
                                     int percent);
    /** getImageFromStream() on the file @p path; a null image when it cannot be opened or is no regular file. */
    static QImage getImageFromFilename(const QString &path, unsigned int hash, float scale, int width, int height,
                                       int percent);
};

#endif // QMFSVGBITMAP_H
