/*
 * Tests overlay sources that read SQLite files: what opening reads, what a loading pass brings in,
 * the limits on features, icons and texts, and how passes end when their source is unloaded or
 * deleted. Files come mostly from fixtures copied into a temporary folder that also serves as the
 * overlays folder. The usual path is to open a source, run a pass on the test's own thread,
 * deliver the queued announcements, and then compare the features announced, the count loaded and
 * the icons in the image provider. The last two tests use the thread pool instead, so that passes
 * and the test overlap.
 */
#include "FifoFile.h"
#include "JoiningThread.h"
#include "OverlayFixtures.h"

#include <DBOverlayProvider.h>
#include <GlobalImageProvider.h>
#include <GlobalSettings.h>
#include <MapOverlayObject.h>
#include <OverlayIconDecoder.h>
#include <PeakMemory.h>
#include <WarningRecorder.h>
#include <sqlite/SqliteDatabase.h>
#include <sqlite/SqliteStatement.h>

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The rectangle is built from its top left and bottom right corners. When west is greater than
// east it runs eastwards over the antimeridian: from 5 to 4 it spans 359 degrees.
QGeoRectangle box(double north, double west, double south, double east)
{
    return QGeoRectangle(QGeoCoordinate(north, west), QGeoCoordinate(south, east));
}

// The view over the Alps fixture that holds every feature but the one reaching east of it.
const QGeoRectangle alpsView = box(48, 8, 43, 14);
// The view of the two markers whose icons do not decode.
const QGeoRectangle badIconsView = box(42, 0.5, 40.5, 2);
// The view of the markers that addIcons() writes.
const QGeoRectangle iconsView = box(46, 9.5, 44.5, 11);

// Encodes a square of one colour in memory. Such a picture compresses well, so even a large side
// makes a small blob, while decoding it takes side × side × 4 bytes.
QByteArray pngOf(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/**
 * Writes @p count icons, named i0, i1 and so on, each the PNG @p icon, into
 * the overlay database at @p path, whose identifier becomes "icons", and a
 * marker in iconsView for each icon whose number @p shown holds.
 */
void addIcons(const QString &path, int count, const QByteArray &icon, const QList<int> &shown)
{
    // Declared before the two statements, so that they are destroyed first and the database is
    // closed last.
    sqlite::SqliteDatabase database;
    database.open(path);
    // One transaction spans all the inserts, so 2000 icons cost a single commit.
    database.execute(QStringLiteral("BEGIN; INSERT INTO info VALUES ('id', 'icons');"));
    sqlite::SqliteStatement image(database, QStringLiteral("INSERT INTO images VALUES (?, 'png', ?)"));
    for (int i = 0; i < count; ++i) {
        // A statement that has run must be reset before it takes new values.
        image.reset();
        image.bindText(1, QStringLiteral("i%1").arg(i));
        image.bindBlob(2, icon);
        image.execute();
    }
    // The numbered parameters ?1 and ?2 are used twice, which makes both corners of the box the
    // same point. The row id is not among the columns, so the database assigns it.
    sqlite::SqliteStatement marker(database, QStringLiteral(
        "INSERT INTO overlays (overlay_max_lat, overlay_min_lon, overlay_min_lat, overlay_max_lon, overlay_name, "
        "overlay_description, overlay_url, image_name, overlay_color_stroke, overlay_color_fill, overlay_type, "
        "overlay_shape, overlay_min_zoom, overlay_max_zoom) VALUES (?1, ?2, ?1, ?2, '', '', '', ?3, '', '', 0, '', 0, 20)"));
    for (int i : shown) {
        marker.reset();
        // Lays the markers out on a grid of 0.01 degrees, 100 to a column; the division in the
        // next line is an integer one. Number 63 lands at 45.63, 10 and number 1999 at 45.99,
        // 10.19, both inside iconsView.
        marker.bindDouble(1, 45 + (i % 100) / 100.0);
        marker.bindDouble(2, 10 + (i / 100) / 100.0);
        marker.bindText(3, QStringLiteral("i%1").arg(i));
        marker.execute();
    }
    database.execute(QStringLiteral("COMMIT;"));
}

} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test and each of its data
// rows. The folder and the settings are shared by the whole run, while the image provider and the
// list of announcements start afresh each time. The sources are locals of the tests, so they are
// gone before init() replaces the image provider they point to.
class TestDBOverlayProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void recordByLanguage_data();
    void recordByLanguage();
    void emptyFileOpensWithTheWholeWorld();
    void identifierIsPercentEncodedAndKeysTheIcons();
    void iconsDecodeWithinBounds();
    void iconsAreReadWithTheFeaturesThatShowThem();
    void iconsStayWithinTheOverlaysBudget();
    void longTextsAreCut();
    void passLoadsWhatLiesWhollyInView_data();
    void passLoadsWhatLiesWhollyInView();
    void featuresCarryTheirRows();
    void iconAddresses_data();
    void iconAddresses();
    void onlyWebAddressesAreWebsites();
    void passesStopAtTheLimitAndSkipWhatIsLoaded();
    void stopAndStartLoadingPutTheIconsBack();
    void importOpenLeavesTheImageProviderAlone();
    void optionsCarryTheFilePath();
    void hostileFilesOpenOrFailCleanly_data();
    void hostileFilesOpenOrFailCleanly();
    void computedTablesAndFifosAreRefusedAtOnce_data();
    void computedTablesAndFifosAreRefusedAtOnce();
    void featureUnloadedBeforeDeliveryIsNeverAnnounced();
    void deletingWithQueuedPassesWaitsForThem();
    void cleanupStopsARunningPass();

