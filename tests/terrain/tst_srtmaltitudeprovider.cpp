// The SRTM elevation provider on height files written by the test: tile
// names, the lookup at and between grid points (held against GDAL), void
// samples and wrong-sized files, and the download of missing files from the
// loopback server, also by several providers of one folder.

#include "AltitudeAnswers.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "FifoFile.h"
#include "HeightFiles.h"
#include "LoopbackHttpServer.h"
#include "ThreadSafeMessages.h"

#include <HillshadeSRTMProvider.h>
#include <SRTMAltitudeProvider.h>
#include <WholeFile.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGeoCircle>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

using Response = LoopbackHttpServer::Response;

/// The base height of the plane written for a tile, distinct per tile.
int baseOf(const QString &tileName)
{
    // qHash is unsigned, so the remainder runs from 0 to 999 and the base from 500 to 1499. Called
    // without a seed, it gives one name the same number throughout the run, so a tile written
    // early and a height expected later agree.
    return 500 + int(qHash(tileName) % 1000);
}

/// The height the plane of its tile has at @p point.
double expectedHeight(const QGeoCoordinate &point)
{
    // The fractions come from SRTMTile::cornerDegree and the base from getFilename, so both must
    // mean the same tile. For -0.25 in S01E010 the corner is -1 and fy is 0.75. For -0.0014 in a
    // W001 tile fx is 0.9986.
    const double fy = point.latitude() - SRTMTile::cornerDegree(point.latitude());
    const double fx = point.longitude() - SRTMTile::cornerDegree(point.longitude());
    return HeightFiles::planeHeight(baseOf(SRTMAltitudeProvider::getFilename(point)), fy, fx);
}

// Both the tiles written straight into the folder and the archives served for download are made
// from these bytes, so expectedHeight holds for a point whichever way its tile arrived.
QByteArray planeFile(const QString &tileName)
{
    return HeightFiles::grid(HeightFiles::plane(baseOf(tileName)));
}

// Compared word for word with the error in an answer, so a change of the provider's wording has to
// be made here too.
const QString MissingDataError = QStringLiteral(
    "Missing SRTM data. Please download the missing files or enable the automatic download option in the settings.");

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Tests that need a provider build it on the
// current folder, attach AltitudeAnswers before they ask for anything, and then wait for the end
// of the request. Providers are locals, so they are gone before cleanup() deletes the folder under
// them.
class TestSRTMAltitudeProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void identity();
    void tileNames_data();
    void tileNames();
    void fileSize();
    void boundingBoxPoints_data();
    void boundingBoxPoints();
    void options();
    void heights_data();
    void heights();
    void heightsAgreeWithGdal();
    void voidSamples_data();
    void voidSamples();
    void wrongSizedFileIsUnreadable();
    void fifoIsNoHeightFile();
    void missingFileWithoutDownload();
    void missingFileIgnored();
    void downloadsMissingFilesNewestFirst();
    void notFoundGivesNoHeight();
    void failedDownloadIsNeitherOpenedNorKept_data();
    void failedDownloadIsNeitherOpenedNorKept();
    void cancelRemovesPartialArchive();
    void aFileNamedLikeAnArchiveStays();
    void providersOfOneFolderFetchEachFileOnce();
    void providerGoingDuringADownloadLeavesNoArchive();
    void downloadRegion_data();
    void downloadRegion();
    void downloadRegionNeedsRectangle_data();
    void downloadRegionNeedsRectangle();
    void deleteDownloadedData();
    void overlappingRequestsKeepTheirPoints();
    void hillshadeLookup();
    void hillshadeCheckComputesNothing();
    void automaticDownloadTurnedOnLater();

private:
    // Valid only between init() and cleanup(), because the pointer is null outside a running test.
    QString folder() const { return m_folder->path(); }
    // When QVERIFY fails it returns from this helper alone, and the test would run on without its
    // tile. The tests therefore call it through CHECKED.
    void writeTile(const QString &name) { QVERIFY(HeightFiles::writeFile(heightPath(name), planeFile(name))); }
    QString heightPath(const QString &name) const { return folder() + QLatin1Char('/') + name + ".hgt"; }
    /// Serves the archives of @p names under "/hgt/", every other name with 404.
    void serveArchives(const QStringList &names, int chunkDelayMs = 0);
    // The archive names the server was asked for since the last clearRequests(), in order of
    // arrival and with repeats kept, so that a file fetched twice shows as two entries.
    QStringList requestedArchives() const;
    /// The hidden temporaries in the folder (WholeFile): the archives being downloaded.
    QStringList temporaries() const
    {
        // The temporaries are hidden files, which a listing with QDir::Files alone would leave
        // out. WholeFile's own test of the name then separates them from other files in the
        // folder.
        QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const QString &name) { return !WholeFile::isTemporaryName(name); }),
                    names.end());
        return names;
    }
    /// Whether an archive is being downloaded: a temporary in the folder holds bytes.
    bool archiveArriving() const
    {
        const QStringList names = temporaries();
        // A size above zero is asked for because a temporary may exist before its first byte. If
        // the file vanishes between the listing and this check, QFileInfo reports size 0 and it
        // does not count.
        return std::any_of(names.cbegin(), names.cend(),
                           [this](const QString &name) { return QFileInfo(folder() + '/' + name).size() > 0; });
    }

    // One server serves the whole run. Its routes and its request log are shared state, which
    // init() clears so that a test counts only its own requests.
    LoopbackHttpServer m_server;
    // Made anew by init() for each test and each data row, so no height file or archive carries
    // over from one row to the next.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSRTMAltitudeProvider::initTestCase()
{
    QVERIFY(m_server.start());
    // Set once, before the first provider exists, so that the downloads go to the loopback server.
    // Since the address is not written again, a restarted server has to come back on the same
    // port.
    qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
}

void TestSRTMAltitudeProvider::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_server.clearRoutes();
    m_server.clearRequests();
}

void TestSRTMAltitudeProvider::cleanup()
{
    // Deletes the folder with its contents right after the test, instead of leaving that to the
    // next init().
    m_folder.reset();
}

