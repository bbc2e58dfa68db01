#include "PendingFiles.h"

#include "WholeFile.h"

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

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A note is a few dozen bytes; anything longer is not one of ours.
constexpr qint64 MaxNoteSize = 4096;
const QLatin1String notePrefix(".ombrelin-pending-");
const QByteArray noteHeader("ombrelin-pending 1");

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

/// The note's text: which file takes which name.
QByteArray noteText(const Identity &identity, const QString &fileName)
{
    return noteHeader + '\n' + QByteArray::number(identity.device) + ' ' + QByteArray::number(identity.inode) + ' '
        + QByteArray::number(identity.bornSeconds) + ' ' + QByteArray::number(identity.bornNanoseconds) + '\n'
        + QUrl::toPercentEncoding(fileName) + '\n';
}

/// Reads the note at @p note; false when it is none of ours or is cut short.
bool readNote(const QString &note, Identity *identity, QString *fileName)
{
    QFile file(note);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxNoteSize)
        return false;
    const QList<QByteArray> lines = file.read(MaxNoteSize).split('\n');
    if (lines.size() != 4 || lines.at(0) != noteHeader || !lines.at(3).isEmpty())
        return false;
    const QList<QByteArray> numbers = lines.at(1).split(' ');
    if (numbers.size() != 4)
        return false;
    bool read[4] = {};
    identity->device = numbers.at(0).toULongLong(&read[0]);
    identity->inode = numbers.at(1).toULongLong(&read[1]);
    identity->bornSeconds = numbers.at(2).toLongLong(&read[2]);
    identity->bornNanoseconds = numbers.at(3).toLongLong(&read[3]);
    *fileName = QString::fromUtf8(QByteArray::fromPercentEncoding(lines.at(2)));
    return read[0] && read[1] && read[2] && read[3] && !fileName->isEmpty() && !fileName->contains(QLatin1Char('/'))
        && *fileName != QLatin1String(".") && *fileName != QLatin1String("..");
}

void removeNote(const QString &note)
{
    setLive(note, false);
    if ((QFileInfo::exists(note) || QFileInfo(note).isSymLink()) && !QFile::remove(note))
        qWarning().noquote() << "Cannot remove the note of a placed file:" << note;
}

/**
 * Writes the note that @p whole is about to become @p path, whole and on
 * disk, unless a note of that name is there (another placement on its way
 * there, or one an ended run left, whose file a sweep has not settled yet).
 */
GlobalUtils::RenameResult writeNote(const QString &whole, const QString &path, const QString &note)
{
    Identity identity;
    if (!identityOf(whole, &identity))
        return GlobalUtils::RenameResult::Failed;
    {
        // Known as live before it exists, so that no sweep takes it for a leftover.
        LiveNotes &live = liveNotes();
        QMutexLocker locker(&live.mutex);
        if (live.paths.contains(note)) {
            errno = EEXIST;
            return GlobalUtils::RenameResult::Taken;
        }
        live.paths.insert(note);
    }
    WholeFile file(QFileInfo(note).absolutePath());
    if (file.open(QIODevice::WriteOnly) && file.write(noteText(identity, QFileInfo(path).fileName())) >= 0
        && file.commit(note))
        return GlobalUtils::RenameResult::Renamed;
    const bool taken = QFileInfo::exists(note) || QFileInfo(note).isSymLink();
    setLive(note, false);
    file.discard();
    if (taken) {
        errno = EEXIST;
        return GlobalUtils::RenameResult::Taken;
    }
    return GlobalUtils::RenameResult::Failed;
}

/// Writes the note that the file @p identity is the one under @p path, replacing the note there.
bool writeNoteReplacing(const Identity &identity, const QString &path)
{
    const QString note = noteFor(path);
    WholeFile file(QFileInfo(note).absolutePath());
    return file.open(QIODevice::WriteOnly) && file.write(noteText(identity, QFileInfo(path).fileName())) >= 0
        && file.commitReplacing(note);
}

/// The file that the note @p note of an ended run names, with the identity the note gives it; false when it names none.
bool readNotedFile(const QString &note, QString *path, Identity *noted)
{
    QString fileName;
    const QString folder = QFileInfo(note).absolutePath();
    if (isLive(note) || !readNote(note, noted, &fileName) || notePath(folder, fileName) != note)
        return false;
    *path = folder + QLatin1Char('/') + fileName;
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

/// The identity that the note of @p path gives for the file under it; false when it has none of ours.
bool notedIdentity(const QString &path, Identity *identity)
{
    QString fileName;
    return readNote(noteFor(path), identity, &fileName) && fileName == QFileInfo(path).fileName();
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
        Identity noted;
        Identity present;
        if (!readNotedFile(note, &path, &noted))
            continue;
        if (identityOf(path, &present) && present == noted)
            placed.insert(identityKey(noted), path);
        else
            cut.append({identityKey(noted), path});
    }
    for (const auto &[key, path] : qAsConst(cut)) {
        const QString arrived = placed.value(key);
        if (!arrived.isEmpty() && QFileInfo(arrived).absolutePath() == QFileInfo(path).absolutePath())
            PendingFiles::finishRenewal(arrived, path);
    }
}

} // namespace

