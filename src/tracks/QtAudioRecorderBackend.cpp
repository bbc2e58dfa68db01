#include "QtAudioRecorderBackend.h"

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
    connect(m_recorder, &QMediaRecorder::statusChanged, this, &QtAudioRecorderBackend::relayState);

    QAudioEncoderSettings settings = m_recorder->audioSettings();
    settings.setQuality(QMultimedia::NormalQuality);
    qDebug() << "Supported recording codecs:" << m_recorder->supportedAudioCodecs();
    m_recorder->setAudioSettings(settings);
}

bool QtAudioRecorderBackend::isAvailable() const
{
    return m_recorder->isAvailable() && !m_recorder->audioInputs().isEmpty();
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
    QMediaRecorder::State state = m_recorder->state();
    if (state == QMediaRecorder::StoppedState && m_recorder->status() == QMediaRecorder::FinalizingStatus)
        state = m_reportedState;
    if (state == m_reportedState)
        return;
    m_reportedState = state;
    Q_EMIT stateChanged(state);
}
