// The download manager and catalogue objects of the interface and the update check.

#include "GlobalMapHandler.h"

#include "ExternalLinks.h"
#include "ImportChoice.h"

#include <AbstractBackgroundDownloader.h>
#include <AppUpdateChecker.h>
#include <BackgroundDownloadItem.h>
#include <GlobalLanguageHandler.h>
#include <GlobalUtils.h>
#include <GlobalSettings.h>
#include <MapInfoDownloader.h>
#include <MapStyleDownloader.h>
#include <MapsforgeServerBrowser.h>
#include <OverlayInfoDownloader.h>
#include <QmlFileDownloaderHelper.h>

#include <QFileInfo>
#include <QUrl>

QmlFileDownloaderHelper *GlobalMapHandler::createFileDownloaderHelper()
{
    auto *helper = new QmlFileDownloaderHelper(m_settings, m_backgroundDownloader, this);
    connect(helper, &QmlFileDownloaderHelper::showMessage, this, &GlobalMapHandler::showMessagebox);
    return helper;
}

namespace {

/// Shows @p catalogue's messages through @p handler and makes it the process a cancel reaches.
template <class Catalogue>
Catalogue *announceCatalogue(Catalogue *catalogue, GlobalMapHandler *handler, LongOperationRunner &operations)
{
    QObject::connect(catalogue, &Catalogue::showMessage, handler, &GlobalMapHandler::showMessagebox);
    operations.setCancelableProcess(catalogue);
    return catalogue;
}

} // namespace

MapInfoDownloader *GlobalMapHandler::createMapInfoDownloader()
{
    return announceCatalogue(new MapInfoDownloader(m_settings, m_backgroundDownloader, this), this,
                             m_longOperations);
}

MapsforgeServerBrowser *GlobalMapHandler::createMapsforgeServerBrowser()
{
    return announceCatalogue(new MapsforgeServerBrowser(MapsforgeServerBrowser::defaultRoot(), this), this,
                             m_longOperations);
}

OverlayInfoDownloader *GlobalMapHandler::createOverlayInfoDownloader()
{
    return announceCatalogue(new OverlayInfoDownloader(m_settings, m_backgroundDownloader, this), this,
                             m_longOperations);
}

MapStyleDownloader *GlobalMapHandler::createMapStyleDownloader()
{
    auto *downloader = new MapStyleDownloader(m_settings->defaultMapStylesPath(), this);
    // Named in messages as the user chose it: the catalogue entry or the address typed.
    connect(downloader, &MapStyleDownloader::styleDownloaded, this,
            [this](const QString &archive, const QString &name, const QString &address) {
                startMapStyleImport(archive, {name, nullptr, address}, false);
            });
    return announceCatalogue(downloader, this, m_longOperations);
}

void GlobalMapHandler::setCancelableProcessNull()
{
    m_longOperations.forgetCancelableProcess();
}

void GlobalMapHandler::checkForAppUpdates()
{
    // One check at a time.
    if (m_updateCheck)
        return;
    // The check ends by itself when the server stalls, and the user may end it sooner.
    auto *checker = new AppUpdateChecker(this);
    m_updateCheck = checker;
    m_longOperations.begin(
        NamedWork("GlobalMapHandler", QT_TRANSLATE_NOOP("GlobalMapHandler", "Checking for updates...")), checker);
    connect(checker, &AppUpdateChecker::checkCanceled, this, [this, checker] {
        m_longOperations.endOperationOf(checker);
        m_updateCheck.clear();
        checker->deleteLater();
    });
    connect(checker, &AppUpdateChecker::checkFinished, this,
            [this, checker](const QString &newVersionUrl, bool error) {
                m_longOperations.endOperationOf(checker);
                m_updateCheck.clear();
                const GlobalLanguageHandler *language = GlobalLanguageHandler::getInstance();
                if (error) {
                    QString message = tr("Error while checking for updates.");
                    if (!checker->failure().isEmpty())
                        message += QLatin1Char('\n') + checker->failure();
                    showMessagebox(message, language->errorTitle());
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

void GlobalMapHandler::failDownloadedImport(const ImportChoice &choice, const QString &message)
{
    if (choice.download && m_backgroundDownloader)
        m_backgroundDownloader->importEnded(choice.download, message);
}

void GlobalMapHandler::downloadedImportStored(const ImportChoice &choice, const QString &libraryFile)
{
    if (choice.download && m_backgroundDownloader)
        m_backgroundDownloader->importEnded(choice.download, QString(), libraryFile);
}

void GlobalMapHandler::backgroundDownloadItemFinished(BackgroundDownloadItem *item)
{
    const QString file = item->targetFilename();
    // The name the queue gives the file when the folder does not hold one of
    // that name, as the list of downloads shows it.
    const QFileInfo named(QUrl(item->url(), QUrl::TolerantMode).fileName(QUrl::FullyDecoded));
    const QString name = GlobalUtils::validFilename(named.baseName(), named.suffix());
    // Messages name the catalogue entry the user chose, else the file of the
    // address given. A new edition renews only what the same download brought.
    const ImportChoice choice{item->chosenName().isEmpty() ? name : item->chosenName(), item, item->url(), false,
                              item->libraryFile()};
    switch (item->downloadType()) {
    case BackgroundDownloadItem::Type_Map:
    case BackgroundDownloadItem::Type_MapCustom:
        importDownloadedOfflineMap(file, choice);
        break;
    case BackgroundDownloadItem::Type_Overlay:
    case BackgroundDownloadItem::Type_OverlayCustom:
        startOverlayImport(file, choice, true);
        break;
    case BackgroundDownloadItem::Type_StyleExternal:
        startMapStyleImport(file, choice, true);
        break;
    default:
        // Nothing imports it: it leaves the queue's wait as it is.
        m_backgroundDownloader->importEnded(item, tr("Files of this kind are not imported."));
        break;
    }
}
