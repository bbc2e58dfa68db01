#pragma once

#include <QObject>

class QSocketNotifier;

/**
 * Ends the program on SIGTERM and SIGINT the way the user would: the
 * program's windows are closed by their normal close path (the main window
 * stores its geometry), the event loop ends and the teardown stores what is
 * unsaved before the process exits with 0; background work that does not end
 * in time is left behind (ProcessEnd). A program without windows (a
 * QCoreApplication) just leaves its event loop.
 *
 * The first signal ends the program also while a dialog runs an event loop
 * of its own (a file dialog, a question): such a dialog keeps the windows
 * beneath it from closing, so the dialogs go first, the innermost first, as
 * if the user had cancelled them; then the windows close. Their loops and
 * the program's end together.
 *
 * A signal handler may do almost nothing, so it only writes a byte into a
 * socket pair; the GUI thread reads it and closes the windows. One object at
 * a time; the default handlers return when it goes.
 */
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    static void onSignal(int signalNumber);
    void closeWindows();
    /// Cancels the dialogs that run a loop of their own, the innermost first.
    static void cancelModalDialogs();

    QSocketNotifier *m_notifier = nullptr;
};
