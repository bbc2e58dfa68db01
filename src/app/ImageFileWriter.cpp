/*
 * Encodes the image straight into a QSaveFile, so the target changes only at commit().
 */
#include "ImageFileWriter.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace ImageFileWriter {

QByteArray formatForFilename(const QString &filename)
{
    // Only the part after the last dot counts: "a.b.PNG" gives "png".
    const QByteArray suffix = QFileInfo(filename).suffix().toLower().toLatin1();
    if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix))
        return suffix;
    return QByteArrayLiteral("png");
}

bool write(const QImage &image, const QString &filename, QString *error)
{
    QSaveFile file(filename);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, formatForFilename(filename));
    if (!writer.write(image)) {
        *error = writer.errorString();
        // Discards the temporary file, so that a partly encoded picture never replaces the target.
        file.cancelWriting();
        return false;
    }
    // Buffered data may reach the disk only here, so a full disk can still fail the write now.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ImageFileWriter