void TestSRTMAltitudeProvider::serveArchives(const QStringList &names, int chunkDelayMs)
{
    QHash<QString, QByteArray> archives;
    // The key is the full request path, for example "/hgt/N47E011.hgt.zip", and the archive holds
    // a single entry, "N47E011.hgt". An empty list of names is allowed and makes each request
    // under "/hgt/" end in 404.
    for (const QString &name : names)
        archives.insert(QStringLiteral("/hgt/") + name + ".hgt.zip", HeightFiles::zipped(name + ".hgt", planeFile(name)));
    // The handler runs after this function has returned, so it keeps its own copies of the
    // archives and the delay. Calling serveArchives() again during a test replaces what was served
    // before, which some tests use to go from a slow route to a fast one.
    m_server.route(QStringLiteral("/hgt/"), [archives, chunkDelayMs](const LoopbackHttpServer::Request &request) {
        if (!archives.contains(request.path))
            return Response::withBody("text/plain", "not here", 404);
        Response response = Response::withBody("application/zip", archives.value(request.path));
        // Small delayed chunks stretch the transfer, so that a test can act while the archive is
        // only partly there. With a delay of 200 ms, 4096 bytes take eight chunks and well over a
        // second.
        if (chunkDelayMs > 0) {
            response.chunkSize = 512;
            response.chunkDelayMs = chunkDelayMs;
        }
        return response;
    });
}

QStringList TestSRTMAltitudeProvider::requestedArchives() const
{
    QStringList paths;
    for (const LoopbackHttpServer::Request &request : m_server.requests(QStringLiteral("/hgt/")))
        paths.append(request.path.mid(5));
    return paths;
}

void TestSRTMAltitudeProvider::identity()
{
    SRTMAltitudeProvider provider(folder());
    QCOMPARE(provider.hash(), 1829267186u);
    QCOMPARE(provider.getProviderName(), QStringLiteral("SRTM offline"));
    QVERIFY(!provider.requiresOnlineAccess());
    QVERIFY(provider.hasOptions());
    QCOMPARE(provider.getQmlOptionsPageUrl(), QStringLiteral("qrc:/qml/SRTMAltitudeProviderOptions.qml"));
    QCOMPARE(provider.getSRTMFilesPath(), folder());
    // The defaults matter to the tests below: a provider fetches missing files unless told
    // otherwise, and does not ignore missing ones.
    QVERIFY(provider.automaticDownloadData());
    QVERIFY(!provider.ignoreMissingData());
    // Cancelling while nothing runs is harmless, and the next request is answered.
    provider.cancelRequest();
    CHECKED(writeTile(QStringLiteral("N47E011")));
    AltitudeAnswers answers(&provider);
    provider.getAltitude(QGeoCoordinate(47.5, 11.5));
    QVERIFY(answers.waitForEnd());
    // If the idle cancelRequest() left a mark behind, this request would end as cancelled instead
    // of being answered.
    QCOMPARE(answers.cancels(), 0);
    QCOMPARE(answers.answers.size(), 1);
    QCOMPARE(answers.answers.first().heights.size(), 1);
    QCOMPARE(answers.answers.first().coordinates, QList<QGeoCoordinate>{QGeoCoordinate(47.5, 11.5)});
}

void TestSRTMAltitudeProvider::tileNames_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("name");
    QTest::newRow("north east") << 48.2 << 11.6 << "N48E011";
    QTest::newRow("south east") << -33.9 << 18.4 << "S34E018";
    // The name comes from the south-west corner, so the degrees go down and not toward zero: -0.3
    // gives S01 and -0.2 gives W001. Cutting off the fraction would give N00E000.
    QTest::newRow("just south west of zero") << -0.3 << -0.2 << "S01W001";
    // A plain floor of -1.0 would give S01. The point is instead counted to the tile south of it,
    // S02, whose northern edge it lies on. Zero is not treated this way and stays in N00E000.
    QTest::newRow("negative whole degree") << -1.0 << 10.0 << "S02E010";
    QTest::newRow("zero") << 0.0 << 0.0 << "N00E000";
    // The westernmost name: -179.5 goes down to -180.
    QTest::newRow("west of the date line") << 5.5 << -179.5 << "N05W180";
}

void TestSRTMAltitudeProvider::tileNames()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, name);
    QCOMPARE(SRTMAltitudeProvider::getFilename(latitude, longitude), name);
    // The overload for a coordinate must agree with the one for two numbers, because
    // expectedHeight() uses the former.
    QCOMPARE(SRTMAltitudeProvider::getFilename(QGeoCoordinate(latitude, longitude)), name);
}

void TestSRTMAltitudeProvider::fileSize()
{
    // A tile has 1201 rows of 1201 samples with two bytes each: 1201 * 1201 * 2 = 2884802. One
    // byte less is refused, and so is 25934402, which is 3601 * 3601 * 2, the size of a tile with
    // one-second spacing.
    QVERIFY(SRTMAltitudeProvider::isFileSizeValid(2884802));
    QVERIFY(!SRTMAltitudeProvider::isFileSizeValid(2884801));
    QVERIFY(!SRTMAltitudeProvider::isFileSizeValid(25934402));
    // Ties the files the tests write to the size the provider accepts. If they differed, the
    // height tests would fail as unreadable files and not for a fault in the lookup.
    QCOMPARE(planeFile(QStringLiteral("N47E011")).size(), 2884802);
}

void TestSRTMAltitudeProvider::boundingBoxPoints_data()
{
    QTest::addColumn<QGeoRectangle>("rect");
    QTest::addColumn<QList<QGeoCoordinate>>("points");
    // Latitudes 46.1 to 47.9 are cut to 46 and 47, longitudes 10.2 to 11.8 to 10 and 11. The order
    // of the result is part of the check: south to north, and west to east within a latitude.
    QTest::newRow("four tiles") << QGeoRectangle(QGeoCoordinate(47.9, 10.2), QGeoCoordinate(46.1, 11.8))
                                << QList<QGeoCoordinate>{{46, 10}, {46, 11}, {47, 10}, {47, 11}};
    QTest::newRow("inside one tile") << QGeoRectangle(QGeoCoordinate(47.9, 11.2), QGeoCoordinate(47.1, 11.8))
                                     << QList<QGeoCoordinate>{{47, 11}};
    // Here -0.5 is cut to 0, so the list starts at latitude 0 and has no entry for the row south
    // of the equator. The tile names go down instead, which is why these points must not be taken
    // for tile corners there.
    QTest::newRow("over the equator, truncated toward zero")
        << QGeoRectangle(QGeoCoordinate(1.5, 3.5), QGeoCoordinate(-0.5, 3.7))
        << QList<QGeoCoordinate>{{0, 3}, {1, 3}};
    // The western edge, 179, is greater than the eastern edge, -179, so there is no longitude to
    // step through and the list stays empty.
    QTest::newRow("over the date line") << QGeoRectangle(QGeoCoordinate(1.5, 179.5), QGeoCoordinate(0.5, -179.5))
                                        << QList<QGeoCoordinate>{};
}

