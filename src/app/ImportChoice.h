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
     * The download of the queue whose file this is; null for anything else.
     * The end of the import ends the download: downloaded once the library
     * holds its file, failed with the message when it does not, so that no
     * catalogue shows it as downloaded without its file in the library.
     */
    QPointer<BackgroundDownloadItem> download;
};
