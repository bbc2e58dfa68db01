/*
 * Drives a QAudioRecorder but reports a state of its own, m_reportedState, which lags behind the
 * recorder's while a file is being finalised. State and status changes both run into relayState(),
 * which first releases a waiting stop and then publishes the new state. The running m_stopWait
 * timer is itself the mark that a stop is waiting.
 */
#include "QtAudioRecorderBackend.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QAudioRecorder>
#include <QDebug>
#include <QMultimedia>

QtAudioRecorderBackend::QtAudioRecorderBackend(QObject *parent)
    : AudioRecorderBackend(parent)
    , m_recorder(new QAudioRecorder(this))
{
    connect(m_recorder, QOverload<QMediaRecorder::Error>::of(&QMediaRecorder::error), this,
            &AudioRecorderBackend::error);
    connect(m_recorder, &QMediaRecorder::stateChanged, this, &QtAudioRecorderBackend::relayState);
    // The end of finalising shows in the status while the state already reads stopped, so the
    // state signal alone would leave the held-back stop unreported.
    connect(m_recorder, &QMediaRecorder::statusChanged, this, &QtAudioRecorderBackend::relayState);
    m_stopWait.setSingleShot(true);
    m_stopWait.setInterval(startWaitMs);
    // Calls the recorder directly: this class's stop() would find it still starting and begin the
    // wait again.
    connect(&m_stopWait, &QTimer::timeout, this, [this] { m_recorder->stop(); });

    QAudioEncoderSettings settings = m_recorder->audioSettings();
    settings.setQuality(QMultimedia::NormalQuality);
    qDebug() << "Supported recording codecs:" << m_recorder->supportedAudioCodecs();
    // audioSettings() returned a copy, so the change takes effect by being set back.
    m_recorder->setAudioSettings(settings);
}

bool QtAudioRecorderBackend::isAvailable() const
{
    if (!m_recorder->isAvailable())
        return false;
    // Open the platform's default input for a moment: GStreamer's own choice
    // would quietly fall back to a source of silence.
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    if (device.isNull())
        return false;
    QAudioInput probe(device, device.preferredFormat());
    probe.start();
    // Read before probe.stop(), which itself leads to the stopped state.
    const bool opened = probe.error() == QAudio::NoError && probe.state() != QAudio::StoppedState;
    probe.stop();
    return opened;
}

void QtAudioRecorderBackend::setOutputLocation(const QUrl &location)
{
    m_recorder->setOutputLocation(location);
}

QUrl QtAudioRecorderBackend::outputLocation() const
{
    return m_recorder->outputLocation();
}

void QtAudioRecorderBackend::record()
{
    m_recorder->record();
}

void QtAudioRecorderBackend::stop()
{
    if (m_recorder->state() == QMediaRecorder::RecordingState
        && m_recorder->status() == QMediaRecorder::StartingStatus) {
        // Asking again during the wait does not restart it, so the limit counts from the first
        // request.
        if (!m_stopWait.isActive())
            m_stopWait.start();
        return;
    }
    m_stopWait.stop();
    m_recorder->stop();
}

void QtAudioRecorderBackend::stopWhenAsked()
{
    if (!m_stopWait.isActive())
        return;
    // Ended before the recorder is stopped, so that a signal sent during stop() finds no waiting
    // stop and does not stop it twice.
    m_stopWait.stop();
    m_recorder->stop();
}

QMediaRecorder::State QtAudioRecorderBackend::state() const
{
    return m_reportedState;
}

QString QtAudioRecorderBackend::errorString() const
{
    return m_recorder->errorString();
}

void QtAudioRecorderBackend::relayState()
{
    // Leaving the starting status in whatever direction ends the wait, a failed start included.
    if (m_recorder->status() != QMediaRecorder::StartingStatus)
        stopWhenAsked();
    // Read after stopWhenAsked(), which may just have changed it.
    QMediaRecorder::State state = m_recorder->state();
    // While the file is being finalised the previous state stays in force; a later status change
    // comes back here and reports the stop.
    if (state == QMediaRecorder::StoppedState && m_recorder->status() == QMediaRecorder::FinalizingStatus)
        state = m_reportedState;
    if (state == m_reportedState)
        return;
    // Stored before the signal, so that a slot calling state() gets the new value.
    m_reportedState = state;
    Q_EMIT stateChanged(state);
}