void TestSRTMAltitudeProvider::boundingBoxPoints()
{
    QFETCH(QGeoRectangle, rect);
    QFETCH(QList<QGeoCoordinate>, points);
    QCOMPARE(SRTMAltitudeProvider::getCoordinatesForBoundingBox(rect), points);
}

void TestSRTMAltitudeProvider::options()
{
    SRTMAltitudeProvider provider(folder());
    // The setters return whether the value changed: the first call turns the default true into
    // false, and the second finds false already there.
    QVERIFY(provider.set_automaticDownloadData(false));
    QVERIFY(!provider.set_automaticDownloadData(false));
    QVERIFY(provider.set_ignoreMissingData(true));
    const QHash<QString, QString> options = provider.getOptions();
    // The options travel as text, so the flags have to come out as the words "false" and "true"
    // for setOptions() to read them back below.
    QCOMPARE(options, (QHash<QString, QString>{{"srtm_automatic_download", "false"}, {"srtm_ignore_missing", "true"}}));

    SRTMAltitudeProvider restored(folder());
    QSignalSpy automaticChanged(&restored, &SRTMAltitudeProvider::automaticDownloadDataChanged);
    QSignalSpy ignoreChanged(&restored, &SRTMAltitudeProvider::ignoreMissingDataChanged);
    restored.setOptions(options);
    QVERIFY(!restored.automaticDownloadData());
    QVERIFY(restored.ignoreMissingData());
    // setOptions() takes over stored values silently: both flags differ from their defaults now,
    // yet neither change signal has been sent.
    QCOMPARE(automaticChanged.count(), 0);
    QCOMPARE(ignoreChanged.count(), 0);
    // An empty or foreign set changes nothing.
    restored.setOptions({});
    restored.setOptions({{"APIKey", "x"}});
    QCOMPARE(restored.getOptions(), options);

    // The flag is false after the restored options, so this is a real change, and unlike
    // setOptions() this setter announces it.
    restored.setAutomaticDownload(true);
    QVERIFY(restored.automaticDownloadData());
    QCOMPARE(automaticChanged.count(), 1);
}

void TestSRTMAltitudeProvider::heights_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QGeoCoordinate>("point");
    QTest::newRow("grid point, byte 1442400") << "N47E011" << QGeoCoordinate(47.5, 11.5);
    // The point lies on no row or column of samples, so the height has to be interpolated from the
    // four samples around it.
    QTest::newRow("between grid points") << "N47E011" << QGeoCoordinate(47.123456, 11.654321);
    QTest::newRow("south-west corner") << "N47E011" << QGeoCoordinate(47.0, 11.0);
    // Within the last cell of the tile. The lookup must use the last row and column here without
    // reading past them or going to the neighbouring tile.
    QTest::newRow("near the north-east corner") << "N47E011" << QGeoCoordinate(47.99999, 11.99999);
    QTest::newRow("south of the equator") << "S01E010" << QGeoCoordinate(-0.25, 10.5);
    // The point belongs to S02E010 with a latitude fraction of 1, so it sits on the tile's first
    // row and there is no row further north to interpolate with.
    QTest::newRow("negative whole degree: northern edge") << "S02E010" << QGeoCoordinate(-1.0, 10.0);
    QTest::newRow("south, three quarters") << "S02E010" << QGeoCoordinate(-1.25, 10.5);
    QTest::newRow("west of Greenwich") << "N51W001" << QGeoCoordinate(51.4778, -0.0014);
}

void TestSRTMAltitudeProvider::heights()
{
    QFETCH(QString, tile);
    QFETCH(QGeoCoordinate, point);
    // Checks the row of test data itself: with a wrong tile name the file written below would not
    // be the one the provider looks for, and the test would turn into one of a missing file.
    QCOMPARE(SRTMAltitudeProvider::getFilename(point), tile);
    CHECKED(writeTile(tile));
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    provider.getAltitude(point);
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.answers.size(), 1);
    const AltitudeAnswers::Answer answer = answers.answers.first();
    QCOMPARE(answer.error, QString());
    QCOMPARE(answer.coordinates, QList<QGeoCoordinate>{point});
    QCOMPARE(answer.heights.size(), 1);
    // The file holds a plane, and interpolating between the samples of a plane gives the plane
    // again. The small tolerance leaves room for rounding and for the float result.
    QVERIFY2(std::abs(answer.heights.first() - expectedHeight(point)) < 0.05,
             qPrintable(QStringLiteral("%1 instead of %2").arg(answer.heights.first()).arg(expectedHeight(point))));
    // The file is there, so no download message may come before the calculation, and the request
    // ends with exactly one answer.
    QCOMPARE(answers.events, (QStringList{"Calculating altitude data...", "answer"}));
}

void TestSRTMAltitudeProvider::heightsAgreeWithGdal()
{
    const QString gdal = QStandardPaths::findExecutable(QStringLiteral("gdallocationinfo"));
    if (gdal.isEmpty())
        QSKIP("gdallocationinfo is not installed (scripts/install-deps.sh installs it)");
    // A rough terrain, so that a neighbouring sample would show.
    const auto rough = [](int row, int column) { return qint16((row * 37 + column * 101) % 4000 - 300); };
    QVERIFY(HeightFiles::writeFile(heightPath(QStringLiteral("N47E011")), HeightFiles::grid(rough)));
    // Row 0 and column 1200 belong to the neighbouring tiles' names.
    const QList<QPair<int, int>> samples = {{600, 600}, {1, 1}, {1200, 1199}, {300, 900}, {1, 1199}, {1199, 1},
                                            {150, 75}, {999, 444}};
    QList<QGeoCoordinate> points;
    for (const auto &[row, column] : samples)
        points.append(QGeoCoordinate(48.0 - row / 1200.0, 11.0 + column / 1200.0));

    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    provider.getAltitude(points);
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.answers.size(), 1);
    const QVector<float> heights = answers.answers.first().heights;
    QCOMPARE(heights.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        QProcess process;
        // With -wgs84 the tool takes longitude before latitude, the reverse of QGeoCoordinate. Ten
        // decimals keep the point on its sample, as the step between samples is about 0.00083
        // degrees.
        process.start(gdal, {QStringLiteral("-valonly"), QStringLiteral("-wgs84"), heightPath(QStringLiteral("N47E011")),
                             QString::number(points[i].longitude(), 'f', 10),
                             QString::number(points[i].latitude(), 'f', 10)});
        QVERIFY(process.waitForFinished(BusyMachine::TimeoutMs));
        const QString output = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
        bool ok = false;
        const int gdalValue = output.toInt(&ok);
        QVERIFY2(ok, qPrintable(output + QString::fromLatin1(process.readAllStandardError())));
        // GDAL is first held against the formula. This shows that the file and the coordinates are
        // as meant, so a failure of the next check points at the provider.
        QCOMPARE(gdalValue, int(rough(samples[i].first, samples[i].second)));
        // Half a metre is far below the 37 or 101 between most neighbours, so a lookup shifted by
        // one row or column fails here.
        QVERIFY2(std::abs(heights[i] - gdalValue) < 0.5,
                 qPrintable(QStringLiteral("sample %1: %2 against GDAL's %3").arg(i).arg(heights[i]).arg(gdalValue)));
    }
}

