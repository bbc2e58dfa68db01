#include "CommandLineRequests.h"
#include "MainAppObject.h"
#include "RunningInstance.h"
#include "TerminationSignals.h"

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
    return application.exec();
}