private:
    /// A source of the test's image provider; collects what it announces into m_announced.
    std::unique_ptr<DBOverlayProvider> source();
    DBOverlayProvider::OpenOptions options(const QString &language = QStringLiteral("en")) const;
    /// One pass on this thread, then the announcements delivered.
    void pass(DBOverlayProvider &source, const QGeoRectangle &view, int zoom);

    // Also the overlays folder of the settings. Tests reuse file names in it; a new copy of a
    // fixture replaces the earlier one.
    QTemporaryDir m_folder;
    GlobalSettings *m_settings = nullptr;
    // The sources get it as a plain pointer, so it has to outlive them.
    std::unique_ptr<GlobalImageProvider> m_images;
    // Guarded pointers, since a feature can be deleted while it is still listed here; its entry
    // then turns null, but still counts in the size.
    QList<QPointer<MapOverlayObject>> m_announced;
};

void TestDBOverlayProvider::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_settings = GlobalSettings::getInstance();
    // Makes the copies in the temporary folder count as files of the overlays folder, which
    // optionsCarryTheFilePath() depends on for paths kept by name alone.
    m_settings->set_offlineOverlaysPath(m_folder.path());
}

void TestDBOverlayProvider::init()
{
    m_images = std::make_unique<GlobalImageProvider>();
    m_announced.clear();
}

void TestDBOverlayProvider::cleanup()
{
    // The pool is emptied first, so that no pass goes on into the next test; only then are the
    // features freed that were waiting for their deletion.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<DBOverlayProvider> TestDBOverlayProvider::source()
{
    auto provider = std::make_unique<DBOverlayProvider>(m_settings, m_images.get());
    connect(provider.get(), &AbstractOverlayProvider::newOverlayObjectReady, this,
            [this](MapOverlayObject *object) { m_announced.append(object); });
    return provider;
}

DBOverlayProvider::OpenOptions TestDBOverlayProvider::options(const QString &language) const
{
    DBOverlayProvider::OpenOptions options;
    options.folders = m_settings->dataFolders();
    options.language = language;
    // The side in pixels that iconsDecodeWithinBounds() expects of the rendered SVG icon.
    options.svgIconSide = 48;
    return options;
}

void TestDBOverlayProvider::pass(DBOverlayProvider &source, const QGeoRectangle &view, int zoom)
{
    // Called directly, the pass runs to its end on this thread, without the pool. The features are
    // loaded when it returns, but their announcements are still queued, so m_announced fills up
    // only while the events are processed.
    source.loadNewObjectsInternal(view, zoom, QThread::currentThread());
    QCoreApplication::processEvents();
}

void TestDBOverlayProvider::recordByLanguage_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<qlonglong>("time");

    QTest::newRow("own language") << "basic" << "de" << "Alpen" << "Hütten" << 1700000000000LL;
    // The file has no text for this language, so the source takes the fallback instead of staying
    // nameless.
    QTest::newRow("fallback") << "basic" << "it" << "Alps" << "Huts" << 1700000000000LL;
    // A text that exists for another language alone is not borrowed: name and description stay
    // empty.
    QTest::newRow("another language only") << "oddinfo" << "de" << "" << "" << 0LL;
}

