// The download manager objects of the interface and the update check.

#include "GlobalMapHandler.h"

#include "ExternalLinks.h"

#include <AbstractBackgroundDownloader.h>
#include <AppUpdateChecker.h>
#include <BackgroundDownloadItem.h>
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

void GlobalMapHandler::backgroundDownloadItemFinished(BackgroundDownloadItem *item)
{
    const QString file = item->targetFilename();
    switch (item->downloadType()) {
    case BackgroundDownloadItem::Type_Map:
    case BackgroundDownloadItem::Type_MapCustom:
        startOfflineMapImport(file, true);
        break;
    case BackgroundDownloadItem::Type_StyleExternal:
        importMapStyle(file);
        break;
    default:
        break;
    }
    if (item->isCustomItem())
        m_backgroundDownloader->removeItem(item);
}
