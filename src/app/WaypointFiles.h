#pragma once

#include <QStringList>

class DataFolders;
class DatabaseManager;
class TrackWaypoint;

/**
 * The files that the program placed in its data folders for waypoints, and
 * their end with the last row that names them. A waypoint's picture (the
 * small copy of its photo, `attachment2`, in the icon folder) is always the
 * program's: the waypoint editor makes it, a copy of a waypoint copies it.
 * Its medium (`attachment`) is the program's while it lies in the media
 * folder: a sound note, or a copy a waypoint's copy was given. A photo
 * elsewhere is the user's own file and never goes.
 *
 * When a waypoint's row is deleted, or an edit stores it naming other files
 * (a photo chosen anew, a sound note recorded anew or replaced by a photo),
 * the files it named go, unless another row still names them.
 */
namespace WaypointFiles {

/// The full paths of the files of @p folders that the program placed for @p waypoint.
QStringList placed(const TrackWaypoint &waypoint, const DataFolders &folders);

/**
 * Sets @p files to the files of @p folders that the program placed for the
 * stored row of @p waypoint, as the database holds it (none when it holds no
 * such row); false when the database cannot be read now.
 */
bool placedForStoredRow(const TrackWaypoint &waypoint, DatabaseManager &database, const DataFolders &folders,
                        QStringList *files);

/**
 * Removes each of @p files (from placed()) that no stored row names: as a
 * waypoint's picture or medium, as a waypoint's or a category's icon. A
 * file that a row names stays, and so does every file while the database
 * cannot tell. Call it once the rows that no longer name them are stored.
 */
void removeUnnamed(const QStringList &files, DatabaseManager &database, const DataFolders &folders);

} // namespace WaypointFiles
