#include "PendingFiles.h"

#include "WholeFile.h"

#include <MFRegularFile.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A note of a file is a few dozen bytes; one of a folder lists the files an
// archive of at most some ten thousand files put there. Anything longer is
// not one of ours.
constexpr qint64 MaxNoteSize = qint64(32) * 1024 * 1024;
const QLatin1String notePrefix(".ombrelin-pending-");
// A note of a file, or of a folder placed before its notes listed what it held.
const QByteArray fileNoteHeader("ombrelin-pending 1");
// A note of a folder: what it came from and which files it placed in it.
const QByteArray folderNoteHeader("ombrelin-pending 2");
const QByteArray sourceTag("source ");
const QByteArray contentTag("file ");

/**
 * Which file a noted one is: its device and inode, which a rename keeps, and
 * its birth time where the file system keeps one (0 where not), which tells
 * it from a file that took a freed inode again.
 */
struct Identity
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long bornSeconds = 0;
    long long bornNanoseconds = 0;

    bool operator==(const Identity &other) const
    {
        return device == other.device && inode == other.inode && bornSeconds == other.bornSeconds
            && bornNanoseconds == other.bornNanoseconds;
    }

    bool bornKnown() const { return bornSeconds != 0 || bornNanoseconds != 0; }

    /// Whether this file was born no later than @p other, as far as the file system tells.
    bool bornNoLaterThan(const Identity &other) const
    {
        return bornKnown() && other.bornKnown()
            && (bornSeconds < other.bornSeconds
                || (bornSeconds == other.bornSeconds && bornNanoseconds <= other.bornNanoseconds));
    }
};

/// A file that the program placed in a folder it placed: its path there and which file it is.
struct Content
{
    QString path;
    Identity identity;

    bool operator==(const Content &other) const { return path == other.path && identity == other.identity; }
};

/// What a note says.
struct Note
{
    /// Which file or folder takes the name.
    Identity identity;
    QString fileName;
    /// Whether the note lists what the folder holds (a folder placed before notes listed it does not).
    bool listed = false;
    /// What the folder came from (PendingFiles::sources()).
    QStringList sources;
    /// The files it placed in the folder.
    QList<Content> contents;
};

