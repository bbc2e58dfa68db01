#include "UnstoredWork.h"

#include "KeptTrackData.h"

#include <CheckedStream.h>

#include <GpsTrack.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>
#include <WaypointSpecialFields.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <limits>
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
/// The file beside the database that keeps the notes of what could not be kept.
const QString unkeptSuffix = QStringLiteral("-unkept");

/// What follows the text of a note, which earlier readers leave unread.
enum class NoteExtension : quint8 {
    /// What it names, as a NamedWork.
    Named = 1,
    /// What it names, then the changed fields of an item (UnstoredWork::ChangedItem first).
    Changes = 2,
};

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

/// A stream that writes into @p bytes, in the file's version.
class Writing : public QDataStream
{
public:
    explicit Writing(QByteArray *bytes)
        : QDataStream(bytes, QIODevice::WriteOnly | QIODevice::Append)
    {
        setVersion(QDataStream::Qt_5_15);
    }
};

/// A stream that reads @p bytes, in the file's version.
class Reading : public QDataStream
{
public:
    explicit Reading(const QByteArray &bytes)
        : QDataStream(bytes)
    {
        setVersion(QDataStream::Qt_5_15);
    }
};

NamedWork pointsOf(const QString &trackName)
{
    return NamedWork("UnstoredWork", QT_TRANSLATE_NOOP("UnstoredWork", "the recorded points of the track \"%1\""),
                     {trackName});
}

/**
 * The text of a note for earlier readers, then what only later ones read;
 * last, where a note without it ends, why its work was not done when it was
 * not refused: notes that end before it were refused.
 */
QByteArray noteHead(const NamedWork &what, NoteExtension extension,
                    UnstoredWork::NoteReason reason = UnstoredWork::NoteReason::Refused)
{
    QByteArray head;
    Writing stream(&head);
    stream << what.text() << quint8(extension) << what;
    if (reason != UnstoredWork::NoteReason::Refused)
        stream << quint8(reason);
    return head;
}

} // namespace

UnstoredWork::UnstoredWork(const QString &databasePath)
    : m_path(databasePath + QStringLiteral("-unstored"))
    , m_unkept(new UnstoredWork(databasePath + unkeptSuffix, NotesOfUnkept()))
{
    read();
}

UnstoredWork::UnstoredWork(const QString &path, NotesOfUnkept)
    : m_path(path)
    , m_notesOfUnkept(true)
{
    read();
}

UnstoredWork::~UnstoredWork() = default;

void UnstoredWork::setRefusalHandler(std::function<void(const QString &)> handler)
{
    QMutexLocker locker(&m_handlerMutex);
    m_refusalHandler = std::move(handler);
}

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
            // Named also when it does not read, by as much as did.
            nameRecord(record);
            kept.insert(record.number);
            m_open.append(record);
        } else {
            // A kind this program never writes (a later version's, or bytes that only look like a record): named
            // as a record that does not read, never stored.
            qWarning().noquote() << "A record of unstored work of a kind that is not known is skipped:"
                                 << record.number << m_path;
            record.earlier = true;
            record.readable = false;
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
    if (validSize < file.size()) {
        qWarning().noquote() << "The unstored work ends in a record that is not whole, which is dropped:" << m_path;
        // The end that goes may have held the user's work (a record torn by a full disk, or records after a
        // length that is out of place): the start names how much of the file went unread.
        Open end;
        end.number = ++m_lastNumber;
        end.earlier = true;
        end.readable = false;
        end.name = NamedWork("UnstoredWork",
                             QT_TRANSLATE_N_NOOP("UnstoredWork", "%Ln byte(s) at the end of the file that do not read"),
                             {}, int(qMin<qint64>(file.size() - validSize, std::numeric_limits<int>::max())));
        m_open.append(end);
    }
    m_size = validSize;
    file.close();
    // Later records follow the last whole one.
    if (validSize < info.size() && !QFile::resize(m_path, validSize))
        qWarning().noquote() << "Cannot drop the torn end of" << m_path;
    if (m_open.isEmpty())
        removeFile();
}

