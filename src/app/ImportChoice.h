#pragma once

#include <BackgroundDownloadItem.h>

#include <QPointer>
#include <QString>

/**
 * What the user chose to import, as the import's messages name it: the file
 * or archive picked (not a file unpacked from it), the address typed, or the
 * catalogue entry (not the temporary file its download arrived in).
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
    /**
     * The address the file was downloaded from; empty for a file of the
     * user's. A style archive from an address that brought one before is
     * that archive again, and renews what the first one placed.
     */
    QString address;
};
