#include "CommandLineRequests.h"
#include "EndClock.h"
#include "MainAppObject.h"
#include "ProcessEnd.h"
#include "RunningInstance.h"
#include "TerminationSignals.h"

#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>

#include <QApplication>
#include <QDir>
#include <QtPlugin>

#include <cstdio>

// The map layers draw through our own compiled-in geo-service plugin.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

namespace {

/// How much longer than the end's wait for the database a later start waits for an ending program: its teardown.
constexpr std::chrono::milliseconds endingMargin = ProcessEnd::defaultGrace + std::chrono::seconds(10);

} // namespace

int main(int argc, char *argv[])
{
    // Together the scope of the settings store.
    QCoreApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrelin"));
    ProcessEnd::keepThreadsOfLowestPriorityAway();
    QApplication application(argc, argv);

    // Files and links to open: Qt has taken its own arguments already.
    const QStringList requests =
        CommandLineRequests::normalised(QCoreApplication::arguments().mid(1), QDir::currentPath());
    RunningInstance instance;
    RunningInstance::HandOver handOver = instance.handOver(requests);
    const bool metAnEnd = handOver == RunningInstance::Ending;
    if (metAnEnd) {
        // A program that ends stores its last work first, as long as the end waits for the database.
        std::fprintf(stderr, "Ombrelin is ending (process %lld): this start waits until it has stored its work.\n",
                     static_cast<long long>(instance.blockingProcessId()));
        handOver = instance.waitForEnd(requests, DatabaseManager::lockWaits().ending + endingMargin);
    }
    switch (handOver) {
    case RunningInstance::HandedOver:
        return 0;
    case RunningInstance::NoAnswer:
        // Named, so that the user can end it: a later start would meet it again.
        if (const qint64 blocking = instance.blockingProcessId())
            std::fprintf(stderr, "Ombrelin is running already (process %lld) but does not answer.\n",
                         static_cast<long long>(blocking));
        else
            std::fputs("Ombrelin is running already but does not answer.\n", stderr);
        return 1;
    case RunningInstance::Ending: {
        // It still waits for the database, which another program holds.
        const QString notDone =
            QCoreApplication::translate("main", "Ombrelin was not started: its last run (process %1) is still "
                                                "storing its work.")
                .arg(instance.blockingProcessId());
        std::fprintf(stderr, "%s\n", qPrintable(GlobalLanguageHandler::refusedWriteMessage(notDone)));
        return 1;
    }
    case RunningInstance::NotRunning:
        break;
    }
    instance.listen();
    QObject::connect(&instance, &RunningInstance::requestsReceived, &CommandLineRequests::post);
    // First once the event loop has ended: later starts wait for the end's last writes.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &instance, &RunningInstance::announceEnd);
    // Before the end's work begins: it is over within its time of the user's request, however slow the machine.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] {
        ProcessEnd::endBy(EndClock::askedAt().value_or(std::chrono::steady_clock::now())
                          + DatabaseManager::lockWaits().ending);
    });
    // They wait until the interface is ready.
    CommandLineRequests::post(requests);

    TerminationSignals terminationSignals;
    MainAppObject mainApp;
    mainApp.requestAppReload();
    if (metAnEnd) {
        // Said to be stored only when it was: the last run ended whole and kept nothing for this start.
        QString waited;
        if (!instance.endedWhole())
            waited = QCoreApplication::translate("main", "Ombrelin waited until its last run had ended, then started. "
                                                         "That run was ended before it had stored its work.");
        else if (mainApp.earlierRunKeptWork())
            waited = QCoreApplication::translate("main", "Ombrelin waited until its last run had ended, then started. "
                                                         "That run could not store all its work.");
        if (waited.isEmpty()) {
            mainApp.showMessage(QCoreApplication::translate(
                "main", "Ombrelin waited until its last run had stored its work and ended, then started."));
        } else {
            // Also after the line that said that it waits.
            std::fprintf(stderr, "%s\n", qPrintable(waited));
            mainApp.showError(waited);
        }
    }
    const int exitCode = application.exec();
    // Stored before anything can keep the process waiting; the teardown stores the rest.
    GlobalSettings::getInstance()->saveSettings();
    ProcessEnd::endBackgroundWork(exitCode);
    return exitCode;
}
