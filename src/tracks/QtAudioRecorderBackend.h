#pragma once

#include "AudioRecorderBackend.h"

#include <QTimer>

class QAudioRecorder;

/**
 * The sound-note recorder on Qt Multimedia's QAudioRecorder, with the
 * platform's default codec and container at normal quality.
 *
 * A stop is reported once the recorder has finished writing the file, so
 * that the file is complete when the state reads stopped. A stop asked for
 * while the recorder is still starting (which takes it a second or two)
 * waits until it records, at most startWaitMs: a note stopped at once holds
 * the little it heard instead of nothing. Without an input that opens,
 * GStreamer would record silence from a stand-in source: such a recorder
 * counts as unavailable.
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

    /// How long a stop waits for a starting recorder to record.
    static constexpr int startWaitMs = 10000;

private:
    /// Relays the recorder's state, holding a stop back while the file is finalised.
    void relayState();
    /// Stops the recorder when a stop waits for it.
    void stopWhenAsked();

    QAudioRecorder *m_recorder;
    QMediaRecorder::State m_reportedState = QMediaRecorder::StoppedState;
    /// Runs while a stop asked for during the start waits for the recorder to record.
    QTimer m_stopWait;
};