/// The identity of the file or folder at @p path itself (not of what a link there leads to); false when there is none.
bool identityOf(const QString &path, Identity *identity)
{
    const QByteArray name = QFile::encodeName(path);
#ifdef STATX_BTIME
    struct statx status;
    if (::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &status) != 0)
        return false;
    identity->device = (static_cast<unsigned long long>(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity->inode = status.stx_ino;
    if (status.stx_mask & STATX_BTIME) {
        identity->bornSeconds = status.stx_btime.tv_sec;
        identity->bornNanoseconds = status.stx_btime.tv_nsec;
    }
#else
    struct stat status;
    if (::lstat(name.constData(), &status) != 0)
        return false;
    identity->device = static_cast<unsigned long long>(status.st_dev);
    identity->inode = static_cast<unsigned long long>(status.st_ino);
#endif
    return true;
}

/// Whether @p path is a folder itself, not a link to one.
bool isRealFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

/// The notes that this process wrote and has not settled: work under way, which no sweep takes.
struct LiveNotes
{
    QMutex mutex;
    QSet<QString> paths;
};

LiveNotes &liveNotes()
{
    static LiveNotes instance;
    return instance;
}

bool isLive(const QString &note)
{
    LiveNotes &live = liveNotes();
    QMutexLocker locker(&live.mutex);
    return live.paths.contains(note);
}

void setLive(const QString &note, bool underWay)
{
    LiveNotes &live = liveNotes();
    QMutexLocker locker(&live.mutex);
    if (underWay)
        live.paths.insert(note);
    else
        live.paths.remove(note);
}

/// Held while a folder's note is read and written anew, so that two changes to one folder never cross.
QMutex &folderNotes()
{
    static QMutex mutex;
    return mutex;
}

/// The note of the file named @p fileName in @p folder.
QString notePath(const QString &folder, const QString &fileName)
{
    const QByteArray hash = QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir::cleanPath(folder) + QLatin1Char('/') + notePrefix + QString::fromLatin1(hash);
}

QString noteFor(const QString &path)
{
    const QFileInfo info(path);
    return notePath(info.absolutePath(), info.fileName());
}

QByteArray identityText(const Identity &identity)
{
    return QByteArray::number(identity.device) + ' ' + QByteArray::number(identity.inode) + ' '
        + QByteArray::number(identity.bornSeconds) + ' ' + QByteArray::number(identity.bornNanoseconds);
}

/// Reads the four numbers @p numbers (from @p first on) into @p identity; false when one is not a number.
bool readIdentity(const QList<QByteArray> &numbers, int first, Identity *identity)
{
    if (numbers.size() < first + 4)
        return false;
    bool read[4] = {};
    identity->device = numbers.at(first).toULongLong(&read[0]);
    identity->inode = numbers.at(first + 1).toULongLong(&read[1]);
    identity->bornSeconds = numbers.at(first + 2).toLongLong(&read[2]);
    identity->bornNanoseconds = numbers.at(first + 3).toLongLong(&read[3]);
    return read[0] && read[1] && read[2] && read[3];
}

/// The note's text: which file takes which name, and for a folder what it came from and what it holds.
QByteArray noteText(const Note &note)
{
    QByteArray text = (note.listed ? folderNoteHeader : fileNoteHeader) + '\n' + identityText(note.identity) + '\n'
        + QUrl::toPercentEncoding(note.fileName) + '\n';
    if (!note.listed)
        return text;
    for (const QString &source : note.sources)
        text += sourceTag + QUrl::toPercentEncoding(source) + '\n';
    for (const Content &content : note.contents)
        text += contentTag + identityText(content.identity) + ' ' + QUrl::toPercentEncoding(content.path) + '\n';
    return text;
}

/// Whether @p path is a path below a folder that stays there: relative, clean, never up and out of it.
bool isPathBelow(const QString &path)
{
    return !path.isEmpty() && QDir::cleanPath(path) == path && !QDir::isAbsolutePath(path)
        && path != QLatin1String(".") && path != QLatin1String("..") && !path.startsWith(QLatin1String("../"));
}

/**
 * Reads the note at @p note; false when it is none of ours: a file of
 * another kind (a link, a FIFO, a folder), too long, or not in the form of
 * a note.
 */
bool readNote(const QString &note, Note *read)
{
    const QFileInfo info(note);
    if (info.isSymLink() || !info.isFile() || info.size() > MaxNoteSize)
        return false;
    QFile file(note);
    if (!MFRegularFile::open(file))
        return false;
    // As much as the file holds, and a byte more to see that it held no more than that.
    const QByteArray text = file.read(qMin(file.size(), MaxNoteSize) + 1);
    if (text.size() > MaxNoteSize || !text.endsWith('\n'))
        return false;
    // Line by line, each checked as it comes and none copied: a note of a
    // million empty lines, or of one long one, is refused at its first.
    int from = 0;
    const auto nextLine = [&text, &from](QByteArray *line) {
        const int end = text.indexOf('\n', from);
        if (end < 0)
            return false;
        *line = QByteArray::fromRawData(text.constData() + from, end - from);
        from = end + 1;
        return true;
    };
    QByteArray header;
    QByteArray identity;
    QByteArray name;
    if (!nextLine(&header) || !nextLine(&identity) || !nextLine(&name)
        || (header != fileNoteHeader && header != folderNoteHeader))
        return false;
    read->listed = header == folderNoteHeader;
    if (identity.count(' ') != 3 || !readIdentity(identity.split(' '), 0, &read->identity))
        return false;
    read->fileName = QString::fromUtf8(QByteArray::fromPercentEncoding(name));
    if (read->fileName.isEmpty() || read->fileName.contains(QLatin1Char('/'))
        || read->fileName == QLatin1String(".") || read->fileName == QLatin1String(".."))
        return false;
    if (!read->listed)
        return from == text.size();
    QByteArray line;
    while (nextLine(&line)) {
        if (line.startsWith(sourceTag)) {
            const QString source = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(sourceTag.size())));
            if (source.isEmpty())
                return false;
            read->sources.append(source);
            continue;
        }
        if (!line.startsWith(contentTag) || line.count(' ') != 5)
            return false;
        const QList<QByteArray> parts = line.split(' ');
        Content content;
        if (!readIdentity(parts, 1, &content.identity))
            return false;
        content.path = QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(5)));
        if (!isPathBelow(content.path))
            return false;
        read->contents.append(content);
    }
    return true;
}

