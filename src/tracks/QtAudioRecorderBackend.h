#pragma once

#include "AudioRecorderBackend.h"

class QAudioRecorder;

/**
 * The sound-note recorder on Qt Multimedia's QAudioRecorder, with the
 * platform's default codec and container at normal quality.
 *
 * A stop is reported once the recorder has finished writing the file, so
 * that the file is complete when the state reads stopped. Without an input
 * that opens, GStreamer would record silence from a stand-in source: such a
 * recorder counts as unavailable.
 */
class QtAudioRecorderBackend : public AudioRecorderBackend
{
    Q_OBJECT

public:
    explicit QtAudioRecorderBackend(QObject *parent = nullptr);

    bool isAvailable() const override;
    void setOutputLocation(const QUrl &location) override;
    QUrl outputLocation() const override;
    void record() override;
    void stop() override;
    QMediaRecorder::State state() const override;
    QString errorString() const override;

private:
    /// Relays the recorder's state, holding a stop back while the file is finalised.
    void relayState();

    QAudioRecorder *m_recorder;
    QMediaRecorder::State m_reportedState = QMediaRecorder::StoppedState;
};