void TestDBOverlayProvider::recordByLanguage()
{
    QFETCH(QString, fixture);
    QFETCH(QString, language);
    auto provider = source();
    // Set up before the file is opened, because open() itself marks the source as loaded and has
    // to signal that exactly once.
    QSignalSpy loaded(provider.get(), &AbstractOverlayProvider::loadedChanged);
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, fixture), options(language)));
    QTEST(provider->name(), "name");
    QTEST(provider->description(), "description");
    QTEST(provider->time(), "time");
    QVERIFY(provider->loaded());
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(provider->overlayType(), AbstractOverlayProvider::OverlayType_OmbrelinDatabase);
}

void TestDBOverlayProvider::emptyFileOpensWithTheWholeWorld()
{
    auto provider = source();
    // Without a time in the file the source takes the current one. Reading the clock before and
    // after opening brackets the value, so the check needs no exact moment.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("empty")), options()));
    QCOMPARE(provider->name(), QString());
    QCOMPARE(provider->providerId(), QString());
    QVERIFY(provider->time() >= before && provider->time() <= QDateTime::currentMSecsSinceEpoch());
    // The whole world: a view anywhere is worth a query, which finds nothing.
    pass(*provider, box(-60, 170, -70, 179), 5);
    QCOMPARE(provider->loadedObjectCount(), 0);
}

void TestDBOverlayProvider::identifierIsPercentEncodedAndKeysTheIcons()
{
    auto provider = source();
    WarningRecorder warnings;
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic")), options()));
    QCOMPARE(provider->providerId(), QStringLiteral("a%20b"));
    QCOMPARE(provider->version(), QStringLiteral("2.1"));
    pass(*provider, alpsView, 12);
    // The key of an icon is img_, the encoded identifier and the name of the image, joined without
    // a separator: img_, a%20b and icon.
    QVERIFY(m_images->containsImage(QStringLiteral("img_a%20bicon")));
    QCOMPARE(provider->hash(), DatabaseParameterInterface::identifierHash(QStringLiteral("overlay_a%20b")));
}

void TestDBOverlayProvider::iconsDecodeWithinBounds()
{
    auto provider = source();
    WarningRecorder warnings;
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic")), options()));
    // Icons are read along with the features that show them, so a second pass over the markers
    // with undecodable icons is needed. Without it those icons would not be asked for, and their
    // absence below would prove nothing.
    pass(*provider, alpsView, 12);
    pass(*provider, badIconsView, 12);
    // A PNG keeps its own size, unlike the SVG below, which takes the side set in the options.
    QCOMPARE(m_images->getImage(QStringLiteral("img_a%20bicon")).size(), QSize(4, 4));
    // SVG in any case of its format name, rendered into the marker square.
    QCOMPARE(m_images->getImage(QStringLiteral("img_a%20bstar")).size(), QSize(48, 48));
    // Bytes that are no image, and a header claiming 20,000 px a side, are skipped unread.
    QVERIFY(!m_images->containsImage(QStringLiteral("img_a%20bbroken")));
    QVERIFY(!m_images->containsImage(QStringLiteral("img_a%20bhuge")));
    QCOMPARE(warnings.count(QStringLiteral("QImage: Error loading overlay image named broken format png")), 1);
    QCOMPARE(warnings.count(QStringLiteral("QImage: Error loading overlay image named huge format png")), 1);
}

void TestDBOverlayProvider::iconsAreReadWithTheFeaturesThatShowThem()
{
    const QString path = OverlayFixtures::copy(m_folder, QStringLiteral("empty"), QStringLiteral("icons.overlaydb"));
    // Just three of the 2000 icons have a marker, so reading more than the features need shows up
    // in the count.
    addIcons(path, 2000, pngOf(4), {0, 1, 1999});
    // Asks for every key the file could produce, img_iconsi0 to img_iconsi1999, and counts those
    // present.
    const auto iconCount = [this] {
        int count = 0;
        for (int i = 0; i < 2000; ++i)
            count += m_images->containsImage(QStringLiteral("img_iconsi%1").arg(i)) ? 1 : 0;
        return count;
    };
    auto provider = source();
    // Opening, on the GUI thread before the window shows, reads the record alone.
    QVERIFY(provider->open(path, options()));
    QCOMPARE(iconCount(), 0);
    pass(*provider, iconsView, 12);
    QCOMPARE(m_announced.size(), 3);
    QCOMPARE(iconCount(), 3);
    QCOMPARE(m_images->getImage(QStringLiteral("img_iconsi1999")).size(), QSize(4, 4));
}

