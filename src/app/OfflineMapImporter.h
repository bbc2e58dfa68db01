#pragma once

#include <DataFolders.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class MapFileObject;
class QThread;

/**
 * The file work of one offline map import, which runs on a pool thread and
 * uses no state of the map handler: it unpacks a zip archive or copies a map
 * into the offline maps folder where needed and lets the map handler of the
 * file's type build the record.
 *
 * Every file it places appears whole or not at all: it is written under a
 * hidden temporary name in the offline maps folder and renamed to a free
 * name when complete, never over an existing file, and stays pending
 * (PendingFiles) until the map handler has stored its row or given it up.
 * When the import fails it removes what it placed and the file it was handed
 * to own (PendingFiles::removePlaced()), and nothing else: a file the user
 * chose, a zip archive of the user's, or a listed map's file, stays.
 *
 * A file that arrives again with the same bytes as the one the folder holds
 * under its name, or as a copy the program placed under one of that name's
 * free variants, is that file; one that differs is placed under a free name.
 * Whether the library holds the file already, and whether a download renews
 * a listed map, is the map handler's to tell, on the GUI thread, where the
 * imports finish one after another: the result names the file the import
 * placed.
 */
class OfflineMapImporter
{
    Q_DECLARE_TR_FUNCTIONS(GlobalMapHandler)

public:
    /// Who owns the file an import starts from.
    enum class Source {
        /// The user's own file: never removed, wherever it lies.
        UserFile,
        /// A finished download of the download queue: the import owns it and marks it as placed.
        HandedOver,
    };

    /// The outcome of one import.
    struct Result
    {
        /// The new record, moved to the importing thread; null on failure.
        MapFileObject *map = nullptr;
        /// The file the import placed or owns and the record uses; empty when
        /// the record uses a file where it lies: the user's own, or the one
        /// the folder held with the same bytes under the name it wanted.
        QString ownedFile;
        /// The message for the user when the import failed.
        QString error;
    };

    /// What the import needs of the settings, copied when it starts.
    struct Options
    {
        /// How the messages name what the user chose (the file, or the catalogue entry of a download).
        QString shownName;
        DataFolders folders;
        bool copyFilesAlwaysToLocalDirectory = false;
        /// The full paths of the listed maps' files, which a failed import leaves.
        QStringList listedFiles;
    };

    /**
     * The map suffixes ("map", "mbtiles", "db", "sqlitedb"), with "zip"
     * when @p includeCompressed, each prefixed with "*." when @p qmlList.
     */
    static QStringList supportedMapExtensions(bool includeCompressed, bool qmlList);

    /**
     * Imports the map file or zip archive @p filename and moves the new
     * record to @p importingThread. The record remembers the map's own start
     * view, so that loading it shows the map's area.
     */
    static Result import(const QString &filename, Source source, const Options &options, QThread *importingThread);
};
