// Map records from Mapsforge map files written by the map fixture writer.

#include "MHMapsforge.h"
#include "MapFixtureWriter.h"
#include "TileFileFixtures.h"

#include <DataFolders.h>
#include <GlobalSettings.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <memory>

namespace {

/// Every message logged while it lives, debug lines included.
class MessageLog
{
public:
    // Qt has one message handler for the whole process, a plain function without user data, so
    // record() finds the living log through s_current. Logs must not be nested: the inner
    // destructor clears s_current while the outer log's handler is back in place.
    MessageLog() : m_previous(qInstallMessageHandler(&MessageLog::record)) { s_current = this; }
    ~MessageLog()
    {
        // The old handler goes back before s_current is cleared, because record() uses the pointer
        // without checking it.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList messages;

private:
    // Messages are kept and not passed on to the previous handler, so nothing logged during a test
    // reaches the output by itself.
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_current->messages << message;
    }
    static inline MessageLog *s_current = nullptr;
    const QtMessageHandler m_previous;
};

/// A small map: two sub-files covering zoom levels 5 to 17, with every optional header field.
MapFixture::MapDescription fullHeader()
{
    MapFixture::MapDescription map;
    map.fileVersion = 4;
    // Milliseconds since the epoch. The tests compare it with the record's timeModified() without
    // converting it.
    map.mapDate = 1650000000000;
    // The start position and the point of interest below lie inside this box. Keep them there when
    // changing the bounds.
    map.minLatitude = 46.5;
    map.minLongitude = 10.25;
    map.maxLatitude = 47.75;
    map.maxLongitude = 12.5;
    map.hasStartPosition = true;
    map.startPosition = {47.1, 11.4};
    map.startZoomLevel = 9;
    map.languagesPreference = QStringLiteral("de,en,it");
    map.comment = QStringLiteral("Alps, east");
    // The last two arguments are the lowest and highest zoom level of a sub-file. 5 to 11 and 12
    // to 17 join without a gap, and a record is expected to span both: minimum 5, maximum 17.
    map.subFiles = {MapFixture::subFile(7, 5, 11), MapFixture::subFile(14, 12, 17)};
    map.pois = {{{47.2, 11.3}, 5, {QStringLiteral("place=village")}, QStringLiteral("Dorf"), {}}};
    return map;
}

// Anchored at both ends, so a cache file name with a folder in front or a different suffix does
// not match.
const QRegularExpression cacheFileName(QStringLiteral("^db_[0-9a-f]{40}\\.sqlite$"));

} // namespace

// The tests share one temporary folder but write under different file names, so they do not depend
// on each other's order. Qt Test runs initTestCase() first and skips the rest when it fails.
class TestMHMapsforge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recordFromAMapFile_data();
    void recordFromAMapFile();
    void versionBelowThreeIsRefusedSilently();
    void headerWithoutOptionalFields();
    void pathIsStoredByNameInsideTheOfflineMapsFolder();
    void cacheFileNamesAreNewAndDiffer();
    void newMultiMapRecord();
    void refreshReachesTheRecordOnItsThreadAndKeepsEdits();
    void refreshOfAMissingFileChangesNothing();
    void damagedFilesGiveNullOrARecord();

private:
    // Writes the map into the temporary folder and returns its full path, or an empty string when
    // writing fails.
    QString write(const QString &name, const MapFixture::MapDescription &map);

    // Lies outside the offline maps folder, which is why records made from its files are expected
    // to keep the full path.
    QTemporaryDir m_dir;
    DataFolders m_folders;
};

void TestMHMapsforge::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folders = GlobalSettings::getInstance()->dataFolders();
}

QString TestMHMapsforge::write(const QString &name, const MapFixture::MapDescription &map)
{
    const QString path = m_dir.filePath(name);
    return MapFixture::writeFile(map, path) ? path : QString();
}

void TestMHMapsforge::recordFromAMapFile_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");
    QTest::newRow("version 4") << 4 << "alps.map" << "alps";
    // The name ends at the first dot.
    QTest::newRow("version 3") << 3 << "alps.east.map" << "alps";
}

