/*
 * Builds overlay databases from GPX files and icons, then checks them from two sides: the sqlite3
 * program shows the raw tables, and DBOverlayProvider shows the features and images that are read
 * back. initTestCase() has to succeed first, since it makes the overlay folder, the GPX file and
 * the icon that the tests share. create() wraps one run of the creator, where an empty path means
 * failure. Overlays from earlier tests stay in the folder, so tests that expect no new file
 * compare its listing before and after the call.
 */
#include "BusyMachine.h"
#include "FifoFile.h"
#include "OverlayFixtures.h"

#include <DBOverlayProvider.h>
#include <GlobalImageProvider.h>
#include <GlobalSettings.h>
#include <MapOverlayObject.h>
#include <OverlayCreator.h>
#include <WarningRecorder.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

/// The output of the sqlite3 program for @p arguments, or empty when it fails.
QString sqlite3(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(SQLITE3_PROGRAM), arguments);
    // A program that cannot start, takes too long or reports an error gives an empty string. The
    // comparisons below all expect some output, so such a failure cannot pass for a match.
    if (!process.waitForFinished(BusyMachine::TimeoutMs) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestOverlayCreator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void waypointsBecomeMarkers();
    void overlaysOfOneSecondDiffer();
    void unreadableInputsWriteNothing_data();
    void unreadableInputsWriteNothing();
    void trackWithoutWaypointsGivesAnEmptyOverlay();
    void iconThatDoesNotLoadGivesAnEmptyIcon();
    void fifosAreReadAsNeitherTrackNorIcon();

private:
    /// Runs the creator on @p trackFile; the path of the new file, empty on failure.
    QString create(const QString &trackFile, const QUrl &icon, const QString &name, bool *error = nullptr);
    // The file names in the overlay folder, sorted by name, so that two listings can be compared
    // directly.
    QStringList overlayFiles() const;

    // Holds every file the tests write and is removed with its contents when the test object is
    // destroyed.
    QTemporaryDir m_work;
    QString m_overlays;
    QString m_gpx;
    QString m_icon;
};

