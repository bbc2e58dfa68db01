#include "WholeFile.h"

#include "GlobalUtils.h"
#include "PendingFiles.h"

#include <MFRegularFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Attempts at a free temporary name when other writers keep taking the chosen one.
constexpr int MaxNameAttempts = 100;
// The piece of a copy read and written at once.
constexpr qint64 CopyBufferSize = 1024 * 1024;
// What SQLite writes beside a database it changes.
const char *const sqliteCompanions[] = {"-journal", "-wal", "-shm"};

/// The temporaries of this class, and what SQLite writes beside them: the temporary's name, its
/// writer's process and host.
const QRegularExpression &temporaryPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\.ombrelin-(\\d+)-[0-9a-f]{16}-(.*)\\.tmp)(?:-journal|-wal|-shm)?$"));
    return pattern;
}

/// This machine's name as temporaries carry it: a shared folder holds temporaries of other machines'
/// processes, whose numbers say nothing here.
QString hostTag()
{
    static const QString tag = [] {
        QString host = QSysInfo::machineHostName();
        host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")), QStringLiteral("_"));
        host = host.left(64);
        return host.isEmpty() ? QStringLiteral("host") : host;
    }();
    return tag;
}

/// The temporaries this process is writing (by name, unique by their random part) and the folders it
/// has cleaned of stale ones.
struct Writers
{
    QMutex mutex;
    QSet<QString> live;
    QSet<QString> sweptFolders;
};

Writers &writers()
{
    static Writers instance;
    return instance;
}

bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool processIsAlive(qint64 pid)
{
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    // EPERM: it runs, as another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

/// Writes what the file at @p path holds to the disk; false with errno set.
bool bringToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fdatasync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// rename() replaces the target in one step, and replaces a link there rather than writing through it.
bool renameReplacing(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

WholeFile::WholeFile(const QString &folder, QObject *parent)
    : QFile(parent)
    , m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
{
}

WholeFile::~WholeFile()
{
    discard();
}

bool WholeFile::open(OpenMode mode)
{
    if (!(mode & WriteOnly)) {
        qWarning("WholeFile::open: a file written whole must be opened for writing");
        return false;
    }
    if (!m_temporary.isEmpty()) {
        m_finished = false;
        return QFile::open(mode & ~NewOnly);
    }
    {
        Writers &all = writers();
        QMutexLocker locker(&all.mutex);
        const bool swept = all.sweptFolders.contains(m_folder);
        all.sweptFolders.insert(m_folder);
        locker.unlock();
        if (!swept)
            removeStale(m_folder);
    }
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        const QString name = QStringLiteral(".ombrelin-%1-%2-%3.tmp")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(GlobalUtils::getRandomString().left(16), hostTag());
        const QString path = m_folder + QLatin1Char('/') + name;
        // Known as live before it exists, so that no sweep takes it for stale.
        Writers &all = writers();
        {
            QMutexLocker locker(&all.mutex);
            all.live.insert(name);
        }
        setFileName(path);
        if (QFile::open(mode | NewOnly)) {
            m_temporary = path;
            m_finished = false;
            m_writeFailed = false;
            return true;
        }
        {
            QMutexLocker locker(&all.mutex);
            all.live.remove(name);
        }
        if (!isTaken(path))
            return false;
    }
    return false;
}

bool WholeFile::writeCopyOf(const QString &source)
{
    QFile in(source);
    QString reason;
    // A FIFO or a device would be read for ever.
    if (!MFRegularFile::open(in, &reason)) {
        setErrorString(reason.isEmpty() ? in.errorString() : reason);
        return false;
    }
    QByteArray buffer(int(CopyBufferSize), Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), CopyBufferSize);
        if (read < 0) {
            setErrorString(in.errorString());
            return false;
        }
        if (read == 0)
            return true;
        if (write(buffer.constData(), read) != read)
            return false;
    }
}

QString WholeFile::copyToFreeName(const QString &source, const QString &folder, const QString &baseName,
                                  const QString &suffix, QString *error, Arrival arrival)
{
    WholeFile copy(folder);
    copy.setArrival(arrival);
    QString path;
    if (QDir().mkpath(folder) && copy.open(WriteOnly) && copy.writeCopyOf(source))
        path = copy.commitToFreeName(baseName, suffix);
    if (path.isEmpty() && error)
        *error = copy.errorString();
    return path;
}

qint64 WholeFile::writeData(const char *data, qint64 length)
{
    const qint64 written = QFile::writeData(data, length);
    if (written != length && !m_writeFailed) {
        m_writeFailed = true;
        if (error() == NoError) {
            // A disk that filled up mid-write, or a file size limit.
            setErrorString(QStringLiteral("%1 of %2 bytes written").arg(qMax<qint64>(written, 0)).arg(length));
        }
    }
    return written;
}

