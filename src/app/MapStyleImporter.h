#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

class DataFolders;
class MapStyleObject;
class QThread;

/**
 * The file work of the style library, which runs on pool threads and uses no
 * state of the map handler: importing render themes, alone or from a zip
 * archive of themes and symbols, and deciding which folder deleting a theme
 * may remove.
 *
 * An archive arrives whole or not at all: it is unpacked into a hidden
 * temporary folder of the map-styles folder, which is renamed to a new
 * random name only when it holds at least one theme. An archive holds at
 * most MaxArchiveFiles files of MaxArchiveBytes in total.
 */
class MapStyleImporter
{
    Q_DECLARE_TR_FUNCTIONS(GlobalMapHandler)

public:
    /// The most files a style archive may hold.
    static constexpr int MaxArchiveFiles = 10000;
    /// The most bytes a style archive's files may declare in total.
    static constexpr qint64 MaxArchiveBytes = qint64(256) * 1024 * 1024;

    /// The outcome of one import.
    struct Result
    {
        /// The new records, unstored, moved to the importing thread; empty on failure.
        QList<MapStyleObject *> styles;
        /// The folder the import created for an archive; empty for a single theme.
        QString createdFolder;
        /// The message for the user when the import failed.
        QString error;
    };

    /**
     * Imports the theme file or zip archive @p filename into the map-styles
     * folder of @p folders: one record per theme, in the order of the walk
     * through the archive's new folder.
     */
    static Result import(const QString &filename, const DataFolders &folders, QThread *importingThread);

    /**
     * The folder that deleting the theme at @p themePath may remove with
     * everything in it: the theme's folder when it lies strictly inside
     * @p stylesFolder (compared canonically) and is no symbolic link; else
     * an empty string.
     */
    static QString removableStyleFolder(const QString &themePath, const QString &stylesFolder);
};
