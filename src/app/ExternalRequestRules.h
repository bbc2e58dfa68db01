#pragma once

#include "ExternalRequestEvent.h"

#include <BackgroundDownloadItem.h>

#include <QString>
#include <QStringList>

#include <optional>

/**
 * What the program does with a file or a link that reaches it from outside
 * (dropped on the window, opened from another program, given on the command
 * line), as pure functions of the file's name and size or the link's text.
 *
 * The suffix lists live here only: the importers offer the same lists in
 * their file dialogs. Suffixes are lower case, without "*.".
 */
namespace ExternalRequestRules {

/// Zip archives up to this size (5 MiB) are taken for style archives, larger ones for map archives.
constexpr qint64 largestStyleArchive = 5 * 1024 * 1024;

/// "map", "mbtiles", "db", "sqlitedb", and with @p includeCompressed also "zip".
QStringList mapFileSuffixes(bool includeCompressed);
/// "overlaydb", "db".
QStringList overlayFileSuffixes();
/// The suffixes of the track file readers: "gpx", "kml".
QStringList trackFileSuffixes();
/// "zip": style archives, and map archives above largestStyleArchive.
QString archiveSuffix();

/**
 * The request for a local file with @p suffix (any case) of @p size bytes:
 * an offline map (map suffixes, zip archives above largestStyleArchive), an
 * overlay, a style archive (smaller zip archives) or a track; none for any
 * other suffix. "db" is a map suffix, so it never reaches the overlay import.
 */
std::optional<ExternalRequestEvent::RequestType> requestTypeForFile(const QString &suffix, qint64 size);

/// Whether a drag may drop the local file @p path: a map, overlay, track or zip suffix.
bool isDroppableFile(const QString &path);

/**
 * Whether a command-line text is a link: it starts with a URL scheme of at
 * least two characters and a colon ("C:" stays a path).
 */
bool isLink(const QString &text);

/// What to do with a link.
struct LinkAction
{
    enum Kind {
        OpenFile, ///< import the local file `localPath`
        Download, ///< download `address` as `downloadType`
        Refused, ///< a known scheme, but no safe local file or web address
        UnknownScheme, ///< a scheme the program does not take
    };
    Kind kind = UnknownScheme;
    QString localPath;
    QString address;
    BackgroundDownloadItem::DownloadType downloadType = BackgroundDownloadItem::Type_MapCustom;
};

/**
 * The action for the link @p text (trimmed). "file" links on this machine
 * (no host, or "localhost") open their file. The map schemes ("orux-map",
 * "ombrelin-map", "backcountrynav-action-map"), the style schemes
 * ("orux-mf-theme", "ombrelin-theme", "backcountrynav-action") and the
 * overlay scheme ("ombrelin-overlay"), in any case, download from the same
 * address with the scheme replaced by "http", which must be a valid http
 * address with a host.
 */
LinkAction actionForLink(const QString &text);

} // namespace ExternalRequestRules
