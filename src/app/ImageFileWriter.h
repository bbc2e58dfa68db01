#pragma once

#include <QImage>
#include <QString>

/**
 * Writes pictures to files the user named: whole or not at all.
 *
 * The format follows the file name's suffix when the image writer knows
 * it, else PNG. The picture goes to a temporary file beside the target that
 * replaces it only when complete, so a failed write leaves an existing file
 * as it was.
 */
namespace ImageFileWriter {

/// The image format for @p filename: its suffix in lower case when writable, else "png".
QByteArray formatForFilename(const QString &filename);

/// Writes @p image to @p filename; on failure returns false and sets @p error.
bool write(const QImage &image, const QString &filename, QString *error);

} // namespace ImageFileWriter
