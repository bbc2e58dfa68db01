#pragma once

#include <QStringList>

class DataFolders;
class DatabaseManager;

/**
 * What the end of an earlier run, a kill included, left half done in the
 * program's folders, removed at the start before anything new is placed
 * there:
 *
 * - the hidden temporaries of writers that ended before their file was whole
 *   (WholeFile): of an export, a copy, a picture, a database import;
 * - the folders that an import was unpacking an archive into (ImportFiles);
 * - the files and folders placed for a row that was never stored
 *   (PendingFiles): an imported map, style or overlay, a waypoint's picture
 *   or sound note, a copy of a waypoint's media or of a cloned style's theme;
 * - the files and folders of the libraries of maps, styles and overlays that
 *   the program placed and whose last row was deleted by a run that ended
 *   before they went (of a folder, what the program placed in it). Those
 *   that a row names keep their notes, the mark that the program placed
 *   them.
 *
 * Files that a row names, and files that the program did not make (no
 * temporary, staging folder or note of its own, files of the user's in a
 * folder it placed, files named like its notes), stay. Only notes and hidden
 * names are read: no file is opened or hashed, so that a folder of big maps
 * costs the start nothing.
 */
namespace LeftoverFiles {

/**
 * Removes the leftovers from the data folders of @p folders, asking
 * @p database which files its rows name, and the temporaries from the
 * @p otherFolders the program writes into (exported tracks, the database's
 * own folder).
 */
void removeAll(const DataFolders &folders, const QStringList &otherFolders, DatabaseManager &database);

} // namespace LeftoverFiles
