#include "CommandLineRequests.h"
#include "MainAppObject.h"
#include "ProcessEnd.h"
#include "RunningInstance.h"
#include "TerminationSignals.h"

#include <GlobalSettings.h>

#include <QApplication>
#include <QDir>
#include <QtPlugin>

#include <cstdio>

// The map layers draw through our own compiled-in geo-service plugin.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

int main(int argc, char *argv[])
{
    // Together the scope of the settings store.
    QCoreApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrelin"));
    QApplication application(argc, argv);

    // Files and links to open: Qt has taken its own arguments already.
    const QStringList requests =
        CommandLineRequests::normalised(QCoreApplication::arguments().mid(1), QDir::currentPath());
    RunningInstance instance;
    switch (instance.handOver(requests)) {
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
    case RunningInstance::NotRunning:
        break;
    }
    instance.listen();
    QObject::connect(&instance, &RunningInstance::requestsReceived, &CommandLineRequests::post);
    // They wait until the interface is ready.
    CommandLineRequests::post(requests);

    TerminationSignals terminationSignals;
    MainAppObject mainApp;
    mainApp.requestAppReload();
    const int exitCode = application.exec();
    // Stored before anything can keep the process waiting; the teardown stores the rest.
    GlobalSettings::getInstance()->saveSettings();
    ProcessEnd::endBackgroundWork(exitCode);
    return exitCode;
}
