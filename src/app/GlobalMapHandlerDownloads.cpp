// The download manager objects of the interface and the update check.

#include "GlobalMapHandler.h"

#include "ExternalLinks.h"

#include <AppUpdateChecker.h>
#include <GlobalLanguageHandler.h>
#include <QmlFileDownloaderHelper.h>

QmlFileDownloaderHelper *GlobalMapHandler::createFileDownloaderHelper()
{
    auto *helper = new QmlFileDownloaderHelper(m_settings, m_backgroundDownloader, this);
    connect(helper, &QmlFileDownloaderHelper::showMessage, this, &GlobalMapHandler::showMessagebox);
    return helper;
}

void GlobalMapHandler::checkForAppUpdates()
{
    m_longOperations.showOverlay(tr("Checking for updates..."));
    auto *checker = new AppUpdateChecker(this);
    connect(checker, &AppUpdateChecker::checkFinished, this,
            [this, checker](const QString &newVersionUrl, bool error) {
                m_longOperations.hideOverlay();
                const GlobalLanguageHandler *language = GlobalLanguageHandler::getInstance();
                if (error) {
                    showMessagebox(tr("Error while checking for updates."), language->errorTitle());
                } else if (!newVersionUrl.isEmpty()) {
                    ExternalLinks::openInBrowser(newVersionUrl);
                } else {
                    showMessagebox(tr("The latest version of Ombrelin is already installed."),
                                   language->successTitle());
                }
                checker->deleteLater();
            });
    checker->checkForUpdates();
}
