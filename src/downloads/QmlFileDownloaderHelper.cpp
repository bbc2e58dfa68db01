/*
 * Builds queue entries from a bare URL and passes later requests about them to the background
 * downloader. downloadFile() settles the name, then the suffix, then the folder, and queues an
 * entry with the resulting target, while the other calls act on entries that already exist.
 * Settings and downloader are held by guarded pointers, so after either is destroyed the calls
 * yield an empty folder or do nothing.
 */
#include "QmlFileDownloaderHelper.h"

#include "AbstractBackgroundDownloader.h"
#include "BackgroundDownloadItem.h"
#include "GlobalUtils.h"

#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>

#include <QUrl>

QmlFileDownloaderHelper::QmlFileDownloaderHelper(GlobalSettings *settings,
                                                 AbstractBackgroundDownloader *downloader,
                                                 QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_downloader(downloader)
    , m_ptrDownloadQueue(downloader ? downloader->downloads() : nullptr)
{
}

QString QmlFileDownloaderHelper::folderFor(int type) const
{
    if (!m_settings)
        return QString();
    // Read at each call, so a folder changed in the settings applies from the next file on. Types
    // outside these three, such as Type_Map, have no folder here.
    switch (type) {
    case BackgroundDownloadItem::Type_MapCustom:
        return m_settings->offlineMapsPath();
    case BackgroundDownloadItem::Type_OverlayCustom:
        return m_settings->offlineOverlaysPath();
    case BackgroundDownloadItem::Type_StyleExternal:
        return m_settings->defaultMapStylesPath();
    default:
        return QString();
    }
}

void QmlFileDownloaderHelper::downloadFile(const QString &url, const QString &filename, int type)
{
    if (!m_downloader)
        return;
    QString name = filename;
    // Decoding turns "my%20lake.map" into "my lake.map". A path ending in a slash has no file name
    // and falls through to the random one.
    if (name.isEmpty())
        name = QUrl(url, QUrl::TolerantMode).fileName(QUrl::FullyDecoded);
    if (name.isEmpty())
        name = GlobalUtils::getRandomString();

    const int lastDot = name.lastIndexOf(QLatin1Char('.'));
    QString suffix = lastDot < 0 ? QString() : name.mid(lastDot + 1);
    // Holds for "lake" and for "lake." alike, so both become lake.map as a custom map.
    if (suffix.isEmpty()) {
        switch (type) {
        case BackgroundDownloadItem::Type_MapCustom:
            suffix = QStringLiteral("map");
            break;
        case BackgroundDownloadItem::Type_OverlayCustom:
            suffix = QStringLiteral("db");
            break;
        case BackgroundDownloadItem::Type_StyleExternal:
            suffix = QStringLiteral("zip");
            break;
        default:
            break;
        }
    }
    // "lake.v2.map" gives "lake". Without a dot indexOf() returns -1, for which left() returns the
    // whole name.
    const QString baseName = name.left(name.indexOf(QLatin1Char('.')));
    const QString folder = folderFor(type);
    // getNextValidFilename() cleans both parts, so the target is a new file directly in the folder.
    const QString target =
        folder.isEmpty() ? QString() : GlobalUtils::getNextValidFilename(folder, baseName, suffix);

    // The size -1 leaves the check to the size the server states.
    m_downloader->addDownload(new BackgroundDownloadItem(
        url, target, -1, 0, BackgroundDownloadItem::State_Idle,
        BackgroundDownloadItem::DownloadType(type)));
}

void QmlFileDownloaderHelper::downloadItem(BackgroundDownloadItem *item)
{
    // Null must stop here, as resumeDownload() would take it as a call to requeue the whole queue.
    if (!item || !m_downloader)
        return;
    // The page knows no catalogue: the server's answer decides the size.
    if (!AbstractBackgroundDownloader::prepareDownloadAgain(item, -1)) {
        Q_EMIT showMessage(tr("Cannot re-download custom file because it is opened."),
                           GlobalLanguageHandler::getInstance()->errorTitle());
        return;
    }
    m_downloader->resumeDownload(item);
}

void QmlFileDownloaderHelper::cancelDownloadItem(BackgroundDownloadItem *item)
{
    if (m_downloader)
        m_downloader->cancelDownload(item);
}

void QmlFileDownloaderHelper::pauseDownloadItem(BackgroundDownloadItem *item)
{
    if (m_downloader)
        m_downloader->pauseDownload(item);
}
