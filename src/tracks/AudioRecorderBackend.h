#pragma once

#include <QMediaRecorder>
#include <QObject>
#include <QUrl>

/**
 * What a sound-note recorder needs of the platform's audio capture: record
 * into a file, stop, and report state and errors. QtAudioRecorderBackend
 * drives Qt Multimedia's QAudioRecorder; tests put their own in its place.
 *
 * The state returns to stopped only once the file is complete.
 */
class AudioRecorderBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether a capture service exists and an audio input can be opened.
    virtual bool isAvailable() const = 0;
    virtual void setOutputLocation(const QUrl &location) = 0;
    virtual QUrl outputLocation() const = 0;
    virtual void record() = 0;
    virtual void stop() = 0;
    virtual QMediaRecorder::State state() const = 0;
    /// The text of the last error.
    virtual QString errorString() const = 0;

Q_SIGNALS:
    void stateChanged(QMediaRecorder::State state);
    void error(QMediaRecorder::Error error);
};