void TestOverlayCreator::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_overlays = m_work.filePath(QStringLiteral("overlays"));
    QVERIFY(QDir().mkpath(m_overlays));
    // The creator is given the folder directly, while the readers are constructed with this
    // settings object, so both are pointed at the same place.
    GlobalSettings::getInstance()->set_offlineOverlaysPath(m_overlays);

    // Waypoints written by gpsbabel from a CSV, texts with apostrophes, quotes and percent signs.
    const QString csv = m_work.filePath(QStringLiteral("waypoints.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Inside a quoted CSV field a doubled quote stands for one, so the first description reads Hut
    // "A" 50% 'n'. The last two rows share a position and differ only in name, which shows whether
    // waypoints at one place are kept apart.
    file.write("lat,lon,name,desc,url\n"
               "45.5,10.5,\"O'Brien 100%\",\"Hut \"\"A\"\" 50% 'n'\",https://example.org/x?a=1&b=2\n"
               "46,11,Peak,,\n"
               "46,11,Peak twin,,\n");
    // The text must be on disk before another process reads it; until the file is closed it may
    // still sit in the buffer.
    file.close();
    // The upper-case suffix makes the tests depend on GPX files being recognised whatever the case
    // of their suffix.
    m_gpx = m_work.filePath(QStringLiteral("Tour.GPX"));
    // execute() waits for the program to end and returns its exit code, or a negative value if it
    // could not run, so one comparison with 0 covers both.
    QCOMPARE(QProcess::execute(QStringLiteral(GPSBABEL_PROGRAM),
                               {"-i", "unicsv", "-f", csv, "-o", "gpx", "-F", m_gpx}),
             0);

    m_icon = m_work.filePath(QStringLiteral("icon.png"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    QVERIFY(icon.save(m_icon));
}

QString TestOverlayCreator::create(const QString &trackFile, const QUrl &icon, const QString &name, bool *error)
{
    // Each call uses a new creator, so nothing kept in one can carry over to the next file.
    const QString path = OverlayCreator(m_overlays).create(trackFile, icon, name);
    if (error)
        *error = path.isEmpty();
    return path;
}

QStringList TestOverlayCreator::overlayFiles() const
{
    return QDir(m_overlays).entryList(QDir::Files);
}

void TestOverlayCreator::waypointsBecomeMarkers()
{
    // Starts out as true, so the check below also proves that create() has written to it.
    bool error = true;
    const QString path = create(m_gpx, QUrl::fromLocalFile(m_icon), QStringLiteral("Huts 'of' 100%"), &error);
    QVERIFY(!error);
    // The overlay's name contains spaces, apostrophes and a percent sign, but the file name
    // consists of 40 hexadecimal digits and the suffix, so none of that text gets into the path.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{40}\\.overlaydb$")).match(QFileInfo(path).fileName()).hasMatch());
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_overlays).absoluteFilePath());

    // The format's statements, as the sqlite3 program prints them.
    const QStringList schema = sqlite3({path, QStringLiteral(".schema")}).split(QLatin1Char('\n'));
    // Each statement must equal a whole line of the output, so another column order or other
    // spacing fails as well. Further lines, such as the table SQLite keeps for AUTOINCREMENT, do
    // no harm.
    for (const char *statement :
         {"CREATE TABLE overlays (overlay_id INTEGER PRIMARY KEY AUTOINCREMENT, overlay_max_lat NUMERIC, "
          "overlay_min_lon NUMERIC, overlay_min_lat NUMERIC, overlay_max_lon NUMERIC, overlay_name TEXT, "
          "overlay_description TEXT, overlay_url TEXT, image_name TEXT, overlay_color_stroke TEXT, "
          "overlay_color_fill TEXT, overlay_type INTEGER, overlay_shape TEXT, overlay_min_zoom INTEGER, "
          "overlay_max_zoom INTEGER);",
          "CREATE TABLE info (info_key TEXT, info_value TEXT);",
          "CREATE TABLE images (image_name TEXT, image_format TEXT, image_data BLOB);",
          "CREATE INDEX index_overlaylocation ON overlays(overlay_min_zoom,overlay_max_zoom,overlay_max_lat,"
          "overlay_min_lon,overlay_min_lat,overlay_max_lon);",
          "CREATE INDEX index_images ON images(image_name);",
          "CREATE UNIQUE INDEX index_info ON info(info_key);"})
        QVERIFY2(schema.contains(QLatin1String(statement)), statement);

    // Another reader sees the escaped form, the keys and the one icon.
    QCOMPARE(sqlite3({path, QStringLiteral("SELECT overlay_id, overlay_name, overlay_min_zoom, overlay_max_zoom, "
                                           "image_name, overlay_type FROM overlays")}),
             QStringLiteral("1|O\\''Brien 100\\%\\|10|20|icon|0\n2|Peak|10|20|icon|0\n3|Peak twin|10|20|icon|0\n"));
    QCOMPARE(sqlite3({path, QStringLiteral("SELECT info_key FROM info ORDER BY info_key")}),
             QStringLiteral("id\nname\ntime\nversion\n"));
    QCOMPARE(sqlite3({path, QStringLiteral("SELECT info_value FROM info WHERE info_key = 'version'")}),
             QStringLiteral("1.0\n"));
    QCOMPARE(sqlite3({path, QStringLiteral("SELECT image_name, image_format FROM images")}),
             QStringLiteral("icon|png\n"));

    // Our reader restores every text exactly, and shows the icon.
    GlobalImageProvider images;
    // The reader is given an image store of its own, so an icon found there later can only have
    // come from this file.
    DBOverlayProvider reader(GlobalSettings::getInstance(), &images);
    QVERIFY(reader.open(path));
    QCOMPARE(reader.name(), QStringLiteral("Huts 'of' 100%"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(reader.providerId()).hasMatch());
    QList<MapOverlayObject *> features;
    connect(&reader, &AbstractOverlayProvider::newOverlayObjectReady, this,
            [&features](MapOverlayObject *object) { features.append(object); });
    // The corners are top left and bottom right, so the view spans latitudes 45 to 47 and
    // longitudes 10 to 12. All three waypoints lie inside, which leaves the zoom level as the only
    // reason for an empty result at 9.
    const QGeoRectangle view(QGeoCoordinate(47, 10), QGeoCoordinate(45, 12));
    reader.loadNewObjectsInternal(view, 9, QThread::currentThread());
    // Lets signals queued for this thread arrive; without it the list could look empty merely
    // because nothing had been delivered yet.
    QCoreApplication::processEvents();
    QVERIFY(features.isEmpty()); // below zoom level 10
    reader.loadNewObjectsInternal(view, 10, QThread::currentThread());
    QCoreApplication::processEvents();
    QCOMPARE(features.size(), 3);
    // The order of arrival is not relied on. Sorted by row id, the features stand in the order of
    // the CSV rows, which the indexes below assume.
    std::sort(features.begin(), features.end(),
              [](const MapOverlayObject *a, const MapOverlayObject *b) { return a->dbRowId() < b->dbRowId(); });
    QCOMPARE(features.at(0)->name(), QStringLiteral("O'Brien 100%"));
    QCOMPARE(features.at(0)->description(), QStringLiteral("Hut \"A\" 50% 'n'"));
    QCOMPARE(features.at(0)->url(), QStringLiteral("https://example.org/x?a=1&b=2"));
    // A marker's box is a single point, so its centre is the waypoint itself.
    QCOMPARE(features.at(0)->boundingBox().center(), QGeoCoordinate(45.5, 10.5));
    // Two waypoints at one place: consecutive ids.
    QCOMPARE(features.at(2)->dbRowId(), features.at(1)->dbRowId() + 1);
    QCOMPARE(features.at(1)->iconName(), QStringLiteral("image://buffered/img_") + reader.providerId() + "icon");
    QCOMPARE(images.getImage(QStringLiteral("img_") + reader.providerId() + "icon").size(), QSize(16, 16));
}

void TestOverlayCreator::overlaysOfOneSecondDiffer()
{
    const QString first = create(m_gpx, QUrl::fromLocalFile(m_icon), QStringLiteral("First"));
    const QString second = create(m_gpx, QUrl::fromLocalFile(m_icon), QStringLiteral("Second"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // Both overlays come from the same track and icon, one right after the other, yet the file
    // names and the ids stored inside must differ.
    QVERIFY(first != second);
    DBOverlayProvider a(GlobalSettings::getInstance(), nullptr);
    DBOverlayProvider b(GlobalSettings::getInstance(), nullptr);
    QVERIFY(a.open(first));
    QVERIFY(b.open(second));
    QVERIFY(a.providerId() != b.providerId());
}

void TestOverlayCreator::unreadableInputsWriteNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    // The content is a GPX element, so only the suffix can be the reason for refusing this file.
    QTest::newRow("unknown suffix") << "tour.txt" << QByteArray("<gpx/>");
    // An empty file name tells the test to write nothing and to use a path that does not exist.
    QTest::newRow("missing file") << "" << QByteArray();
    QTest::newRow("broken GPX") << "broken.gpx" << QByteArray("<gpx><wpt lat=");
}

void TestOverlayCreator::unreadableInputsWriteNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QString path = m_work.filePath(QStringLiteral("missing.gpx"));
    if (!fileName.isEmpty()) {
        path = m_work.filePath(fileName);
        // The file object ends with this block, which closes it and writes out the content before
        // the creator reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QStringList before = overlayFiles();
    bool error = false;
    WarningRecorder warnings;
    QCOMPARE(create(path, QUrl::fromLocalFile(m_icon), QStringLiteral("x"), &error), QString());
    QVERIFY(error);
    QCOMPARE(overlayFiles(), before);
}

void TestOverlayCreator::trackWithoutWaypointsGivesAnEmptyOverlay()
{
    const QString gpx = m_work.filePath(QStringLiteral("track.gpx"));
    QFile file(gpx);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file has track points but no waypoints. Track points must not turn into markers, and the
    // overlay is still created, with no rows.
    file.write("<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
               "<trk><trkseg><trkpt lat=\"45\" lon=\"10\"/><trkpt lat=\"45.1\" lon=\"10.1\"/></trkseg></trk></gpx>");
    file.close();
    const QString path = create(gpx, QUrl::fromLocalFile(m_icon), QStringLiteral("Empty"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(sqlite3({path, QStringLiteral("SELECT COUNT(*) FROM overlays")}), QStringLiteral("0\n"));
}

void TestOverlayCreator::iconThatDoesNotLoadGivesAnEmptyIcon()
{
    WarningRecorder warnings;
    const QString path = create(m_gpx, QUrl::fromLocalFile(m_work.filePath(QStringLiteral("none.png"))),
                                QStringLiteral("No icon"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(warnings.count(QStringLiteral("Error compressing overlay image ")), 1);
    // The image row has to exist with data of length 0: without a row sqlite3 would print nothing,
    // and for a NULL it would print an empty line.
    QCOMPARE(sqlite3({path, QStringLiteral("SELECT length(image_data) FROM images")}), QStringLiteral("0\n"));
}

// Opening a FIFO for reading normally blocks until something opens it for writing, so a creator
// that opened one like a plain file could hang. Finishing sooner than releaseAfter() shows that it
// did not wait.
void TestOverlayCreator::fifosAreReadAsNeitherTrackNorIcon()
{
    WarningRecorder warnings;
    QElapsedTimer timer;
    {
        const FifoFile track(m_work.filePath(QStringLiteral("fifo.gpx")));
        QVERIFY(track.isValid());
        const QStringList before = overlayFiles();
        timer.start();
        bool error = false;
        // A FIFO as the track counts as an unreadable input: the path is empty and no file is left
        // behind.
        QCOMPARE(create(track.path(), QUrl::fromLocalFile(m_icon), QStringLiteral("x"), &error), QString());
        QVERIFY2(timer.elapsed() < track.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
        QVERIFY(error);
        QCOMPARE(overlayFiles(), before);
    }
    const FifoFile icon(m_work.filePath(QStringLiteral("fifo.png")));
    QVERIFY(icon.isValid());
    timer.restart();
    const QString path = create(m_gpx, QUrl::fromLocalFile(icon.path()), QStringLiteral("FIFO icon"));
    QVERIFY2(timer.elapsed() < icon.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!path.isEmpty());
    // A FIFO as the icon is treated like an icon that does not load: the overlay is created and
    // its image is empty.
    QCOMPARE(sqlite3({path, QStringLiteral("SELECT length(image_data) FROM images")}), QStringLiteral("0\n"));
}

QTEST_MAIN(TestOverlayCreator)
#include "tst_overlaycreator.moc"