void TestSRTMAltitudeProvider::voidSamples_data()
{
    // The cell of (47.5 + 1.5″, 11.5 + 1.5″) in N47E011 with its four
    // samples south-west, north, east and north-east; both fractions are 1/2.
    QTest::addColumn<QVector<int>>("corners");
    QTest::addColumn<float>("height");
    QTest::addColumn<float>("hillshadeHeight");
    QTest::addColumn<int>("voidWarnings");
    // With both fractions at one half the four samples weigh the same: (100 + 200 + 300 + 400) / 4
    // = 250.
    QTest::newRow("no void") << QVector<int>{100, 200, 300, 400} << 250.0f << 250.0f << 0;
    // A void sample is replaced by the highest of the valid ones, here 200: (200 + 100 + 200 +
    // 200) / 4 = 175. Each void sample gives one warning.
    QTest::newRow("two void take the highest") << QVector<int>{-32768, 100, 200, -32768} << 175.0f << 175.0f << 2;
    QTest::newRow("one void") << QVector<int>{100, -32768, 100, 100} << 100.0f << 100.0f << 1;
    // With no valid sample to fall back on there is no height. The two lookups mark this
    // differently: the provider answers -20000 and the hillshade lookup -1000.
    QTest::newRow("all void") << QVector<int>{-32768, -32768, -32768, -32768} << -20000.0f << -1000.0f << 4;
}

void TestSRTMAltitudeProvider::voidSamples()
{
    QFETCH(QVector<int>, corners);
    QFETCH(float, height);
    QFETCH(float, hillshadeHeight);
    QFETCH(int, voidWarnings);
    // Row 0 is the northern edge, so the northern samples are in row 599, one less than the
    // southern ones. The other samples are 0, which would pull the result away if the lookup left
    // the cell.
    const auto formula = [corners](int row, int column) -> qint16 {
        if (row == 600 && column == 600)
            return qint16(corners[0]);
        if (row == 599 && column == 600)
            return qint16(corners[1]);
        if (row == 600 && column == 601)
            return qint16(corners[2]);
        if (row == 599 && column == 601)
            return qint16(corners[3]);
        return 0;
    };
    const QByteArray bytes = HeightFiles::grid(formula);
    QVERIFY(HeightFiles::writeFile(heightPath(QStringLiteral("N47E011")), bytes));
    // The samples are three seconds apart (3600 / 1200), so 1.5 seconds is the middle of the cell.
    const QGeoCoordinate point(47.5 + 1.5 / 3600, 11.5 + 1.5 / 3600);

    ThreadSafeMessages messages;
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    provider.getAltitude(point);
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.answers.size(), 1);
    QCOMPARE(answers.answers.first().heights.size(), 1);
    QCOMPARE(answers.answers.first().heights.first(), height);
    // Counted before the direct hillshade call below, so that whatever that call logs cannot enter
    // the count.
    QCOMPARE(messages.count(QStringLiteral("ERROR: Void pixel found on xy(")), voidWarnings);
    if (voidWarnings == 2) {
        // The message gives the column and then a row counted from the south. The south-west
        // sample in row 600 is (600,600), and the north-east one in row 599 and column 601 is
        // (601,601), since 1200 - 599 = 601.
        QVERIFY(messages.all().contains(QStringLiteral("ERROR: Void pixel found on xy(600,600).")));
        QVERIFY(messages.all().contains(QStringLiteral("ERROR: Void pixel found on xy(601,601).")));
    }
    QCOMPARE(HillshadeSRTMProvider::getHeightForCoordinate(point.latitude(), point.longitude(), bytes),
             hillshadeHeight);
}

void TestSRTMAltitudeProvider::wrongSizedFileIsUnreadable()
{
    CHECKED(writeTile(QStringLiteral("N46E011")));
    QByteArray shortFile = planeFile(QStringLiteral("N47E011"));
    // One byte short, 2884801 instead of 2884802: the file exists, but its size is not valid.
    shortFile.chop(1);
    QVERIFY(HeightFiles::writeFile(heightPath(QStringLiteral("N47E011")), shortFile));
    ThreadSafeMessages messages;
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    // The good tile stands between two points of the bad one, so the failure must neither end the
    // request nor shift the heights that follow.
    const QList<QGeoCoordinate> points{{47.5, 11.5}, {46.5, 11.5}, {47.6, 11.6}};
    provider.getAltitude(points);
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.answers.size(), 1);
    const QVector<float> heights = answers.answers.first().heights;
    QCOMPARE(heights.size(), 3);
    // -20000 takes the place of a height that could not be read, which keeps the heights aligned
    // with the coordinates.
    QCOMPARE(heights[0], -20000.0f);
    QCOMPARE(heights[1], float(expectedHeight(points[1])));
    QCOMPARE(heights[2], -20000.0f);
    QVERIFY(messages.count(QStringLiteral("Error opening file ") + heightPath(QStringLiteral("N47E011"))) >= 1);
    // A file that exists with the wrong size is not counted as missing: downloads are on by
    // default here, and still nothing is requested.
    QCOMPARE(m_server.requests().size(), 0);
}

