#ifndef WARNINGRECORDER_H
#define WARNINGRECORDER_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

/**
 * Collects the warnings (and critical messages) logged while it lives, so that
 * a test can check the exact set of messages, absent ones included.
 *
 * By default every message is kept from the test's output. With PassOn each
 * message also goes on to the handler that was installed before, so that
 * QTest::ignoreMessage() still sees it. Recorders may nest: the innermost one
 * records. Not thread-safe: use it only around code that logs on the test's
 * thread.
 */
class WarningRecorder
{
public:
    enum Forwarding { Swallow, PassOn };

    explicit WarningRecorder(Forwarding forwarding = Swallow)
        : m_forwarding(forwarding)
        , m_outer(s_current)
        , m_previous(qInstallMessageHandler(&WarningRecorder::record))
    {
        s_current = this;
    }
    ~WarningRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = m_outer;
    }

    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    /** The messages recorded so far, oldest first. */
    QStringList warnings() const { return m_warnings; }

    /** How many of the recorded messages start with @p prefix. */
    int count(const QString &prefix) const
    {
        return int(std::count_if(m_warnings.cbegin(), m_warnings.cend(),
                                 [&prefix](const QString &message) { return message.startsWith(prefix); }));
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        WarningRecorder *recorder = s_current;
        if (type == QtWarningMsg || type == QtCriticalMsg)
            recorder->m_warnings.append(message);
        if (recorder->m_forwarding == PassOn && recorder->m_previous) {
            // The previous handler may be an outer recorder's: it must see itself as current.
            s_current = recorder->m_outer;
            recorder->m_previous(type, context, message);
            s_current = recorder;
        }
    }

    static inline WarningRecorder *s_current = nullptr;

    const Forwarding m_forwarding;
    WarningRecorder *const m_outer;
    const QtMessageHandler m_previous;
    QStringList m_warnings;
};

#endif // WARNINGRECORDER_H