void UnstoredWork::nameRecord(Open &record)
{
    switch (record.kind) {
    case Kind::Points:
        record.name = pointsOf(record.what);
        return;
    case Kind::Track: {
        // Earlier versions wrote the text alone; the name follows the track.
        record.name = NamedWork::asWritten(record.what);
        Reading data(record.data);
        NamedWork name;
        if (KeptTrackData::readTrack(data) && !data.atEnd()) {
            data >> name;
            if (data.status() == QDataStream::Ok && !name.isEmpty())
                record.name = name;
        }
        return;
    }
    case Kind::Note:
    case Kind::Changes: {
        record.name = NamedWork::asWritten(record.what);
        Reading data(record.data);
        quint8 extension = 0;
        data >> extension;
        // An earlier version's note, or what a later one added, is told by its text.
        if (data.status() != QDataStream::Ok
            || (extension != quint8(NoteExtension::Named) && extension != quint8(NoteExtension::Changes)))
            return;
        NamedWork name;
        data >> name;
        if (data.status() != QDataStream::Ok || name.isEmpty())
            return;
        record.name = name;
        if (extension != quint8(NoteExtension::Changes)) {
            quint8 reason = quint8(NoteReason::Refused);
            if (!data.atEnd())
                data >> reason;
            if (data.status() == QDataStream::Ok && reason == quint8(NoteReason::Unfinished))
                record.reason = NoteReason::Unfinished;
            return;
        }
        const QByteArray changes = record.data.mid(int(data.device()->pos()));
        Reading item(changes);
        quint8 itemKind = 0;
        item >> itemKind;
        if (itemKind == quint8(ChangedItem::Track)) {
            KeptTrackData::TrackFields fields;
            if (!KeptTrackData::readTrackFields(item, fields))
                return;
            record.trackId = fields.trackId;
        } else if (itemKind == quint8(ChangedItem::Waypoint)) {
            QByteArray blob;
            const std::unique_ptr<TrackWaypoint> waypoint = KeptTrackData::readWaypoint(item, &blob);
            if (!waypoint)
                return;
            record.trackId = waypoint->track_id();
            record.waypointId = waypoint->dbRowId();
        } else {
            return;
        }
        record.kind = Kind::Changes;
        record.data = changes;
        return;
    }
    }
}

quint64 UnstoredWork::appendOpen(Open open, const QByteArray &rest, const std::function<bool(const Open &)> &replaces)
{
    QByteArray body;
    // Changes are notes to the readers that do not know them.
    const Kind written = open.kind == Kind::Changes ? Kind::Note : open.kind;
    Writing stream(&body);
    stream << quint8(written) << (m_lastNumber + 1);
    const quint64 number = append(body + rest);
    if (!number)
        return 0;
    // What the file keeps goes without a word, as what the database takes does; what could not be kept is told.
    if (m_notesOfUnkept)
        qWarning().noquote() << "Not kept, named at the next start unless the database takes it first, in" << m_path
                             << ":" << open.name.text();
    open.number = number;
    m_open.append(open);
    if (replaces)
        close(numbersOf(Runs::This, [&](const Open &other) { return other.number != number && replaces(other); }));
    return number;
}

bool UnstoredWork::keepOpen(const Open &open, const QByteArray &rest, const std::function<bool(const Open &)> &replaces)
{
    bool kept = false;
    {
        QMutexLocker locker(&m_mutex);
        kept = appendOpen(open, rest, replaces) != 0;
    }
    settle(kept, open);
    return kept;
}

bool UnstoredWork::keepPoints(const GpsTrack &track, const TrackSegment &segment, const QList<TrackPoint *> &points)
{
    if (track.dbRowId() < 1 || segment.id < 1) {
        qWarning().noquote() << "Recorded points of a track without a row cannot be kept:" << track.name();
        return false;
    }
    Open open;
    open.kind = Kind::Points;
    open.trackId = track.dbRowId();
    open.item = &track;
    open.what = track.name();
    open.name = pointsOf(track.name());
    open.points = points.size();
    QByteArray rest;
    Writing stream(&rest);
    stream << open.trackId << open.what << open.points;
    KeptTrackData::writePoints(stream, track, segment, points);
    return keepOpen(open, rest);
}

UnstoredWork::TrackRecord UnstoredWork::recordOf(const GpsTrack &track, const NamedWork &what)
{
    TrackRecord record;
    record.track = &track;
    record.trackId = track.dbRowId() > 0 ? track.dbRowId() : -1;
    record.what = what;
    Writing stream(&record.data);
    record.points = KeptTrackData::writeTrack(stream, track);
    return record;
}

bool UnstoredWork::keep(const TrackRecord &record)
{
    Open open;
    open.kind = Kind::Track;
    open.trackId = record.trackId;
    open.item = record.track;
    open.what = record.what.text();
    open.name = record.what;
    open.points = record.points;
    QByteArray head;
    Writing headStream(&head);
    headStream << open.trackId << open.what << open.points;
    // The name after the track, where earlier readers read no further.
    QByteArray name;
    Writing nameStream(&name);
    nameStream << record.what;
    // The whole track holds the points and the changes kept of it so far.
    return keepOpen(open, head + record.data + name, [&](const Open &other) {
        return keepsWorkOf(other, {record.track, record.trackId, -1})
            && (other.kind == Kind::Points || other.kind == Kind::Changes);
    });
}

