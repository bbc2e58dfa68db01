#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>

/**
 * The QML image provider "buffered": a thread-safe table of named images,
 * read by QML through "image://buffered/<key>". Overlay sources put the
 * icons of their features here.
 *
 * Each operation holds the table's mutex for its whole duration, since QML's
 * image threads, the GUI thread and loading passes call it alike. The QML
 * engine owns the provider once it is registered.
 *
 * Keys are compared with their percent escapes decoded: QML hands over the
 * part of the address after "image://buffered/" partly decoded (a "%20" of
 * an overlay's identifier arrives as a blank), so "img_a%20b" and "img_a b"
 * name the same image.
 */
class GlobalImageProvider : public QQuickImageProvider
{
public:
    GlobalImageProvider();

    /// Stores @p image under @p key, replacing an earlier one.
    void insertImage(const QString &key, const QImage &image);
    /// Removes @p key; true when an image was removed.
    bool removeImage(const QString &key);
    bool containsImage(const QString &key) const;
    /// A copy of the image of @p key, or a null image.
    QImage getImage(const QString &key) const;

    /**
     * The image stored under @p id, or a null image. @p size is left alone
     * and @p requestedSize ignored: QML receives the image at its stored size
     * and scales it itself.
     */
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    static QString normalized(const QString &key);

    mutable QMutex m_mutex;
    QHash<QString, QImage> m_images;
};
