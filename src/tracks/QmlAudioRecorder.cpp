/*
 * Wraps an AudioRecorderBackend for QML as a single toggle with signals for the outcome.
 * toggleRecording() arms a start timer and calls the backend, whose state and error signals drive
 * the rest. The last state and error are remembered to drop repeated signals, and failures of all
 * kinds meet in fail(), whose flag keeps a failed recording from also being announced as finished.
 */
#include "QmlAudioRecorder.h"

#include "QtAudioRecorderBackend.h"

#include <QFile>
#include <QFileInfo>

QmlAudioRecorder::QmlAudioRecorder(QObject *parent)
    : QmlAudioRecorder(new QtAudioRecorderBackend(), parent)
{
}

QmlAudioRecorder::QmlAudioRecorder(AudioRecorderBackend *backend, QObject *parent)
    : QObject(parent)
    , m_recorder(backend)
{
    // Parenting hands over ownership: the backend is deleted with this object.
    m_recorder->setParent(this);
    connect(m_recorder, &AudioRecorderBackend::error, this, &QmlAudioRecorder::recorder_error);
    connect(m_recorder, &AudioRecorderBackend::stateChanged, this, &QmlAudioRecorder::recorder_stateChanged);
    m_startWatch.setSingleShot(true);
    m_startWatch.setInterval(startTimeoutMs);
    // Without a media service or device, Qt's recorder may accept record()
    // and then do nothing at all: no state change, no error.
    connect(&m_startWatch, &QTimer::timeout, this, [this] {
        if (m_lastState == QMediaRecorder::StoppedState && !m_failedSinceRecord)
            fail(tr("The sound recording did not start. Is a microphone connected?"));
    });
}

void QmlAudioRecorder::setTargetFilename(const QString &filename)
{
    QFile file(filename);
    if (file.exists() && !file.resize(0))
        qWarning().noquote() << "Error deleting file: " + filename;
    m_recorder->setOutputLocation(QUrl::fromLocalFile(filename));
}

void QmlAudioRecorder::toggleRecording()
{
    // A paused recorder counts as running too, so the button stops it.
    if (m_recorder->state() != QMediaRecorder::StoppedState) {
        m_recorder->stop();
        return;
    }
    if (!m_recorder->isAvailable()) {
        fail(tr("Sound notes cannot be recorded: no microphone or audio input was found."));
        return;
    }
    m_failedSinceRecord = false;
    // A new recording reports even an error code it reported before.
    m_lastError = QMediaRecorder::NoError;
    // The flags are reset and the timer started before record(), because the backend may signal
    // from within that call; the handlers then find fresh values and can stop the timer.
    m_startWatch.start();
    m_recorder->record();
}

QString QmlAudioRecorder::getAudioFilename() const
{
    return m_recorder->outputLocation().toLocalFile();
}

bool QmlAudioRecorder::getRecording() const
{
    return m_recorder->state() == QMediaRecorder::RecordingState;
}

void QmlAudioRecorder::recorder_error(QMediaRecorder::Error error)
{
    if (error == m_lastError)
        return;
    // NoError is remembered as well, so the same error coming again after it counts as new.
    m_lastError = error;
    if (error == QMediaRecorder::NoError)
        return;
    const QString message = m_recorder->errorString();
    fail(message.isEmpty() ? tr("The sound recording failed.") : message);
}

void QmlAudioRecorder::recorder_stateChanged(QMediaRecorder::State state)
{
    if (state == m_lastState)
        return;
    // Must be read before m_lastState is overwritten.
    const bool wasRecording = m_lastState == QMediaRecorder::RecordingState;
    m_lastState = state;
    if (state == QMediaRecorder::RecordingState) {
        m_startWatch.stop();
        Q_EMIT recordingChanged(true);
        return;
    }
    Q_EMIT recordingChanged(false);
    // A stop that follows no recording, or one already reported as failed, announces nothing more.
    if (!wasRecording || m_failedSinceRecord)
        return;
    const QString filename = getAudioFilename();
    // The size is 0 for a missing file as well as for an empty one, so both end in the failure.
    if (QFileInfo(filename).size() > 0)
        Q_EMIT recordingFinished(filename);
    else
        fail(tr("The sound recording left no sound in the file %1.").arg(filename));
}

void QmlAudioRecorder::fail(const QString &message)
{
    qWarning().noquote() << "Audio recorder error: " + message;
    // Set before the signal, so that a slot that stops the recorder in response does not also
    // cause recordingFinished().
    m_failedSinceRecord = true;
    m_startWatch.stop();
    Q_EMIT recordingError(message);
}