void TestSRTMAltitudeProvider::fifoIsNoHeightFile()
{
    CHECKED(writeTile(QStringLiteral("N46E011")));
    // Opening a FIFO for reading blocks until something opens it for writing. A provider that
    // simply opened the path would hang on it.
    const FifoFile fifo(heightPath(QStringLiteral("N47E011")));
    QVERIFY(fifo.isValid());
    ThreadSafeMessages messages;
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    const QList<QGeoCoordinate> points{{47.5, 11.5}, {46.5, 11.5}};
    QElapsedTimer timer;
    timer.start();
    provider.getAltitude(points);
    QVERIFY(answers.waitForEnd());
    // The answer has to come before the FIFO's release time. One that came only because the FIFO
    // was released would be correct in content but late, and fails here.
    QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(answers.answers.size(), 1);
    const QVector<float> heights = answers.answers.first().heights;
    QCOMPARE(heights, (QVector<float>{-20000.0f, float(expectedHeight(points[1]))}));
    QVERIFY(messages.count(QStringLiteral("Error opening file ") + fifo.path()) >= 1);
    QCOMPARE(m_server.requests().size(), 0);
}

void TestSRTMAltitudeProvider::missingFileWithoutDownload()
{
    // The archive is on offer, so a provider that ignored the option would succeed and be noticed
    // by its request.
    serveArchives({QStringLiteral("N47E011")});
    SRTMAltitudeProvider provider(folder());
    provider.set_automaticDownloadData(false);
    AltitudeAnswers answers(&provider);
    provider.getAltitude(QGeoCoordinate(47.5, 11.5));
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.answers.size(), 1);
    QCOMPARE(answers.answers.first().error, MissingDataError);
    // Unlike a point without a height, a missing file fails the whole request here: the error
    // comes with no heights and no coordinates.
    QVERIFY(answers.answers.first().heights.isEmpty());
    QVERIFY(answers.answers.first().coordinates.isEmpty());
    // Time for a download that must not be asked for.
    QTest::qWait(200);
    QCOMPARE(m_server.requests().size(), 0);
}

void TestSRTMAltitudeProvider::missingFileIgnored()
{
    CHECKED(writeTile(QStringLiteral("N46E011")));
    SRTMAltitudeProvider provider(folder());
    provider.set_ignoreMissingData(true);
    AltitudeAnswers answers(&provider);
    // The point without a tile is in the middle, so the third height shows that its place was kept
    // and not closed up.
    const QList<QGeoCoordinate> points{{46.5, 11.5}, {47.5, 11.5}, {46.25, 11.75}};
    provider.getAltitude(points);
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.answers.size(), 1);
    const QVector<float> heights = answers.answers.first().heights;
    QCOMPARE(heights.size(), 3);
    QVERIFY(std::abs(heights[0] - expectedHeight(points[0])) < 0.05);
    QCOMPARE(heights[1], -20000.0f);
    QVERIFY(std::abs(heights[2] - expectedHeight(points[2])) < 0.05);
    QCOMPARE(answers.answers.first().coordinates, points);
    // Automatic download is still on in this provider. Ignoring missing data takes precedence, and
    // nothing is fetched.
    QCOMPARE(m_server.requests().size(), 0);
}

void TestSRTMAltitudeProvider::downloadsMissingFilesNewestFirst()
{
    serveArchives({QStringLiteral("N45E008"), QStringLiteral("N46E008"), QStringLiteral("N47E008")});
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    const QList<QGeoCoordinate> points{{45.5, 8.5}, {46.5, 8.5}, {47.5, 8.5}};
    provider.getAltitude(points);
    QVERIFY(answers.waitForEnd());
    // The points ask for 45, 46 and 47, and the files are fetched from the last one back to the
    // first.
    QCOMPARE(requestedArchives(), (QStringList{"N47E008.hgt.zip", "N46E008.hgt.zip", "N45E008.hgt.zip"}));
    // The number tells how many files are left after the current one: three files count 2, 1, 0.
    // Each archive is extracted before the next download starts, and the heights are calculated
    // once, after the last file.
    QCOMPARE(answers.events, (QStringList{
                                 "Downloading altitude file (remaining files: 2)",
                                 "Extracting downloaded altitude file (remaining files: 2)",
                                 "Downloading altitude file (remaining files: 1)",
                                 "Extracting downloaded altitude file (remaining files: 1)",
                                 "Downloading altitude file (remaining files: 0)",
                                 "Extracting downloaded altitude file (remaining files: 0)",
                                 "Calculating altitude data...",
                                 "answer",
                             }));
    QCOMPARE(answers.answers.size(), 1);
    QCOMPARE(answers.answers.first().coordinates, points);
    for (int i = 0; i < points.size(); ++i)
        QVERIFY(std::abs(answers.answers.first().heights[i] - expectedHeight(points[i])) < 0.05);
    // The archives are gone, the height files are there.
    QCOMPARE(QDir(folder()).entryList({"*.zip"}, QDir::Files), QStringList());
    // Waited for and not checked at once, because a temporary may outlast the answer for a moment.
    QTRY_COMPARE(temporaries(), QStringList());
    QCOMPARE(QDir(folder()).entryList({"*.hgt"}, QDir::Files),
             (QStringList{"N45E008.hgt", "N46E008.hgt", "N47E008.hgt"}));
}

void TestSRTMAltitudeProvider::notFoundGivesNoHeight()
{
    // N46E008 is left out and gets a 404. It is the second file fetched, so the request for
    // N45E008 after it shows that a failure does not stop the rest.
    serveArchives({QStringLiteral("N45E008"), QStringLiteral("N47E008")});
    ThreadSafeMessages messages;
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    const QList<QGeoCoordinate> points{{45.5, 8.5}, {46.5, 8.5}, {47.5, 8.5}};
    provider.getAltitude(points);
    QVERIFY(answers.waitForEnd());
    QCOMPARE(requestedArchives().size(), 3);
    QCOMPARE(answers.answers.size(), 1);
    const QVector<float> heights = answers.answers.first().heights;
    QVERIFY(std::abs(heights[0] - expectedHeight(points[0])) < 0.05);
    QCOMPARE(heights[1], -20000.0f);
    QVERIFY(std::abs(heights[2] - expectedHeight(points[2])) < 0.05);
    // The failure is reported once, and no attempt to extract the missing archive may follow.
    QCOMPARE(messages.count(QStringLiteral("Download problem: ")), 1);
    // The answer says why the middle tile has no height.
    QVERIFY2(answers.answers.first().error.startsWith(QLatin1String("Error while downloading file: '")),
             qPrintable(answers.answers.first().error));
    QCOMPARE(messages.count(QStringLiteral("Error extracting ")), 0);
    QCOMPARE(QDir(folder()).entryList({"*.zip"}, QDir::Files), QStringList());
}

