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

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One track point of about 1 KB, most of it extensions as sports watches
// and loggers write them.
QByteArray pointText(int i)
{
    QByteArray text = "<trkpt lat=\"" + QByteArray::number(47.0 + i * 1e-5, 'f', 7) + "\" lon=\""
        + QByteArray::number(8.0 + i * 1e-5, 'f', 7) + "\"><ele>"
        + QByteArray::number(400 + i % 500) + "</ele><time>"
        + QDateTime::fromMSecsSinceEpoch(1714550400000 + i * 1000LL, Qt::UTC)
              .toString(Qt::ISODate)
              .toLatin1()
        + "</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>"
        + QByteArray::number(120 + i % 40) + "</gpxtpx:hr><gpxtpx:cad>"
        + QByteArray::number(80 + i % 20)
        + "</gpxtpx:cad></gpxtpx:TrackPointExtension><log:sensors>";
    for (int s = 0; s < 24; ++s)
        text += "<log:s id=\"" + QByteArray::number(s) + "\">" + QByteArray::number(i * 31 + s)
            + "</log:s>";
    text += "<log:note>" + QByteArray(200, 'x') + "</log:note></log:sensors></extensions></trkpt>\n";
    return text;
}

} // namespace

void TestLargeTrackFile::readsWithLittleMemory()
{
    QVERIFY(QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR)));
    QTemporaryDir dir(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/large-gpx-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("device.gpx"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"logger\" "
                   "xmlns=\"http://www.topografix.com/GPX/1/1\" "
                   "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" "
                   "xmlns:log=\"urn:example:logger\">\n<trk><name>Long day</name><trkseg>\n");
        QByteArray chunk;
        for (int i = 0; i < PointCount; ++i) {
            chunk += pointText(i);
            if (chunk.size() > (1 << 20)) {
                QVERIFY(file.write(chunk) == chunk.size());
                chunk.clear();
            }
        }
        chunk += "</trkseg></trk>\n</gpx>\n";
        QVERIFY(file.write(chunk) == chunk.size());
    }
    const qint64 fileSize = QFileInfo(path).size();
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
    QCOMPARE(points.last()->altitude, float(400 + (PointCount - 1) % 500));
    // The points themselves take about 10 MB; the file's text is never held.
    QVERIFY2(grown * 1024 < fileSize / 4, qPrintable(QString::number(grown)));
}

QTEST_GUILESS_MAIN(TestLargeTrackFile)
#include "tst_largetrackfile.moc"