void TestDBOverlayProvider::iconsStayWithinTheOverlaysBudget()
{
    // 64 icons of the largest side: 256 MiB decoded, 16 of them fill the budget.
    const QString path = OverlayFixtures::copy(m_folder, QStringLiteral("empty"), QStringLiteral("icons.overlaydb"));
    const int side = OverlayIconDecoder::maxIconSide;
    QList<int> all;
    for (int i = 0; i < 64; ++i)
        all.append(i);
    // Each icon gets a marker in view, so a single pass asks for all 64.
    addIcons(path, all.size(), pngOf(side), all);
    // A side of 1024 makes 1,048,576 pixels, and 16,777,216 divided by that is 16. The next line
    // pins the result, so a change to either constant has to be made knowingly here too.
    const int withinBudget = int(OverlayIconDecoder::maxPixels / (side * side));
    QCOMPARE(withinBudget, 16);

    auto provider = source();
    QVERIFY(provider->open(path, options()));
    // Reset only now, after the icons were drawn and written and the file was opened, so that the
    // growth measured below is that of the pass.
    QVERIFY(PeakMemory::reset());
    const qint64 before = PeakMemory::current();
    QStringList refusals;
    {
        // Lives for the pass alone, so the warnings compared below all come from it.
        WarningRecorder warnings;
        pass(*provider, iconsView, 12);
        refusals = warnings.warnings();
    }
    const qint64 grown = (PeakMemory::peak() - before) / (1024 * 1024);
    qInfo("the peak memory grew by %lld MiB", grown);
    // 64 MiB of icons at 32 bits a pixel, and what a pass needs besides.
    QVERIFY2(grown < 128, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
    // A refused icon does not cost the feature that shows it: all 64 markers arrive, though 48 of
    // them have no picture.
    QCOMPARE(m_announced.size(), 64);
    int decoded = 0;
    for (int i : all)
        decoded += m_images->containsImage(QStringLiteral("img_iconsi%1").arg(i)) ? 1 : 0;
    QCOMPARE(decoded, withinBudget);
    // The total and the number of matching texts must both be 48, which leaves no room for a
    // warning of another kind.
    QCOMPARE(refusals.size(), 64 - withinBudget);
    QCOMPARE(refusals.filter(QRegularExpression(QStringLiteral(
                                 "^Overlay image named i\\d+ refused: the overlay's images exceed 16777216 pixels$")))
                 .size(),
             64 - withinBudget);
}

void TestDBOverlayProvider::longTextsAreCut()
{
    const QString path = OverlayFixtures::copy(m_folder, QStringLiteral("empty"), QStringLiteral("long.overlaydb"));
    // 1,048,576 characters, well past both cuts: 4096 for name, identifier and version, 65,536 for
    // descriptions. The letter x needs no percent-encoding, so the encoded identifier comes out as
    // long as the name.
    const QString longText(1 << 20, QLatin1Char('x'));
    {
        // The block closes this connection, and with it the written file, before the source opens
        // it.
        sqlite::SqliteDatabase database;
        database.open(path);
        sqlite::SqliteStatement info(database, QStringLiteral(
            "INSERT INTO info VALUES ('name', ?1), ('description', ?1), ('id', ?1), ('version', ?1)"));
        info.bindText(1, longText);
        info.execute();
        // The values fill the columns in order, beginning with the row id. Both corners are 45,
        // 10, inside iconsView, so the pass below finds the marker.
        sqlite::SqliteStatement marker(database, QStringLiteral(
            "INSERT INTO overlays VALUES (1, 45, 10, 45, 10, ?1, ?1, '', '', '', '', 0, '', 0, 20)"));
        marker.bindText(1, longText);
        marker.execute();
    }
    auto provider = source();
    QVERIFY(provider->open(path, options()));
    const QString name(4096, QLatin1Char('x'));
    QCOMPARE(provider->name(), name);
    QCOMPARE(provider->description(), QString(65536, QLatin1Char('x')));
    QCOMPARE(provider->providerId(), name);
    QCOMPARE(provider->version(), name);
    pass(*provider, iconsView, 12);
    QCOMPARE(m_announced.size(), 1);
    QCOMPARE(m_announced.first()->name(), name);
    QCOMPARE(m_announced.first()->description(), QString(65536, QLatin1Char('x')));
}

void TestDBOverlayProvider::passLoadsWhatLiesWhollyInView_data()
{
    QTest::addColumn<QGeoRectangle>("view");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QList<qint64>>("ids");

    const QList<qint64> allButPartial{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("zoom 12") << alpsView << 12 << allButPartial;
    // Feature 9 starts at zoom 10, so one level lower it is the one left out.
    QTest::newRow("below a feature's zoom range") << alpsView << 9 << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8};
    // Feature 10 reaches east beyond longitude 14. It is loaded once the view, widened to 26,
    // holds its whole box; overlapping the view is not enough.
    QTest::newRow("wider view takes the partial one") << box(50, 8, 43, 26) << 12
                                                      << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A margin of 0.1 degrees around the marker at 45, 10.
    QTest::newRow("one marker") << box(45.1, 9.9, 44.9, 10.1) << 12 << QList<qint64>{1};
    // West 5 is greater than east 4, so the view crosses the antimeridian, and a pass over such a
    // view loads nothing.
    QTest::newRow("across the antimeridian") << box(48, 5, 43, 4) << 12 << QList<qint64>();
    QTest::newRow("outside the overlay's bounds") << box(-10, -60, -20, -50) << 12 << QList<qint64>();
}

void TestDBOverlayProvider::passLoadsWhatLiesWhollyInView()
{
    QFETCH(QGeoRectangle, view);
    QFETCH(int, zoom);
    QFETCH(QList<qint64>, ids);
    auto provider = source();
    WarningRecorder warnings;
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic")), options()));
    pass(*provider, view, zoom);
    QList<qint64> announced;
    for (const QPointer<MapOverlayObject> &object : qAsConst(m_announced))
        announced.append(object->dbRowId());
    // The query promises no order, so the ids are sorted before they are compared.
    std::sort(announced.begin(), announced.end());
    QCOMPARE(announced, ids);
    QCOMPARE(provider->loadedObjectCount(), ids.size());
}

void TestDBOverlayProvider::featuresCarryTheirRows()
{
    auto provider = source();
    WarningRecorder warnings;
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic")), options()));
    pass(*provider, alpsView, 12);
    // Features are looked up by row id, as the order in which they arrive is not fixed. The plain
    // pointers hold for the rest of the test, because nothing is unloaded in it.
    QHash<qint64, MapOverlayObject *> byId;
    for (const QPointer<MapOverlayObject> &object : qAsConst(m_announced)) {
        QCOMPARE(object->thread(), QThread::currentThread());
        QVERIFY(object->loaded());
        byId.insert(object->dbRowId(), object);
    }
    const MapOverlayObject *marker = byId.value(1);
    // The apostrophe and the percent sign have to arrive just as the row holds them.
    QCOMPARE(marker->name(), QStringLiteral("It's 100%"));
    QCOMPARE(marker->description(), QStringLiteral("Hut 'A'"));
    QCOMPARE(marker->shapeType(), MapOverlayObject::Shape_Marker);
    QCOMPARE(marker->boundingBox().topLeft(), QGeoCoordinate(45, 10));
    QCOMPARE(marker->boundingBox().bottomRight(), QGeoCoordinate(45, 10));

    const MapOverlayObject *line = byId.value(5);
    QCOMPARE(line->shapeType(), MapOverlayObject::Shape_Line);
    QCOMPARE(line->getShapeCoordinateCount(), 3);
    // Points count from 0, so this is the middle one of three.
    QCOMPARE(line->getShapeCoordinateAt(1), QGeoCoordinate(45.5, 10.5));
    QCOMPARE(line->colorStroke(), QStringLiteral("blue"));

    const MapOverlayObject *rectangle = byId.value(6);
    QCOMPARE(rectangle->shapeType(), MapOverlayObject::Shape_Rectangle);
    QCOMPARE(rectangle->minLatitude(), 44.0);
    QCOMPARE(rectangle->maxLongitude(), 13.0);
    QCOMPARE(rectangle->colorFill(), QStringLiteral("#00ff00"));
    QCOMPARE(byId.value(7)->shapeType(), MapOverlayObject::Shape_Circle);
    QCOMPARE(byId.value(8)->shapeType(), MapOverlayObject::Shape_Polygon);
    // The geometry is a flat list of latitude and longitude in turn: 43.5,9 then 44.5,9.5 then
    // 43.5,10. The first corner is not repeated at the end.
    QCOMPARE(byId.value(8)->shape().getGeometryAsString(), QStringLiteral("43.5,9,44.5,9.5,43.5,10"));
    QCOMPARE(byId.value(9)->minZoom(), 10);
    QCOMPARE(byId.value(9)->maxZoom(), 20);
}

void TestDBOverlayProvider::iconAddresses_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("iconName");
    QTest::newRow("image of the file") << qint64(1) << "image://buffered/img_a%20bicon";
    QTest::newRow("resource, any case") << qint64(2) << "qrc:/caticons/x.png";
    // The scheme is recognised in any case, and the address is passed on as written, capitals
    // included.
    QTest::newRow("web address, any case") << qint64(3) << "HTTPS://example.org/i.png";
    QTest::newRow("svg image") << qint64(4) << "image://buffered/img_a%20bstar";
    // With no image named, the address ends after the identifier, so it is the common prefix of
    // the file's icon addresses.
    QTest::newRow("no image") << qint64(5) << "image://buffered/img_a%20b";
}

