/*
 * Generates a GPX file of about 100 MB, loads it and checks that the peak memory of the process
 * grows by only a fraction of the file's size. The points are written in chunks, so that
 * generating them does not raise the peak by the size of the file before the measurement. The peak
 * is taken right before and after loading; the track's name, the number of points and the last
 * point then show that the file was read to its end.
 */
#include "IsoDateTime.h"
#include "TrackFileTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using namespace TrackFileTestSupport;

// A device file of about 100 MB, mostly sensor extensions, reads as a stream:
// the reader's peak memory stays far below the file's size.
class TestLargeTrackFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWithLittleMemory();
};

namespace {

constexpr int PointCount = 100000;

// The system reports the highest value reached so far, which does not fall when memory is freed.
// The difference of two calls therefore shows only growth beyond the earlier peak. On Linux the
// unit is the kilobyte.
long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The sensor block of a track point, most of its kilobyte, as sports watches
// and loggers write them.
QByteArray sensorBlock()
{
    QByteArray text = "<log:sensors>";
    for (int s = 0; s < 24; ++s)
        text += "<log:s id=\"" + QByteArray::number(s) + "\">" + QByteArray::number(s * 131 + 7)
            + "</log:s>";
    return text + "<log:note>" + QByteArray(200, 'x') + "</log:note></log:sensors>";
}

QByteArray pointText(int i, const QByteArray &sensors)
{
    // The position moves by 1e-5 degrees per point, so the last of 100000 is at 47.99999, 8.99999,
    // still in range. Times are one second apart, and the elevation runs from 400 to 899 and
    // starts again.
    return "<trkpt lat=\"" + QByteArray::number(47.0 + i * 1e-5, 'f', 7) + "\" lon=\""
        + QByteArray::number(8.0 + i * 1e-5, 'f', 7) + "\"><ele>" + QByteArray::number(400 + i % 500)
        + "</ele><time>" + IsoDateTime::toUtcString(1714550400000 + i * 1000LL).toLatin1()
        + "</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>"
        + QByteArray::number(120 + i % 40) + "</gpxtpx:hr></gpxtpx:TrackPointExtension>" + sensors
        + "</extensions></trkpt>\n";
}

// Sanitizers pad every allocation and keep shadow memory beside it.
#if defined(__SANITIZE_ADDRESS__)
constexpr int MemoryShareOfFile = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Allows half the file's size instead of a quarter: 50 MB instead of 25 MB for a file of 100 MB.
constexpr int MemoryShareOfFile = 2;
#else
constexpr int MemoryShareOfFile = 4;
#endif
#else
constexpr int MemoryShareOfFile = 4;
#endif

} // namespace

void TestLargeTrackFile::readsWithLittleMemory()
{
    // QTemporaryDir creates only the last directory of its path, so the ones above it have to
    // exist first.
    QVERIFY(QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR)));
    QTemporaryDir dir(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/large-gpx-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("device.gpx"));
    {
        // The end of this block flushes and closes the file before its size is taken and it is
        // loaded.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The prefixes gpxtpx and log are used in the points, so the root has to declare them.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"logger\" "
                   "xmlns=\"http://www.topografix.com/GPX/1/1\" "
                   "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" "
                   "xmlns:log=\"urn:example:logger\">\n<trk><name>Long day</name><trkseg>\n");
        const QByteArray sensors = sensorBlock();
        QByteArray chunk;
        for (int i = 0; i < PointCount; ++i) {
            chunk += pointText(i, sensors);
            // Keeps the buffer at little more than 1 MiB. What is left after the loop goes out
            // together with the end tags.
            if (chunk.size() > (1 << 20)) {
                QVERIFY(file.write(chunk) == chunk.size());
                chunk.clear();
            }
        }
        chunk += "</trkseg></trk>\n</gpx>\n";
        QVERIFY(file.write(chunk) == chunk.size());
    }
    const qint64 fileSize = QFileInfo(path).size();
    // Guards the test itself: the memory limit is a share of this size, so a much smaller file
    // would prove little.
    QVERIFY2(fileSize > 95 * 1000 * 1000, qPrintable(QString::number(fileSize)));

    const long before = peakResidentKilobytes();
    QElapsedTimer timer;
    timer.start();
    const Loaded loaded = loadFile(path);
    const qint64 elapsed = timer.elapsed();
    const long grown = peakResidentKilobytes() - before;
    qInfo("read %lld MB in %lld ms; peak memory grew by %ld MB", fileSize / 1000000, elapsed,
          grown / 1024);

    QVERIFY2(loaded.track, qPrintable(loaded.error));
    QCOMPARE(loaded.track->name(), QStringLiteral("Long day"));
    const QList<const TrackPoint *> points = allPoints(*loaded.track);
    QCOMPARE(points.size(), PointCount);
    QCOMPARE(points.last()->time, 1714550400000 + (PointCount - 1) * 1000LL);
    // 99999 % 500 is 499, so the last elevation is 899.
    QCOMPARE(points.last()->altitude, float(400 + (PointCount - 1) % 500));
    // The points themselves take about 10 MB; the file's text is never held.
    QVERIFY2(grown * 1024 < fileSize / MemoryShareOfFile, qPrintable(QString::number(grown)));
}

QTEST_GUILESS_MAIN(TestLargeTrackFile)
#include "tst_largetrackfile.moc"