void TestMHMapsforge::recordFromAMapFile()
{
    QFETCH(int, version);
    QFETCH(QString, fileName);
    QFETCH(QString, name);
    MapFixture::MapDescription description = fullHeader();
    description.fileVersion = version;
    const QString path = write(fileName, description);
    QVERIFY(!path.isEmpty());

    // The new record has no parent, so the caller owns it and must delete it.
    std::unique_ptr<MapFileObject> map(MHMapsforge::createMapFileObject(path, m_folders));
    QVERIFY(map);
    QVERIFY(!map->parent());
    QCOMPARE(map->mapType(), MapFileObject::MapType_Mapsforge);
    QCOMPARE(map->dbRowId(), -1);
    QCOMPARE(map->name(), name);
    QCOMPARE(map->mapFilePath(), path);
    QCOMPARE(map->filesize(), QFileInfo(path).size());
    QCOMPARE(map->timeModified(), description.mapDate);
    // QGeoRectangle takes the top left corner, then the bottom right: highest latitude with lowest
    // longitude (47.75, 10.25), then lowest latitude with highest longitude (46.5, 12.5).
    QCOMPARE(map->boundingBox(), QGeoRectangle(QGeoCoordinate(47.75, 10.25), QGeoCoordinate(46.5, 12.5)));
    QCOMPARE(map->comments(), QStringLiteral("Alps, east"));
    QCOMPARE(map->defaultLatitude(), 47.1);
    QCOMPARE(map->defaultLongitude(), 11.4);
    QCOMPARE(map->defaultZoom(), 9);
    QCOMPARE(map->minZoom(), 5);
    // The file's highest zoom level, not the blank record's 22.
    QCOMPARE(map->maxZoom(), 17);
    QCOMPARE(map->languages(), QStringLiteral("de,en,it"));
    QVERIFY(map->supportsCaching());
    QCOMPARE(map->cacheSize(), 100);
    QVERIFY(map->userAgent().isEmpty());
    QVERIFY(cacheFileName.match(map->cacheDatabaseFile()).hasMatch());
}

void TestMHMapsforge::versionBelowThreeIsRefusedSilently()
{
    MapFixture::MapDescription description = fullHeader();
    // The highest refused version: recordFromAMapFile() shows that 3 is accepted.
    description.fileVersion = 2;
    const QString path = write(QStringLiteral("old.map"), description);
    MessageLog log;
    QVERIFY(!MHMapsforge::createMapFileObject(path, m_folders));
    // Only the open error must be absent. Other messages are allowed and are printed if the check
    // fails.
    QVERIFY2(log.messages.filter(QStringLiteral("Error opening file ")).isEmpty(), qPrintable(log.messages.join('\n')));
}

void TestMHMapsforge::headerWithoutOptionalFields()
{
    MapFixture::MapDescription description = fullHeader();
    description.hasStartPosition = false;
    // -1 stands for a header without a start zoom level; the record then reports 0.
    description.startZoomLevel = -1;
    description.comment = QString();
    description.languagesPreference = QString();
    std::unique_ptr<MapFileObject> map(MHMapsforge::createMapFileObject(write(QStringLiteral("bare.map"), description),
                                                                        m_folders));
    QVERIFY(map);
    // -1000 is no possible latitude or longitude, so a missing start position cannot be mistaken
    // for a real one, as 0 could.
    QCOMPARE(map->defaultLatitude(), -1000.0);
    QCOMPARE(map->defaultLongitude(), -1000.0);
    QCOMPARE(map->defaultZoom(), 0);
    QVERIFY(map->comments().isEmpty());
    QVERIFY(map->languages().isEmpty());

    // Unlike a version that is too old, a file that cannot be opened is reported. The list must
    // hold exactly this text as one whole message.
    MessageLog log;
    QVERIFY(!MHMapsforge::createMapFileObject(m_dir.filePath(QStringLiteral("none.map")), m_folders));
    QVERIFY(log.messages.contains(QStringLiteral("Error opening file ") + m_dir.filePath(QStringLiteral("none.map"))));
}

