#pragma once

#include "NamedWork.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class GpsTrack;
class QObject;
class TrackPoint;
class TrackSegment;
class TrackWaypoint;

/**
 * The file of the work that the database has not taken yet, beside the
 * database: "maindb.sqlite" keeps it in "maindb.sqlite-unstored".
 *
 * While another program holds the database, what the user made stays in
 * memory until it can be stored; a program that ends, or is killed, would
 * lose it there. So it is also written into this file as it is refused,
 * and the next start stores it (DatabaseManager::storeUnstoredWork()). What
 * it keeps:
 *
 * - recorded points that the database refused, each as it comes, with the
 *   figures of their track (keepPoints());
 * - a whole track whose store was refused: a drawing, a route, a recording
 *   stopped or a track's changes (keepTrack());
 * - the changes the user made to the fields of a stored track or waypoint
 *   (keepChanges()): a later change of the same item takes the place of an
 *   earlier one;
 * - work that the end of the program could not do, to be told at the next
 *   start (keepNote()).
 *
 * What it keeps is named to the user as a NamedWork, told in the language
 * of whoever tells it.
 *
 * Every record is appended and brought to the disk before the call returns,
 * one write each: a kill at any moment leaves a readable file, whose torn
 * last record is dropped when it is read. Every count and length in the
 * file is held against the bytes it has before anything is allocated
 * (CheckedStream): a record that is whole but does not read (a crafted
 * count, a kind of a later version) is skipped, the records after it are
 * read on, and it comes among the earlier records as not readable, to be
 * named to the user and done with. So does the end of the file that is
 * dropped unread (a torn record, or whatever follows a length that the file
 * cannot hold), named by its bytes. Records that the database takes
 * later are marked as stored by a record of their own, one for those it
 * takes together; once every record is, the file is removed. The file is the user's alone (mode 0600), grows to
 * maxFileBytes at most (beyond, a record is refused and the caller tells
 * the user), and a file of that name that the program did not write is
 * neither used nor removed.
 *
 * What cannot be kept (the file's name is taken, the file is full, the disk
 * refuses it) stays in memory only until the database takes it. The first
 * time, the refusal handler learns why (setRefusalHandler()); and a note of
 * what is held so goes into a second file of the same form beside it,
 * "maindb.sqlite-unkept", until the database takes it: so that the next
 * start names what a kill or the end lost, whatever took the first file's
 * name.
 *
 * The records of the changes of fields are notes to a reader that does not
 * know them (an earlier version): it names them as not done, and leaves the
 * item as it was. The names of tracks and notes follow the text that
 * earlier versions read, where they read nothing more.
 *
 * Records read at construction are the earlier runs' work; this run's own
 * records go to the next start, unless the database takes them meanwhile.
 * Thread-safe.
 */
class UnstoredWork
{
public:
    /// What a record keeps.
    enum class Kind : quint8 {
        Points = 1,
        Track = 2,
        Note = 3,
        /// The changed fields of a stored track or waypoint (a note to earlier readers).
        Changes = 5,
    };

    /// Why the end of a run could not do the work of a note.
    enum class NoteReason : quint8 {
        /// The database refused it: another program held it to the end.
        Refused = 0,
        /// It was still running when the end's time was over.
        Unfinished = 1,
    };

    /// An open record of an earlier run, as read.
    struct Record
    {
        quint64 number = 0;
        Kind kind = Kind::Note;
        /// The row id of its track; -1 for a track not stored yet, and for a note.
        qint64 trackId = -1;
        /// The track's name, for points.
        QString what;
        /// What it keeps, for the user.
        NamedWork name;
        /// The number of points kept, for points.
        int points = 0;
        /// The data to store (DatabaseManager reads it).
        QByteArray data;
        /// A note of work that could not be kept, from the second file.
        bool unkept = false;
        /// Why the work of a note was not done.
        NoteReason reason = NoteReason::Refused;
        /// False for a record that is whole in the file but does not read: it is named, never stored.
        bool readable = true;
    };

    /// The kinds of item whose changes keepChanges() keeps, as Record::data begins with them.
    enum class ChangedItem : quint8 {
        Track = 1,
        Waypoint = 2,
    };

