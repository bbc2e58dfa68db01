// The first SIGTERM or SIGINT ends the program's event loop through the close
// of its window, also while a dialog runs an event loop of its own: the file
// dialogs of the program, a dialog opened from another, a modal window.

#include "TerminationSignals.h"

#include <BusyMachine.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

namespace {

/**
 * Opens a dialog that runs an event loop of its own and returns when that
 * loop has ended; the signal number it is given is sent from inside the
 * innermost loop, by signalFromInsideTheLoop().
 */
using Dialog = std::function<void(int signalNumber)>;

/// Sends @p signalNumber to this process as soon as the innermost loop runs.
void signalFromInsideTheLoop(int signalNumber)
{
    QTimer::singleShot(0, [signalNumber] { ::kill(::getpid(), signalNumber); });
}

void openFile(int signalNumber)
{
    signalFromInsideTheLoop(signalNumber);
    QFileDialog::getOpenFileName(nullptr, QStringLiteral("Import offline map"));
}

/// Counts the close events that the window accepted.
class ClosedWindow : public QWindow
{
public:
    int closes = 0;

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QWindow::event(event);
        if (event->type() == QEvent::Close && event->isAccepted())
            ++closes;
        return handled;
    }
};

} // namespace

Q_DECLARE_METATYPE(Dialog)

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void firstSignalEndsTheProgram_data();
    void firstSignalEndsTheProgram();
};

void TestTerminationSignals::firstSignalEndsTheProgram_data()
{
    QTest::addColumn<Dialog>("dialog");
    QTest::addColumn<int>("signalNumber");

    const QVector<QPair<const char *, Dialog>> dialogs{
        {"no dialog", signalFromInsideTheLoop},
        {"save file", [](int signalNumber) {
             signalFromInsideTheLoop(signalNumber);
             QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save screenshot"));
         }},
        {"open file", openFile},
        {"open files", [](int signalNumber) {
             signalFromInsideTheLoop(signalNumber);
             QFileDialog::getOpenFileNames(nullptr, QStringLiteral("Import tracks"));
         }},
        {"folder", [](int signalNumber) {
             signalFromInsideTheLoop(signalNumber);
             QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Please choose a target folder"));
         }},
        {"dialog over a dialog", [](int signalNumber) {
             QDialog outer;
             outer.setModal(true);
             QTimer::singleShot(0, &outer, [signalNumber] { openFile(signalNumber); });
             outer.exec();
         }},
        {"modal window", [](int signalNumber) {
             QWindow question;
             question.setModality(Qt::ApplicationModal);
             question.resize(200, 100);
             QEventLoop loop;
             QObject::connect(&question, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
                 if (!visible)
                     loop.quit();
             });
             question.show();
             signalFromInsideTheLoop(signalNumber);
             loop.exec();
         }},
    };
    for (const auto &dialog : dialogs) {
        QTest::addRow("%s, SIGTERM", dialog.first) << dialog.second << int(SIGTERM);
        QTest::addRow("%s, SIGINT", dialog.first) << dialog.second << int(SIGINT);
    }
}

void TestTerminationSignals::firstSignalEndsTheProgram()
{
    QFETCH(Dialog, dialog);
    QFETCH(int, signalNumber);

    TerminationSignals terminationSignals;
    ClosedWindow window;
    window.setTitle(QStringLiteral("Ombrelin"));
    window.resize(400, 300);
    window.show();

    bool dialogReturned = false;
    QTimer::singleShot(0, [&] {
        dialog(signalNumber);
        dialogReturned = true;
    });
    // Only for the fault: the program that stays is ended here, and the test fails.
    bool stayed = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&] {
        stayed = true;
        QCoreApplication::exit(1);
    });
    guard.start(BusyMachine::TimeoutMs);

    const int exitCode = QCoreApplication::exec();
    guard.stop();
    QVERIFY2(!stayed, "the program did not end on the first signal");
    QCOMPARE(exitCode, 0);
    QVERIFY(dialogReturned);
    QCOMPARE(window.closes, 1);
    QVERIFY(!window.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!QGuiApplication::modalWindow());
}

QTEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