void TestMHMapsforge::pathIsStoredByNameInsideTheOfflineMapsFolder()
{
    const QString inside = QDir(m_folders.folder(DataFolders::OfflineMaps)).filePath(QStringLiteral("inside.map"));
    QVERIFY(MapFixture::writeFile(fullHeader(), inside));
    std::unique_ptr<MapFileObject> map(MHMapsforge::createMapFileObject(inside, m_folders));
    QVERIFY(map);
    QCOMPARE(map->mapFilePath(), QStringLiteral("inside.map"));
    // This file is in the settings' own folder, which the temporary folder's clean-up does not
    // reach.
    QFile::remove(inside);
}

void TestMHMapsforge::cacheFileNamesAreNewAndDiffer()
{
    // Two records made at once never share a cache file, and naming one creates nothing.
    const QStringList before = QDir(m_folders.folder(DataFolders::DatabaseCache)).entryList(QDir::Files);
    // Both calls get the same arguments, so the difference between the names must come from
    // elsewhere.
    std::unique_ptr<MapFileObject> first(
        MHMapsforge::createNewEmptyMapsforgeFileObject(-1, m_folders, MapFileObject::MapType_Mapsforge));
    std::unique_ptr<MapFileObject> second(
        MHMapsforge::createNewEmptyMapsforgeFileObject(-1, m_folders, MapFileObject::MapType_Mapsforge));
    QVERIFY(cacheFileName.match(first->cacheDatabaseFile()).hasMatch());
    QVERIFY(cacheFileName.match(second->cacheDatabaseFile()).hasMatch());
    QVERIFY(first->cacheDatabaseFile() != second->cacheDatabaseFile());
    QCOMPARE(QDir(m_folders.folder(DataFolders::DatabaseCache)).entryList(QDir::Files), before);
}

void TestMHMapsforge::newMultiMapRecord()
{
    // Taken before the record is made, so that its time stamp can be equal or later but not
    // earlier.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    std::unique_ptr<MapFileObject> map(
        MHMapsforge::createNewEmptyMapsforgeFileObject(42, m_folders, MapFileObject::MapType_MapsforgeMultimap));
    QCOMPARE(map->dbRowId(), 42);
    QCOMPARE(map->mapType(), MapFileObject::MapType_MapsforgeMultimap);
    QCOMPARE(map->name(), QStringLiteral("Mapsforge multi map"));
    // A blank record starts with the wide range 1 to 22, as there is no file to read the levels
    // from.
    QCOMPARE(map->maxZoom(), 22);
    QCOMPARE(map->minZoom(), 1);
    QCOMPARE(map->cacheSize(), 100);
    QVERIFY(map->supportsCaching());
    QVERIFY(map->timeModified() >= before);
    QCOMPARE(map->boundingBox(), QGeoRectangle(QGeoCoordinate(85, -180), QGeoCoordinate(-85, 180)));
    QCOMPARE(map->mapProjection(), MapFileObject::EPSG_4326);
    QVERIFY(map->mapFilePath().isEmpty());
}

