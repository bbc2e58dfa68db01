#pragma once

#include "BusyMachine.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

/**
 * A private PulseAudio daemon whose only device is a null sink: its monitor
 * is a microphone that hears silence, so that sound notes are recorded for
 * real on a machine without audio device. From start() on, the process's
 * sound goes to it (PULSE_SERVER) until the object goes.
 *
 * Qt's audio layer meets its sound server once per process: start it before
 * anything in the process records or plays.
 */
class NullSinkSoundServer
{
public:
    NullSinkSoundServer() = default;
    ~NullSinkSoundServer()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_LATENCY_MSEC");
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(BusyMachine::TimeoutMs)) {
            m_daemon.kill();
            m_daemon.waitForFinished(BusyMachine::TimeoutMs);
        }
    }
    NullSinkSoundServer(const NullSinkSoundServer &) = delete;
    NullSinkSoundServer &operator=(const NullSinkSoundServer &) = delete;

    /// Starts the daemon and sends the process's sound to it; empty, or why it does not run here.
    QString start()
    {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (pulseaudio.isEmpty())
            return QStringLiteral("pulseaudio is not installed");
        if (!m_runtime.isValid())
            return QStringLiteral("no folder for pulseaudio");
        const QString socket = m_runtime.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("HOME"), m_runtime.path());
        m_daemon.setProcessEnvironment(environment);
        m_daemon.start(pulseaudio,
                       {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--system=false"), QStringLiteral("-n"),
                        QStringLiteral("--load=module-null-sink"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        if (!m_daemon.waitForStarted(BusyMachine::TimeoutMs))
            return QStringLiteral("pulseaudio does not start here");
        if (!QTest::qWaitFor([&] { return QFile::exists(socket) || m_daemon.state() == QProcess::NotRunning; },
                             BusyMachine::TimeoutMs)
            || m_daemon.state() == QProcess::NotRunning)
            return QStringLiteral("pulseaudio ended: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + socket));
        // Short buffers: a recording hears its first sound soon after it starts.
        qputenv("PULSE_LATENCY_MSEC", "20");
        return QString();
    }

private:
    QTemporaryDir m_runtime;
    QProcess m_daemon;
};
