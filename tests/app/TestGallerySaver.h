#pragma once

#include "BasicGallerySaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

/**
 * A gallery saver for tests: its "gallery" is a folder. It copies the file it
 * is handed there and reports the outcome once, from the event loop as a
 * platform's gallery would, with the path it was handed and itself.
 */
class TestGallerySaver : public BasicGallerySaver
{
    Q_OBJECT

public:
    explicit TestGallerySaver(const QString &galleryFolder, QObject *parent = nullptr)
        : BasicGallerySaver(parent)
        , m_gallery(galleryFolder)
    {
    }

    void saveImage(const QString &filename) override { save(filename); }
    void saveVideo(const QString &filename) override { save(filename); }

private:
    void save(const QString &filename)
    {
        const bool saved = QFile::copy(filename, m_gallery.filePath(QFileInfo(filename).fileName()));
        QMetaObject::invokeMethod(
            this, [this, saved, filename] { Q_EMIT fileSaved(!saved, filename, this); }, Qt::QueuedConnection);
    }

    const QDir m_gallery;
};
