/*
 * Writes the absolute path of an existing local file or folder into a versioned byte record, and
 * turns such a record back into a file URL. Both directions set the same stream version and keep
 * the same field order, so a change to either would misread records already stored. Failure shows
 * as an empty array or an invalid URL.
 */
#include "SecurityScopedBookmark.h"

#include <QDataStream>
#include <QFileInfo>

namespace {

// The record: magic, format version, creation options, absolute path.
constexpr quint32 bookmarkMagic = 0x4f4d4246; // "OMBF"
constexpr quint16 bookmarkVersion = 1;
constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_15;

} // namespace

namespace SecurityScopedBookmark {

QByteArray create(const QUrl &fileUrl, unsigned creationOptions)
{
    if (!fileUrl.isLocalFile())
        return QByteArray();
    const QFileInfo file(fileUrl.toLocalFile());
    if (!file.exists())
        return QByteArray();

    QByteArray bookmark;
    QDataStream stream(&bookmark, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << bookmarkMagic << bookmarkVersion << quint32(creationOptions) << file.absoluteFilePath();
    return bookmark;
}

QUrl resolve(const QByteArray &bookmark, unsigned resolutionOptions)
{
    QDataStream stream(bookmark);
    stream.setVersion(streamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    quint32 creationOptions = 0;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok || magic != bookmarkMagic || version != bookmarkVersion)
        return QUrl();
    QString path;
    stream >> creationOptions >> path;
    // Bytes left over fail just as a cut-off record does: the four fields must fill the array
    // exactly.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return QUrl();
    // Only one mismatch is refused: a record made with options 0 fails for 1024, while one made
    // with 2048 resolves with or without it.
    if ((resolutionOptions & ResolutionWithSecurityScope) && !(creationOptions & CreationWithSecurityScope))
        return QUrl();
    const QFileInfo file(path);
    if (!file.isAbsolute() || !file.exists())
        return QUrl();
    return QUrl::fromLocalFile(path);
}

bool startAccessing(const QUrl &url)
{
    Q_UNUSED(url)
    return true;
}

void stopAccessing(const QUrl &url)
{
    Q_UNUSED(url)
}

} // namespace SecurityScopedBookmark
