// libFuzzer entry point over the reader of the unstored work beside the
// database (UnstoredWork) and of the tracks and points its records keep
// (KeptTrackData): every input is laid down as "maindb.sqlite-unstored" and
// read as a start reads it, once as it is and once with the check of each
// record made right again. Beyond what the sanitizers report, an allocation
// above the fuzzing script's bound is a finding: every count is held
// against the bytes the file has.
//
// With OMBRELIN_FUZZ_SEEDS set to a folder, the start first writes seeds
// there with the program's own writer: records of every kind.

#include <GpsTrack.h>
#include <KeptTrackData.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <NamedWork.h>
#include <UnstoredWork.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QString databasePath;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

TrackPoint *pointAt(int step)
{
    return new TrackPoint(47.0 + step * 0.001, 8.0, 400, 1'700'000'000'000 + step * 60'000, 3, 90, 111.2f, 0, 120,
                          80, 20, 0, 0, 0, 0, 0, 0, 100 + step);
}

/// Writes a file of records of every kind, as a run that the database refused would leave it, into @p folder.
void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/seed.sqlite");
    GpsTrack walk(1'700'000'000'000, QStringLiteral("Walk"));
    walk.set_dbRowId(7);
    walk.appendNewSegment();
    walk.segments.last()->id = 3;
    walk.segments.last()->points << pointAt(0) << pointAt(1);
    GpsTrack route(1'700'000'000'000, QStringLiteral("Route"), QStringLiteral("<b>a description</b>"));
    route.appendNewSegment();
    route.segments.last()->points << pointAt(2);
    route.appendNewSegment();
    route.segments.last()->points << pointAt(3) << pointAt(4);
    route.deletedTrackPoints << pointAt(5);
    {
        UnstoredWork work(database);
        work.keepNote(NamedWork::asWritten(QStringLiteral("Deleting tracks")));
        work.keepPoints(walk, *walk.segments.last(), walk.segments.last()->points);
        work.pointsStored(walk);
        work.keepPoints(walk, *walk.segments.last(), {walk.segments.last()->points.last()});
        work.keepTrack(route, NamedWork::asWritten(QStringLiteral("the route \"Route\"")));
        // The forms of later versions: work named by its source text, work still running at the end, changes.
        work.keepNote(NamedWork("GlobalMapHandler", "the view of the map"));
        work.keepNote(NamedWork::asWritten(QStringLiteral("Importing tracks")), UnstoredWork::NoteReason::Unfinished);
        work.keepChanges(walk, NamedWork("UnstoredWork", "the changes of the track \"%1\"", {walk.name()}));
    }
    qDeleteAll(route.deletedTrackPoints);
    route.deletedTrackPoints.clear();
    QFile::rename(database + QStringLiteral("-unstored"), folder + QStringLiteral("/unstored-work"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    if (qEnvironmentVariableIsSet("OMBRELIN_FUZZ_SEEDS"))
        writeSeeds(qEnvironmentVariable("OMBRELIN_FUZZ_SEEDS"));
    qInstallMessageHandler(discardMessages);
    // In memory when the fuzzing script gives a folder there.
    const QDir folder(qEnvironmentVariable("OMBRELIN_FUZZ_TMP", QDir::tempPath()));
    databasePath = folder.filePath(QStringLiteral("fuzz-%1-maindb.sqlite").arg(QCoreApplication::applicationPid()));
    return 0;
}

namespace {

/**
 * @p bytes with each record's check made right again: its records as far as
 * their lengths go, so that a change inside a record reaches the reader
 * behind the check, as a crafted record would.
 */
QByteArray checkedAgain(const QByteArray &bytes)
{
    const int first = bytes.indexOf('\n') + 1;
    QByteArray framed = bytes.left(first);
    int at = first;
    while (at + 12 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray body = bytes.mid(at + 12, int(qMin<quint32>(length, quint32(bytes.size()))));
        framed += bytes.mid(at, 4) + QCryptographicHash::hash(body, QCryptographicHash::Md5).left(8) + body;
        at += 12 + body.size();
    }
    return framed + bytes.mid(at);
}

/// Reads @p bytes as the file of unstored work, with what its records keep.
void readAsUnstoredWork(const QByteArray &bytes)
{
    const QString path = databasePath + QStringLiteral("-unstored");
    QFile::remove(path);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(bytes);
    }
    const UnstoredWork work(databasePath);
    for (const UnstoredWork::Record &record : work.earlierRecords()) {
        if (!record.readable)
            continue;
        if (record.kind == UnstoredWork::Kind::Points) {
            KeptTrackData::Points points;
            KeptTrackData::readPoints(record.data, points);
            qDeleteAll(points.points);
        } else if (record.kind == UnstoredWork::Kind::Track) {
            KeptTrackData::readTrack(record.data);
        }
    }
    QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    readAsUnstoredWork(bytes);
    readAsUnstoredWork(checkedAgain(bytes));
    return 0;
}
