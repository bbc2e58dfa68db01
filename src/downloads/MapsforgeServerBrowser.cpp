/*
 * Reads one HTML index page at a time and turns its links into a sorted list of sub-folders and
 * maps. A request goes through read(), which notes the wanted folder as pending and starts the
 * download; indexFinished() parses the buffer and only there makes the pending folder the shown
 * one. A failed or cancelled read therefore leaves the shown folder and its entries as they were.
 * entryName() checks names both when a page supplies them and when a caller passes them in.
 */
#include "MapsforgeServerBrowser.h"

#include "HttpFileDownloader.h"

#include <DefaultMapServers.h>
#include <GlobalLanguageHandler.h>

#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

/// The name a link stands for, decoded; empty for a link that is no entry of the folder.
QString entryName(const QString &link)
{
    // A colon could end a scheme and a leading slash would restart at the server's root, so
    // neither counts as an entry.
    if (link.isEmpty() || link.contains(QLatin1Char('?')) || link.contains(QLatin1Char('#'))
        || link.contains(QLatin1Char(':')) || link.startsWith(QLatin1Char('/')) || link.contains(QLatin1Char('\\')))
        return {};
    const QString decoded = QUrl::fromPercentEncoding(link.toUtf8());
    const bool isFolder = decoded.endsWith(QLatin1Char('/'));
    const QString name = isFolder ? decoded.chopped(1) : decoded;
    // Tested again once decoded, since an escape can hold a separator: "a%2Fb.map" passes the test
    // above but decodes to "a/b.map".
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String("..") || name.contains(QLatin1Char('\\')))
        return {};
    if (!isFolder && !name.endsWith(QLatin1String(".map"), Qt::CaseInsensitive))
        return {};
    return decoded;
}

/// @p folder ("a b/c/") as a relative address ("a%20b/c/").
QString encodedPath(const QString &folder)
{
    QString path;
    // Encoded part by part, so that the slashes between folders stay separators; the top folder ""
    // gives an empty path.
    for (const QString &part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path += QString::fromLatin1(QUrl::toPercentEncoding(part)) + QLatin1Char('/');
    return path;
}

} // namespace

MapsforgeServerBrowser::MapsforgeServerBrowser(const QUrl &root, QObject *parent)
    : QObject(parent)
    , m_root(root)
    , m_downloader(new HttpFileDownloader(false, this))
{
    m_downloader->setSizeLimit(MaxIndexBytes);
    connect(m_downloader, &HttpFileDownloader::downloadFinished, this, &MapsforgeServerBrowser::indexFinished);
    connect(m_downloader, &HttpFileDownloader::downloadCanceled, this, &MapsforgeServerBrowser::indexCanceled);
}

QUrl MapsforgeServerBrowser::defaultRoot()
{
    QString server = qEnvironmentVariable("OMBRELIN_MAPSFORGE_SERVER");
    if (server.isEmpty())
        server = DefaultMapServers::address(QStringLiteral("mapsforge-download"));
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    // The closing slash is needed: without it QUrl::resolved() would put a folder in place of "v5"
    // instead of below it.
    return QUrl(server + QStringLiteral("/maps/v5/"));
}

QList<MapsforgeServerBrowser::Entry> MapsforgeServerBrowser::parseIndex(const QByteArray &html)
{
    static const QRegularExpression link(QStringLiteral("<a\\s[^>]*?href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<Entry> entries;
    QSet<QString> seen;
    QRegularExpressionMatchIterator matches = link.globalMatch(QString::fromUtf8(html));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = entryName(match.captured(1).isNull() ? match.captured(2) : match.captured(1));
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        const bool isFolder = name.endsWith(QLatin1Char('/'));
        entries.append({isFolder ? name.chopped(1) : name, isFolder});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return entries;
}

void MapsforgeServerBrowser::openTop()
{
    read(QString());
}

void MapsforgeServerBrowser::openFolder(const QString &name)
{
    // Encoded first, so that a slash within the name becomes %2F and is found after decoding:
    // "a/b" is refused, as are ".." and an empty name.
    if (entryName(QString::fromLatin1(QUrl::toPercentEncoding(name) + '/')).isEmpty())
        return;
    read(m_folder + name + QLatin1Char('/'));
}

void MapsforgeServerBrowser::openParent()
{
    if (m_folder.isEmpty())
        return;
    // The search starts before the closing slash: "europe/germany/" is cut at 6 and gives
    // "europe/", while "europe/" finds none (-1) and gives "", the top.
    const int cut = m_folder.lastIndexOf(QLatin1Char('/'), -2);
    read(m_folder.left(cut + 1));
}

QString MapsforgeServerBrowser::mapAddress(const QString &name) const
{
    const QString link = QString::fromLatin1(QUrl::toPercentEncoding(name));
    if (entryName(link).isEmpty() || link.endsWith(QLatin1Char('/')))
        return {};
    // Built on the folder shown, not the pending one, so an address still fits the listed entries
    // while another folder is being read.
    return m_root.resolved(QUrl(encodedPath(m_folder) + link)).toString();
}

void MapsforgeServerBrowser::cancelRequest()
{
    m_downloader->cancelDownload();
}

void MapsforgeServerBrowser::read(const QString &folder)
{
    // A request during a running one is dropped before it touches m_pendingFolder, or the page
    // under way would be shown under the wrong folder.
    if (m_downloader->isBusy())
        return;
    m_pendingFolder = folder;
    if (m_downloader->startDownload(m_root.resolved(QUrl(encodedPath(folder)))))
        update_busy(true);
}

void MapsforgeServerBrowser::indexFinished(QIODevice *device, const QString &message)
{
    device->deleteLater();
    update_busy(false);
    if (!message.isEmpty()) {
        Q_EMIT showMessage(message, GlobalLanguageHandler::getInstance()->errorTitle());
        return;
    }
    m_entries.clear();
    for (const Entry &entry : parseIndex(*m_downloader->getPtrBuffer())) {
        m_entries.append(QVariantMap{{QStringLiteral("name"), entry.name},
                                     {QStringLiteral("isFolder"), entry.isFolder}});
    }
    m_downloader->clearBuffer();
    // The entries are already replaced here, so a slot of folderChanged() that asks for them gets
    // the new ones. Reading the same folder again only signals the entries.
    if (m_folder != m_pendingFolder) {
        m_folder = m_pendingFolder;
        Q_EMIT folderChanged(m_folder);
    }
    Q_EMIT entriesChanged(m_entries);
}

void MapsforgeServerBrowser::indexCanceled(QIODevice *device)
{
    device->deleteLater();
    update_busy(false);
}

void MapsforgeServerBrowser::update_busy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(m_busy);
}