/// Removes the note at @p note when it is one of ours; a file of the user's under such a name stays.
void removeNote(const QString &note)
{
    setLive(note, false);
    Note read;
    if (readNote(note, &read) && !QFile::remove(note))
        qWarning().noquote() << "Cannot remove the note of a placed file:" << note;
}

/// The files below @p folder (not the folders, not the notes), each by its path there.
QList<Content> filesBelow(const QString &folder)
{
    QList<Content> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        Content content;
        if (isRealFolder(path) || PendingFiles::isNoteName(it.fileName()) || !identityOf(path, &content.identity))
            continue;
        content.path = root.relativeFilePath(path);
        files.append(content);
    }
    return files;
}

/**
 * What the program placed in the folder @p folder of note @p note: the
 * files its note lists; for a folder placed before notes listed what it
 * held, the files that lay in it when its note was written (born no later
 * than the note), and none where the file system keeps no birth times.
 */
QList<Content> placedContents(const QString &folder, const Note &note)
{
    if (note.listed)
        return note.contents;
    Identity noted;
    if (!identityOf(noteFor(folder), &noted))
        return {};
    QList<Content> placed;
    for (const Content &content : filesBelow(folder)) {
        if (content.identity.bornNoLaterThan(noted))
            placed.append(content);
    }
    return placed;
}

/// Those of @p contents of the folder @p folder that are still the very files there.
QList<Content> stillThere(const QString &folder, const QList<Content> &contents)
{
    QList<Content> present;
    for (const Content &content : contents) {
        Identity now;
        if (identityOf(folder + QLatin1Char('/') + content.path, &now) && now == content.identity)
            present.append(content);
    }
    return present;
}

/// Whether the folder of @p path (itself never followed) is @p root or lies below it, by their canonical paths.
bool liesIn(const QString &path, const QString &root)
{
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return !root.isEmpty() && !folder.isEmpty() && (folder == root || folder.startsWith(root + QLatin1Char('/')));
}

/**
 * Makes the folder @p folder (with those it lies in) when the deepest of
 * them that exists lies in @p root: never through a link out of it.
 */
bool madeWithin(const QString &folder, const QString &root)
{
    QString existing = folder;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return !root.isEmpty() && (canonical == root || canonical.startsWith(root + QLatin1Char('/')))
        && QDir().mkpath(folder);
}

/**
 * Removes from @p within, the folder @p folder that the program placed or
 * a part of it, what the program placed there: the files of @p contents
 * that are still the very files it placed, and the files placed there with
 * notes of their own (a theme copy) with their notes; then each folder there
 * that is left empty. Whatever else lies there (a file of the user's) stays,
 * and with it its folders. False when something of the program's could not
 * be removed.
 */
bool removeContents(const QString &folder, const QString &within, const QList<Content> &contents)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const auto inside = [&within](const QString &path) {
        return path == within || path.startsWith(within + QLatin1Char('/'));
    };
    bool removed = true;
    for (const Content &content : stillThere(folder, contents)) {
        const QString path = folder + QLatin1Char('/') + content.path;
        // Never through a link out of the folder.
        if (!inside(path) || !liesIn(path, root))
            continue;
        if (!QFile::remove(path)) {
            qWarning().noquote() << "Error deleting " + path;
            removed = false;
        }
    }
    // The notes of files placed there on their own: of @p within itself, or in it.
    QStringList notes{noteFor(within)};
    QStringList folders;
    if (isRealFolder(within)) {
        notes.clear();
        QDirIterator it(within, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (isRealFolder(path))
                folders.append(path);
            else if (PendingFiles::isNoteName(it.fileName()))
                notes.append(path);
        }
    }
    for (const QString &notePath : qAsConst(notes)) {
        Note note;
        // Work under way in the folder is not this removal's; the file asked for is.
        if ((isLive(notePath) && notePath != noteFor(within)) || !readNote(notePath, &note))
            continue;
        const QString path = QFileInfo(notePath).absolutePath() + QLatin1Char('/') + note.fileName;
        if (noteFor(path) != notePath)
            continue;
        Identity present;
        if (identityOf(path, &present) && present == note.identity) {
            if (isRealFolder(path) || !QFile::remove(path)) {
                qWarning().noquote() << "Error deleting " + path;
                removed = false;
                continue;
            }
        }
        // Its file has gone, or another one has its name: the note says nothing any more.
        removeNote(notePath);
    }
    if (!isRealFolder(within))
        return removed;
    // The deepest first: a folder's path is longer than those of the folders it lies in.
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    folders.append(within);
    for (const QString &empty : qAsConst(folders))
        QDir().rmdir(empty);
    return removed;
}

