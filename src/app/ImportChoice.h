#pragma once

#include <BackgroundDownloadItem.h>

#include <QPointer>
#include <QString>

/**
 * What the user chose to import, as the import's messages name it: the file
 * or archive picked (not a file unpacked from it), the address typed, the
 * catalogue entry (not the temporary file its download arrived in), or the
 * name given to an overlay created from a track file (not the file made).
 */
struct ImportChoice
{
    /// The name the user knows the choice by.
    QString name;
    /**
     * The download of the queue whose file this is; null for anything else.
     * The end of the import ends the download: downloaded once the library
     * holds its file, failed with the message when it does not, so that no
     * catalogue shows it as downloaded without its file in the library.
     */
    QPointer<BackgroundDownloadItem> download;
    /**
     * The address the file was downloaded from; empty for a file of the
     * user's. A style archive from an address that brought one before is
     * that archive again, and renews what the first one placed.
     */
    QString address {};
    /// The program made the file from the choice (an overlay from the waypoints of a track file): it was created, not imported.
    bool created = false;
    /**
     * For a download: the file of the library that the same download
     * brought before (BackgroundDownloadItem::libraryFile()), which a new
     * edition renews; empty for anything else. No other listed file is
     * renewed by a download, whatever its name or identifier.
     */
    QString renews {};
};
