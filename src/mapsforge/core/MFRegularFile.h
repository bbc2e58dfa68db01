#ifndef MFREGULARFILE_H
#define MFREGULARFILE_H

class QFile;
class QString;

/**
 * Opens files named by outside input (map files, themes and their symbols,
 * and every other file the application reads from the user or from its data
 * folders) for reading, and only when they are regular files.
 *
 * Opening a FIFO for reading blocks until a writer appears, and a device can
 * block or answer without end; a path from a theme, a link or a download may
 * name either. Such files are refused before they are opened, and the type
 * is checked again on the opened file, so that a device swapped in between
 * is not read either.
 */
class MFRegularFile
{
public:
    MFRegularFile() = default;

    /**
     * Opens @p file, by its file name, read-only when that names a regular
     * file (links followed) or a Qt resource. Never waits on a FIFO or a
     * device.
     *
     * @param error receives why the file was not opened, when not null
     * @return whether this call opened @p file; a file that was open already
     *         is left as it is, and false is returned
     */
    static bool open(QFile &file, QString *error = nullptr);

    /**
     * Whether @p path names a regular file (links followed) or a Qt
     * resource, for readers that open files by name themselves (SQLite,
     * image readers, copies). Opens nothing; a file swapped in between is
     * the caller's risk.
     *
     * @param error receives why the file is refused, when not null
     */
    static bool check(const QString &path, QString *error = nullptr);
};

#endif // MFREGULARFILE_H
