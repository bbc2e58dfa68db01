/*
 * Fetches either the style list or one style archive through a single HttpFileDownloader. The list
 * goes into the downloader's buffer and is parsed into items, while an archive goes into a
 * WholeFile that gets its final name after a successful download. m_styleMode, set before each
 * start, tells the shared end handler which of the two has arrived. Both starts therefore return
 * early while the downloader is busy, leaving the mode of the running request alone.
 */
#include "MapStyleDownloader.h"

#include "CatalogueReply.h"
#include "GlobalUtils.h"
#include "HttpFileDownloader.h"
#include "WholeFile.h"

#include <DefaultMapServers.h>
#include <GlobalLanguageHandler.h>

#include <QIODevice>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

MapStyleDownloader::MapStyleDownloader(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_remoteStylesList(new MapStyleDownloadItemModel(this))
    , m_downloader(new HttpFileDownloader(false, this))
{
    // The false given to the downloader above routes aborts to downloadCanceled(), so a cancel
    // closes the progress without an error message.
    connect(m_downloader, &HttpFileDownloader::downloadCanceled, this, &MapStyleDownloader::downloadCanceled);
    connect(m_downloader, &HttpFileDownloader::downloadFinished, this, &MapStyleDownloader::downloadFinished);
}

// The downloader is deleted before the archive because it is still writing to it. When idle or
// fetching the list there is nothing to do here, and the children go with the QObject base.
MapStyleDownloader::~MapStyleDownloader()
{
    if (!m_styleMode || !m_downloader->isBusy())
        return;
    // Dropped without a signal: the page that waited for it is gone, and with
    // the archive goes what it held.
    delete m_downloader;
    delete m_archive;
}

// Returns whether the list changed; setting the same one emits nothing. The list replaced is not
// deleted here, and null is accepted, as the code that fills or clears the list checks for it.
bool MapStyleDownloader::set_remoteStylesList(MapStyleDownloadItemModel *remoteStylesList)
{
    if (m_remoteStylesList == remoteStylesList)
        return false;
    m_remoteStylesList = remoteStylesList;
    Q_EMIT remoteStylesListChanged(m_remoteStylesList);
    return true;
}

void MapStyleDownloader::cancelRequest()
{
    m_downloader->cancelDownload();
}

void MapStyleDownloader::downloadStylesList()
{
    // Checked before the list is emptied and the mode changed, so a refused call leaves both as
    // they were.
    if (m_downloader->isBusy())
        return;
    if (m_remoteStylesList)
        m_remoteStylesList->clear();
    m_styleMode = false;
    QUrl url(DefaultMapServers::ownServer(DefaultMapServers::CatalogueHost) + QStringLiteral("/iap/getProducts"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("product"), QStringLiteral("styles"));
    query.addQueryItem(QStringLiteral("s"), QStringLiteral("ombrelin2"));
    url.setQuery(query);
    // Set before each start, since the downloader takes the limit at the start and a style
    // download sets it to 0.
    m_downloader->setSizeLimit(CatalogueReply::MaxListBytes);
    m_downloader->startDownload(url);
}

void MapStyleDownloader::downloadStyle(const QString &url)
{
    startStyleDownload(url, url);
}

// A null style goes on as an empty address, so it ends in the downloader's failure message like a
// style without one, not in silence.
void MapStyleDownloader::downloadStyle(MapStyleDownloadItem *style)
{
    if (style)
        startStyleDownload(style->url(), style->name());
    else
        downloadStyle(QString());
}

void MapStyleDownloader::startStyleDownload(const QString &url, const QString &name)
{
    // The request in flight keeps its mode, its file and its name.
    if (m_downloader->isBusy())
        return;
    m_styleMode = true;
    m_styleName = name;
    m_styleAddress = url;
    // The archive takes its name in the folder only once it has arrived
    // whole, and lies there only until the import has unpacked it.
    m_archive = new WholeFile(m_folder, this);
    m_archive->setArrival(WholeFile::Arrival::AwaitingRow);
    // Archives have no natural bound; only the list is limited.
    m_downloader->setSizeLimit(0);
    // Tolerant parsing accepts addresses as people type them: a space in "a b.zip" is encoded as
    // "%20".
    m_downloader->startDownload(QUrl(url, QUrl::TolerantMode), m_archive);
}

// Sorts the end of a request into three outcomes: a committed archive, a failure, or a list to
// parse. A commit that yields no path becomes a failure too, so an archive that could not be saved
// is reported like one that did not download.
void MapStyleDownloader::downloadFinished(QIODevice *device, const QString &message)
{
    QString failure = message;
    QString archive;
    if (m_styleMode && failure.isEmpty()) {
        archive = m_archive ? m_archive->commitToFreeName(GlobalUtils::getRandomString(), QStringLiteral("zip"))
                            : QString();
        if (archive.isEmpty()) {
            failure = tr("Error while saving the style archive in %1: %2")
                          .arg(m_folder, m_archive ? m_archive->errorString() : QString());
        }
    }
    if (!archive.isEmpty()) {
        // closeProgressInfo() is left out on this path because the import carries the same
        // progress on.
        Q_EMIT styleDownloaded(archive, m_styleName, m_styleAddress);
    } else if (!failure.isEmpty()) {
        Q_EMIT closeProgressInfo();
        Q_EMIT showMessage(failure, GlobalLanguageHandler::getInstance()->errorTitle());
    } else {
        // The buffer is passed by reference, so it may be cleared only after parsing.
        processDownloadedListInternal(*m_downloader->getPtrBuffer());
        m_downloader->clearBuffer();
    }
    // An archive that did not arrive goes with its device.
    if (device)
        device->deleteLater();
}

// Serves both modes: the device is the archive or the buffer's own device, and either is released
// by deferred deletion.
void MapStyleDownloader::downloadCanceled(QIODevice *device)
{
    if (device)
        device->deleteLater();
    Q_EMIT closeProgressInfo();
}

void MapStyleDownloader::processDownloadedListInternal(const QByteArray &data)
{
    using namespace CatalogueReply;
    QList<QJsonObject> styles;
    const Reading reading = readProducts(data, &styles);
    // The method goes on after the message, so that closeProgressInfo() at the end is still
    // reached; returning here would leave the progress open.
    if (reading != Reading::Read) {
        Q_EMIT showMessage(reading == Reading::TooManyEntries
                               ? tooManyEntriesMessage()
                               : tr("Error parsing result from webserver. Please try again in a few minutes "
                                    "and contact us if the problem persists."),
                           GlobalLanguageHandler::getInstance()->errorTitle());
    }
    for (const QJsonObject &style : qAsConst(styles)) {
        // Made without a parent so that the model adopts it on append. It is filled first, so its
        // row appears complete, and without a model it is deleted.
        auto *item = new MapStyleDownloadItem;
        item->update_section(shownText(style, QLatin1String("cat")));
        item->update_name(shownText(style, QLatin1String("pid")));
        item->update_url(webAddress(text(style, QLatin1String("zip_fn"))));
        item->update_website(webAddress(text(style, QLatin1String("co"))));
        item->update_version(shownText(style, QLatin1String("v")));
        item->update_time(localMidnight(text(style, QLatin1String("d"))));
        if (m_remoteStylesList)
            m_remoteStylesList->append(item);
        else
            delete item;
    }
    Q_EMIT closeProgressInfo();
}
