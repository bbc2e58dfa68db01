#pragma once

#include "JoiningThread.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/**
 * A FIFO named like a file, which nobody writes to: a reader that opens it
 * the plain way waits for a writer for good.
 *
 * So that such a reader fails the test instead of hanging it, the FIFO is
 * opened for writing and closed again, over and over, once @p releaseAfter
 * has passed: a waiting reader then sees an empty file and returns, and the
 * test fails on the time it took (see releaseAfter()). The FIFO is removed
 * when the object goes.
 */
class FifoFile
{
public:
    static constexpr std::chrono::milliseconds defaultReleaseAfter = std::chrono::seconds(3);

    explicit FifoFile(const QString &path, std::chrono::milliseconds releaseAfter = defaultReleaseAfter)
        : m_path(path)
        , m_releaseAfter(releaseAfter)
    {
        m_valid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (m_valid)
            m_releaser = JoiningThread([this] { releaseReaders(); });
    }
    ~FifoFile()
    {
        m_stop.store(true);
        m_releaser.join();
        if (m_valid)
            QFile::remove(m_path);
    }
    FifoFile(const FifoFile &) = delete;
    FifoFile &operator=(const FifoFile &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    /// A reader that took at least this long waited on the FIFO.
    std::chrono::milliseconds releaseAfter() const { return m_releaseAfter; }

private:
    void releaseReaders()
    {
        const auto release = std::chrono::steady_clock::now() + m_releaseAfter;
        while (!m_stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < release)
                continue;
            // Opens only while a reader has the FIFO open (or waits to).
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QString m_path;
    std::chrono::milliseconds m_releaseAfter;
    bool m_valid = false;
    std::atomic<bool> m_stop{false};
    JoiningThread m_releaser;
};
