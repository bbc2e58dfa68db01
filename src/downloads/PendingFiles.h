#pragma once

#include "GlobalUtils.h"

#include <QString>
#include <QStringList>

#include <functional>

/**
 * Files and folders that the program places in its data folders before a
 * database row names them: an imported map or overlay, the folder of an
 * imported style archive, a downloaded style archive on its way to being
 * unpacked, a waypoint's picture or sound note, the copy of a waypoint's
 * media or of a cloned style's theme. Such a file takes its place before its
 * row is stored, since no row may name a file that is not there; the end of
 * the program in between would leave a file that nothing names and nothing
 * ever removes.
 *
 * So before such a file takes its name, a note goes beside it: a hidden file
 * ".ombrelin-pending-HASH" in the same folder (HASH from the name) that says
 * which name the file takes and which file it is, by its device, inode and
 * birth time, which a rename keeps. Once the row that names the file is stored (or the
 * file has gone, or moved on to a name a row holds), settle() removes the
 * note. At the next start, sweep() looks at the notes that earlier runs left:
 * a file that a row names keeps its place and loses its note (or keeps it,
 * see below), one that no row names goes with its note, and one about which
 * the database cannot tell now stays noted for the start after. The file
 * under a noted name is removed only when it is the very file that was
 * noted: one that someone put under that name since, and every file without
 * a note (a map the user copied into the folder, an icon of the icon
 * library), is never touched.
 *
 * The libraries of maps, styles and overlays keep the note once the row is
 * stored (keep()): there it is the mark that the program placed the file,
 * which isPlaced() reads and removePlaced() asks for. A file of the user's
 * (one the user put in the folder and imported where it lies) has no note
 * and is never removed; a placed one goes with the last row that names it,
 * and a kill between the row's deletion and the file's leaves it noted and
 * unnamed, for the next start's sweep. A file the program places itself is
 * marked before it takes its name, and so is a finished download of the
 * download queue (WholeFile::moveIntoPlace()), whose import then takes it
 * over (adopt()); the queue's row of it tells the next start to finish it
 * again should the program end in between.
 *
 * A placed folder (that of an unpacked archive) is noted with the files it
 * holds, each by its path and identity, and with what it came from
 * (sources()). Only those files, and files placed in it with notes of their
 * own, go with it: whatever someone else put there since stays, and with it
 * the folders that hold it; each folder goes only once it is empty. A folder
 * placed before its note listed what it held is taken to hold what was born
 * there before its note was written.
 *
 * A file under a note's name that is not a note in the form this class
 * writes (the user's own, a link, a FIFO) is never read past its size,
 * removed or written over.
 *
 * A new edition of a placed file arrives beside it under a placed name of
 * its own and takes the old one's place only once its rows are stored
 * (renewPlaced()); a renewal cut by the end of the program after that is
 * finished at the next start (finishRenewal(), sweep()).
 *
 * A WholeFile committed with WholeFile::Arrival::AwaitingRow is placed this
 * way.
 *
 * Only one program runs per user: notes that this process wrote and has not
 * settled belong to work still under way and are never swept; all others
 * belong to runs that have ended. All functions may be called from any
 * thread.
 */
class PendingFiles
{
public:
    /// Whether the rows name a file, as the sweep's caller tells it.
    enum class Use {
        Named,   ///< a row names it: it stays, its note goes
        Kept,    ///< a row names it and the program keeps it as its own: it and its note stay
        Unnamed, ///< no row names it: it goes
        Unknown, ///< the rows cannot be read now: it stays noted
    };

    /**
     * Gives the whole file or folder @p whole (beside its place, in the same
     * file system) the name @p path, noted first, unless something has that
     * name already or another placement is on its way to it (then Taken).
     * The note an earlier placement left there for a file that has gone
     * since (deleted or renamed outside the program) promises the name to
     * nothing, and gives way.
     * The note of a folder lists the files it holds and @p sources: what it
     * came from (the address of a download, the digest of an archive).
     * Failed, with errno set, when the note cannot be written or the rename
     * fails; @p whole then stays where it was.
     */
    static GlobalUtils::RenameResult place(const QString &whole, const QString &path,
                                           const QStringList &sources = QStringList());

    /**
     * Moves the files of the folder @p whole into the folder @p path that the
     * program placed (isPlaced()), each whole, at its path there: onto a free
     * name or in place of a file the program placed there, never in place of
     * anything else (that stays, and the arriving file stays in @p whole).
     * The folder's note lists them from then on, and @p sources besides its
     * own. False, with nothing moved, when @p path is no folder the program
     * placed or its note cannot be written.
     */
    static bool addToPlaced(const QString &whole, const QString &path, const QStringList &sources);

    /// What the folder at @p path that the program placed came from (see place()); empty for any other.
    static QStringList sources(const QString &path);

    /**
     * As place(), under the first free name that
     * GlobalUtils::getNextValidFilename() gives for @p baseName and @p suffix
     * in @p folder, taking the next one while others take it first. The new
     * path, or an empty text when the file could not be placed (it stays).
     */
    static QString placeAtFreeName(const QString &whole, const QString &folder, const QString &baseName,
                                   const QString &suffix);

