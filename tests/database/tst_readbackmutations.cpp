// The readers of the files the program writes and reads back, fed many
// mutations of valid files that the program's own writers made: every four
// bytes of a record set to huge and negative counts and lengths, the file
// cut at every byte, bytes flipped at random, numbers of a note made huge,
// negative or not numbers, a note of millions of lines. Each read ends,
// without a crash and within a bound of memory, and what the mutation did
// not touch still reads as it did.
//
// The unstored work beside the database (with the tracks and points its
// records keep) and the notes beside placed files (PendingFiles) are read
// here; the special fields of waypoints as well.

#include "PeakMemory.h"
#include "CheckedCalls.h"
#include "TestFiles.h"
#include "UnstoredWorkFrames.h"

#include <GpsTrack.h>
#include <KeptTrackData.h>
#include <PendingFiles.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <NamedWork.h>
#include <UnstoredWork.h>
#include <WaypointSpecialFields.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

using TestFiles::writeFile;

/// What one read may hold at its peak beyond what it started with.
constexpr qint64 MostBytesOfARead = 48 * 1024 * 1024;
/// The four bytes that every count and length of a record is set to in turn.
const quint32 hugeCounts[] = {0x10000000u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TrackPoint *pointAt(int step)
{
    return new TrackPoint(47.0 + step * 0.001, 8.0, 400, 1'700'000'000'000 + step * 60'000, 0, 0, 111.2f, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0, 100 + step);
}

/// One earlier record as the start reads it, with what its data reads as.
QString readAs(const UnstoredWork::Record &record)
{
    QString data;
    if (!record.readable) {
        data = QStringLiteral("unreadable");
    } else if (record.kind == UnstoredWork::Kind::Points) {
        KeptTrackData::Points points;
        data = KeptTrackData::readPoints(record.data, points)
            ? QStringLiteral("segment %1, %2 points").arg(points.segmentId).arg(points.points.size())
            : QStringLiteral("points that do not read");
        qDeleteAll(points.points);
    } else if (record.kind == UnstoredWork::Kind::Track) {
        const std::unique_ptr<GpsTrack> track = KeptTrackData::readTrack(record.data);
        if (!track) {
            data = QStringLiteral("a track that does not read");
        } else {
            QStringList segments;
            for (const TrackSegment *segment : qAsConst(track->segments))
                segments << QString::number(segment->points.size());
            data = QStringLiteral("track %1 \"%2\", %3 deleted, segments %4")
                       .arg(track->dbRowId())
                       .arg(track->name())
                       .arg(track->deletedTrackPoints.size())
                       .arg(segments.join(QLatin1Char('+')));
        }
    }
    return QStringLiteral("%1 %2 %3 \"%4\" %5: %6")
        .arg(record.number)
        .arg(int(record.kind))
        .arg(record.trackId)
        .arg(record.what)
        .arg(record.points)
        .arg(data);
}

/// The earlier records that the start reads from @p bytes, laid under the name of the file beside @p database.
QStringList recordsRead(const QString &database, const QByteArray &bytes)
{
    const QString path = database + QStringLiteral("-unstored");
    QFile::remove(path);
    if (!writeFile(path, bytes))
        return {QStringLiteral("not written")};
    QStringList read;
    {
        const UnstoredWork work(database);
        for (const UnstoredWork::Record &record : work.earlierRecords())
            read << readAs(record);
    }
    QFile::remove(path);
    return read;
}

/// The records of @p expected that @p read lacks or reads otherwise, told for a failed check.
QStringList missing(const QStringList &expected, const QStringList &read)
{
    QStringList lacking;
    for (const QString &record : expected) {
        if (!read.contains(record))
            lacking << record;
    }
    return lacking;
}

QtMessageHandler previousHandler = nullptr;

/// Passes on every message but a warning.
void withoutWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg)
        previousHandler(type, context, message);
}

