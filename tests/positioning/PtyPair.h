#pragma once

#include "BusyMachine.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

/**
 * Two pseudo-terminals joined by socat, the stand-in for a serial GPS
 * receiver: the program under test opens sourcePath() as its serial port,
 * the test writes the receiver's sentences with feed(). The link names lie in
 * a folder of their own, so the serial port's lock file is this pair's alone.
 */
class PtyPair
{
public:
    PtyPair()
    {
        if (!m_folder.isValid())
            return;
        m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("pty,raw,echo=0,link=") + sourcePath(),
                       QStringLiteral("pty,raw,echo=0,link=") + feederPath()});
        if (!m_socat.waitForStarted(BusyMachine::TimeoutMs))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!(QFileInfo::exists(sourcePath()) && QFileInfo::exists(feederPath()))
               && waited.elapsed() < BusyMachine::TimeoutMs)
            QThread::msleep(5);
        // The feeder stays open for the pair's life: socat ends when a side closes.
        m_feeder = ::open(QFile::encodeName(feederPath()).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }

    ~PtyPair()
    {
        if (m_feeder >= 0)
            ::close(m_feeder);
        kill();
    }

    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isReady() const { return m_feeder >= 0; }
    /// The serial port the receiver's sentences arrive at.
    QString sourcePath() const { return m_folder.filePath(QStringLiteral("receiver")); }
    QString feederPath() const { return m_folder.filePath(QStringLiteral("feeder")); }

    /// Writes @p bytes in one write, as the receiver would send them.
    bool feed(const QByteArray &bytes)
    {
        qint64 written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(m_feeder, bytes.constData() + written, size_t(bytes.size() - written));
            if (n <= 0)
                return false;
            written += n;
        }
        return true;
    }

    /// Ends socat at once, as when the receiver is unplugged.
    void kill()
    {
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.kill();
            m_socat.waitForFinished(BusyMachine::TimeoutMs);
        }
    }

private:
    QTemporaryDir m_folder;
    QProcess m_socat;
    int m_feeder = -1;
};
