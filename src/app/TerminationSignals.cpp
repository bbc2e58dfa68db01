#include "TerminationSignals.h"

#include "EndClock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <QtDebug>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the signal handler, [1] read on the GUI thread.
int signalSockets[2] = {-1, -1};

const int handledSignals[] = {SIGTERM, SIGINT};

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        qWarning("Cannot watch for termination signals: no socket pair");
        return;
    }
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::closeWindows);

    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : handledSignals)
        sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (int signalNumber : handledSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void TerminationSignals::onSignal(int)
{
    // The end's time counts from the signal, also when the window's thread is busy now.
    EndClock::askedNow();
    const char byte = 1;
    // Nothing to be done about a full socket: a close is already pending.
    const ssize_t written = ::write(signalSockets[0], &byte, sizeof(byte));
    (void)written;
}

void TerminationSignals::closeWindows()
{
    char byte;
    const ssize_t read = ::read(signalSockets[1], &byte, sizeof(byte));
    (void)read;

    bool closing = false;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // A window beneath a modal dialog takes no close.
        cancelModalDialogs();
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible()) {
                window->close();
                closing = true;
            }
        }
    }
    // Without a window (the interface failed to load, or a program without
    // one) the loop ends directly.
    if (!closing)
        QCoreApplication::quit();
}

void TerminationSignals::cancelModalDialogs()
{
    // The widget dialogs: the file dialogs, also where the platform's own
    // dialog shows for them (its hidden dialog widget stands for it).
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QWidget *previous = nullptr;
        while (QWidget *modal = QApplication::activeModalWidget()) {
            // One that stays open would be met again and again.
            if (modal == previous)
                break;
            previous = modal;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }
    // Modal windows of their own, which no widget stands for.
    QWindow *previous = nullptr;
    while (QWindow *modal = QGuiApplication::modalWindow()) {
        if (modal == previous)
            break;
        previous = modal;
        modal->close();
    }
}