/**
 * Whether the note at @p notePath, which is no work under way, is one of
 * ours whose file has gone from the name it notes: deleted or renamed
 * outside the program since it was placed. It marks nothing and promises
 * the name to nothing; the next start's sweep would remove it.
 */
bool notesGoneFile(const QString &notePath)
{
    Note note;
    if (!readNote(notePath, &note))
        return false;
    const QString path = QFileInfo(notePath).absolutePath() + QLatin1Char('/') + note.fileName;
    return noteFor(path) == notePath && PendingFiles::isGone(path);
}

/**
 * Whether a placement is on its way to the name of the note @p notePath, or
 * an ended run left its note there for a file that still lies there, so that
 * the name is promised: a note whose file has gone promises nothing.
 */
bool isPromised(const QString &notePath)
{
    const QFileInfo note(notePath);
    return (note.exists() || note.isSymLink()) && (isLive(notePath) || !notesGoneFile(notePath));
}

/**
 * Writes @p note at @p notePath, whole and on disk, unless a note of that
 * name is there (another placement on its way there, or one an ended run
 * left, whose file a sweep has not settled yet). A note left for a file that
 * has gone since (notesGoneFile()) gives way.
 */
GlobalUtils::RenameResult writeNote(const Note &note, const QString &notePath)
{
    const QByteArray text = noteText(note);
    if (text.size() > MaxNoteSize) {
        errno = EFBIG;
        return GlobalUtils::RenameResult::Failed;
    }
    {
        // Known as live before it exists, so that no sweep takes it for a leftover.
        LiveNotes &live = liveNotes();
        QMutexLocker locker(&live.mutex);
        if (live.paths.contains(notePath)) {
            errno = EEXIST;
            return GlobalUtils::RenameResult::Taken;
        }
        live.paths.insert(notePath);
    }
    // Live now, the name is this placement's alone within the program.
    if (notesGoneFile(notePath) && !QFile::remove(notePath))
        qWarning().noquote() << "Cannot remove the note of a file that has gone:" << notePath;
    WholeFile file(QFileInfo(notePath).absolutePath());
    if (file.open(QIODevice::WriteOnly) && file.write(text) >= 0 && file.commit(notePath))
        return GlobalUtils::RenameResult::Renamed;
    const bool taken = QFileInfo::exists(notePath) || QFileInfo(notePath).isSymLink();
    setLive(notePath, false);
    file.discard();
    if (taken) {
        errno = EEXIST;
        return GlobalUtils::RenameResult::Taken;
    }
    return GlobalUtils::RenameResult::Failed;
}

/**
 * The note of @p whole taking the name @p path: which file it is, and for a
 * folder the files it holds and @p sources. False when @p whole is not there.
 */
bool noteOf(const QString &whole, const QString &path, const QStringList &sources, Note *note)
{
    if (!identityOf(whole, &note->identity))
        return false;
    note->fileName = QFileInfo(path).fileName();
    note->listed = isRealFolder(whole);
    if (note->listed) {
        note->sources = sources;
        note->contents = filesBelow(whole);
    }
    return true;
}

/// Writes @p note as the note of @p path, replacing the note there.
bool writeNoteReplacing(const Note &note, const QString &path)
{
    const QByteArray text = noteText(note);
    const QString notePath = noteFor(path);
    WholeFile file(QFileInfo(notePath).absolutePath());
    return text.size() <= MaxNoteSize && file.open(QIODevice::WriteOnly) && file.write(text) >= 0
        && file.commitReplacing(notePath);
}

