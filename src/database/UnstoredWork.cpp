#include "UnstoredWork.h"

#include "KeptTrackData.h"

#include <CheckedStream.h>

#include <GpsTrack.h>
#include <TrackPoint.h>
#include <TrackSegment.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// The first bytes of a file of ours.
const QByteArray fileMark = QByteArrayLiteral("Ombrelin unstored work 1\n");
/// A record's head: its length and the first bytes of its body's MD5.
constexpr int lengthBytes = 4;
constexpr int checkBytes = 8;
constexpr int headBytes = lengthBytes + checkBytes;
/// The record that marks earlier records as stored.
constexpr quint8 storedKind = 4;

QByteArray checkOf(const QByteArray &body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Md5).left(checkBytes);
}

QByteArray framed(const QByteArray &body)
{
    QByteArray record(lengthBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), record.data());
    return record + checkOf(body) + body;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

/// Brings the entry of a file new in @p folder to the disk.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

UnstoredWork::UnstoredWork(const QString &databasePath)
    : m_path(databasePath + QStringLiteral("-unstored"))
{
    read();
}

UnstoredWork::~UnstoredWork() = default;

void UnstoredWork::read()
{
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return;
    QFile file(m_path);
    // Never through a link, and only a file that begins as ours does.
    if (info.isSymLink() || !info.isFile() || !file.open(QIODevice::ReadOnly)
        || file.read(fileMark.size()) != fileMark) {
        qWarning().noquote() << "Not a file of unstored work of Ombrelin, left as it is:" << m_path;
        m_foreign = true;
        return;
    }
    // A record that does not read whole ends the file: it was torn by the end of a run.
    qint64 validSize = file.pos();
    const qint64 fileSize = qMin(file.size(), maxFileBytes);
    // Marks of stored records are applied once all are read: one pass, however many there are. A mark closes
    // records before it; what it lists beyond them takes no room.
    QSet<quint64> kept;
    QSet<quint64> stored;
    while (validSize + headBytes <= fileSize) {
        const QByteArray head = file.read(headBytes);
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        // No more than the file holds is read.
        if (head.size() != headBytes || qint64(length) > fileSize - validSize - headBytes)
            break;
        const QByteArray body = file.read(length);
        if (body.size() != int(length) || checkOf(body) != head.mid(lengthBytes))
            break;
        validSize = file.pos();
        QDataStream stream(body);
        stream.setVersion(QDataStream::Qt_5_15);
        quint8 kind = 0;
        Open record;
        stream >> kind >> record.number;
        if (kind == storedKind) {
            QVector<quint64> numbers;
            if (!CheckedStream::readVector(stream, numbers))
                qWarning().noquote() << "A mark of stored work that does not read is skipped in" << m_path;
            for (const quint64 number : qAsConst(numbers)) {
                if (kept.contains(number))
                    stored.insert(number);
            }
        } else if (kind >= quint8(Kind::Points) && kind <= quint8(Kind::Note)) {
            record.kind = Kind(kind);
            record.earlier = true;
            if (record.kind == Kind::Note) {
                CheckedStream::readString(stream, record.what);
            } else {
                stream >> record.trackId;
                CheckedStream::readString(stream, record.what);
                stream >> record.points;
            }
            if (stream.status() == QDataStream::Ok) {
                record.data = body.mid(int(stream.device()->pos()));
            } else {
                // Whole but not in the form this program writes: the others are read on, and it is named once.
                qWarning().noquote() << "A record of unstored work that does not read is skipped:" << record.number
                                     << m_path;
                record.readable = false;
            }
            kept.insert(record.number);
            m_open.append(record);
        }
        m_lastNumber = std::max(m_lastNumber, record.number);
    }
    if (!stored.isEmpty()) {
        m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                    [&](const Open &open) { return stored.contains(open.number); }),
                     m_open.end());
    }
    if (validSize < file.size())
        qWarning().noquote() << "The unstored work ends in a record that is not whole, which is dropped:" << m_path;
    m_size = validSize;
    file.close();
    // Later records follow the last whole one.
    if (validSize < info.size() && !QFile::resize(m_path, validSize))
        qWarning().noquote() << "Cannot drop the torn end of" << m_path;
    if (m_open.isEmpty())
        removeFile();
}

