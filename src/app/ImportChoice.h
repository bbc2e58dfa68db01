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
     * The download of the queue that stays listed in a catalogue after it
     * has arrived; null for anything else. When its import fails and the
     * library holds no row of its file, the download fails with the message,
     * so that the catalogue does not show it as downloaded.
     */
    QPointer<BackgroundDownloadItem> download;
    /// The program made the file from the choice (an overlay from the waypoints of a track file): it was created, not imported.
    bool created = false;
};
