#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

/**
 * Unpacks the zip archives that maps, render styles, overlays and height
 * files arrive in. Archives come from outside, so every entry is checked
 * before anything is written:
 *
 * - Nothing is written outside the target folder: names that are absolute,
 *   start with a drive letter or hold a ".." component (backslashes read as
 *   slashes) are refused, symbolic links and other entries that are neither
 *   file nor folder are skipped, and no folder below the target is entered
 *   through a symbolic link. Flat names are cleaned by
 *   GlobalUtils::makeFilenameValid(); an archive whose names hold control
 *   characters is refused by libzip as inconsistent.
 * - No broken file appears: each entry is streamed into a temporary file
 *   beside its target and renamed into place only when its size and CRC
 *   match the archive's directory.
 * - Bombs are refused: when the declared sizes of the wanted files exceed the
 *   target's free space less FreeSpaceMargin nothing is written, an entry
 *   that grows past its declared size is stopped, and without a caller's
 *   maximum at most DefaultMaxFiles files are written.
 *
 * Entry names are read as UTF-8 when the archive marks them so, else as the
 * zip format's code page 437. The class has no state; extract() may run on
 * any thread.
 */
class ZipExtractor
{
public:
    /// The most files one extraction writes when the caller sets no maximum.
    static constexpr int DefaultMaxFiles = 10000;
    /// The free space an extraction leaves on the target's file system.
    static constexpr qint64 FreeSpaceMargin = qint64(64) * 1024 * 1024;

    ZipExtractor() = default;

    /**
     * Extracts the wanted files of the archive @p zipFile into @p targetFolder,
     * which is created with its parents when missing.
     *
     * @param suffixes suffixes of the wanted files, without the dot, compared
     *        case-sensitively; empty wants every file.
     * @param keepSubfolders recreate the archive's folders below the target
     *        (missing ones too) and overwrite files there; when false every
     *        file lands directly in the target under its bare name.
     * @param skipMacEntries skip what macOS adds to archives: "_MACOSX",
     *        anything inside "__MACOSX", and hidden files and folders (".DS_Store",
     *        "._name" and every other name beginning with a dot) at any depth.
     * @param maxFiles stop after this many written files; 0 or less means
     *        DefaultMaxFiles.
     * @param overwrite without subfolders: replace a file of the same name
     *        (true) or write to the next free name of
     *        GlobalUtils::getNextValidFilename() (false).
     * @param maxBytes when above 0, the archive must arrive whole: when its
     *        wanted files number more than the maximum of files or declare
     *        more than this many bytes in total, nothing is written.
     * @return the full paths of the written files in archive order; empty
     *         when the archive is missing or unreadable, the target cannot be
     *         created or the files would not fit. Files written before a
     *         failure stay and are listed.
     */
    static QStringList extract(const QString &zipFile, const QString &targetFolder,
                               QSet<QString> suffixes, bool keepSubfolders, bool skipMacEntries,
                               int maxFiles, bool overwrite, qint64 maxBytes = 0);
};