bool UnstoredWork::keepPoints(const GpsTrack &track, const TrackSegment &segment, const QList<TrackPoint *> &points)
{
    if (track.dbRowId() < 1 || segment.id < 1) {
        qWarning().noquote() << "Recorded points of a track without a row cannot be kept:" << track.name();
        return false;
    }
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    KeptTrackData::writePoints(stream, track, segment, points);
    QByteArray body;
    QDataStream head(&body, QIODevice::WriteOnly);
    head.setVersion(QDataStream::Qt_5_15);
    QMutexLocker locker(&m_mutex);
    const qint64 trackId = track.dbRowId();
    head << quint8(Kind::Points) << (m_lastNumber + 1) << trackId << track.name() << int(points.size());
    const quint64 number = append(body + data);
    if (!number)
        return false;
    m_open.append({number, Kind::Points, trackId, &track, track.name(), int(points.size()), false, {}});
    return true;
}

UnstoredWork::TrackRecord UnstoredWork::recordOf(const GpsTrack &track, const QString &what)
{
    TrackRecord record;
    record.track = &track;
    record.trackId = track.dbRowId() > 0 ? track.dbRowId() : -1;
    record.what = what;
    QDataStream stream(&record.data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    record.points = KeptTrackData::writeTrack(stream, track);
    return record;
}

bool UnstoredWork::keep(const TrackRecord &record)
{
    QByteArray body;
    QDataStream head(&body, QIODevice::WriteOnly);
    head.setVersion(QDataStream::Qt_5_15);
    QMutexLocker locker(&m_mutex);
    head << quint8(Kind::Track) << (m_lastNumber + 1) << record.trackId << record.what << record.points;
    const quint64 number = append(body + record.data);
    if (!number)
        return false;
    // The whole track holds the points kept of it so far.
    QVector<quint64> held;
    for (const Open &open : qAsConst(m_open)) {
        if (!open.earlier && open.kind == Kind::Points && open.track == record.track)
            held << open.number;
    }
    m_open.append({number, Kind::Track, record.trackId, record.track, record.what, record.points, false, {}});
    close(held);
    return true;
}

bool UnstoredWork::keepNote(const QString &what)
{
    QByteArray body;
    QDataStream stream(&body, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    QMutexLocker locker(&m_mutex);
    stream << quint8(Kind::Note) << (m_lastNumber + 1) << what;
    const quint64 number = append(body);
    if (!number)
        return false;
    m_open.append({number, Kind::Note, -1, nullptr, what, 0, false, {}});
    return true;
}

quint64 UnstoredWork::append(const QByteArray &body)
{
    if (m_foreign) {
        // Once: every refused point of a recording comes here.
        if (!std::exchange(m_refusalTold, true))
            qWarning().noquote() << "Unstored work cannot be kept: a file that is not Ombrelin's is in its place:"
                                 << m_path;
        return 0;
    }
    const QByteArray record = framed(body);
    if (m_size + record.size() > maxFileBytes) {
        if (!std::exchange(m_refusalTold, true))
            qWarning().noquote() << "Unstored work cannot be kept: its file would grow beyond" << maxFileBytes
                                 << "bytes:" << m_path;
        return 0;
    }
    if (!openForAppend() || !writeSynced(record))
        return 0;
    return ++m_lastNumber;
}

bool UnstoredWork::openForAppend()
{
    if (m_file && m_file->isOpen())
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    bool created = false;
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        // The user's alone from its first byte on.
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        created = fd >= 0;
    }
    if (fd < 0) {
        qWarning().noquote() << "Unstored work cannot be kept in" << m_path << ":" << systemError();
        return false;
    }
    m_file = std::make_unique<QFile>();
    if (!m_file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_file.reset();
        return false;
    }
    if (created) {
        m_size = 0;
        if (!writeSynced(fileMark)) {
            m_file.reset();
            ::unlink(path.constData());
            return false;
        }
        syncFolder(QFileInfo(m_path).absolutePath());
    }
    return true;
}

bool UnstoredWork::writeSynced(const QByteArray &bytes)
{
    // One write: a kill leaves the record whole or torn at its end, never mixed with another.
    const qint64 written = ::write(m_file->handle(), bytes.constData(), size_t(bytes.size()));
    if (written != bytes.size() || ::fdatasync(m_file->handle()) != 0) {
        qWarning().noquote() << "Unstored work could not be written to" << m_path << ":" << systemError();
        // A part written stays a torn record that the reader drops; nothing may follow it.
        if (written > 0 && ::ftruncate(m_file->handle(), m_size) != 0)
            m_foreign = true;
        return false;
    }
    m_size += bytes.size();
    return true;
}

void UnstoredWork::close(const QVector<quint64> &numbers)
{
    if (numbers.isEmpty())
        return;
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [&](const Open &open) { return numbers.contains(open.number); }),
                 m_open.end());
    if (m_open.isEmpty()) {
        removeFile();
        return;
    }
    QByteArray body;
    QDataStream stream(&body, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << storedKind << (m_lastNumber + 1) << numbers;
    // Not written, the records are stored once more at the next start: the store of a record is the same twice.
    append(body);
}