void TestMHMapsforge::refreshReachesTheRecordOnItsThreadAndKeepsEdits()
{
    const QString path = write(QStringLiteral("growing.map"), fullHeader());
    std::unique_ptr<MapFileObject> map(MHMapsforge::createMapFileObject(path, m_folders));
    QVERIFY(map);
    // These three values differ from what the file gives, so a refresh that overwrote them would
    // show. The newer file also carries another comment for this reason.
    map->set_name(QStringLiteral("My Alps"));
    map->set_comments(QStringLiteral("my notes"));
    map->set_cacheSize(250);

    // A newer edition of the file: more data, another date and zoom range.
    MapFixture::MapDescription newer = fullHeader();
    newer.mapDate = 1700000000000;
    newer.subFiles = {MapFixture::subFile(7, 3, 11), MapFixture::subFile(14, 12, 19)};
    newer.comment = QStringLiteral("new comment");
    // The extra points make the file larger, so the wait for the new size below cannot succeed
    // before the refresh has arrived. They run from 46.6, 10.3 to 47.09, 10.79 and stay inside the
    // map's box.
    for (int index = 0; index < 50; ++index)
        newer.pois.append({{46.6 + index * 0.01, 10.3 + index * 0.01}, 5, {QStringLiteral("amenity=cafe")}, {}, {}});
    QVERIFY(MapFixture::writeFile(newer, path));

    QThread *recordThread = map->thread();
    QList<QThread *> signalThreads;
    // A direct connection runs the lambda in the thread that emits the signal, so it records where
    // the record was changed. A queued one would report the test's thread in any case.
    connect(map.get(), &MapFileObject::filesizeChanged, this, [&signalThreads] {
        signalThreads << QThread::currentThread();
    }, Qt::DirectConnection);
    const QPointer<MapFileObject> weak(map.get());
    // Waiting for the future runs no event loop. Whatever the refresh queued for the record
    // arrives only while QTRY_COMPARE processes events.
    QtConcurrent::run([weak, path] { MHMapsforge::refreshMap(weak, path); }).waitForFinished();
    QTRY_COMPARE(map->filesize(), QFileInfo(path).size());
    // One entry means the size changed once, and on the record's own thread. Only the size is
    // waited for, so the plain checks that follow need the other fields to be set by then too.
    QCOMPARE(signalThreads, QList<QThread *>({recordThread}));
    QCOMPARE(map->timeModified(), newer.mapDate);
    QCOMPARE(map->minZoom(), 3);
    QCOMPARE(map->maxZoom(), 19);
    QCOMPARE(map->name(), QStringLiteral("My Alps"));
    QCOMPARE(map->comments(), QStringLiteral("my notes"));
    QCOMPARE(map->mapFilePath(), path);
    QCOMPARE(map->cacheSize(), 250);

    // A record deleted while its refresh runs is left alone.
    QtConcurrent::run([weak, path] { MHMapsforge::refreshMap(weak, path); }).waitForFinished();
    // No events were processed since the refresh ended, so anything it queued is still undelivered
    // when the record goes.
    map.reset();
    // Time for anything queued to the deleted record, which must touch nothing.
    QTest::qWait(10);
}

void TestMHMapsforge::refreshOfAMissingFileChangesNothing()
{
    const QString path = write(QStringLiteral("vanishing.map"), fullHeader());
    std::unique_ptr<MapFileObject> map(MHMapsforge::createMapFileObject(path, m_folders));
    QVERIFY(map);
    QVERIFY(QFile::remove(path));
    // A copy of the values before the refresh, for the comparison at the end.
    const std::unique_ptr<MapFileObject> before(map->clone(true));
    QSignalSpy changes(map.get(), &MapFileObject::filesizeChanged);
    MHMapsforge::refreshMap(map.get(), path);
    // Time for a change that must not come.
    QTest::qWait(10);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(map->filesize(), before->filesize());
    QCOMPARE(map->boundingBox(), before->boundingBox());
    QCOMPARE(map->maxZoom(), before->maxZoom());
}

void TestMHMapsforge::damagedFilesGiveNullOrARecord()
{
    const QString city = m_dir.filePath(QStringLiteral("city.map"));
    QVERIFY(TileFileFixtures::writeCity(city));
    QFile file(city);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each damaged copy overwrites the same file. Either result is accepted, null or a Mapsforge
    // record; the point is that reading ends without a crash.
    for (const auto &copy : TileFileFixtures::damagedCopies(file.readAll())) {
        const QString path = m_dir.filePath(QStringLiteral("damaged.map"));
        QVERIFY(TileFileFixtures::writeBytes(path, copy.second));
        // Nothing checks this log; it keeps the messages about damaged files out of the output.
        // Declared before the record, it also outlives it.
        MessageLog log;
        std::unique_ptr<MapFileObject> map(MHMapsforge::createMapFileObject(path, m_folders));
        if (map)
            QCOMPARE(map->mapType(), MapFileObject::MapType_Mapsforge);
    }
}

// The records and queued calls need an event loop but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestMHMapsforge)
#include "tst_mhmapsforge.moc"