void TestDBOverlayProvider::iconAddresses()
{
    QFETCH(qint64, id);
    auto provider = source();
    WarningRecorder warnings;
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic")), options()));
    pass(*provider, alpsView, 12);
    for (const QPointer<MapOverlayObject> &object : qAsConst(m_announced)) {
        if (object->dbRowId() == id)
            QTEST(object->iconName(), "iconName");
    }
}

void TestDBOverlayProvider::onlyWebAddressesAreWebsites()
{
    auto provider = source();
    WarningRecorder warnings;
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic")), options()));
    pass(*provider, alpsView, 12);
    // Holds by row id whether the feature offers a website, which the scheme of its address
    // decides: https counts, javascript and file do not.
    QHash<qint64, bool> website;
    for (const QPointer<MapOverlayObject> &object : qAsConst(m_announced))
        website.insert(object->dbRowId(), object->hasWebsite());
    QVERIFY(website.value(1));  // https://example.org/a
    QVERIFY(!website.value(2)); // javascript:
    QVERIFY(!website.value(3)); // file:///etc/passwd
    QVERIFY(!website.value(4)); // none
}

void TestDBOverlayProvider::passesStopAtTheLimitAndSkipWhatIsLoaded()
{
    auto provider = source();
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("many")), options()));
    // This view holds more features of the file than one pass may load, so the pass ends at its
    // limit and not for want of rows.
    const QGeoRectangle view = box(46, 9.9, 44.9, 11);
    pass(*provider, view, 12);
    QCOMPARE(m_announced.size(), DBOverlayProvider::maxFeaturesPerPass);
    QCOMPARE(provider->loadedObjectCount(), 1000);
    // The query has no order: the same first thousand come again, and are skipped.
    pass(*provider, view, 12);
    // Nothing is announced a second time. As the skipped rows use up the limit too, repeating the
    // pass over this view does not reach the features beyond the first thousand.
    QCOMPARE(m_announced.size(), 1000);
    QCOMPARE(provider->loadedObjectCount(), 1000);
}