/// Flips bits of one byte of @p bytes, chosen by @p random.
void flipByte(QByteArray &bytes, QRandomGenerator &random)
{
    char *byte = bytes.data() + random.bounded(bytes.size());
    *byte = char(*byte ^ char(1 + random.bounded(255)));
}

/// The note beside @p path.
QString noteOf(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray hash = QCryptographicHash::hash(info.fileName().toUtf8(), QCryptographicHash::Sha1).toHex();
    return info.absolutePath() + QStringLiteral("/.ombrelin-pending-") + QString::fromLatin1(hash);
}

/// @p note with its @p index -th number (device, inode, birth) written as @p value.
QByteArray withNumber(const QByteArray &note, int index, const QByteArray &value)
{
    QList<QByteArray> lines = note.split('\n');
    int seen = 0;
    for (QByteArray &line : lines) {
        QList<QByteArray> words = line.split(' ');
        for (QByteArray &word : words) {
            bool number = false;
            word.toULongLong(&number);
            if (number && seen++ == index)
                word = value;
        }
        line = words.join(' ');
    }
    return lines.join('\n');
}

} // namespace

class TestReadBackMutations : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    /**
     * Reads every file that @p mutations makes of a valid one and checks
     * that each read ends within the bound of memory: the test dies with
     * the fault otherwise. @p check gets each mutation's name.
     */
    void boundedReads(const std::function<void(const std::function<void(const QString &)> &)> &mutations,
                      const std::function<void(const QString &)> &check)
    {
        QVERIFY(PeakMemory::reset());
        const qint64 before = PeakMemory::current();
        int count = 0;
        // The readers' warnings of each mutation say nothing here.
        previousHandler = qInstallMessageHandler(withoutWarnings);
        mutations([&](const QString &name) {
            check(name);
            ++count;
        });
        qInstallMessageHandler(previousHandler);
        const qint64 rise = PeakMemory::peak() - before;
        qInfo("%d reads, at most %lld bytes held beyond the start", count, rise);
        QVERIFY2(rise < MostBytesOfARead, qPrintable(QStringLiteral("%1 reads held %2 bytes at their peak")
                                                         .arg(count)
                                                         .arg(rise)));
        QVERIFY(count > 0);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void unstoredWorkReadsWhatEachMutationLeaves()
    {
        const QString database = m_folder.filePath(QStringLiteral("maindb.sqlite"));
        QFile::remove(database + QStringLiteral("-unstored"));
        GpsTrack walk(1'700'000'000'000, QStringLiteral("Walk"));
        walk.set_dbRowId(7);
        walk.appendNewSegment();
        walk.segments.last()->id = 3;
        walk.segments.last()->points << pointAt(0) << pointAt(1);
        GpsTrack ride(1'700'000'000'000, QStringLiteral("Ride"));
        ride.set_dbRowId(8);
        ride.appendNewSegment();
        ride.segments.last()->id = 4;
        ride.segments.last()->points << pointAt(2);
        GpsTrack route(1'700'000'000'000, QStringLiteral("Route <b>'; DROP TABLE TRACKS; --"));
        route.set_dbRowId(9);
        route.appendNewSegment();
        route.segments.last()->points << pointAt(3) << pointAt(4);
        route.appendNewSegment();
        route.segments.last()->points << pointAt(5);
        route.deletedTrackPoints << pointAt(6) << pointAt(7);
        {
            UnstoredWork work(database);
            QVERIFY(work.keepNote(NamedWork::asWritten(QStringLiteral("Deleting tracks"))));
            QVERIFY(work.keepPoints(walk, *walk.segments.last(), walk.segments.last()->points));
            QVERIFY(work.keepPoints(ride, *ride.segments.last(), ride.segments.last()->points));
            // A mark of stored records: the points of the ride.
            work.pointsStored(ride);
            QVERIFY(work.keepTrack(route, NamedWork::asWritten(QStringLiteral("the changes of the track \"Route\""))));
            QVERIFY(work.keepNote(NamedWork::asWritten(QStringLiteral("the view of the map"))));
        }
        qDeleteAll(route.deletedTrackPoints);
        route.deletedTrackPoints.clear();
        const QByteArray valid = readFile(database + QStringLiteral("-unstored"));
        const UnstoredWorkFrames file = UnstoredWorkFrames::of(valid);
        QCOMPARE(file.bytes(), valid);
        QCOMPARE(file.bodies.size(), 6);
        const QStringList whole = recordsRead(database, valid);
        QCOMPARE(whole.size(), 4);
        QVERIFY2(whole.at(2).endsWith(QStringLiteral("track 9 \"Route <b>'; DROP TABLE TRACKS; --\", 2 deleted, "
                                                     "segments 2+1")),
                 qPrintable(whole.join(QLatin1Char('\n'))));
        // The records by the body they come from; the mark of stored records reads as none.
        const QList<int> recordOfBody{0, 1, -1, -1, 2, 3};
        const int markBody = 3;

        QRandomGenerator random(20261218);
        const auto mutations = [&](const std::function<void(const QString &)> &read) {
            // Every four bytes of each record set to a huge or negative count, its frame whole.
            for (int body = 0; body < file.bodies.size(); ++body) {
                for (int at = 0; at + 4 <= file.bodies.at(body).size(); ++at) {
                    for (const quint32 count : hugeCounts) {
                        UnstoredWorkFrames mutated = file;
                        qToBigEndian<quint32>(count, mutated.bodies[body].data() + at);
                        read(QStringLiteral("count %1 at byte %2 of record %3").arg(count, 0, 16).arg(at).arg(body));
                    }
                }
            }
            // Cut at every byte.
            for (int length = 0; length < valid.size(); ++length)
                read(QStringLiteral("cut at %1").arg(length));
            // Bytes flipped, in whole frames and in frames whose check no longer holds.
            for (int flip = 0; flip < 3000; ++flip)
                read(QStringLiteral("flip %1").arg(flip));
        };
        const auto check = [&](const QString &name) {
            QStringList expected = whole;
            QByteArray bytes;
            if (name.startsWith(QLatin1String("count"))) {
                const QStringList words = name.split(QLatin1Char(' '));
                const int body = words.last().toInt();
                UnstoredWorkFrames mutated = file;
                qToBigEndian<quint32>(words.at(1).toUInt(nullptr, 16), mutated.bodies[body].data() + words.at(4).toInt());
                bytes = mutated.bytes();
                // Its own record reads as anything; every other one as it did. A mark that does not read
                // leaves the ride's points open.
                if (recordOfBody.at(body) >= 0)
                    expected.removeAt(recordOfBody.at(body));
            } else if (name.startsWith(QLatin1String("cut"))) {
                const int length = name.split(QLatin1Char(' ')).last().toInt();
                bytes = valid.left(length);
                // The records whose frames end before the cut.
                expected.clear();
                for (int body = 0; body < file.bodies.size(); ++body) {
                    if (file.bodyOffset(body) + file.bodies.at(body).size() <= length && recordOfBody.at(body) >= 0)
                        expected << whole.at(recordOfBody.at(body));
                }
            } else {
                // One to four bytes of one record flipped; its check made right again half of the time.
                UnstoredWorkFrames mutated = file;
                const int body = int(random.bounded(file.bodies.size()));
                const bool framedAgain = random.bounded(2) == 0;
                QByteArray &flipped = mutated.bodies[body];
                const int flips = 1 + int(random.bounded(4));
                for (int i = 0; i < flips; ++i)
                    flipByte(flipped, random);
                bytes = mutated.bytes();
                expected.clear();
                // A check that fails ends the file there, as a torn record does: the records before it read.
                // A whole one reads as anything, and the others as before; a mark may now close any record.
                for (int other = 0; other < (framedAgain ? file.bodies.size() : body); ++other) {
                    if (other != body && recordOfBody.at(other) >= 0 && !(framedAgain && body == markBody))
                        expected << whole.at(recordOfBody.at(other));
                }
            }
            const QStringList read = recordsRead(database, bytes);
            QVERIFY2(missing(expected, read).isEmpty(),
                     qPrintable(name + QStringLiteral(": not read as before:\n")
                                + missing(expected, read).join(QLatin1Char('\n')) + QStringLiteral("\nread:\n")
                                + read.join(QLatin1Char('\n'))));
        };
        boundedReads(mutations, check);
    }

    void notesReadWhatEachMutationLeaves()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString maps = dir.filePath(QStringLiteral("maps"));
        QVERIFY(QDir().mkpath(maps));
        // A map placed on its own, and a style's folder placed with what it holds and came from.
        QVERIFY(writeFile(maps + QStringLiteral("/.arriving.map"), "map bytes"));
        const QString town = maps + QStringLiteral("/town.map");
        QCOMPARE(PendingFiles::place(maps + QStringLiteral("/.arriving.map"), town), GlobalUtils::RenameResult::Renamed);
        PendingFiles::keep(town);
        const QString staging = maps + QStringLiteral("/.staging");
        for (const QString &name : {QStringLiteral("theme.xml"), QStringLiteral("symbols/hut.svg"),
                                    QStringLiteral("100% \"Alps\" & <co>.txt")})
            QVERIFY(writeFile(staging + QLatin1Char('/') + name, "style bytes"));
        const QString alps = maps + QStringLiteral("/Alps");
        const QStringList sources{QStringLiteral("https://example.org/alps.zip"), QStringLiteral("sha256 0123abcd")};
        QCOMPARE(PendingFiles::place(staging, alps, sources), GlobalUtils::RenameResult::Renamed);
        PendingFiles::keep(alps);
        QVERIFY(PendingFiles::isPlaced(town));
        QCOMPARE(PendingFiles::sources(alps), sources);
        const QByteArray townNote = readFile(noteOf(town));
        const QByteArray alpsNote = readFile(noteOf(alps));
        QVERIFY(townNote.startsWith("ombrelin-pending 1\n"));
        QVERIFY(alpsNote.startsWith("ombrelin-pending 2\n"));

        // Each of the two notes mutated in turn; the other still reads, and the start's sweep goes through.
        struct Mutated
        {
            QString name;
            bool town = false; // which note: town.map's or the folder's
            QByteArray bytes;
        };
        QList<Mutated> all;
        QRandomGenerator random(1812);
        for (const bool ofTown : {true, false}) {
            const QByteArray &note = ofTown ? townNote : alpsNote;
            const QString which = ofTown ? QStringLiteral("town.map") : QStringLiteral("Alps");
            for (int length = 0; length < note.size(); ++length)
                all.append({QStringLiteral("%1 cut at %2").arg(which).arg(length), ofTown, note.left(length)});
            for (int index = 0; index < 4 * 5; ++index) {
                for (const QByteArray &value : {QByteArray("18446744073709551616"), QByteArray("-1"),
                                                QByteArray("99999999999999999999999999"), QByteArray("0x10"),
                                                QByteArray("")}) {
                    all.append({QStringLiteral("%1 number %2 as \"%3\"").arg(which).arg(index).arg(QString::fromLatin1(value)),
                                ofTown, withNumber(note, index, value)});
                }
            }
            for (int flip = 0; flip < 300; ++flip) {
                QByteArray flipped = note;
                flipByte(flipped, random);
                all.append({QStringLiteral("%1 flip %2").arg(which).arg(flip), ofTown, flipped});
            }
            all.append({QStringLiteral("%1 with paths out of its folder").arg(which), ofTown,
                        note + "file 1 2 3 4 ../../escape\nfile 1 2 3 4 /etc/passwd\n"});
            // The longest note that is read, of its first line and millions of empty ones or one long line.
            const int longest = 32 * 1024 * 1024;
            QByteArray lines = note.left(note.indexOf('\n') + 1);
            lines += QByteArray(longest - lines.size(), '\n');
            all.append({QStringLiteral("%1 of %2 lines").arg(which).arg(lines.size()), ofTown, lines});
            QByteArray spaces = note.left(note.indexOf('\n') + 1);
            spaces += QByteArray(longest - spaces.size() - 1, ' ') + '\n';
            all.append({QStringLiteral("%1 with a line of %2 spaces").arg(which).arg(spaces.size()), ofTown, spaces});
        }

        const auto mutations = [&](const std::function<void(const QString &)> &read) {
            for (int i = 0; i < all.size(); ++i)
                read(QString::number(i));
        };
        const auto check = [&](const QString &index) {
            const Mutated &mutated = all.at(index.toInt());
            // Restored first: a sweep removes a note that describes no file there.
            QVERIFY(writeFile(noteOf(town), mutated.town ? mutated.bytes : townNote));
            QVERIFY(writeFile(noteOf(alps), mutated.town ? alpsNote : mutated.bytes));
            if (mutated.town)
                QCOMPARE(PendingFiles::sources(alps), sources);
            else
                QVERIFY2(PendingFiles::isPlaced(town), qPrintable(mutated.name));
            PendingFiles::isPlaced(mutated.town ? town : alps);
            PendingFiles::sources(alps);
            // The start's sweep keeps every file that a row names.
            PendingFiles::sweep(maps, [](const QString &) { return PendingFiles::Use::Kept; });
            QVERIFY2(QFileInfo(town).isFile() && QFileInfo(alps + QStringLiteral("/theme.xml")).isFile(),
                     qPrintable(mutated.name));
        };
        CHECKED(boundedReads(mutations, check));
        QVERIFY(writeFile(noteOf(town), townNote));
        QVERIFY(writeFile(noteOf(alps), alpsNote));
        QVERIFY(PendingFiles::isPlaced(town));
        QCOMPARE(PendingFiles::sources(alps), sources);
    }

    void specialFieldsReadWhatEachMutationLeaves()
    {
        QVariantMap fields;
        fields.insert(QStringLiteral("cmt"), QStringLiteral("a comment"));
        fields.insert(QStringLiteral("ele"), 412.5);
        fields.insert(QStringLiteral("sym"), QStringLiteral("Flag, Blue"));
        QByteArray blob;
        QString error;
        QVERIFY2(WaypointSpecialFields::toBlob(fields, &blob, &error), qPrintable(error));
        QRandomGenerator random(77);
        const auto mutations = [&](const std::function<void(const QString &)> &read) {
            for (int at = 0; at + 4 <= blob.size(); ++at) {
                for (const quint32 count : hugeCounts)
                    read(QStringLiteral("count %1 at %2").arg(count, 0, 16).arg(at));
            }
            for (int length = 0; length < blob.size(); ++length)
                read(QStringLiteral("cut at %1").arg(length));
            for (int flip = 0; flip < 1000; ++flip)
                read(QStringLiteral("flip"));
        };
        const auto check = [&](const QString &name) {
            QByteArray mutated = blob;
            const QStringList words = name.split(QLatin1Char(' '));
            if (words.first() == QLatin1String("count"))
                qToBigEndian<quint32>(words.at(1).toUInt(nullptr, 16), mutated.data() + words.at(3).toInt());
            else if (words.first() == QLatin1String("cut"))
                mutated = blob.left(words.last().toInt());
            else
                flipByte(mutated, random);
            QVariantMap read;
            QString reason;
            // Read whole or refused whole, with a reason.
            if (!WaypointSpecialFields::fromBlob(mutated, &read, &reason))
                QVERIFY2(!reason.isEmpty() && read.isEmpty(), qPrintable(name));
        };
        CHECKED(boundedReads(mutations, check));
        QVariantMap read;
        QVERIFY(WaypointSpecialFields::fromBlob(blob, &read, &error));
        QCOMPARE(read, fields);
    }
};

QTEST_GUILESS_MAIN(TestReadBackMutations)
#include "tst_readbackmutations.moc"