void UnstoredWork::removeFile()
{
    if (m_foreign)
        return;
    const QByteArray path = QFile::encodeName(m_path);
    struct stat there = {};
    if (m_file && m_file->isOpen()) {
        struct stat ours = {};
        // Only the file this object writes: one put there meanwhile is someone else's.
        if (::fstat(m_file->handle(), &ours) != 0 || ::lstat(path.constData(), &there) != 0
            || ours.st_dev != there.st_dev || ours.st_ino != there.st_ino) {
            m_file.reset();
            return;
        }
        m_file.reset();
    }
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        qWarning().noquote() << "Cannot remove" << m_path << ":" << systemError();
    m_size = 0;
}

void UnstoredWork::pointsStored(const GpsTrack &track)
{
    QMutexLocker locker(&m_mutex);
    QVector<quint64> numbers;
    for (const Open &open : qAsConst(m_open)) {
        if (!open.earlier && open.kind == Kind::Points && open.track == &track)
            numbers << open.number;
    }
    close(numbers);
}

void UnstoredWork::trackStored(const GpsTrack &track)
{
    QMutexLocker locker(&m_mutex);
    QVector<quint64> numbers;
    for (const Open &open : qAsConst(m_open)) {
        if (!open.earlier && open.track == &track)
            numbers << open.number;
    }
    close(numbers);
}

void UnstoredWork::tracksDeleted(const QVector<qlonglong> &trackIds)
{
    QMutexLocker locker(&m_mutex);
    QVector<quint64> numbers;
    for (const Open &open : qAsConst(m_open)) {
        if (open.trackId > 0 && trackIds.contains(open.trackId))
            numbers << open.number;
    }
    close(numbers);
}

bool UnstoredWork::holdsTrack(qlonglong trackId) const
{
    QMutexLocker locker(&m_mutex);
    return trackId > 0 && std::any_of(m_open.cbegin(), m_open.cend(), [trackId](const Open &open) {
               return open.trackId == trackId;
           });
}

QStringList UnstoredWork::keptByThisRun() const
{
    QMutexLocker locker(&m_mutex);
    QStringList kept;
    for (const Open &open : qAsConst(m_open)) {
        if (open.earlier)
            continue;
        const QString line = open.kind == Kind::Points
            ? QCoreApplication::translate("UnstoredWork", "the recorded points of the track \"%1\"").arg(open.what)
            : open.what;
        if (!kept.contains(line))
            kept << line;
    }
    return kept;
}

QVector<UnstoredWork::Record> UnstoredWork::earlierRecords() const
{
    QMutexLocker locker(&m_mutex);
    QVector<Record> records;
    for (const Open &open : qAsConst(m_open)) {
        if (open.earlier)
            records.append({open.number, open.kind, open.trackId, open.what, open.points, open.data, open.readable});
    }
    return records;
}

void UnstoredWork::earlierRecordDone(quint64 number)
{
    QMutexLocker locker(&m_mutex);
    close({number});
}

bool UnstoredWork::isEmpty() const
{
    QMutexLocker locker(&m_mutex);
    return m_open.isEmpty();
}
