#pragma once

#include <QString>
#include <QStringList>

class QFileInfo;

/**
 * File steps shared by the imports of the library (maps, overlays): they
 * run on pool threads and use no handler state. A file they place is
 * pending (PendingFiles) until the handler has stored the row that names it,
 * or has given it up.
 */
namespace ImportFiles {

/// Whether @p file is one of @p files, compared as GlobalUtils::sameFile() compares.
bool isOneOf(const QString &file, const QStringList &files);

/**
 * A new hidden folder in @p parent that an archive is unpacked into before
 * its files take their places, so that no half-unpacked file ever shows
 * under a name of the library; empty when none could be made. The caller
 * removes it when done; those the end of the program left behind go with
 * removeStagingLeftovers().
 */
QString makeStagingFolder(const QString &parent);

/**
 * Removes the staging folders of @p parent that no import will finish:
 * those of imports that the end of the program cut short. A folder of
 * another name that begins like theirs is none of them, and stays. Call it
 * while no import runs.
 */
void removeStagingLeftovers(const QString &parent);

/// Whether the volume of @p zip reports less free space than twice the archive's size.
bool lacksSpaceForExtracting(const QFileInfo &zip);

/**
 * Whether the files at @p a and @p b hold the same bytes: both readable
 * regular files of one size whose contents, read side by side, agree.
 */
bool sameContent(const QString &a, const QString &b);

/**
 * A file that an import brings into a library folder: copied or unpacked
 * there, or found there already; or the message for the user.
 */
struct Arrival
{
    /// The file in the folder; empty on failure.
    QString file;
    /**
     * Whether the import placed `file`, pending until its row is stored
     * (PendingFiles). Not when the folder held the same bytes already, in a
     * file that awaits no row: under the name the arrival would take first,
     * whoever put it there, or in a copy the program placed under one of
     * that name's free variants ("name_0.suffix" …), where an earlier
     * arrival went while the name was taken. Then `file` is that file, used
     * where it lies, so that a file arriving again is one file in the
     * folder, not a second copy.
     */
    bool placed = false;
    QString error;
};

/**
 * Copies @p source into @p folder under the first free name of its base name
 * (up to the first dot) and its suffix, whole or not at all (WholeFile),
 * never over an existing file, and pending until its row is stored
 * (PendingFiles); unless the folder holds its bytes already (see
 * Arrival::placed).
 */
Arrival copyIntoFolder(const QString &source, const QString &folder);

/**
 * Unpacks the first file with one of @p suffixes from the zip archive @p zip
 * into @p folder, without its sub-folders, skipping macOS metadata and taking
 * the next free name: into a hidden folder of @p folder first, moved out
 * when whole, pending until its row is stored (PendingFiles); unless the
 * folder holds its bytes already (see Arrival::placed). An archive that the
 * program placed (a download) is deleted afterwards, whatever the outcome;
 * the user's own stays. Fails,
 * with the user's message naming the archive as @p shownName, when the
 * archive's volume lacks the space or nothing was unpacked.
 */
Arrival unpackFirst(const QString &zip, const QString &folder, const QStringList &suffixes,
                    const QString &shownName);

/**
 * Brings the file @p file that an import starts from into the library
 * folder @p folder: a zip archive is unpacked (unpackFirst(), with
 * @p suffixes), and with @p copy any other file is copied there
 * (copyIntoFolder()); else it is used where it lies, an Arrival of @p file
 * itself that the import did not place. Its messages name the file as
 * @p shownName.
 */
Arrival bringIn(const QString &file, const QString &folder, const QStringList &suffixes, bool copy,
                const QString &shownName);

} // namespace ImportFiles
