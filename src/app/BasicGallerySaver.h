#pragma once

#include <QObject>
#include <QString>

/**
 * Saves a file to the platform's photo gallery and reports the outcome.
 *
 * A saver is handed a temporary file and emits fileSaved() exactly once, with
 * that file's path and itself; the receiver removes the file and deletes the
 * saver. This platform has no gallery, so no saver exists here.
 */
class BasicGallerySaver : public QObject
{
    Q_OBJECT

public:
    explicit BasicGallerySaver(QObject *parent = nullptr);

    /// Starts saving the image in @p filename; fileSaved() tells the outcome.
    virtual void saveImage(const QString &filename) = 0;
    /// Starts saving the video in @p filename; fileSaved() tells the outcome.
    virtual void saveVideo(const QString &filename) = 0;

Q_SIGNALS:
    /// Saving @p filename ended, failed when @p error is true.
    void fileSaved(bool error, const QString &filename, BasicGallerySaver *gallerySaver);
};