/// The note of @p path, when it is one of ours and names it.
bool noteNaming(const QString &path, Note *note)
{
    return readNote(noteFor(path), note) && note->fileName == QFileInfo(path).fileName();
}

/// The note of the folder @p path, when the program placed that very folder.
bool placedFolderNote(const QString &path, Note *note)
{
    Identity present;
    return isRealFolder(path) && noteNaming(path, note) && identityOf(path, &present) && present == note->identity;
}

/// The file that the note @p notePath of an ended run names, with what the note says of it; false when it names none.
bool readNotedFile(const QString &notePath, QString *path, Note *note)
{
    const QString folder = QFileInfo(notePath).absolutePath();
    if (isLive(notePath) || !readNote(notePath, note) || noteFor(folder + QLatin1Char('/') + note->fileName) != notePath)
        return false;
    *path = folder + QLatin1Char('/') + note->fileName;
    return true;
}

/// @p identity as a text, to look files up by.
QString identityKey(const Identity &identity)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(identity.device)
        .arg(identity.inode)
        .arg(identity.bornSeconds)
        .arg(identity.bornNanoseconds);
}

/**
 * Finishes the renewals among the notes @p notes of ended runs that were cut
 * after their rows were stored: a note whose name holds another file than
 * it describes, while the file it describes lies noted under a name of its
 * own in the same folder, the arrival.
 */
void finishCutRenewals(const QStringList &notes)
{
    QHash<QString, QString> placed;
    QList<QPair<QString, QString>> cut;
    for (const QString &note : notes) {
        QString path;
        Note noted;
        Identity present;
        // Folders are renewed by their own rules, never by a file arriving.
        if (!readNotedFile(note, &path, &noted) || noted.listed)
            continue;
        if (identityOf(path, &present) && present == noted.identity)
            placed.insert(identityKey(noted.identity), path);
        else
            cut.append({identityKey(noted.identity), path});
    }
    for (const auto &[key, path] : qAsConst(cut)) {
        const QString arrived = placed.value(key);
        if (!arrived.isEmpty() && QFileInfo(arrived).absolutePath() == QFileInfo(path).absolutePath())
            PendingFiles::finishRenewal(arrived, path);
    }
}

} // namespace

GlobalUtils::RenameResult PendingFiles::place(const QString &whole, const QString &path, const QStringList &sources)
{
    const QString notePath = noteFor(path);
    // A name under which something lies, or which another placement is taking, is not free.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        errno = EEXIST;
        return GlobalUtils::RenameResult::Taken;
    }
    Note note;
    if (!noteOf(whole, path, sources, &note))
        return GlobalUtils::RenameResult::Failed;
    const GlobalUtils::RenameResult noted = writeNote(note, notePath);
    if (noted != GlobalUtils::RenameResult::Renamed)
        return noted;
    const GlobalUtils::RenameResult placed = GlobalUtils::renameWithoutReplacing(whole, path);
    if (placed != GlobalUtils::RenameResult::Renamed) {
        const int error = errno;
        removeNote(notePath);
        errno = error;
    }
    return placed;
}

QString PendingFiles::placeAtFreeName(const QString &whole, const QString &folder, const QString &baseName,
                                      const QString &suffix)
{
    // The names that are on their way to files: free on disk, but promised.
    const auto promised = [](const QString &path) { return isPromised(noteFor(path)); };
    return GlobalUtils::placeUnderFreeName(
        [&] { return GlobalUtils::getNextValidFilename(folder, baseName, suffix, promised); },
        [&](const QString &path) { return place(whole, path); });
}

