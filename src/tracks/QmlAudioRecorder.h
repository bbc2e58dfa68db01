#pragma once

#include "AudioRecorderBackend.h"

#include <QObject>
#include <QString>
#include <QTimer>

/**
 * Records a waypoint's sound note into a file, started and stopped by one
 * button of the waypoint page.
 *
 * recordingFinished() comes only for a recording that ended without error
 * and left a file with content; every other end, and a recorder that is
 * missing or does not start at all (no microphone), gives recordingError()
 * with a text for the user, so that no waypoint names a missing file.
 */
class QmlAudioRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool recording READ getRecording NOTIFY recordingChanged)

public:
    /// Records with Qt Multimedia's QAudioRecorder.
    explicit QmlAudioRecorder(QObject *parent = nullptr);
    /// Records with @p backend, which it takes over.
    explicit QmlAudioRecorder(AudioRecorderBackend *backend, QObject *parent = nullptr);

    /**
     * Records into @p filename from now on. A file of that name loses its
     * content at once (it stays as an empty file, keeping a name reserved by
     * the map handler); when it cannot be emptied, a warning.
     */
    Q_INVOKABLE void setTargetFilename(const QString &filename);
    /// Stops a running recording, else starts one.
    Q_INVOKABLE void toggleRecording();
    /// The target file's local path.
    Q_INVOKABLE QString getAudioFilename() const;

    /// How long a started recorder may take to start recording before it counts as failed.
    static constexpr int startTimeoutMs = 1500;

public Q_SLOTS:
    bool getRecording() const;

Q_SIGNALS:
    void recordingError(const QString &message);
    void recordingChanged(bool recording);
    void recordingFinished(const QString &filename);

private Q_SLOTS:
    void recorder_error(QMediaRecorder::Error error);
    void recorder_stateChanged(QMediaRecorder::State state);

private:
    /// Reports @p message as the failure of the current recording.
    void fail(const QString &message);

    AudioRecorderBackend *m_recorder;
    QMediaRecorder::State m_lastState = QMediaRecorder::StoppedState;
    QMediaRecorder::Error m_lastError = QMediaRecorder::NoError;
    /// An error came since the last record().
    bool m_failedSinceRecord = false;
    /// Runs from record() until the recorder starts or fails.
    QTimer m_startWatch;
};
