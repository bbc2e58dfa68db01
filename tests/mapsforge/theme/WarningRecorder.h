#ifndef WARNINGRECORDER_H
#define WARNINGRECORDER_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

/**
 * Collects the warnings logged while it lives, so that a test can check the
 * exact set of messages, absent ones included. Not thread-safe: use it only
 * around code that logs on the test's thread.
 */
class WarningRecorder
{
public:
    WarningRecorder()
        : previous(qInstallMessageHandler(&WarningRecorder::record))
    {
        recorded().clear();
    }
    ~WarningRecorder() { qInstallMessageHandler(previous); }

    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    QStringList warnings() const { return recorded(); }

private:
    static QStringList &recorded()
    {
        static QStringList messages;
        return messages;
    }
    static void record(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            recorded().append(message);
    }

    QtMessageHandler previous;
};

#endif // WARNINGRECORDER_H