    /**
     * Ends the wait of @p path: the row that names it is stored, or it has
     * gone or moved on. Its note goes; nothing when it has none.
     */
    static void settle(const QString &path);

    /**
     * Ends the wait of each of @p paths, placed for rows stored together:
     * settled when @p stored, removed (remove()) when the rows were not.
     */
    static void settleOrRemove(const QStringList &paths, bool stored);

    /**
     * Removes the file at @p path, then its note, if any: for a file that
     * the caller knows to be its own whether noted or not. Of a folder only
     * what the program placed in it goes, and only when the folder is noted
     * (see above); a folder that keeps something else stays, no longer
     * marked. False when something stays there.
     */
    static bool remove(const QString &path);

    /// Whether @p path is noted by this process and not settled yet.
    static bool isPending(const QString &path);

    /**
     * Ends the wait of @p path as settle() does, but keeps its note as the
     * mark that the program placed it: for a file of the libraries of maps,
     * styles and overlays, which goes with its last row (removePlaced()).
     */
    static void keep(const QString &path);

    /**
     * Notes the file or folder at @p path, which the program put there by
     * other means (a finished download of the download queue), as placed and
     * awaiting its row, as place() would have. False when it cannot be noted
     * (it is gone, or the note cannot be written).
     */
    static bool adopt(const QString &path);

    /**
     * Whether the program placed the file or folder at @p path: its note is
     * there and describes the very file that lies there now. A file of the
     * user's, one that took the name since, and one placed before the
     * program kept its notes are not.
     */
    static bool isPlaced(const QString &path);

    /**
     * Whether nothing lies at @p path, not even a dangling link, while its
     * folder is there: the file that had the name has gone (deleted or
     * renamed outside the program), and the name is free.
     */
    static bool isGone(const QString &path);

    /**
     * Removes the file or folder at @p path with its note when the program
     * placed it (isPlaced()); leaves anything else. Whether it removed it.
     */
    static bool removePlaced(const QString &path);

    /**
     * Removes what the program placed at @p path, a file or folder inside
     * the folder @p placed (never through a link out of it), when the
     * program placed that folder: the files it placed there, then the
     * folders there left empty. Leaves anything else. False when @p placed
     * is not the program's or something of its own there could not be
     * removed.
     */
    static bool removeFromPlaced(const QString &placed, const QString &path);

    /// How renewPlaced() ended.
    enum class Renewal {
        NotPlaced, ///< the program did not place the file at the name: nothing was done, nothing stored
        Refused,   ///< the rows were not stored: both files are as they were
        Renewed,   ///< the rows are stored, and the arrival lies under the name in place of the old file
        Stranded,  ///< the rows are stored, but the rename failed: both files are as they were
    };

    /**
     * Lets the placed file @p arrived, whole beside its place, take the name
     * @p path in place of the file there, which the program placed too (an
     * edition of a map or overlay arriving again): first @p storeRows stores
     * the rows that are to describe the new file, and only once they are
     * stored does @p arrived take the name, in one step
     * (WholeFile::moveReplacing()), its note following it. So a refused row
     * changes no file, and whoever opens @p path sees the old file or the
     * new one, never a mix. Nothing at all is done when @p path is not
     * placed (a file of the user's, or one that took the name since).
     * When the file at @p path has gone (isGone(): the user deleted or
     * renamed it outside the program), the arrival takes the free name in
     * the same order, once the rows are stored (place()); a file of the
     * user's that took the name meanwhile stays, and the arrival is
     * Stranded beside it.
     */
    static Renewal renewPlaced(const QString &arrived, const QString &path, const std::function<bool()> &storeRows);

    /**
     * Finishes a renewal (renewPlaced()) that the end of the program cut
     * after its rows were stored, when the note of @p path had come to name
     * the arrival but the arrival had not taken the name yet: @p arrived,
     * placed and still noted, takes the name @p path now, in one step, its
     * note following it. Nothing for anything else: the note of @p path does
     * not describe the very file at @p arrived, or nothing lies at @p path
     * (the renewal had ended, and @p arrived is the renewed file under the
     * name it had taken). Whether it took the name.
     * sweep() does this by itself for the files of its folder.
     */
    static bool finishRenewal(const QString &arrived, const QString &path);

    /**
     * Settles the notes that ended runs left in @p folder, and in its
     * sub-folders with @p withSubFolders, asking @p use about each noted file
     * that is still the file that was noted. A renewal cut after its rows
     * were stored is finished first (finishRenewal()), so that the rows and
     * the file agree. Returns how many files or folders it removed. A file
     * that is not a note of this class stays. Call it before the program
     * places files there.
     */
    static int sweep(const QString &folder, const std::function<Use(const QString &path)> &use,
                     bool withSubFolders = false);

    /// Whether @p fileName (without folder) names a note of this class.
    static bool isNoteName(const QString &fileName);
};