bool UnstoredWork::keepChanges(const GpsTrack &track, const NamedWork &what)
{
    if (track.dbRowId() < 1)
        return false;
    Open open;
    open.trackId = track.dbRowId();
    open.item = &track;
    QByteArray fields;
    Writing stream(&fields);
    stream << quint8(ChangedItem::Track);
    KeptTrackData::writeTrackFields(stream, track);
    return keepChangesOf(open, what, fields);
}

bool UnstoredWork::keepChanges(const TrackWaypoint &waypoint, const NamedWork &what)
{
    QByteArray blob;
    QString error;
    if (waypoint.dbRowId() < 1 || !WaypointSpecialFields::toBlob(waypoint.specialFields(), &blob, &error))
        return false;
    Open open;
    open.trackId = waypoint.track_id();
    open.waypointId = waypoint.dbRowId();
    open.item = &waypoint;
    QByteArray fields;
    Writing stream(&fields);
    stream << quint8(ChangedItem::Waypoint);
    KeptTrackData::writeWaypoint(stream, waypoint, blob);
    return keepChangesOf(open, what, fields);
}

bool UnstoredWork::keepChangesOf(Open open, const NamedWork &what, const QByteArray &fields)
{
    open.kind = Kind::Changes;
    open.name = what;
    open.what = what.text();
    const ItemKey item = keyOf(open);
    return keepOpen(open, noteHead(what, NoteExtension::Changes) + fields, [item](const Open &other) {
        return keepsWorkOf(other, item) && other.kind == Kind::Changes;
    });
}

bool UnstoredWork::keepNote(const NamedWork &what, NoteReason reason)
{
    Open open;
    open.kind = Kind::Note;
    open.name = what;
    open.what = what.text();
    open.reason = reason;
    return keepOpen(open, noteHead(what, NoteExtension::Named, reason));
}

QString UnstoredWork::refusal() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastRefusal;
}

void UnstoredWork::settle(bool kept, const Open &open)
{
    if (kept || m_notesOfUnkept)
        return;
    m_unkept->noteUnkept(open);
    QString why;
    {
        QMutexLocker locker(&m_mutex);
        why = m_lastRefusal;
    }
    std::function<void(const QString &)> handler;
    {
        QMutexLocker locker(&m_handlerMutex);
        if (why.isEmpty() || !m_refusalHandler || std::exchange(m_refusalHandled, true))
            return;
        handler = m_refusalHandler;
    }
    handler(why);
}

void UnstoredWork::noteUnkept(const Open &work)
{
    Open note;
    note.kind = Kind::Note;
    note.covers = work.kind;
    note.item = work.item;
    note.trackId = work.trackId;
    note.waypointId = work.waypointId;
    note.name = work.name;
    note.what = work.name.text();
    note.reason = work.reason;
    const ItemKey item = keyOf(note);
    QMutexLocker locker(&m_mutex);
    const bool noted = std::any_of(m_open.cbegin(), m_open.cend(), [&](const Open &other) {
        return !other.earlier && (note.item ? keepsWorkOf(other, item) : !other.item) && other.covers == note.covers
            && other.name == note.name;
    });
    if (noted)
        return;
    // A note of the whole track names its points and changes too; a later one of the same work names it as it is now.
    std::function<bool(const Open &)> replaces;
    if (note.item) {
        replaces = [&note, item](const Open &other) {
            return keepsWorkOf(other, item) && (other.covers == note.covers || note.covers == Kind::Track);
        };
    }
    appendOpen(note, noteHead(note.name, NoteExtension::Named, note.reason), replaces);
}