bool PendingFiles::addToPlaced(const QString &whole, const QString &path, const QStringList &sources)
{
    QMutexLocker locker(&folderNotes());
    Note note;
    if (!isRealFolder(whole) || !placedFolderNote(path, &note))
        return false;
    const QString root = QFileInfo(path).canonicalFilePath();
    const QList<Content> held = stillThere(path, placedContents(path, note));
    // Each arriving file onto a free name or in place of one the folder's
    // own; a file of the user's under its name stays, and the arrival with it.
    QList<Content> arriving;
    for (const Content &content : filesBelow(whole)) {
        Identity present;
        if (!identityOf(path + QLatin1Char('/') + content.path, &present) || held.contains({content.path, present}))
            arriving.append(content);
    }
    // Noted before they move (a rename keeps what identifies them): a kill
    // in between leaves nothing of the program's unlisted.
    Note renewed = note;
    renewed.listed = true;
    renewed.contents = held + arriving;
    for (const QString &source : sources) {
        if (!renewed.sources.contains(source))
            renewed.sources.append(source);
    }
    if (!writeNoteReplacing(renewed, path))
        return false;
    for (const Content &content : qAsConst(arriving)) {
        const QString from = whole + QLatin1Char('/') + content.path;
        const QString to = path + QLatin1Char('/') + content.path;
        // Only into the folder itself, never through a link out of it.
        if (!madeWithin(QFileInfo(to).absolutePath(), root) || !liesIn(to, root)) {
            qWarning().noquote() << "Not placing a file outside its folder:" << to;
            continue;
        }
        const bool replacing = QFileInfo::exists(to) || QFileInfo(to).isSymLink();
        if (replacing ? !WholeFile::moveReplacing(from, to)
                      : GlobalUtils::renameWithoutReplacing(from, to) != GlobalUtils::RenameResult::Renamed)
            qWarning().noquote() << "Error placing" << to;
    }
    renewed.contents = stillThere(path, renewed.contents);
    if (!writeNoteReplacing(renewed, path))
        qWarning().noquote() << "Cannot note what a placed folder holds:" << path;
    return true;
}

QStringList PendingFiles::sources(const QString &path)
{
    Note note;
    return placedFolderNote(path, &note) ? note.sources : QStringList();
}

void PendingFiles::settle(const QString &path)
{
    if (!path.isEmpty())
        removeNote(noteFor(path));
}

void PendingFiles::settleOrRemove(const QStringList &paths, bool stored)
{
    for (const QString &path : paths) {
        if (stored)
            settle(path);
        else
            remove(path);
    }
}

bool PendingFiles::isPending(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString note = noteFor(path);
    return isLive(note) && QFileInfo::exists(note);
}

void PendingFiles::keep(const QString &path)
{
    if (!path.isEmpty())
        setLive(noteFor(path), false);
}

bool PendingFiles::adopt(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (isPlaced(path)) {
        setLive(noteFor(path), true);
        return true;
    }
    // A note that describes another file (one that had the name before) says nothing of this one.
    const QString notePath = noteFor(path);
    if (!isLive(notePath))
        removeNote(notePath);
    Note note;
    return noteOf(path, path, {}, &note) && writeNote(note, notePath) == GlobalUtils::RenameResult::Renamed;
}

bool PendingFiles::isPlaced(const QString &path)
{
    if (path.isEmpty())
        return false;
    Note note;
    Identity present;
    return noteNaming(path, &note) && identityOf(path, &present) && present == note.identity;
}

