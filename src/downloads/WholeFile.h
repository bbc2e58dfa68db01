#pragma once

#include <QFile>
#include <QString>

/**
 * A file that appears whole or not at all. It is written under a hidden
 * temporary name in its folder and takes its name there only once it is
 * complete, flushed and on disk (one of the commits); until then that name
 * is untouched. So a write that fails, is given up or is cut short by the
 * end of the program, a kill included, never leaves a truncated file where a
 * finished one would lie, and never harms the file it replaces.
 *
 * Every file the program writes in one go goes through this class (or, for a
 * file the user chose to replace, through QSaveFile): track exports, database
 * exports and imports, copies of maps, overlays, styles and media, archive
 * entries, icons, new overlay databases and downloaded style archives.
 * Queued downloads, which are continued across runs, keep a partial file of
 * their own (QtBackgroundDownloader).
 *
 * The temporary is ".ombrelin-PID-RANDOM-HOST.tmp" in the folder: hidden,
 * and with a suffix that nothing of the program reads or lists. The object
 * removes it when it goes without a commit, when a commit fails and on
 * discard(). One that a killed writer left behind is removed the first time
 * the program writes into that folder again (removeStale()); the temporaries
 * of live writers, of this process or of another one, are never touched.
 *
 * A commit brings the written bytes to the disk before the file takes its
 * name, so that not even a power cut leaves a short file under it; writers
 * of many small files at once may forgo that (setSyncToDisk()). A file that
 * a database row is to name takes its name noted (setArrival(),
 * PendingFiles), so that the end of the program before the row is stored
 * leaves nothing that the next start does not remove.
 *
 * Use it as a QFile: open() creates the temporary, write into it (or close
 * it at once and hand fileName() to a writer that opens files by path, such
 * as SQLite), then commit. One object writes one file, on one thread at a
 * time; any thread.
 */
class WholeFile : public QFile
{
    Q_OBJECT

public:
    /// A file to be written in @p folder, which must exist.
    explicit WholeFile(const QString &folder, QObject *parent = nullptr);
    /// Removes the temporary unless the file was committed.
    ~WholeFile() override;

    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    /**
     * Creates the temporary in the folder and opens it with @p mode (which
     * must write); reopens it when it exists already. False, with
     * errorString() set, when it cannot be created (the folder is missing or
     * cannot be written).
     */
    bool open(OpenMode mode) override;

    /// The folder the file is written into.
    QString folder() const { return m_folder; }

    /**
     * Whether a commit waits until the bytes are on the disk (the default).
     * Without, the file still takes its name only once it is whole, and
     * survives the end of the program, but not a power cut.
     */
    void setSyncToDisk(bool sync) { m_syncToDisk = sync; }
    bool syncToDisk() const { return m_syncToDisk; }

    /// What a file is when it takes its name.
    enum class Arrival {
        /// Whatever is to name it does so already: the user chose the path, or a listing of the folder finds it.
        Named,
        /**
         * A database row is to name it (an imported map, a waypoint's picture):
         * it is noted (PendingFiles) before it takes its name, so that the
         * next start removes it unless the row has been stored.
         */
        AwaitingRow,
    };

    /// What the file is when a commit (commit(), commitToFreeName()) gives it its name; Named by default.
    void setArrival(Arrival arrival) { m_arrival = arrival; }
    Arrival arrival() const { return m_arrival; }

    /**
     * Writes what the regular file at @p source holds into the open file.
     * False, with errorString() set, when the source is no regular file or
     * cannot be read, or a write fails.
     */
    bool writeCopyOf(const QString &source);

    /**
     * Gives the written file the name @p path, in its folder, unless
     * something has that name already. False, with errorString() set, when
     * the file is not whole (a write failed, it could not be brought to
     * disk) or cannot be renamed, which removes the temporary, or when the
     * name is taken, after which the file may still be committed elsewhere.
     */
    bool commit(const QString &path);
    /// As commit(), replacing whatever has the name @p path in one step.
    bool commitReplacing(const QString &path);
    /**
     * As commit(), under the first free name that
     * GlobalUtils::getNextValidFilename() gives for @p baseName and @p suffix
     * in the folder, taking the next one while other writers take it first.
     * The path, or an empty text on failure.
     */
    QString commitToFreeName(const QString &baseName, const QString &suffix);
    /// Closes and removes the temporary: nothing is written.
    void discard();

    /**
     * Copies the regular file at @p source into @p folder (created with its
     * parents when missing) under the first free name of @p baseName and
     * @p suffix (commitToFreeName()), arriving as @p arrival says. The new
     * path, or an empty text with @p error set when the copy failed and left
     * nothing behind.
     */
    static QString copyToFreeName(const QString &source, const QString &folder, const QString &baseName,
                                  const QString &suffix, QString *error = nullptr,
                                  Arrival arrival = Arrival::Named);

    /**
     * Gives @p file, whole now but written by other means (a download
     * continued across runs in a partial file of its own), the name @p path,
     * after bringing it to disk, marked as placed by the program
     * (PendingFiles::place()); when that name is taken, the first free name
     * of its base name and suffix beside it: whatever lies under the name
     * stays. The new path, or an empty text when the file could not be moved
     * (then it stays).
     */
    static QString moveIntoPlace(const QString &file, const QString &path);

    /**
     * Gives @p file, whole already (a copy or an unpacked file beside its
     * place), the name @p path, replacing whatever has that name in one step:
     * whoever opens @p path sees the old file or the new one, never a mix.
     * False, with a warning, when the rename fails; @p file then stays.
     */
    static bool moveReplacing(const QString &file, const QString &path);

    /// Whether @p fileName (without folder) names a temporary of this class.
    static bool isTemporaryName(const QString &fileName);
    /**
     * Removes the temporaries in @p folder (and what SQLite wrote beside
     * them) whose writers ended without a commit: their process has gone, or
     * it is this one and no object writes them. Returns how many it removed.
     */
    static int removeStale(const QString &folder);

protected:
    /// Notes a write that took fewer bytes than it was given (QFile reports no error for one).
    qint64 writeData(const char *data, qint64 length) override;

private:
    /// Flushes the written bytes to disk and closes the temporary; false with the error set.
    bool finishWriting();
    /// Ends a commit: the temporary has become @p path, or has failed to with @p error.
    bool settle(const QString &path, const QString &error);
    /// Forgets the temporary and removes it with what SQLite wrote beside it.
    void removeTemporary();

    QString m_folder;
    /// The temporary's path while it exists; empty before open() and after a commit.
    QString m_temporary;
    /// Whether the temporary is closed and on disk, ready to take its name.
    bool m_finished = false;
    /// Whether a write into the temporary fell short: the file is not whole.
    bool m_writeFailed = false;
    bool m_syncToDisk = true;
    Arrival m_arrival = Arrival::Named;
};
