#ifndef QMFSVGSOURCE_H
#define QMFSVGSOURCE_H

#include <QByteArray>

class QString;

/**
 * Makes sure that an SVG document from outside input draws only itself
 * before Qt's SVG renderer sees it.
 *
 * Qt's renderer loads the files that a document names: images of an
 * "image" element (any path, also outside the folder the symbol came from,
 * and a FIFO there blocks the thread for good) and style sheets of an
 * "xml-stylesheet" processing instruction. Symbols come from render themes,
 * which come from anywhere, so a document is refused whole when anything in
 * it refers outside itself:
 * - an "href" attribute (with any prefix) that is not a reference "#id"
 *   into the document, except inline "data" images of an "image" element;
 * - a "url(…)" in an attribute or a style sheet that is not "url(#id)";
 * - an "@import" in an attribute or a style sheet;
 * - an "xml-stylesheet" processing instruction;
 * - an entity declared with an external identifier.
 * Inline images must be raster images (an inline SVG would be rendered
 * without these checks) whose headers give their size, with at most
 * MAX_INLINE_PIXELS pixels in all. A gzip-compressed document is inflated
 * here, to at most MAX_DOCUMENT_SIZE bytes, and checked like a plain one.
 */
class QMFSvgSource
{
public:
    QMFSvgSource() = default;

    /** The largest SVG document accepted, in bytes, after inflating. */
    static constexpr int MAX_DOCUMENT_SIZE = 16 * 1024 * 1024;
    /** The most pixels all inline images of one document may have together. */
    static constexpr qint64 MAX_INLINE_PIXELS = qint64(2048) * 2048;

    /**
     * The document of @p data ready for QSvgRenderer: @p data itself, or
     * inflated when it is gzip-compressed. Null when it refers outside itself,
     * is not well-formed XML or cannot be inflated; @p error then says why.
     */
    static QByteArray selfContained(const QByteArray &data, QString *error);
};

#endif // QMFSVGSOURCE_H