    /// The most bytes the file grows to.
    static constexpr qint64 maxFileBytes = 32 * 1024 * 1024;

    /// For the database at @p databasePath; reads what earlier runs left.
    explicit UnstoredWork(const QString &databasePath);
    ~UnstoredWork();

    UnstoredWork(const UnstoredWork &) = delete;
    UnstoredWork &operator=(const UnstoredWork &) = delete;

    QString filePath() const { return m_path; }

    /**
     * @p handler learns, the first time that something cannot be kept, why
     * (a sentence for the user that names the file); it runs on the thread
     * that tried, without the object's lock.
     */
    void setRefusalHandler(std::function<void(const QString &why)> handler);
    /**
     * Why work could not be kept, the last time it could not (a sentence for
     * the user that names the file); empty while all could be.
     */
    QString refusal() const;

    /**
     * Keeps @p points, recorded into @p segment, the last of @p track, which
     * both have rows, with the track's figures as they are now. False when
     * they could not be kept (a warning says why).
     */
    bool keepPoints(const GpsTrack &track, const TrackSegment &segment, const QList<TrackPoint *> &points);
    /// A track as keepTrack() keeps it, taken while it may be read, kept later.
    struct TrackRecord
    {
        const GpsTrack *track = nullptr;
        qint64 trackId = -1;
        NamedWork what;
        int points = 0;
        QByteArray data;
    };
    /// @p track as it is now, told as @p what, for keep().
    static TrackRecord recordOf(const GpsTrack &track, const NamedWork &what);
    /**
     * Keeps the track of @p record whole (its header, segments and points;
     * its waypoints are stored apart). The next start makes the stored
     * track what it was then; it holds the points and changes kept of it
     * before, whose records are done with. False when it could not be kept.
     */
    bool keep(const TrackRecord &record);
    /// keep() of @p track as it is now, told as @p what.
    bool keepTrack(const GpsTrack &track, const NamedWork &what) { return keep(recordOf(track, what)); }
    /**
     * Keeps the fields of @p track, a stored track, that its editor changes,
     * as they are now, told as @p what; the changes kept of it before are
     * done with. False when they could not be kept.
     */
    bool keepChanges(const GpsTrack &track, const NamedWork &what);
    /// As keepChanges() of a track: @p waypoint, a stored one, as its row holds it.
    bool keepChanges(const TrackWaypoint &waypoint, const NamedWork &what);
    /// Keeps @p what, work that was not done for @p reason, to be told at the next start.
    bool keepNote(const NamedWork &what, NoteReason reason = NoteReason::Refused);

    /// The points of @p track have been stored: its kept points are.
    void pointsStored(const GpsTrack &track);
    /// @p track has been stored whole: everything kept of it is.
    void trackStored(const GpsTrack &track);
    /**
     * The fields of @p track have been stored: its kept changes are, also
     * those kept through another object of its row.
     */
    void changesStored(const GpsTrack &track);
    /// As changesStored() of a track, for @p waypoint.
    void changesStored(const TrackWaypoint &waypoint);
    /// The tracks of @p trackIds have been deleted: what was kept of them is of no use.
    void tracksDeleted(const QVector<qlonglong> &trackIds);
    /// The waypoints of @p rowIds have been deleted: their kept changes are of no use.
    void waypointsDeleted(const QVector<qlonglong> &rowIds);

    /// Whether something is kept of the track with the row id @p trackId.
    bool holdsTrack(qlonglong trackId) const;

    /// The open records of earlier runs, in the order they were kept; the notes of what they could not keep last.
    QVector<Record> earlierRecords() const;
    /**
     * The records @p records of earlier runs have been stored, or told: one
     * synced mark for them all (and one in the second file for its notes).
     */
    void earlierRecordsDone(const QVector<Record> &records);

    /// Whether the file holds nothing open (or is no longer there).
    bool isEmpty() const;

private:
    /// A record of this run or an earlier one that is not stored yet.
    struct Open
    {
        quint64 number = 0;
        Kind kind = Kind::Note;
        qint64 trackId = -1;
        /// The row id of the waypoint whose changes it keeps.
        qint64 waypointId = -1;
        /// The item of this run it keeps (a track, a waypoint), to know it by while it has no row.
        const QObject *item = nullptr;
        /// For a note of work that could not be kept: the kind of that work.
        Kind covers = Kind::Note;
        QString what;
        NamedWork name;
        int points = 0;
        bool earlier = false;
        QByteArray data;
        /// Why the work of a note was not done.
        NoteReason reason = NoteReason::Refused;
        bool readable = true;
    };