void TestSRTMAltitudeProvider::failedDownloadIsNeitherOpenedNorKept_data()
{
    QTest::addColumn<QString>("failure"); // "refused", "not found" or "cut off"
    QTest::addColumn<QString>("reason"); // a part of the downloader's text

    QTest::newRow("connection refused") << "refused" << "Connection refused";
    QTest::newRow("not found") << "not found" << "Not Found";
    // The server announces the whole archive and closes after a part of it.
    QTest::newRow("answer cut off") << "cut off" << "Error while downloading file: '";
}

void TestSRTMAltitudeProvider::failedDownloadIsNeitherOpenedNorKept()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    const QString name = QStringLiteral("N50E009");
    if (failure == QLatin1String("refused")) {
        // Nothing listens on the server's port for a while.
        m_server.stop();
    } else if (failure == QLatin1String("not found")) {
        serveArchives({});
    } else {
        Response response = Response::withBody("application/zip", HeightFiles::zipped(name + ".hgt", planeFile(name)));
        // The archive has to be longer than 4096 bytes for this to be a cut at all.
        response.cutAfter = 4096;
        m_server.route(QStringLiteral("/hgt/"), response);
    }
    // A failing QVERIFY or QCOMPARE returns early. Without the guard the server would then stay
    // stopped, and later tests would fail with it.
    const auto listening = qScopeGuard([this] {
        if (!m_server.isListening())
            m_server.restart();
    });

    ThreadSafeMessages messages;
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    provider.getAltitude(QGeoCoordinate(50.1, 9.1));
    QVERIFY(answers.waitForEnd(BusyMachine::TimeoutMs));
    QCOMPARE(answers.answers.size(), 1);
    QCOMPARE(answers.answers.first().heights, QVector<float>{-20000.0f});
    const QString error = answers.answers.first().error;
    QVERIFY2(error.startsWith(QLatin1String("Error while downloading file: '")) && error.contains(reason),
             qPrintable(error));
    // What the download left was never taken for an archive, and is gone.
    QCOMPARE(answers.events, (QStringList{"Downloading altitude file (remaining files: 0)",
                                          "Calculating altitude data...", "answer"}));
    QCOMPARE(messages.count(QStringLiteral("Error extracting ")), 0);
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());

    // Once the file can be had, the next request downloads it and no old failure is told.
    QVERIFY(m_server.isListening() || m_server.restart());
    serveArchives({name});
    answers.clear();
    provider.getAltitude(QGeoCoordinate(50.1, 9.1));
    QVERIFY(answers.waitForEnd(BusyMachine::TimeoutMs));
    QCOMPARE(answers.answers.size(), 1);
    QVERIFY(std::abs(answers.answers.first().heights.first() - expectedHeight(QGeoCoordinate(50.1, 9.1))) < 0.05);
    // An error kept from the first request would appear here next to a correct height.
    QCOMPARE(answers.answers.first().error, QString());
}

void TestSRTMAltitudeProvider::cancelRemovesPartialArchive()
{
    // The delay keeps the transfer running long enough for the cancel below to hit it in the
    // middle.
    serveArchives({QStringLiteral("N47E011")}, 200);
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    provider.getAltitude(QGeoCoordinate(47.5, 11.5));
    const QString archive = folder() + "/N47E011.hgt.zip";
    QTRY_VERIFY_WITH_TIMEOUT(archiveArriving(), BusyMachine::TimeoutMs);
    // The archive arrives hidden, under no name of the folder.
    QVERIFY(!QFile::exists(archive));
    provider.cancelRequest();
    // The wait ends on a cancel as well as on an answer, so the two counts below tell which of
    // them it was.
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.cancels(), 1);
    QCOMPARE(answers.answers.size(), 0);
    QTRY_COMPARE(temporaries(), QStringList());
    QVERIFY(!QFile::exists(archive));
    QVERIFY(!QFile::exists(heightPath(QStringLiteral("N47E011"))));

    // The next request starts afresh.
    answers.clear();
    // Drops the cancelled request from the log, so that the list at the end holds only the second
    // download. The new route also answers without the delay.
    m_server.clearRequests();
    serveArchives({QStringLiteral("N47E011")});
    provider.getAltitude(QGeoCoordinate(47.5, 11.5));
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.cancels(), 0);
    QCOMPARE(answers.answers.size(), 1);
    QVERIFY(std::abs(answers.answers.first().heights.first() - expectedHeight(QGeoCoordinate(47.5, 11.5))) < 0.05);
    QCOMPARE(requestedArchives(), QStringList{"N47E011.hgt.zip"});
}

void TestSRTMAltitudeProvider::aFileNamedLikeAnArchiveStays()
{
    // A file of the user's under the name of the archive: never written, never removed.
    const QByteArray users = "PK the user's own";
    QVERIFY(HeightFiles::writeFile(folder() + "/N47E011.hgt.zip", users));
    serveArchives({QStringLiteral("N47E011")});
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    provider.getAltitude(QGeoCoordinate(47.25, 11.75));
    QVERIFY(answers.waitForEnd());
    // The archive is fetched although a file of that name is already there: such a file is not
    // taken as a finished download.
    QCOMPARE(requestedArchives(), QStringList{"N47E011.hgt.zip"});
    QCOMPARE(answers.answers.size(), 1);
    QVERIFY(std::abs(answers.answers.first().heights.first() - expectedHeight(QGeoCoordinate(47.25, 11.75))) < 0.05);
    QFile kept(folder() + "/N47E011.hgt.zip");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), users);
    QTRY_COMPARE(temporaries(), QStringList());
}

void TestSRTMAltitudeProvider::providersOfOneFolderFetchEachFileOnce()
{
    // The application's provider and a hillshade thread's provider share the folder;
    // the 3D view's reader checks it while the download runs.
    serveArchives({QStringLiteral("N47E011")}, 20);
    SRTMAltitudeProvider first(folder());
    SRTMAltitudeProvider second(folder());
    AltitudeAnswers firstAnswers(&first);
    AltitudeAnswers secondAnswers(&second);
    const QGeoCoordinate point(47.25, 11.75);
    const QString archive = folder() + "/N47E011.hgt.zip";
    first.getAltitude(point);
    // The second provider may ask only once the first is really downloading. Asked earlier, the
    // two requests would not test a download that is already under way.
    QTRY_VERIFY_WITH_TIMEOUT(archiveArriving(), BusyMachine::TimeoutMs);
    second.getAltitude(point);
    {
        // The reader lives only in this block, so both its check and its destruction fall into the
        // running download. Neither may remove the temporary of another provider.
        HillshadeSRTMProvider reader(folder());
        reader.set_automaticDownloadData(false);
        QVERIFY(!reader.checkForRequiredFiles(QList<QGeoCoordinate>{point}));
    }
    QVERIFY2(archiveArriving(), "an archive being written was deleted");

    QVERIFY(firstAnswers.waitForEnd(BusyMachine::TimeoutMs));
    QVERIFY(secondAnswers.waitForEnd(BusyMachine::TimeoutMs));
    // One request for two providers: the second has to wait for the first one's file and then
    // compute its heights from it.
    QCOMPARE(requestedArchives(), QStringList{"N47E011.hgt.zip"});
    for (const AltitudeAnswers *answers : {&firstAnswers, &secondAnswers}) {
        QCOMPARE(answers->answers.size(), 1);
        QVERIFY(std::abs(answers->answers.first().heights.first() - expectedHeight(point)) < 0.05);
    }
    QVERIFY(!QFile::exists(archive));
    QTRY_COMPARE(temporaries(), QStringList());
}

