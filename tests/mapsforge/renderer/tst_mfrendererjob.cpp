/*
 * Checks what makes two render jobs equal, which of their inputs reach the hash, how the key
 * string is built and which warnings bad input logs. Slots with a _data partner run once for each
 * row, fetching their values with QFETCH. The store and the display model are made once with the
 * test object and passed to several jobs, because the equality tests need the very same pointers
 * on both sides. The warnings test is the one place where a renderer job goes without a store.
 */
#include "MFDisplayModel.h"
#include "MFMultiMapDataStore.h"
#include "MFRendererJob.h"
#include "MFUtils.h"
#include "WarningRecorder.h"

#include <QDir>
#include <QSet>
#include <QTest>

#include <limits>

Q_DECLARE_METATYPE(MFTile)

namespace {

// The constructor takes x, y, zoom level and tile size, whereas a job's key puts the zoom level
// first.
const MFTile TILE(8800, 5373, 14, 256);

// Each call gives a new object, so two stores set up alike still make two jobs unequal.
QSharedPointer<MFMapDataStore> makeStore()
{
    return QSharedPointer<MFMapDataStore>(new MFMultiMapDataStore(MFMultiMapDataStore::DEDUPLICATE));
}

} // namespace

class TestMFRendererJob : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void baseJobEquality();
    void rendererJobEquality();
    void rendererJobHashCode();
    void otherTileAndLabelsOnly();
    void warnings_data();
    void warnings();

private:
    QSharedPointer<MFMapDataStore> store = makeStore();
    QSharedPointer<MFDisplayModel> displayModel{new MFDisplayModel};
};

void TestMFRendererJob::keys_data()
{
    QTest::addColumn<MFTile>("tile");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("zoom 0") << MFTile(0, 0, 0, 256) << QStringList{"0", "0", "0"};
    QTest::newRow("zoom 14") << TILE << QStringList{"14", "8800", "5373"};
}

void TestMFRendererJob::keys()
{
    QFETCH(MFTile, tile);
    QFETCH(QStringList, parts);
    const MFJob job(tile, false);
    // The key uses the platform's separator, so zoom 14 reads 14/8800/5373 on Unix and has
    // backslashes on Windows.
    QCOMPARE(job.getKey(), parts.join(QDir::separator()));
    QCOMPARE(MFJob::composeKey(tile.zoomLevel, tile.tileX, tile.tileY), job.getKey());
    QCOMPARE(job.getTile(), tile);
}

void TestMFRendererJob::baseJobEquality()
{
    const MFJob job(TILE, false);
    QVERIFY(job == MFJob(TILE, false));
    QVERIFY(!(job == MFJob(TILE, true)));
    QVERIFY(!(job == MFJob(MFTile(8801, 5373, 14, 256), false)));
    // The flag counts for equality but not for the hash. That is allowed: equal jobs must share a
    // hash, unequal ones may.
    QCOMPARE(job.hashCode(), TILE.hashCode());
    QCOMPARE(MFJob(TILE, true).hashCode(), job.hashCode());
    QCOMPARE(qHash(job), uint(TILE.hashCode()));
    QCOMPARE(qHash(&job), uint(TILE.hashCode()));
    QVERIFY(job.equals(job));
}

void TestMFRendererJob::rendererJobEquality()
{
    const MFRendererJob job(TILE, store, {}, displayModel, 1.5f, false, false);
    const QSharedPointer<MFDisplayModel> otherModel(new MFDisplayModel);

    QVERIFY(job == MFRendererJob(TILE, store, {}, displayModel, 1.5f, false, false));
    QVERIFY(job.equals(job));

    const MFRendererJob otherDisplay(TILE, store, {}, otherModel, 1.5f, false, false);
    QVERIFY(!(job == otherDisplay));
    QCOMPARE(otherDisplay.hashCode(), job.hashCode());

    const MFRendererJob otherTile(MFTile(8801, 5373, 14, 256), store, {}, displayModel, 1.5f, false, false);
    QVERIFY(!(job == otherTile));
    QVERIFY(!(job == MFRendererJob(TILE, makeStore(), {}, displayModel, 1.5f, false, false)));
    QVERIFY(!(job == MFRendererJob(TILE, store, {}, displayModel, 1.25f, false, false)));
    QVERIFY(!(job == MFRendererJob(TILE, store, {}, displayModel, 1.5f, true, false)));

    const MFRendererJob labels(TILE, store, {}, displayModel, 1.5f, false, true);
    QVERIFY(!(job == labels));
    QCOMPARE(labels.hashCode(), job.hashCode());
}

