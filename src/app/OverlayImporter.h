#pragma once

#include <DBOverlayProvider.h>
#include <DataFolders.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class GlobalImageProvider;
class GlobalSettings;
class QThread;

/**
 * The file work of one overlay import, which runs on a pool thread and uses
 * no state of the map handler: it unpacks a zip archive or copies the file
 * into the overlays folder where needed (under a free name, unless the file
 * of its name there, or a copy the program placed under one of that name's
 * free variants, holds the same bytes, which it then uses) and opens the
 * overlay database.
 * When the import fails it removes only what the program placed
 * (PendingFiles::removePlaced()): a file the user chose stays where it lies.
 * Whether the library holds that overlay already (by its identifier) is the
 * map handler's to tell, on the GUI thread, where the imports finish one
 * after another.
 *
 * The import never touches the image provider: a listed overlay of the
 * same identifier owns the image keys the new source would use, and the
 * source puts its icons there when it is loaded.
 */
class OverlayImporter
{
    Q_DECLARE_TR_FUNCTIONS(GlobalMapHandler)

public:
    /// What the import needs, copied on the GUI thread when it starts.
    struct Options
    {
        /// How the messages name what the user chose (the file, or the catalogue entry of a download).
        QString shownName;
        DataFolders folders;
        bool copyFilesAlwaysToLocalDirectory = false;
        /// The file is a finished download, which the import owns and marks as placed; else the user's.
        bool handedOver = false;
        DBOverlayProvider::OpenOptions openOptions;
        /// The full paths of the listed overlays' files, which a failed import leaves.
        QStringList listedFiles;
        /// Handed to the new source, which keeps them; neither is used by the import.
        GlobalSettings *settings = nullptr;
        GlobalImageProvider *imageProvider = nullptr;
    };

    /// The outcome of one import.
    struct Result
    {
        /// The new, unloaded source, moved to the importing thread; null on failure.
        DBOverlayProvider *provider = nullptr;
        /// The message for the user when the import failed.
        QString error;
    };

    /// "overlaydb", "db" and, when @p includeCompressed, "zip"; each with "*." when @p qmlList.
    static QStringList supportedOverlayExtensions(bool includeCompressed, bool qmlList);

    /// Imports the overlay database or zip archive @p filename.
    static Result import(const QString &filename, const Options &options, QThread *importingThread);
};