bool WholeFile::finishWriting()
{
    if (m_temporary.isEmpty()) {
        setErrorString(QStringLiteral("Nothing was written"));
        return false;
    }
    if (m_writeFailed)
        return false;
    if (m_finished)
        return true;
    m_finished = true;
    if (isOpen()) {
        // A write that failed earlier left a file that is not whole.
        if (error() != NoError || !flush())
            return m_finished = false;
        if (m_syncToDisk && ::fdatasync(handle()) != 0) {
            setErrorString(systemError());
            return m_finished = false;
        }
        close();
        return m_finished = error() == NoError;
    }
    if (m_syncToDisk && !bringToDisk(m_temporary)) {
        setErrorString(systemError());
        return m_finished = false;
    }
    return true;
}

bool WholeFile::settle(const QString &path, const QString &error)
{
    if (path.isEmpty()) {
        removeTemporary();
        setErrorString(error);
        return false;
    }
    {
        Writers &all = writers();
        QMutexLocker locker(&all.mutex);
        all.live.remove(QFileInfo(m_temporary).fileName());
    }
    m_temporary.clear();
    setFileName(path);
    return true;
}

bool WholeFile::commit(const QString &path)
{
    if (!finishWriting()) {
        settle(QString(), errorString());
        return false;
    }
    const GlobalUtils::RenameResult renamed = m_arrival == Arrival::AwaitingRow
        ? PendingFiles::place(m_temporary, path)
        : GlobalUtils::renameWithoutReplacing(m_temporary, path);
    switch (renamed) {
    case GlobalUtils::RenameResult::Renamed:
        return settle(path, QString());
    case GlobalUtils::RenameResult::Taken:
        // Whole and on disk: it may still take another name.
        setErrorString(QStringLiteral("%1 exists already").arg(path));
        return false;
    case GlobalUtils::RenameResult::Failed:
        break;
    }
    return settle(QString(), systemError());
}

bool WholeFile::commitReplacing(const QString &path)
{
    if (!finishWriting()) {
        settle(QString(), errorString());
        return false;
    }
    if (renameReplacing(m_temporary, path))
        return settle(path, QString());
    return settle(QString(), systemError());
}

QString WholeFile::commitToFreeName(const QString &baseName, const QString &suffix)
{
    if (!finishWriting()) {
        settle(QString(), errorString());
        return QString();
    }
    const QString path = m_arrival == Arrival::AwaitingRow
        ? PendingFiles::placeAtFreeName(m_temporary, m_folder, baseName, suffix)
        : GlobalUtils::moveToNextValidFilename(m_temporary, m_folder, baseName, suffix);
    settle(path, systemError());
    return path;
}

void WholeFile::discard()
{
    if (m_temporary.isEmpty())
        return;
    // The error of the write that failed stays to be read.
    const QString error = errorString();
    close();
    removeTemporary();
    setErrorString(error);
}

void WholeFile::removeTemporary()
{
    if (m_temporary.isEmpty())
        return;
    close();
    QFile::remove(m_temporary);
    for (const char *companion : sqliteCompanions) {
        const QString path = m_temporary + QLatin1String(companion);
        if (isTaken(path))
            QFile::remove(path);
    }
    Writers &all = writers();
    QMutexLocker locker(&all.mutex);
    all.live.remove(QFileInfo(m_temporary).fileName());
    m_temporary.clear();
}

QString WholeFile::moveIntoPlace(const QString &file, const QString &path)
{
    if (!bringToDisk(file))
        return QString();
    // The name asked for first, then the next free ones beside it.
    switch (PendingFiles::place(file, path)) {
    case GlobalUtils::RenameResult::Renamed:
        return path;
    case GlobalUtils::RenameResult::Taken: {
        const QFileInfo target(path);
        return PendingFiles::placeAtFreeName(file, target.absolutePath(), target.completeBaseName(),
                                             target.suffix());
    }
    case GlobalUtils::RenameResult::Failed:
        break;
    }
    return QString();
}

bool WholeFile::moveReplacing(const QString &file, const QString &path)
{
    if (renameReplacing(file, path))
        return true;
    qWarning().noquote() << "Error replacing" << path << "with" << file + ":" << systemError();
    return false;
}

bool WholeFile::isTemporaryName(const QString &fileName)
{
    return temporaryPattern().match(fileName).hasMatch();
}

int WholeFile::removeStale(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".ombrelin-*.tmp*")}, QDir::Files | QDir::Hidden | QDir::System);
    const qint64 ownPid = QCoreApplication::applicationPid();
    int removed = 0;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = temporaryPattern().match(name);
        if (!match.hasMatch() || match.captured(3) != hostTag())
            continue;
        const qint64 pid = match.captured(2).toLongLong();
        if (pid == ownPid) {
            // The temporary itself, whose companions SQLite writes, is what a writer of ours knows.
            Writers &all = writers();
            QMutexLocker locker(&all.mutex);
            if (all.live.contains(match.captured(1)))
                continue;
        } else if (processIsAlive(pid)) {
            continue;
        }
        if (QFile::remove(dir.filePath(name)))
            ++removed;
        else
            qWarning().noquote() << "Cannot remove the temporary file a stopped writer left:" << dir.filePath(name);
    }
    return removed;
}
