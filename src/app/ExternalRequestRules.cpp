/*
 * Decides by suffix, size or URL scheme how a file or link from outside is taken, without opening
 * the file or the address. The suffix lists feed both the drop check and the choice of a request
 * type, while links go through a table that pairs each scheme with a download type. Nothing is
 * kept between calls, so they can come in any order.
 */
#include "ExternalRequestRules.h"

#include <AbstractTrackReader.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace ExternalRequestRules {

namespace {

struct SchemeDownload
{
    // Must be lower case: it is compared exactly with the scheme that QUrl has lowered.
    const char *scheme;
    BackgroundDownloadItem::DownloadType type;
};

// Links that other map programs and our own web pages hand over.
const SchemeDownload schemeDownloads[] = {
    {"orux-map", BackgroundDownloadItem::Type_MapCustom},
    {"ombrelin-map", BackgroundDownloadItem::Type_MapCustom},
    {"backcountrynav-action-map", BackgroundDownloadItem::Type_MapCustom},
    {"orux-mf-theme", BackgroundDownloadItem::Type_StyleExternal},
    {"ombrelin-theme", BackgroundDownloadItem::Type_StyleExternal},
    {"backcountrynav-action", BackgroundDownloadItem::Type_StyleExternal},
    {"ombrelin-overlay", BackgroundDownloadItem::Type_OverlayCustom},
};

bool isLocalHost(const QString &host)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList mapFileSuffixes(bool includeCompressed)
{
    QStringList suffixes = {QStringLiteral("map"), QStringLiteral("mbtiles"), QStringLiteral("db"),
                            QStringLiteral("sqlitedb")};
    if (includeCompressed)
        suffixes << archiveSuffix();
    return suffixes;
}

QStringList overlayFileSuffixes()
{
    return {QStringLiteral("overlaydb"), QStringLiteral("db")};
}

QStringList trackFileSuffixes()
{
    return AbstractTrackReader::getSupportedTrackFileTypes(false);
}

QString archiveSuffix()
{
    return QStringLiteral("zip");
}

std::optional<ExternalRequestEvent::RequestType> requestTypeForFile(const QString &suffix, qint64 size)
{
    // The order of the tests decides for suffixes that stand in two lists. A zip of 5242881 bytes
    // matches here as a map; one of 5242880 bytes falls through to the style test below.
    const QString lower = suffix.toLower();
    if (mapFileSuffixes(size > largestStyleArchive).contains(lower))
        return ExternalRequestEvent::RequestType_OfflineMap;
    if (overlayFileSuffixes().contains(lower))
        return ExternalRequestEvent::RequestType_OfflineOverlay;
    if (lower == archiveSuffix())
        return ExternalRequestEvent::RequestType_MapStyle;
    if (trackFileSuffixes().contains(lower))
        return ExternalRequestEvent::RequestType_Track;
    return std::nullopt;
}

bool isDroppableFile(const QString &path)
{
    // Only the part after the last dot counts, so "a.b.zip" gives "zip". The size plays no part
    // here, hence zip is accepted whatever its size.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return !path.isEmpty()
        && (mapFileSuffixes(true).contains(suffix) || overlayFileSuffixes().contains(suffix)
            || trackFileSuffixes().contains(suffix));
}

bool isLink(const QString &text)
{
    // The "+" asks for a second character before the colon, which keeps drive letters out: "geo:"
    // matches, "C:" does not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text.trimmed()).hasMatch();
}

LinkAction actionForLink(const QString &text)
{
    const QString link = text.trimmed();
    const QUrl url(link);
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    LinkAction action;

    if (scheme == QLatin1String("file")) {
        QUrl local = url;
        if (!isLocalHost(url.host())) {
            action.kind = LinkAction::Refused;
            return action;
        }
        local.setHost(QString());
        action.localPath = local.toLocalFile();
        action.kind = action.localPath.isEmpty() ? LinkAction::Refused : LinkAction::OpenFile;
        return action;
    }

    for (const SchemeDownload &download : schemeDownloads) {
        if (scheme != QLatin1String(download.scheme))
            continue;
        // Only the scheme changes: the rest of the link is the address as it was given.
        const int schemeLength = link.indexOf(QLatin1Char(':'));
        const QString address = QStringLiteral("http") + link.mid(schemeLength);
        const QUrl web(address, QUrl::StrictMode);
        action.kind = web.isValid() && web.scheme() == QLatin1String("http") && !web.host().isEmpty()
            ? LinkAction::Download
            : LinkAction::Refused;
        // Filled in for a refused link too, so callers must look at the kind first.
        action.address = address;
        action.downloadType = download.type;
        return action;
    }
    return action;
}

} // namespace ExternalRequestRules