void TestSRTMAltitudeProvider::providerGoingDuringADownloadLeavesNoArchive()
{
    serveArchives({QStringLiteral("N47E011")}, 200);
    const QString archive = folder() + "/N47E011.hgt.zip";
    {
        // The provider is destroyed at the end of this block with the transfer still running. No
        // answers are collected, since none is expected.
        SRTMAltitudeProvider provider(folder());
        provider.getAltitude(QGeoCoordinate(47.5, 11.5));
        QTRY_VERIFY_WITH_TIMEOUT(archiveArriving(), BusyMachine::TimeoutMs);
    }
    // Checked at once and not waited for: the destructor itself must have removed the temporary by
    // the time it returns.
    QVERIFY2(temporaries().isEmpty() && !QFile::exists(archive), "a half archive outlived its provider");

    // Nothing blocks the tile: the next provider fetches it whole.
    m_server.clearRequests();
    serveArchives({QStringLiteral("N47E011")});
    SRTMAltitudeProvider next(folder());
    AltitudeAnswers answers(&next);
    next.getAltitude(QGeoCoordinate(47.5, 11.5));
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.answers.size(), 1);
    QVERIFY(std::abs(answers.answers.first().heights.first() - expectedHeight(QGeoCoordinate(47.5, 11.5))) < 0.05);
}

void TestSRTMAltitudeProvider::downloadRegion_data()
{
    QTest::addColumn<QGeoRectangle>("region");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<QGeoCoordinate>>("points");
    // The files are listed in sorted order because the test sorts the requests. The points are the
    // middles of the tiles: latitudes 46.1 to 47.9 touch tiles 46 and 47 and give 46.5 and 47.5.
    QTest::newRow("two files") << QGeoRectangle(QGeoCoordinate(47.9, 8.2), QGeoCoordinate(46.1, 8.8))
                               << QStringList{"N46E008", "N47E008"}
                               << QList<QGeoCoordinate>{{46.5, 8.5}, {47.5, 8.5}};
    // The degrees go down here: -0.5 to 0.5 touches the tiles at -1 and 0 in both directions, four
    // files in all. Cutting toward zero, as getCoordinatesForBoundingBox() does, would miss three
    // of them.
    QTest::newRow("around the equator and the meridian")
        << QGeoRectangle(QGeoCoordinate(0.5, -0.5), QGeoCoordinate(-0.5, 0.5))
        << QStringList{"N00E000", "N00W001", "S01E000", "S01W001"}
        << QList<QGeoCoordinate>{{-0.5, -0.5}, {-0.5, 0.5}, {0.5, -0.5}, {0.5, 0.5}};
}

void TestSRTMAltitudeProvider::downloadRegion()
{
    QFETCH(QGeoRectangle, region);
    QFETCH(QStringList, files);
    QFETCH(QList<QGeoCoordinate>, points);
    serveArchives(files);
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    provider.downloadData(region);
    QVERIFY(answers.waitForEnd());
    QStringList requested = requestedArchives();
    // The files are not fetched in the order of their names, and this test asks only which ones
    // were requested.
    requested.sort();
    QStringList archives;
    for (const QString &file : files)
        archives.append(file + QStringLiteral(".hgt.zip"));
    QCOMPARE(requested, archives);
    QCOMPARE(answers.answers.size(), 1);
    QCOMPARE(answers.answers.first().error, QString());
    QCOMPARE(answers.answers.first().coordinates, points);
    QCOMPARE(answers.answers.first().heights.size(), points.size());
}

void TestSRTMAltitudeProvider::downloadRegionNeedsRectangle_data()
{
    QTest::addColumn<QGeoShape>("shape");
    QTest::newRow("circle") << QGeoShape(QGeoCircle(QGeoCoordinate(47, 8), 1000));
    // This one has the right type but no valid corners, so checking the type alone would not be
    // enough to refuse it.
    QTest::newRow("invalid rectangle") << QGeoShape(QGeoRectangle());
    QTest::newRow("no shape") << QGeoShape();
}

void TestSRTMAltitudeProvider::downloadRegionNeedsRectangle()
{
    QFETCH(QGeoShape, shape);
    serveArchives({QStringLiteral("N47E008")});
    ThreadSafeMessages messages;
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    provider.downloadData(shape);
    QVERIFY(answers.waitForEnd());
    QCOMPARE(answers.answers.size(), 1);
    // A refused shape still ends in an answer, so a caller waiting for the end of the request is
    // not left hanging.
    QVERIFY(!answers.answers.first().error.isEmpty());
    QVERIFY(answers.answers.first().heights.isEmpty());
    QCOMPARE(messages.count(QStringLiteral("Error: SRTMAltitudeProvider::downloadData() shape is not a rectangle")), 1);
    QCOMPARE(m_server.requests().size(), 0);
}

void TestSRTMAltitudeProvider::deleteDownloadedData()
{
    CHECKED(writeTile(QStringLiteral("N47E011")));
    CHECKED(writeTile(QStringLiteral("N46E011")));
    QVERIFY(HeightFiles::writeFile(folder() + "/N47E011.hgt.zip", "zip"));
    QVERIFY(HeightFiles::writeFile(folder() + "/notes.txt", "keep"));
    // A directory whose name ends like a height file. Deleting by name alone would try to remove
    // it too.
    QVERIFY(QDir(folder()).mkdir("sub.hgt"));
    SRTMAltitudeProvider provider(folder());
    // An open height file does not stand in the way.
    AltitudeAnswers answers(&provider);
    provider.getAltitude(QGeoCoordinate(47.5, 11.5));
    QVERIFY(answers.waitForEnd());
    provider.deleteDownloadedData();
    // Only the two plain .hgt files are gone. The archive, the text file and the directory stay.
    QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"N47E011.hgt.zip", "notes.txt", "sub.hgt"}));
}