    /**
     * An item whose work is kept: its object, by which a record knows a
     * track kept before it had a row, and its rows (-1 for none).
     */
    struct ItemKey
    {
        const QObject *object = nullptr;
        qint64 trackId = -1;
        qint64 waypointId = -1;
    };
    static ItemKey keyOf(const Open &open);
    /**
     * Whether @p open keeps work of @p item: of its row once both know it
     * (a waypoint's, else a track's); else of the object itself, which is
     * alive while this run uses it.
     */
    static bool keepsWorkOf(const Open &open, const ItemKey &item);
    /// Marks this run's kept changes of @p item stored (changesStored()).
    void closeChangesOf(const ItemKey &item);

    /// The file of notes of what could not be kept, at @p path.
    struct NotesOfUnkept
    {
    };
    UnstoredWork(const QString &path, NotesOfUnkept);

    void read();
    /// What @p record, as read, keeps, for the user; a note's changes make it a record of changes.
    static void nameRecord(Open &record);
    /// Appends the record @p body; its number, or 0 when it could not be written.
    quint64 append(const QByteArray &body);
    /// Marks the records of @p numbers stored; removes the file once all are.
    void close(const QVector<quint64> &numbers);
    /// Which open records a search looks at: this run's alone, or the earlier runs' too.
    enum class Runs { This, All };
    /// The numbers of the open records of @p runs that @p matches, to close(). With the lock.
    QVector<quint64> numbersOf(Runs runs, const std::function<bool(const Open &)> &matches) const;
    /// Marks the open records of @p runs that @p matches stored, here and among the notes of what could not be kept.
    void closeMatching(Runs runs, const std::function<bool(const Open &)> &matches);
    /**
     * Appends the record of @p open, @p rest following its kind and number,
     * and holds it open; the open records of this run that @p replaces (when
     * given) are done with once it is written. Its number, or 0 when it could
     * not be written. With the lock.
     */
    quint64 appendOpen(Open open, const QByteArray &rest, const std::function<bool(const Open &)> &replaces = {});
    /// appendOpen() of @p open, then settle(): whether it was kept. Without the lock.
    bool keepOpen(const Open &open, const QByteArray &rest, const std::function<bool(const Open &)> &replaces = {});
    /// Keeps @p fields (the item's kind first) as the changes of @p open's item, told as @p what (keepChanges()).
    bool keepChangesOf(Open open, const NamedWork &what, const QByteArray &fields);
    /**
     * After @p kept was tried for @p open's item: a note of it goes into
     * the second file when it failed, and the refusal handler learns why
     * the first time. Without the lock.
     */
    void settle(bool kept, const Open &open);
    /// Notes @p open, work that could not be kept; it takes the place of the notes of its item before.
    void noteUnkept(const Open &open);
    bool openForAppend();
    /// Writes @p bytes at the end and brings them to the disk.
    bool writeSynced(const QByteArray &bytes);
    /// Removes the file, which holds nothing open, if it is still the one this object wrote.
    void removeFile();

    const QString m_path;
    /// This is the file of notes of what could not be kept.
    const bool m_notesOfUnkept = false;
    mutable QMutex m_mutex;
    std::unique_ptr<QFile> m_file;
    /// The file there is not one of ours: it is left alone.
    bool m_foreign = false;
    /// Why nothing more can be kept has been told.
    bool m_refusalTold = false;
    /// Why the last record could not be written, for the user.
    QString m_lastRefusal;
    qint64 m_size = 0;
    quint64 m_lastNumber = 0;
    QVector<Open> m_open;
    /// The notes of what could not be kept; none in that file itself.
    std::unique_ptr<UnstoredWork> m_unkept;
    QMutex m_handlerMutex;
    std::function<void(const QString &)> m_refusalHandler;
    bool m_refusalHandled = false;
};
