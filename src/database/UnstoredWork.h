#pragma once

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class GpsTrack;
class TrackPoint;
class TrackSegment;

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
 * - work that the end of the program could not do, to be told at the next
 *   start (keepNote()).
 *
 * Every record is appended and brought to the disk before the call returns,
 * one write each: a kill at any moment leaves a readable file, whose torn
 * last record is dropped when it is read. Every count and length in the
 * file is held against the bytes it has before anything is allocated
 * (CheckedStream): a record that is whole but does not read (a crafted
 * count, a file of a later version) is skipped, the records after it are
 * read on, and it comes among the earlier records as not readable, to be
 * named to the user and done with. A record that the database takes
 * later is marked as stored by a record of its own; once every record is,
 * the file is removed. The file is the user's alone (mode 0600), grows to
 * maxFileBytes at most (beyond, a record is refused and the caller tells
 * the user), and a file of that name that the program did not write is
 * neither used nor removed.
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
    };

    /// An open record of an earlier run, as read.
    struct Record
    {
        quint64 number = 0;
        Kind kind = Kind::Note;
        /// The row id of its track; -1 for a track not stored yet, and for a note.
        qint64 trackId = -1;
        /// What it keeps, for the user: the track's name for points, else the whole line.
        QString what;
        /// The number of points kept, for points.
        int points = 0;
        /// The data to store (DatabaseManager reads it).
        QByteArray data;
        /// False for a record that is whole in the file but does not read: it is named, never stored.
        bool readable = true;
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
        QString what;
        int points = 0;
        QByteArray data;
    };
    /// @p track as it is now, told as @p what, for keep().
    static TrackRecord recordOf(const GpsTrack &track, const QString &what);
    /**
     * Keeps the track of @p record whole (its header, segments and points;
     * its waypoints are stored apart). The next start makes the stored
     * track what it was then; it holds the points kept of it before, whose
     * records are done with. False when it could not be kept.
     */
    bool keep(const TrackRecord &record);
    /// keep() of @p track as it is now, told as @p what.
    bool keepTrack(const GpsTrack &track, const QString &what) { return keep(recordOf(track, what)); }
    /// Keeps @p what, work that was not done, to be told at the next start.
    bool keepNote(const QString &what);

    /// The points of @p track have been stored: its kept points are.
    void pointsStored(const GpsTrack &track);
    /// @p track has been stored whole: everything kept of it is.
    void trackStored(const GpsTrack &track);
    /// The tracks of @p trackIds have been deleted: what was kept of them is of no use.
    void tracksDeleted(const QVector<qlonglong> &trackIds);

    /// Whether something is kept of the track with the row id @p trackId.
    bool holdsTrack(qlonglong trackId) const;
    /// What this run keeps for the next start, one line each.
    QStringList keptByThisRun() const;

    /// The open records of earlier runs, in the order they were kept.
    QVector<Record> earlierRecords() const;
    /// The record numbered @p number of an earlier run has been stored, or told.
    void earlierRecordDone(quint64 number);

    /// Whether the file holds nothing open (or is no longer there).
    bool isEmpty() const;

private:
    /// A record of this run or an earlier one that is not stored yet.
    struct Open
    {
        quint64 number = 0;
        Kind kind = Kind::Note;
        qint64 trackId = -1;
        /// The track of this run it keeps, to know it by while it has no row.
        const GpsTrack *track = nullptr;
        QString what;
        int points = 0;
        bool earlier = false;
        QByteArray data;
        bool readable = true;
    };

    void read();
    /// Appends the record @p body; its number, or 0 when it could not be written.
    quint64 append(const QByteArray &body);
    /// Marks the records of @p numbers stored; removes the file once all are.
    void close(const QVector<quint64> &numbers);
    bool openForAppend();
    /// Writes @p bytes at the end and brings them to the disk.
    bool writeSynced(const QByteArray &bytes);
    /// Removes the file, which holds nothing open, if it is still the one this object wrote.
    void removeFile();

    const QString m_path;
    mutable QMutex m_mutex;
    std::unique_ptr<QFile> m_file;
    /// The file there is not one of ours: it is left alone.
    bool m_foreign = false;
    /// Why nothing more can be kept has been told.
    bool m_refusalTold = false;
    qint64 m_size = 0;
    quint64 m_lastNumber = 0;
    QVector<Open> m_open;
};
