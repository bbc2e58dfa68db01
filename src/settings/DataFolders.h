#pragma once

#include <QString>

#include <array>

/**
 * The application's data folders and the conversions between the short form
 * in which records keep a file's location and the full path needed to open or
 * show the file.
 *
 * Records keep an icon, a waypoint medium, a tile-cache database or an
 * elevation tile by its bare file name; a render style, an offline map or an
 * offline overlay by its path relative to its folder when it lies inside the
 * folder and by its absolute path otherwise; a built-in resource by its
 * "qrc:" (or, for render styles, ":") path.
 *
 * A DataFolders is a plain value. GlobalSettings hands out a copy of its
 * current folders with GlobalSettings::dataFolders(); a job that runs on
 * another thread takes that copy when it starts and converts paths with it,
 * so it never reads a folder while the GUI thread assigns a new one.
 */
class DataFolders
{
public:
    /// The kinds of data file, one folder each.
    enum Kind : int {
        Icons,
        MapStyles,
        MediaCache,
        DatabaseCache,
        OfflineMaps,
        OfflineOverlays,
        ElevationData,
    };
    static constexpr int KindCount = ElevationData + 1;

    /// The folder of the given kind, as set.
    QString folder(Kind kind) const { return m_folders[kind]; }
    /// Sets the folder of the given kind.
    void setFolder(Kind kind, const QString &folder) { m_folders[kind] = folder; }

    /**
     * Widens a stored short form to a full path, or to a file URL string when
     * @p qmlFormat is true.
     *
     * "qrc:" paths are returned unchanged; for render styles a resource path
     * starting with ":" becomes a "qrc:" URL in QML format. Render styles,
     * offline maps and offline overlays return absolute paths unchanged (they
     * come from the user's own choice) and join relative ones to their folder,
     * provided the cleaned result stays inside the folder. The other kinds
     * accept a bare file name only. An empty path gives the folder followed
     * by a separator. A path that would leave its folder is refused with a
     * warning and gives an empty string.
     */
    QString toFullPath(Kind kind, const QString &path, bool qmlFormat) const;

    /**
     * Narrows a full path to the short form that records keep.
     *
     * An empty path gives an empty string and "qrc:" paths (and ":" paths of
     * render styles) are returned unchanged. Kinds kept by name give the file
     * name. Render styles, offline maps and offline overlays give the path
     * relative to their folder, sub-folders included, when the file lies in
     * the folder, and the full path unchanged otherwise.
     */
    QString toStoredPath(Kind kind, const QString &fullPath) const;

    /**
     * Whether @p fullFilePath names an existing file or folder that is the
     * folder of the given kind or lies inside it. Both paths are compared in
     * canonical form, with backslashes read as slashes.
     */
    bool contains(Kind kind, const QString &fullFilePath) const;

private:
    static bool keepsBareFileNames(Kind kind) { return kind != MapStyles && kind != OfflineMaps && kind != OfflineOverlays; }
    QString canonicalFolder(Kind kind) const;

    std::array<QString, KindCount> m_folders;
};