void TestDBOverlayProvider::stopAndStartLoadingPutTheIconsBack()
{
    auto provider = source();
    WarningRecorder warnings;
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic")), options()));
    pass(*provider, alpsView, 12);
    // A copy of the list, so that the first features can still be followed when a later pass
    // appends to m_announced.
    const QList<QPointer<MapOverlayObject>> first = m_announced;

    // Unloading takes effect in two steps. The flags change and the icons go at once, while the
    // feature objects live on until their deferred deletion is carried out; that is why loaded()
    // can still be asked of them below.
    provider->stopLoading();
    QVERIFY(!provider->loaded());
    QVERIFY(!m_images->containsImage(QStringLiteral("img_a%20bicon")));
    for (const QPointer<MapOverlayObject> &object : first)
        QVERIFY(!object->loaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<MapOverlayObject> &object : first)
        QVERIFY(object.isNull());
    // A pass after the unload finds the file closed.
    pass(*provider, alpsView, 12);
    QCOMPARE(m_announced.size(), first.size());

    // Opens the file again from the path the source has kept, without another call of open().
    provider->startLoading();
    QVERIFY(provider->loaded());
    pass(*provider, alpsView, 12);
    // The former features were freed, so the pass makes new ones for the same rows: 9 from before,
    // whose entries are null by now, and 9 more.
    QCOMPARE(m_announced.size(), 2 * first.size());
    QVERIFY(m_images->containsImage(QStringLiteral("img_a%20bicon")));
}

