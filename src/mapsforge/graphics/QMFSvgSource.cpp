#include "QMFSvgSource.h"

#include "QMFImageLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <QString>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

/**
 * @p data inflated from gzip, as Qt's renderer would (members one after
 * another), but stopping at QMFSvgSource::MAX_DOCUMENT_SIZE bytes.
 */
QByteArray inflated(const QByteArray &data, QString *error)
{
    z_stream stream = {};
    if (inflateInit2(&stream, MAX_WBITS + 16) != Z_OK) {
        fail(error, QStringLiteral("cannot inflate the compressed document"));
        return QByteArray();
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());

    constexpr int CHUNK = 64 * 1024;
    QByteArray result("");
    while (result.size() <= QMFSvgSource::MAX_DOCUMENT_SIZE) {
        const int used = result.size();
        result.resize(used + CHUNK);
        stream.next_out = reinterpret_cast<Bytef *>(result.data() + used);
        stream.avail_out = CHUNK;
        const int status = inflate(&stream, Z_NO_FLUSH);
        result.resize(used + CHUNK - int(stream.avail_out));
        if (status == Z_STREAM_END) {
            // Further members follow one another, as Qt reads them.
            if (stream.avail_in == 0 || inflateReset(&stream) != Z_OK)
                break;
        } else if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0)) {
            break; // cut short: Qt renders what arrived, and so may we
        } else if (status != Z_OK) {
            inflateEnd(&stream);
            fail(error, QStringLiteral("the compressed document is damaged"));
            return QByteArray();
        }
    }
    inflateEnd(&stream);
    if (result.size() > QMFSvgSource::MAX_DOCUMENT_SIZE) {
        fail(error, QStringLiteral("larger than %1 bytes inflated").arg(QMFSvgSource::MAX_DOCUMENT_SIZE));
        return QByteArray();
    }
    return result;
}

/** Walks one document and keeps the count of inline image pixels. */
class ReferenceCheck
{
public:
    explicit ReferenceCheck(QString *error)
        : error(error)
    {
    }

    bool run(const QByteArray &document)
    {
        // Read as Qt's renderer reads: without namespaces, names as written.
        QXmlStreamReader reader(document);
        reader.setNamespaceProcessing(false);
        int styleDepth = 0;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (!checkAttributes(reader.name(), reader.attributes()))
                    return false;
                if (styleDepth > 0 || reader.name() == QLatin1String("style"))
                    ++styleDepth;
                break;
            case QXmlStreamReader::EndElement:
                if (styleDepth > 0)
                    --styleDepth;
                break;
            case QXmlStreamReader::Characters:
                if (styleDepth > 0 && !checkStyleText(reader.text()))
                    return false;
                break;
            case QXmlStreamReader::ProcessingInstruction:
                // Qt's renderer loads the style sheet that this instruction names.
                if (reader.processingInstructionTarget() == QLatin1String("xml-stylesheet"))
                    return fail(error, QStringLiteral("a style sheet from another document"));
                break;
            case QXmlStreamReader::DTD:
                for (const QXmlStreamEntityDeclaration &entity : reader.entityDeclarations()) {
                    if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                        return fail(error, QStringLiteral("an entity from another document: ")
                                               + entity.name().toString());
                }
                break;
            default:
                break;
            }
        }
        if (reader.hasError())
            return fail(error, QStringLiteral("not well-formed: ") + reader.errorString());
        return true;
    }

private:
    bool checkAttributes(const QStringRef &element, const QXmlStreamAttributes &attributes)
    {
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QStringRef value = attribute.value();
            const QStringRef name = attribute.name();
            const bool link = name == QLatin1String("href") || name.endsWith(QLatin1String(":href"));
            if (link && !checkReference(element, value.trimmed()))
                return false;
            if (!checkStyleText(value))
                return false;
        }
        return true;
    }

    /** A link: into the document, or an inline image of an image element. */
    bool checkReference(const QStringRef &element, const QStringRef &target)
    {
        if (target.startsWith(QLatin1Char('#')))
            return true;
        // Qt takes every image name starting with "data" as inline data, whatever follows.
        if (element == QLatin1String("image") && target.startsWith(QLatin1String("data")))
            return checkInlineImage(target);
        return fail(error, QStringLiteral("a reference to another document: ") + target.left(200));
    }

    /** Qt decodes what follows the last "base64," and hands it to the image readers. */
    bool checkInlineImage(const QStringRef &target)
    {
        const int start = target.lastIndexOf(QLatin1String("base64,"));
        if (start < 0)
            return true; // Qt loads nothing then
        QByteArray bytes = QByteArray::fromBase64(target.mid(start + 7).toLatin1());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        if (format.isEmpty())
            return true; // no reader takes it, so nothing is loaded
        if (format.startsWith("svg"))
            return fail(error, QStringLiteral("an SVG document inside an inline image"));
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > QMFImageLoader::maxImageSide
            || size.height() > QMFImageLoader::maxImageSide)
            return fail(error, QStringLiteral("an inline image without a size or larger than %1 pixels a side")
                                   .arg(QMFImageLoader::maxImageSide));
        inlinePixels += qint64(size.width()) * size.height();
        if (inlinePixels > QMFSvgSource::MAX_INLINE_PIXELS)
            return fail(error, QStringLiteral("inline images of more than %1 pixels in all")
                                   .arg(QMFSvgSource::MAX_INLINE_PIXELS));
        return true;
    }

    /**
     * Style text, in a style sheet or an attribute: no "@import" and only
     * "url(#id)", in any letter case. Path data runs to megabytes, so the
     * rare characters are looked for first.
     */
    bool checkStyleText(const QStringRef &text)
    {
        for (int at = text.indexOf(QLatin1Char('@')); at >= 0; at = text.indexOf(QLatin1Char('@'), at + 1)) {
            if (text.mid(at + 1, 6).compare(QLatin1String("import"), Qt::CaseInsensitive) == 0)
                return fail(error, QStringLiteral("a style sheet import"));
        }
        for (int at = text.indexOf(QLatin1Char('(')); at >= 0; at = text.indexOf(QLatin1Char('('), at + 1)) {
            if (at < 3 || text.mid(at - 3, 3).compare(QLatin1String("url"), Qt::CaseInsensitive) != 0)
                continue;
            int position = at + 1;
            while (position < text.size()
                   && (text.at(position).isSpace() || text.at(position) == QLatin1Char('"')
                       || text.at(position) == QLatin1Char('\'')))
                ++position;
            if (position >= text.size() || text.at(position) != QLatin1Char('#'))
                return fail(error, QStringLiteral("a reference to another document: ") + text.mid(at - 3, 200));
        }
        return true;
    }

    QString *error;
    qint64 inlinePixels = 0;
};

} // namespace

QByteArray QMFSvgSource::selfContained(const QByteArray &data, QString *error)
{
    // Qt's renderer inflates data with the gzip signature; checked here after the same step.
    const QByteArray document = data.startsWith("\x1f\x8b") ? inflated(data, error) : data;
    if (document.isNull() || document.size() > MAX_DOCUMENT_SIZE) {
        if (!document.isNull())
            fail(error, QStringLiteral("larger than %1 bytes").arg(MAX_DOCUMENT_SIZE));
        return QByteArray();
    }
    if (!ReferenceCheck(error).run(document))
        return QByteArray();
    return document;
}
