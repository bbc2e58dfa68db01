#ifndef QMLWARNINGGUARD_H
#define QMLWARNINGGUARD_H

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QQmlError>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>

/**
 * Fails the running test function on any warning that the interface's QML
 * prints: a script error, a binding that cannot assign its value, a failed
 * import, a console.warn() or console.error(). Such a line means a control
 * that did not do what it showed, even when the test's own checks pass.
 *
 * Installed once per process (install() is idempotent) on top of Qt Test's
 * own message handler, to which every message still goes. A message from
 * another thread (the render thread's) fails the test function that runs
 * when it reaches the GUI thread. A message printed between test functions
 * fails the next one; one printed after the last is only printed.
 *
 * Lines known to be harmless are listed by name in harmlessLines(), each
 * with its reason. A test that provokes a QML warning on purpose records it
 * with a WarningRecorder, which keeps it from reaching this guard.
 *
 * Qt Quick Test programs install their message handler after any of ours and
 * pass nothing on; they watch() their engine instead, which catches the
 * engine's warnings and script errors (not console.warn()).
 */
class QmlWarningGuard
{
public:
    static void install()
    {
        static const QtMessageHandler previous = qInstallMessageHandler(&QmlWarningGuard::handle);
        s_previous = previous;
    }

    /**
     * For Qt Quick Test programs, whose message handler comes after any of
     * ours and passes nothing on: the warnings of @p engine fail the running
     * test function. The engine still prints them.
     */
    static void watch(QQmlEngine *engine)
    {
        QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings) {
                if (!isHarmless(warning.toString()))
                    fail(QStringLiteral("QML warning: ") + warning.toString());
            }
        });
    }

    /** Whether @p message, logged in @p category from @p file, comes from the interface's QML. */
    static bool isQmlWarning(const char *category, const char *file, const QString &message)
    {
        static const QRegularExpression qmlPlace(QStringLiteral(R"(^(?:qrc:|file:)\S*\.(?:qml|js)(?::\d+){0,2}: |^<Unknown File>: )"));
        const QLatin1String categoryName(category ? category : "");
        const QLatin1String fileName(file ? file : "");
        return categoryName == QLatin1String("qml") || categoryName == QLatin1String("js")
            || fileName.endsWith(QLatin1String(".qml")) || fileName.endsWith(QLatin1String(".js"))
            || qmlPlace.match(message).hasMatch();
    }

    /** Whether @p message is one of the known harmless lines. */
    static bool isHarmless(const QString &message)
    {
        for (const QRegularExpression &line : harmlessLines()) {
            if (line.match(message).hasMatch())
                return true;
        }
        return false;
    }

private:
    static QList<QRegularExpression> harmlessLines()
    {
        return {
            // An overlay database names the icons of its markers: a built-in picture that is not
            // there, or a web address, unreachable where the tests run. The marker draws without
            // its icon, and the image says why.
            QRegularExpression(QStringLiteral(R"(^qrc:/qml/components/OverlayFeatureItems\.qml:\d+:\d+: QML Image: (?:Cannot open: qrc:|Host \S+ not found$))")),
        };
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_previous)
            s_previous(type, context, message);
        if (type == QtDebugMsg || type == QtInfoMsg || !isQmlWarning(context.category, context.file, message)
            || isHarmless(message))
            return;
        const QString failure = QStringLiteral("QML warning: ") + message;
        QCoreApplication *application = QCoreApplication::instance();
        if (application && QThread::currentThread() != application->thread()) {
            QMetaObject::invokeMethod(application, [failure] { fail(failure); }, Qt::QueuedConnection);
            return;
        }
        fail(failure);
    }

    static void fail(const QString &failure)
    {
        // Outside a test function there is no test to fail; the line was printed.
        if (!QTest::currentTestFunction())
            return;
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
    }

    static inline QtMessageHandler s_previous = nullptr;
};

#endif // QMLWARNINGGUARD_H