void TestDBOverlayProvider::importOpenLeavesTheImageProviderAlone()
{
    auto listed = source();
    WarningRecorder warnings;
    QVERIFY(listed->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic")), options()));
    pass(*listed, alpsView, 12);
    const QImage icon = m_images->getImage(QStringLiteral("img_a%20bicon"));
    QVERIFY(!icon.isNull());

    // A duplicate of the listed overlay, opened and thrown away as an import does.
    auto duplicate = source();
    DBOverlayProvider::OpenOptions importOptions = options();
    // Both sources have the same identifier and so the same icon keys. If this one used the image
    // provider, its icons would replace those of the listed source, and its end would remove them.
    importOptions.withImages = false;
    // A different file name is needed, because copying first removes the target, which would be
    // the file the listed source has open.
    QVERIFY(duplicate->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic"), QStringLiteral("copy.db")),
                            importOptions));
    QCOMPARE(duplicate->providerId(), listed->providerId());
    pass(*duplicate, alpsView, 12);
    duplicate.reset();
    QCOMPARE(m_images->getImage(QStringLiteral("img_a%20bicon")), icon);
}

void TestDBOverlayProvider::optionsCarryTheFilePath()
{
    auto provider = source();
    QSignalSpy changed(provider.get(), &DBOverlayProvider::filepathChanged);
    // Inside the overlays folder the file is kept by its name alone.
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("empty")), options()));
    QCOMPARE(provider->filepath(), QStringLiteral("empty.overlaydb"));
    QCOMPARE(provider->getOptions(), (QHash<QString, QString>{{"filepath", "empty.overlaydb"}}));
    QCOMPARE(changed.count(), 1);

    auto stored = source();
    // Restores a source as from stored settings: the path is taken and the key it does not know is
    // ignored.
    stored->setOptions({{"filepath", "empty.overlaydb"}, {"other", "x"}});
    QCOMPARE(stored->filepath(), QStringLiteral("empty.overlaydb"));
    // The bare file name is looked up in the overlays folder, so the source loads without a full
    // path.
    stored->startLoading();
    QVERIFY(stored->loaded());
    // Options without a path leave the present one as it is.
    stored->setOptions({});
    QCOMPARE(stored->filepath(), QStringLiteral("empty.overlaydb"));
}

