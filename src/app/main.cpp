#include "MainAppObject.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QtPlugin>

// The map layers draw through our own compiled-in geo-service plugin.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

int main(int argc, char *argv[])
{
    // Together the scope of the settings store.
    QCoreApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrelin"));
    QApplication application(argc, argv);
    TerminationSignals terminationSignals;

    MainAppObject mainApp;
    mainApp.requestAppReload();
    return application.exec();
}
