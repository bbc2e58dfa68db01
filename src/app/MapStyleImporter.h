#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <utility>

class DataFolders;
class MapStyleObject;

/**
 * The file work of the style library, which runs on pool threads and uses no
 * state of the map handler: importing render themes, alone or from a zip
 * archive of themes and symbols, and deciding what deleting a style may
 * remove: only what the program placed (PendingFiles::isPlaced()), the
 * folder it unpacked an archive into and a clone's theme copy. A theme of
 * the user's is used where it lies, and it, its folder and everything beside
 * it stay.
 *
 * An archive arrives whole or not at all: it is unpacked into a hidden
 * temporary folder of the map-styles folder, which takes its place (see
 * placeArchive()) only when it holds at least one theme; a new folder stays
 * pending (PendingFiles) until the map handler has stored the rows of its
 * themes or given it up. Each archive gets a folder of its own, noted with
 * the files unpacked there and with what the archive is (its digest, and
 * the address it was downloaded from): only the same archive arriving again
 * renews that folder. An archive holds at
 * most MaxArchiveFiles files of MaxArchiveBytes in total. Whether the
 * library holds its themes already is the map handler's to tell, on the GUI
 * thread, where the imports finish one after another.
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
        /// What the user chose, as the messages name it (see import()).
        QString source;
        /**
         * For an archive: the hidden folder of the map-styles folder that it
         * was unpacked into, for placeArchive(); empty for a single theme.
         */
        QString stagingFolder;
        /**
         * The themes, in the order of the walk through the archive: their
         * paths in the archive (below `stagingFolder`), or the single theme's
         * own path.
         */
        QStringList themes;
        /**
         * For an archive: what it is, by which it is known when it arrives
         * again (see PendingFiles::sources()): the digest of its bytes, and
         * the address it was downloaded from, if it was.
         */
        QStringList sources;
        /// The message for the user when the import failed; empty on success.
        QString error;
    };

    /**
     * Imports the theme file or zip archive @p filename, which the user
     * chose as @p chosen (the file itself, or the catalogue entry or address
     * a download came from) and which was downloaded from @p address (empty
     * for a file of the user's): a theme is taken where it lies, an archive
     * is unpacked into a staging folder of the map-styles folder of
     * @p folders. With @p handedOver the file is a finished download, which
     * the import owns and marks as placed; an archive the program placed
     * goes once unpacked, the user's stays.
     */
    static Result import(const QString &filename, const QString &chosen, const QString &address,
                         const DataFolders &folders, bool handedOver);

    /**
     * Moves the archive unpacked into @p staging, known by @p sources, into
     * the map-styles folder @p stylesFolder: into @p target, the folder there
     * that the program placed for an earlier arrival of the same archive,
     * whose files of the same names it replaces (one by one, each whole)
     * and whose other files stay, as do files of the user's there
     * (PendingFiles::addToPlaced()); or, with an empty @p target, to a new
     * folder of a random name, noted. The folder it went to, or an empty
     * string when it could not (@p staging then stays, for the caller to
     * remove or place elsewhere).
     */
    static QString placeArchive(const QString &staging, const QString &stylesFolder, const QString &target,
                                const QStringList &sources);

    /**
     * The folder of the map-styles folder @p stylesFolder that the program
     * unpacked an archive into for the style stored as @p storedFilename,
     * and its theme's path in the archive; empty strings for a style that
     * came from no archive (a theme of the user's, in a folder of the user's
     * or elsewhere, one directly in the folder, or the built-in one). A
     * folder that is gone counts as the archive's: nothing of the user's
     * lies there.
     */
    static std::pair<QString, QString> archivePlace(const QString &storedFilename, const QString &stylesFolder);

    /// A new, unstored record of a Mapsforge style for the theme at @p theme, of the time @p time (see themeTime()).
    static MapStyleObject *createRecord(const QString &theme, qint64 time, const DataFolders &folders);
    /// The time a style record keeps of its theme at @p theme: its creation, else its last change.
    static qint64 themeTime(const QString &theme);

    /// What deleting a style removes: @p path, lying in (or being) @p placed, which the program placed.
    struct OwnFiles
    {
        QString placed;
        QString path;
        bool isEmpty() const { return path.isEmpty(); }
    };

    /**
     * What deleting the style of the theme at @p themePath removes, while
     * the other styles use the themes @p otherThemes (full paths), in the
     * map-styles folder @p stylesFolder: nothing while another style uses
     * the theme; the folder of its archive when no other theme lies there;
     * else the theme's own sub-folder of the archive when no other theme
     * lies in it, else the theme file; a clone's theme copy; nothing of the
     * user's. Of a folder only what the program placed there goes
     * (PendingFiles::removeFromPlaced()).
     */
    static OwnFiles ownFiles(const QString &themePath, const QStringList &otherThemes, const QString &stylesFolder);

    /// Removes what ownFiles() gave, when it is still the program's.
    static void removeOwnFiles(const OwnFiles &files);
};