void TestMFRendererJob::rendererJobHashCode()
{
    const MFRendererJob job(TILE, store, {}, displayModel, 1.5f, true, false);
    // The sum runs in unsigned arithmetic because it wraps, and signed overflow would be
    // undefined. Alpha is true in this job yet adds no term.
    int expected = TILE.hashCode();
    expected = int(31u * uint(expected) + uint(MFUtils::hashPointer(store.data())));
    expected = int(31u * uint(expected) + uint(MFUtils::floatToIntBits(1.5f)));
    QCOMPARE(job.hashCode(), expected);
    // Through a base reference, qHash must still reach the renderer job's own hashCode.
    const MFJob &base = job;
    QCOMPARE(qHash(base), uint(expected));
    QCOMPARE(qHash(&base), uint(expected));

    QSet<int> hashes;
    for (const float scale : {1.0f, 1.5f, 2.0f})
        hashes.insert(MFRendererJob(TILE, store, {}, displayModel, scale, false, false).hashCode());
    QCOMPARE(hashes.size(), 3);
}

void TestMFRendererJob::otherTileAndLabelsOnly()
{
    MFRendererJob job(TILE, store, {}, displayModel, 2.0f, true, false);
    const MFTile neighbour = TILE.getRight();
    const auto other = job.otherTile(neighbour);
    QVERIFY(*other == MFRendererJob(neighbour, store, {}, displayModel, 2.0f, true, false));
    QCOMPARE(other->getTile(), neighbour);
    QCOMPARE(other->getMapDataStore(), store);
    QCOMPARE(other->getDisplayModel(), displayModel);
    QCOMPARE(other->getTextScale(), 2.0f);
    QVERIFY(other->hasAlpha());

    // Taken before the flag is set: the hash must stay the same, or a job already in a hash
    // container could no longer be found.
    const int hash = job.hashCode();
    QVERIFY(!job.isLabelsOnly());
    job.setRetrieveLabelsOnly();
    QVERIFY(job.isLabelsOnly());
    QCOMPARE(job.hashCode(), hash);
    QVERIFY(job.otherTile(TILE)->isLabelsOnly());
}

void TestMFRendererJob::warnings_data()
{
    QTest::addColumn<MFTile>("tile");
    QTest::addColumn<bool>("hasStore");
    QTest::addColumn<float>("textScale");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("valid") << TILE << true << 1.0f << QStringList();
    // One message for two faults: the missing store is reported first and the scale is then not
    // checked.
    QTest::newRow("no store, zero scale") << TILE << false << 0.0f << QStringList{"mapFile must not be null"};
    QTest::newRow("zero scale") << TILE << true << 0.0f << QStringList{"invalid textScale: 0"};
    QTest::newRow("negative scale") << TILE << true << -2.0f << QStringList{"invalid textScale: -2"};
    // NaN compares false with every number, so a plain test for a scale of zero or less would let
    // it through.
    QTest::newRow("NaN scale") << TILE << true << std::numeric_limits<float>::quiet_NaN()
                               << QStringList{"invalid textScale: nan"};
    QTest::newRow("invalid tile") << MFTile() << true << 1.0f << QStringList{"tile must not be null"};
}

void TestMFRendererJob::warnings()
{
    QFETCH(MFTile, tile);
    QFETCH(bool, hasStore);
    QFETCH(float, textScale);
    QFETCH(QStringList, messages);

    // Must exist before the job, since the constructor does the logging.
    WarningRecorder recorder;
    const MFRendererJob job(tile, hasStore ? store : QSharedPointer<MFMapDataStore>(), {}, displayModel, textScale,
                            false, false);
    QCOMPARE(recorder.warnings(), messages);
    QCOMPARE(job.getTile(), tile);
}

QTEST_GUILESS_MAIN(TestMFRendererJob)
#include "tst_mfrendererjob.moc"