void TestDBOverlayProvider::hostileFilesOpenOrFailCleanly_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("opens");
    QTest::newRow("view named overlays") << "hostile-view" << false;
    QTest::newRow("full-text table named info") << "hostile-fts" << false;
    QTest::newRow("info of one column") << "hostile-onecolumn" << false;
    // SQLite fires triggers on changes to a table, not on reads, so a file that has them can still
    // be opened and read.
    QTest::newRow("triggers") << "hostile-triggers" << true;
    QTest::newRow("truncated") << "truncated" << false;
    QTest::newRow("not a database") << "text" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestDBOverlayProvider::hostileFilesOpenOrFailCleanly()
{
    QFETCH(QString, fixture);
    QString path;
    if (fixture == QLatin1String("truncated")) {
        path = OverlayFixtures::copy(m_folder, QStringLiteral("basic"), QStringLiteral("truncated.overlaydb"));
        // Keeps the first 3000 bytes: the database header survives, but the pages after the cut
        // are gone.
        QVERIFY(QFile::resize(path, 3000));
    } else if (fixture == QLatin1String("text")) {
        path = m_folder.filePath(QStringLiteral("text.overlaydb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 23 bytes repeated 200 times give 4600 bytes of plain text, longer than the 100 bytes of
        // a SQLite header.
        file.write(QByteArray("name,id\nnot,a database\n").repeated(200));
    } else if (fixture == QLatin1String("missing")) {
        path = m_folder.filePath(QStringLiteral("missing.overlaydb"));
    } else {
        path = OverlayFixtures::copy(m_folder, fixture);
    }
    // Empty for the missing file, before and after alike; there the check that the file still does
    // not exist does the work.
    const QByteArray before = OverlayFixtures::sha256(path);

    auto provider = source();
    WarningRecorder warnings;
    QTEST(provider->open(path, options()), "opens");
    QTEST(provider->loaded(), "opens");
    // Run even when opening failed: a pass over the whole world and an unload must be harmless on
    // a source that has no open file.
    pass(*provider, box(90, -180, -90, 180), 12);
    provider->stopLoading();
    // Destroyed before the file is hashed again, so that a change made while closing it would be
    // noticed too.
    provider.reset();

    QCOMPARE(OverlayFixtures::sha256(path), before);
    // Nothing is left beside the file: no journal, no new file for a missing one.
    QCOMPARE(QFile::exists(path), fixture != QLatin1String("missing"));
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

void TestDBOverlayProvider::computedTablesAndFifosAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("warning");
    // A generated column is computed by an expression stored in the file itself, so reading the
    // table would run it. The warning shows that the table was refused for its kind.
    QTest::newRow("generated column in info") << "hostile-generated"
                                              << "Overlay database without the ordinary table info";
    QTest::newRow("FIFO") << "FIFO" << "Exception Occured: unable to open database file";
}

void TestDBOverlayProvider::computedTablesAndFifosAreRefusedAtOnce()
{
    QFETCH(QString, fixture);
    QFETCH(QString, warning);
    std::unique_ptr<FifoFile> fifo;
    QString path;
    if (fixture == QLatin1String("FIFO")) {
        fifo = std::make_unique<FifoFile>(m_folder.filePath(QStringLiteral("fifo.overlaydb")));
        QVERIFY(fifo->isValid());
        path = fifo->path();
    } else {
        path = OverlayFixtures::copy(m_folder, fixture);
    }
    auto provider = source();
    WarningRecorder warnings;
    QElapsedTimer timer;
    timer.start();
    // Opening has to fail promptly, not merely fail, hence the timer started just before.
    QVERIFY(!provider->open(path, options()));
    // A FIFO would keep it waiting, the generated column for the statement's time limit.
    QVERIFY2(timer.elapsed() < FifoFile::defaultReleaseAfter.count(), qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!provider->loaded());
    QCOMPARE(warnings.count(warning), 1);
}

void TestDBOverlayProvider::featureUnloadedBeforeDeliveryIsNeverAnnounced()
{
    auto provider = source();
    WarningRecorder warnings;
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("basic")), options()));
    // Runs the pass without processing events, unlike pass(): the nine features count as loaded
    // while their announcements still wait in the queue.
    provider->loadNewObjectsInternal(alpsView, 12, QThread::currentThread());
    QCOMPARE(provider->loadedObjectCount(), 9);
    // The view moves to a zoom level no feature takes before the announcements arrive.
    provider->removeInvisibleObjects(alpsView, 22);
    QCOMPARE(provider->loadedObjectCount(), 0);
    // The announcements are delivered first and the deletions carried out after them, so the
    // delivery meets features that are unloaded and has to pass them over.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_announced.isEmpty());
}

void TestDBOverlayProvider::deletingWithQueuedPassesWaitsForThem()
{
    // Fill the pool, so that the passes are still queued when the source goes.
    QThreadPool *pool = QThreadPool::globalInstance();
    QAtomicInt release;
    // One blocking task for each thread the pool may have, so that none is free and the passes
    // started below stay in the queue.
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([&release] {
            while (!release.loadAcquire())
                QThread::msleep(1);
        });
    auto provider = source();
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("many")), options()));
    // Puts twenty passes behind the blocking tasks; the calls return at once.
    for (int i = 0; i < 20; ++i)
        provider->loadNewObjects(box(46, 9.9, 44.9, 11), 12);
    // The release must come from another thread, because this one is about to block in the
    // destructor of the source and could not lift the block itself. The 50 ms leave it time to get
    // there while the passes are still queued.
    JoiningThread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.storeRelease(1);
    });
    provider->stopLoading();
    provider.reset(); // waits; would be a use after free otherwise
    // The flag is set only after the delay, so finding it set shows that the destructor did not
    // return before the pool was released.
    QVERIFY(release.loadAcquire());
    releaser.join();
    // Gives a stray announcement the chance to arrive, without which the empty list would prove
    // nothing.
    QCoreApplication::processEvents();
    QVERIFY(m_announced.isEmpty());
}

void TestDBOverlayProvider::cleanupStopsARunningPass()
{
    auto provider = source();
    QVERIFY(provider->open(OverlayFixtures::copy(m_folder, QStringLiteral("many")), options()));
    provider->loadNewObjects(box(46, 9.9, 44.9, 11), 12);
    // The pass may be queued, running or finished by now, and the result must be the same. What it
    // has loaded is dropped here, and what it has not loaded yet must not be added afterwards.
    provider->cleanup();
    // Waits for the pass to end before counting, so that a feature added late would be seen.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(provider->loadedObjectCount(), 0);
    QCoreApplication::processEvents();
    QVERIFY(m_announced.isEmpty());
}

QTEST_MAIN(TestDBOverlayProvider)
#include "tst_dboverlayprovider.moc"