bool PendingFiles::isGone(const QString &path)
{
    Identity present;
    return !path.isEmpty() && !identityOf(path, &present) && errno == ENOENT
        && QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

bool PendingFiles::removePlaced(const QString &path)
{
    return isPlaced(path) && remove(path);
}

bool PendingFiles::removeFromPlaced(const QString &placed, const QString &path)
{
    const QString folder = QDir::cleanPath(placed);
    const QString inside = QDir::cleanPath(path);
    if (folder.isEmpty() || !inside.startsWith(folder + QLatin1Char('/')))
        return false;
    QMutexLocker locker(&folderNotes());
    Note note;
    if (!placedFolderNote(folder, &note) || !liesIn(inside, QFileInfo(folder).canonicalFilePath()))
        return false;
    const bool removed = removeContents(folder, inside, placedContents(folder, note));
    if (note.listed) {
        note.contents = stillThere(folder, note.contents);
        if (!writeNoteReplacing(note, folder))
            qWarning().noquote() << "Cannot note what a placed folder holds:" << folder;
    }
    return removed;
}

PendingFiles::Renewal PendingFiles::renewPlaced(const QString &arrived, const QString &path,
                                                const std::function<bool()> &storeRows)
{
    Note arriving;
    if (!noteOf(arrived, path, {}, &arriving) || arriving.listed)
        return Renewal::NotPlaced;
    if (isGone(path)) {
        // A kill before the arrival has the name leaves it noted and unnamed, for the next start's sweep.
        if (!storeRows())
            return Renewal::Refused;
        if (place(arrived, path) != GlobalUtils::RenameResult::Renamed)
            return Renewal::Stranded;
        // The rows that name it are stored: its note stays as the mark that the program placed it.
        keep(path);
        settle(arrived);
        return Renewal::Renewed;
    }
    // Placed (isPlaced()): the note describes the very file that lies there.
    Note held;
    Identity present;
    if (!noteNaming(path, &held) || held.listed || !identityOf(path, &present) || !(present == held.identity))
        return Renewal::NotPlaced;
    // A kill from here to the rename leaves the old file under its name with
    // its mark, and the arrival noted and unnamed, for the next start's sweep.
    if (!storeRows())
        return Renewal::Refused;
    // The note names the arriving file first: a kill between the two steps
    // leaves the held file unmarked, kept as if it were the user's, never
    // the arrived one marked and lost.
    if (!writeNoteReplacing(arriving, path))
        return Renewal::Stranded;
    if (!WholeFile::moveReplacing(arrived, path)) {
        if (!writeNoteReplacing(held, path))
            qWarning().noquote() << "Cannot restore the note of a placed file:" << path;
        return Renewal::Stranded;
    }
    settle(arrived);
    return Renewal::Renewed;
}

bool PendingFiles::finishRenewal(const QString &arrived, const QString &path)
{
    Note noted;
    Identity arriving;
    Identity present;
    // Cut, the old edition still lies under the name: a renewal is one
    // rename. A name that holds nothing is that of an arrival that has taken
    // its place already, whose own note the kill left naming it.
    if (!noteNaming(path, &noted) || noted.listed || !identityOf(arrived, &arriving) || !(arriving == noted.identity)
        || !identityOf(path, &present) || present == noted.identity || !isPlaced(arrived))
        return false;
    // The rows describe the arrival: its note says so, written only once they were stored.
    if (!WholeFile::moveReplacing(arrived, path))
        return false;
    settle(arrived);
    return true;
}

bool PendingFiles::remove(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (isRealFolder(path)) {
        QMutexLocker locker(&folderNotes());
        Note note;
        // Nothing says what a folder without its note holds: it is not removed.
        if (!placedFolderNote(path, &note))
            return false;
        // Only what the program placed in it: what stays there is the user's,
        // and the folder with it, no longer marked.
        removeContents(path, path, placedContents(path, note));
        settle(path);
        return !QFileInfo::exists(path);
    }
    const QFileInfo info(path);
    if ((info.exists() || info.isSymLink()) && !QFile::remove(path)) {
        qWarning().noquote() << "Error deleting " + path;
        return false;
    }
    settle(path);
    return true;
}

int PendingFiles::sweep(const QString &folder, const std::function<Use(const QString &path)> &use,
                        bool withSubFolders)
{
    if (folder.isEmpty())
        return 0;
    QStringList notes;
    QDirIterator it(folder, {notePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System,
                    withSubFolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        notes.append(QDir::cleanPath(it.next()));

    finishCutRenewals(notes);
    int removed = 0;
    for (const QString &notePath : qAsConst(notes)) {
        if (isLive(notePath))
            continue;
        Note note;
        const QString noteFolder = QFileInfo(notePath).absolutePath();
        // A file that is not a note of ours (the user's, under a name like one) stays.
        if (!readNote(notePath, &note) || noteFor(noteFolder + QLatin1Char('/') + note.fileName) != notePath)
            continue;
        const QString path = noteFolder + QLatin1Char('/') + note.fileName;
        Identity present;
        if (!identityOf(path, &present)) {
            if (errno == ENOENT)
                removeNote(notePath);
            continue;
        }
        // Someone else's file under the name: the noted one has gone.
        if (!(present == note.identity)) {
            removeNote(notePath);
            continue;
        }
        switch (use(path)) {
        case Use::Named:
            removeNote(notePath);
            break;
        case Use::Kept:
            break;
        case Use::Unknown:
            break;
        case Use::Unnamed:
            if (remove(path))
                ++removed;
            break;
        }
    }
    return removed;
}

bool PendingFiles::isNoteName(const QString &fileName)
{
    return fileName.startsWith(notePrefix);
}