GlobalUtils::RenameResult PendingFiles::place(const QString &whole, const QString &path)
{
    const QString note = noteFor(path);
    // A name under which something lies, or which another placement is taking, is not free.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        errno = EEXIST;
        return GlobalUtils::RenameResult::Taken;
    }
    const GlobalUtils::RenameResult noted = writeNote(whole, path, note);
    if (noted != GlobalUtils::RenameResult::Renamed)
        return noted;
    const GlobalUtils::RenameResult placed = GlobalUtils::renameWithoutReplacing(whole, path);
    if (placed != GlobalUtils::RenameResult::Renamed) {
        const int error = errno;
        removeNote(note);
        errno = error;
    }
    return placed;
}

QString PendingFiles::placeAtFreeName(const QString &whole, const QString &folder, const QString &baseName,
                                      const QString &suffix)
{
    // The names that are on their way to files: free on disk, but promised.
    const auto promised = [](const QString &path) { return QFileInfo::exists(noteFor(path)); };
    return GlobalUtils::placeUnderFreeName(
        [&] { return GlobalUtils::getNextValidFilename(folder, baseName, suffix, promised); },
        [&](const QString &path) { return place(whole, path); });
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
    const QString note = noteFor(path);
    if (!isLive(note) && (QFileInfo::exists(note) || QFileInfo(note).isSymLink()))
        removeNote(note);
    return writeNote(path, path, note) == GlobalUtils::RenameResult::Renamed;
}

bool PendingFiles::isPlaced(const QString &path)
{
    if (path.isEmpty())
        return false;
    Identity noted;
    Identity present;
    return notedIdentity(path, &noted) && identityOf(path, &present) && present == noted;
}

bool PendingFiles::removePlaced(const QString &path)
{
    return isPlaced(path) && remove(path);
}

bool PendingFiles::removeFromPlaced(const QString &placed, const QString &path)
{
    const QString folder = QDir::cleanPath(placed);
    const QString inside = QDir::cleanPath(path);
    if (folder.isEmpty() || !inside.startsWith(folder + QLatin1Char('/')) || !isPlaced(folder))
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalParent = QFileInfo(QFileInfo(inside).absolutePath()).canonicalFilePath();
    if (canonicalFolder.isEmpty()
        || (canonicalParent != canonicalFolder && !canonicalParent.startsWith(canonicalFolder + QLatin1Char('/'))))
        return false;
    return remove(inside);
}

PendingFiles::Renewal PendingFiles::renewPlaced(const QString &arrived, const QString &path,
                                                const std::function<bool()> &storeRows)
{
    // Placed (isPlaced()): the note describes the very file that lies there.
    Identity held;
    Identity present;
    Identity arriving;
    if (!notedIdentity(path, &held) || !identityOf(path, &present) || !(present == held)
        || !identityOf(arrived, &arriving))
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
    Identity noted;
    Identity arriving;
    Identity present;
    if (!notedIdentity(path, &noted) || !identityOf(arrived, &arriving) || !(arriving == noted)
        || (identityOf(path, &present) && present == noted) || !isPlaced(arrived))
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
    const QFileInfo info(path);
    bool removed = true;
    if (info.isDir() && !info.isSymLink())
        removed = QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        removed = QFile::remove(path);
    if (!removed) {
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
    for (const QString &note : qAsConst(notes)) {
        if (isLive(note))
            continue;
        Identity noted;
        QString fileName;
        const QString noteFolder = QFileInfo(note).absolutePath();
        // A note cut short was written before its file took the name: no file came of it.
        if (!readNote(note, &noted, &fileName) || notePath(noteFolder, fileName) != note) {
            removeNote(note);
            continue;
        }
        const QString path = noteFolder + QLatin1Char('/') + fileName;
        Identity present;
        if (!identityOf(path, &present)) {
            if (errno == ENOENT)
                removeNote(note);
            continue;
        }
        // Someone else's file under the name: the noted one has gone.
        if (!(present == noted)) {
            removeNote(note);
            continue;
        }
        switch (use(path)) {
        case Use::Named:
            removeNote(note);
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