void TestSRTMAltitudeProvider::overlappingRequestsKeepTheirPoints()
{
    CHECKED(writeTile(QStringLiteral("N47E011")));
    CHECKED(writeTile(QStringLiteral("N46E010")));
    SRTMAltitudeProvider provider(folder());
    AltitudeAnswers answers(&provider);
    QList<QGeoCoordinate> many;
    for (int i = 0; i < 200000; ++i)
        many.append(QGeoCoordinate(47.0 + (i % 997) / 1000.0, 11.0 + (i % 991) / 1000.0));
    const QList<QGeoCoordinate> few{{46.5, 10.5}, {46.25, 10.25}};
    // How the two requests meet depends on timing, so the pair is repeated to catch more than one
    // interleaving.
    for (int round = 0; round < 5; ++round) {
        answers.clear();
        provider.getAltitude(many);
        provider.getAltitude(few);
        // The large request may or may not deliver an answer of its own. What is required is that
        // the last answer belongs to the later request.
        QTRY_VERIFY_WITH_TIMEOUT(!answers.answers.isEmpty() && answers.answers.last().coordinates == few,
                                 BusyMachine::TimeoutMs);
        // Time for late answers of the large request, checked below as well.
        QTest::qWait(200);
        for (const AltitudeAnswers::Answer &answer : answers.answers) {
            // Heights of one request delivered with the points of the other would show in the
            // sizes or in the values. Taking each 97th point keeps the check of the long list
            // short.
            QCOMPARE(answer.heights.size(), answer.coordinates.size());
            for (int i = 0; i < answer.coordinates.size(); i += 97)
                QVERIFY(std::abs(answer.heights[i] - expectedHeight(answer.coordinates[i])) < 0.05);
        }
    }
}

void TestSRTMAltitudeProvider::hillshadeLookup()
{
    const QByteArray bytes = planeFile(QStringLiteral("N47E011"));
    // (47.5, 11.5): rows 600 and 599, columns 600 and 601, both fractions 0: the sample at byte 1442400.
    const qint16 atIndex = qint16(quint16(uchar(bytes[1442400])) << 8 | uchar(bytes[1442401]));
    QCOMPARE(HillshadeSRTMProvider::getHeightForCoordinate(47.5, 11.5, bytes), float(atIndex));
    QCOMPARE(HillshadeSRTMProvider::srtmReadPixel(600, 600, 1201, bytes), atIndex);
    QCOMPARE(HillshadeSRTMProvider::srtmReadPixel(1200, 0, 1201, bytes), qint16(baseOf("N47E011")));
    // Valid indices run from 0 to 1200. One past the end, a negative one and empty data all give
    // the void value instead of a read outside the array.
    QCOMPARE(HillshadeSRTMProvider::srtmReadPixel(1201, 0, 1201, bytes), qint16(-32768));
    QCOMPARE(HillshadeSRTMProvider::srtmReadPixel(-1, 0, 1201, bytes), qint16(-32768));
    QCOMPARE(HillshadeSRTMProvider::srtmReadPixel(0, 0, 1201, QByteArray()), qint16(-32768));
    const QByteArray south = planeFile(QStringLiteral("S02E010"));
    // On a negative whole degree the tile's northern row alone counts.
    QCOMPARE(HillshadeSRTMProvider::getHeightForCoordinate(-1.0, 10.0, south), float(baseOf("S02E010")));
    QVERIFY(std::abs(HillshadeSRTMProvider::getHeightForCoordinate(-0.25, 10.5, planeFile("S01E010"))
                     - expectedHeight(QGeoCoordinate(-0.25, 10.5)))
            < 0.05);
}

void TestSRTMAltitudeProvider::hillshadeCheckComputesNothing()
{
    CHECKED(writeTile(QStringLiteral("N47E011")));
    HillshadeSRTMProvider provider(folder());
    provider.set_automaticDownloadData(false);
    AltitudeAnswers answers(&provider);
    // An invalid rectangle is answered with false, not with a true for having no files to miss,
    // and it sends no answer of its own: the single event below comes from the third check.
    QVERIFY(!provider.checkForRequiredFiles(QGeoRectangle()));
    QVERIFY(provider.checkForRequiredFiles(QGeoRectangle(QGeoCoordinate(47.9, 11.1), QGeoCoordinate(47.1, 11.9))));
    QVERIFY(!provider.checkForRequiredFiles(QList<QGeoCoordinate>{{47.5, 11.5}, {46.5, 11.5}}));
    QTRY_VERIFY(!answers.events.isEmpty());
    // Time for heights or a second answer that must not come.
    QTest::qWait(200);
    // Nobody listens to the error of the missing file; no heights are computed.
    QCOMPARE(answers.events, (QStringList{"answer"}));
    QCOMPARE(answers.answers.first().error, MissingDataError);
    QCOMPARE(m_server.requests().size(), 0);
}

void TestSRTMAltitudeProvider::automaticDownloadTurnedOnLater()
{
    serveArchives({QStringLiteral("N46E011")});
    HillshadeSRTMProvider provider(folder());
    provider.set_automaticDownloadData(false);
    // The downloader is set up while the option is off. Turning the option on afterwards must be
    // enough, without a second call.
    provider.initializeDownloader();
    provider.setAutomaticDownload(true);
    const QList<QGeoCoordinate> points{{46.5, 11.5}};
    // Returns false because the file is not there yet, but the same call starts its download. The
    // result tells the state now and does not wait.
    QVERIFY(!provider.checkForRequiredFiles(points));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(heightPath(QStringLiteral("N46E011"))), BusyMachine::TimeoutMs);
    QCOMPARE(requestedArchives(), QStringList{"N46E011.hgt.zip"});
    // Asked repeatedly, because the check may still say no for a moment after the file has
    // appeared.
    QTRY_VERIFY(provider.checkForRequiredFiles(points));
    // The full size shows that the height file was complete when it appeared under its final name.
    QCOMPARE(QFileInfo(heightPath(QStringLiteral("N46E011"))).size(), 2884802);
}

// Runs the tests under a QCoreApplication, which gives downloads and signals an event loop without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestSRTMAltitudeProvider)
#include "tst_srtmaltitudeprovider.moc"