quint64 UnstoredWork::append(const QByteArray &body)
{
    if (m_foreign) {
        m_lastRefusal = QCoreApplication::translate("UnstoredWork", "\"%1\" is not a file of Ombrelin's, and it is left "
                                                                    "as it is.")
                            .arg(m_path);
        // Once: every refused point of a recording comes here.
        if (!std::exchange(m_refusalTold, true))
            qWarning().noquote() << "Unstored work cannot be kept: a file that is not Ombrelin's is in its place:"
                                 << m_path;
        return 0;
    }
    const QByteArray record = framed(body);
    if (m_size + record.size() > maxFileBytes) {
        m_lastRefusal = QCoreApplication::translate("UnstoredWork", "\"%1\" is as large as it may grow.").arg(m_path);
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
        m_lastRefusal = QCoreApplication::translate("UnstoredWork", "\"%1\" cannot be written: %2")
                            .arg(m_path, systemError());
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
        m_lastRefusal = QCoreApplication::translate("UnstoredWork", "\"%1\" cannot be written: %2")
                            .arg(m_path, systemError());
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
    Writing stream(&body);
    stream << storedKind << (m_lastNumber + 1) << numbers;
    // Not written, the records are stored once more at the next start: the store of a record is the same twice.
    append(body);
}

QVector<quint64> UnstoredWork::numbersOf(Runs runs, const std::function<bool(const Open &)> &matches) const
{
    QVector<quint64> numbers;
    for (const Open &open : qAsConst(m_open)) {
        if ((runs == Runs::All || !open.earlier) && matches(open))
            numbers << open.number;
    }
    return numbers;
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

UnstoredWork::ItemKey UnstoredWork::keyOf(const Open &open)
{
    return {open.item, open.trackId, open.waypointId};
}

bool UnstoredWork::keepsWorkOf(const Open &open, const ItemKey &item)
{
    // An object that went leaves its address to the next one of its size, and
    // a row read again comes in a new object: a row tells the item.
    if (open.waypointId > 0 || item.waypointId > 0)
        return open.waypointId == item.waypointId;
    if (open.trackId > 0 && item.trackId > 0)
        return open.trackId == item.trackId;
    return open.item && open.item == item.object;
}

void UnstoredWork::pointsStored(const GpsTrack &track)
{
    closeMatching(Runs::This, [item = ItemKey{&track, track.dbRowId(), -1}](const Open &open) {
        return keepsWorkOf(open, item) && (open.kind == Kind::Points || open.covers == Kind::Points);
    });
}

void UnstoredWork::trackStored(const GpsTrack &track)
{
    closeMatching(Runs::This,
                  [item = ItemKey{&track, track.dbRowId(), -1}](const Open &open) { return keepsWorkOf(open, item); });
}

void UnstoredWork::changesStored(const GpsTrack &track)
{
    closeChangesOf({&track, track.dbRowId(), -1});
}

void UnstoredWork::changesStored(const TrackWaypoint &waypoint)
{
    closeChangesOf({&waypoint, waypoint.track_id(), waypoint.dbRowId()});
}

void UnstoredWork::closeChangesOf(const ItemKey &item)
{
    closeMatching(Runs::This, [item](const Open &open) {
        return keepsWorkOf(open, item) && (open.kind == Kind::Changes || open.covers == Kind::Changes);
    });
}

void UnstoredWork::tracksDeleted(const QVector<qlonglong> &trackIds)
{
    closeMatching(Runs::All, [&trackIds](const Open &open) {
        return open.trackId > 0 && trackIds.contains(open.trackId);
    });
}

void UnstoredWork::waypointsDeleted(const QVector<qlonglong> &rowIds)
{
    closeMatching(Runs::All, [&rowIds](const Open &open) {
        return open.waypointId > 0 && rowIds.contains(open.waypointId);
    });
}

void UnstoredWork::closeMatching(Runs runs, const std::function<bool(const Open &)> &matches)
{
    {
        QMutexLocker locker(&m_mutex);
        close(numbersOf(runs, matches));
    }
    if (m_unkept)
        m_unkept->closeMatching(runs, matches);
}

bool UnstoredWork::holdsTrack(qlonglong trackId) const
{
    QMutexLocker locker(&m_mutex);
    return trackId > 0 && std::any_of(m_open.cbegin(), m_open.cend(), [trackId](const Open &open) {
               return open.trackId == trackId;
           });
}

QVector<UnstoredWork::Record> UnstoredWork::earlierRecords() const
{
    QVector<Record> records;
    {
        QMutexLocker locker(&m_mutex);
        for (const Open &open : qAsConst(m_open)) {
            if (open.earlier) {
                records.append(
                    {open.number, open.kind, open.trackId, open.what, open.name, open.points, open.data, m_notesOfUnkept,
                     open.reason, open.readable});
            }
        }
    }
    if (m_unkept)
        records += m_unkept->earlierRecords();
    return records;
}

void UnstoredWork::earlierRecordsDone(const QVector<Record> &records)
{
    QVector<quint64> numbers;
    QVector<Record> unkept;
    for (const Record &record : records) {
        if (record.unkept && m_unkept)
            unkept << record;
        else
            numbers << record.number;
    }
    if (!unkept.isEmpty())
        m_unkept->earlierRecordsDone(unkept);
    QMutexLocker locker(&m_mutex);
    close(numbers);
}

bool UnstoredWork::isEmpty() const
{
    QMutexLocker locker(&m_mutex);
    return m_open.isEmpty();
}
