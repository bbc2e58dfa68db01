#pragma once

#include <QByteArray>
#include <QGeoCoordinate>
#include <QList>
#include <QString>

#include <functional>

/**
 * Small stateless helpers for file names and texts shared by the downloads,
 * imports, exports and map handlers. Every function is static and may be
 * called from any thread.
 */
class GlobalUtils
{
public:
    GlobalUtils() = default;

    /// An encoded polyline as read, with what was wrong with it.
    struct Polyline
    {
        /// The points within ±90/±180, in order.
        QList<QGeoCoordinate> points;
        /// How many points lay outside ±90/±180 and were left out.
        int invalidPoints = 0;
        /// The first of them.
        double firstInvalidLatitude = 0;
        double firstInvalidLongitude = 0;
        /// Whether the data ended inside a value, which was left out.
        bool cutOff = false;

        /// What is wrong with the data for a log line, invalid points first; empty when nothing is.
        QString problem() const;
    };

    /**
     * Whether @p a and @p b name the same file: by their canonical paths
     * while both exist (a link and its target are one file), else by their
     * cleaned absolute paths. Never for an empty one.
     */
    static bool sameFile(const QString &a, const QString &b);

    /**
     * @p name with every part a file system forbids replaced by one space:
     * a whole name that is a device name (PRN, AUX, NUL, CON, COM1–9, LPT1–9,
     * case-sensitive) or only dots, every run of control characters,
     * backslashes, `? * : " | / < >` and zero-width (non-)joiners, and a run of
     * leading dots. Cut to 255 UTF-16 units; not trimmed.
     */
    static QString makeFilenameValid(const QString &name);

    /**
     * The first path "folder/name.suffix", then "folder/name_0.suffix",
     * "folder/name_1.suffix" … that is free: nothing exists there, not even a
     * dangling symbolic link. Name and suffix are cleaned with
     * makeFilenameValid() and trimmed, so the result is always a new direct
     * child of @p folder. Creates nothing: callers that race must create the
     * file before they let go of the name.
     */
    static QString getNextValidFilename(const QString &folder, const QString &baseName,
                                        const QString &suffix);
    /// As above, also passing over the paths for which @p reserved is true (names promised to files to come).
    static QString getNextValidFilename(const QString &folder, const QString &baseName, const QString &suffix,
                                        const std::function<bool(const QString &)> &reserved);

    /**
     * The file name getNextValidFilename() tries first: "name.suffix", both
     * parts cleaned as it cleans them.
     */
    static QString validFilename(const QString &baseName, const QString &suffix);

    /**
     * Whether @p fileName (without folder) is one of the names that
     * getNextValidFilename() gives for @p baseName and @p suffix:
     * validFilename() or one of its free variants "name_0.suffix",
     * "name_1.suffix" …
     */
    static bool isNameFor(const QString &fileName, const QString &baseName, const QString &suffix);

    /// What renameWithoutReplacing() did.
    enum class RenameResult { Renamed, Taken, Failed };

    /**
     * Renames @p from to @p to unless something, a dangling symbolic link
     * included, has that name: atomically where the file system can, else
     * with a small race. Never writes through a link at @p to. On Failed,
     * errno tells why.
     */
    static RenameResult renameWithoutReplacing(const QString &from, const QString &to);

    /**
     * Moves the finished file @p temporary into @p folder under the name
     * getNextValidFilename() gives, taking the next free name while other
     * writers keep taking the chosen one; never replaces a file. Returns the
     * new path, or an empty string when the move failed (the temporary file
     * then stays, for the caller to remove).
     */
    static QString moveToNextValidFilename(const QString &temporary, const QString &folder,
                                           const QString &baseName, const QString &suffix);

    /**
     * Places something under the names that @p nextName gives, one after
     * the other, while other writers keep taking them: @p place puts it
     * under a name unless that name is taken (as renameWithoutReplacing()
     * does). Returns the name it took, or an empty string when @p place
     * failed (errno as it left it) or every name tried was taken (errno
     * EEXIST).
     */
    static QString placeUnderFreeName(const std::function<QString()> &nextName,
                                      const std::function<RenameResult(const QString &)> &place);

    /// 160 random bits from the system's generator as 40 lower-case hex digits.
    static QString getRandomString();

    /**
     * The points of an encoded polyline with six decimals (as OSRM sends
     * them). Points outside ±90/±180 are skipped, with one warning for all
     * of them; a value cut off at the end of @p data ends the list.
     */
    static QList<QGeoCoordinate> decodeGooglePolyline(const QByteArray &data);
    /// The polyline of @p data as decodeGooglePolyline() reads it, without a warning.
    static Polyline readGooglePolyline(const QByteArray &data);

    /**
     * Copies the file at @p source to @p target, replacing it. The source is
     * opened first, so a missing source leaves the target as it was. False
     * when a file cannot be opened or a read or write fails.
     */
    static bool copyFile(const QString &source, const QString &target);
};
