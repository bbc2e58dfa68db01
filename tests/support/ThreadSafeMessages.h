#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

/**
 * Collects the messages that every thread logs while it lives, under a lock:
 * the warnings apart, and the messages of every level together, so that a
 * test can check that no line of any level carries a secret. The messages
 * are kept from the test's output. One recorder at a time.
 */
class ThreadSafeMessages
{
public:
    ThreadSafeMessages()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&record);
    }
    ~ThreadSafeMessages()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    ThreadSafeMessages(const ThreadSafeMessages &) = delete;
    ThreadSafeMessages &operator=(const ThreadSafeMessages &) = delete;

    /// How many warnings start with @p prefix.
    int count(const QString &prefix) const
    {
        QMutexLocker locker(&m_mutex);
        return int(std::count_if(m_warnings.cbegin(), m_warnings.cend(),
                                 [&prefix](const QString &warning) { return warning.startsWith(prefix); }));
    }
    /// The warnings, oldest first.
    QStringList all() const
    {
        QMutexLocker locker(&m_mutex);
        return m_warnings;
    }
    /// The messages of every level (debug, info, warning, critical), oldest first.
    QStringList everyLevel() const
    {
        QMutexLocker locker(&m_mutex);
        return m_messages;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (!s_current)
            return;
        QMutexLocker locker(&s_current->m_mutex);
        s_current->m_messages.append(message);
        if (type == QtWarningMsg)
            s_current->m_warnings.append(message);
    }

    static inline ThreadSafeMessages *s_current = nullptr;
    QtMessageHandler m_previous;
    mutable QMutex m_mutex;
    QStringList m_warnings;
    QStringList m_messages;
};
