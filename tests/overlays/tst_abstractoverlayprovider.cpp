/*
 * Checks the behaviour that overlay sources share, on a source that brings no data of its own.
 * Features and icons are put in by hand; the tests then change the view, run the event loop or
 * clean up, and look at what is left. Two delays shape the order of the steps: announcements reach
 * a listener through the event queue, and dropped features are freed by deferred deletion, so a
 * test drives the events itself before it checks either.
 */
#include "FixtureOverlayProvider.h"

#include <GlobalImageProvider.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestAbstractOverlayProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newSourceIsUnloadedAndUnstored();
    void setterRule();
    void typeText_data();
    void typeText();
    void nameOrder_data();
    void nameOrder();
    void optionsKeyFollowsTheIdentifier();
    void featuresOutOfViewStayUpTo200_data();
    void featuresOutOfViewStayUpTo200();
    void zoomRangeDropsWhateverTheCount_data();
    void zoomRangeDropsWhateverTheCount();
    void announcementFollowsThePublication();
    void cleanupWithAndWithoutImageProvider();
};

namespace {

// A marker at @p latitude, @p longitude shown from @p minZoom to @p maxZoom.
MapOverlayObject *marker(qint64 id, double latitude, double longitude, int minZoom = 0, int maxZoom = 20)
{
    // Both corners of the bounding box are the same point, so a marker is in view or out of it,
    // never partly.
    return new MapOverlayObject(id, latitude, longitude, latitude, longitude, MapOverlayObject::Shape_Marker,
                                MapOverlayShapeGeometry(), QString(), QString(), QString(), QString(),
                                QString(), QString(), minZoom, maxZoom);
}

// Latitudes 45 to 46 and longitudes 10 to 11. A marker at 45.5, 10.5 is inside, latitude 50 is
// north of it, and latitude 46 is exactly its edge.
const QGeoRectangle view(QGeoCoordinate(46, 10), QGeoCoordinate(45, 11));

} // namespace

void TestAbstractOverlayProvider::newSourceIsUnloadedAndUnstored()
{
    // The identifier has to come back character for character: the constructor neither encodes it
    // nor decodes the %20.
    FixtureOverlayProvider source(QStringLiteral("Huts"), QStringLiteral("huts%20alps"));
    QCOMPARE(source.dbRowId(), qlonglong(-1));
    QCOMPARE(source.name(), QStringLiteral("Huts"));
    QCOMPARE(source.providerId(), QStringLiteral("huts%20alps"));
    QVERIFY(!source.isOnline());
    QCOMPARE(source.version(), QString());
    QCOMPARE(source.time(), qlonglong(0));
    QCOMPARE(source.overlayType(), AbstractOverlayProvider::OverlayType_Unkown);
    QVERIFY(!source.loaded());
    QVERIFY(!source.hasOptions());
    QVERIFY(source.getOptions().isEmpty());
    QCOMPARE(source.getQmlOptionsPageUrl(), QString());
    // Only `loaded` is writable from QML.
    const QMetaObject *meta = source.metaObject();
    // The fixture has no Q_OBJECT, so metaObject() is that of the base, and the offset skips what
    // QObject declares, such as objectName. Comparing two booleans checks both ways: loaded must
    // be writable, the rest must not be.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        QCOMPARE(meta->property(i).isWritable(), QByteArray(meta->property(i).name()) == "loaded");
}

void TestAbstractOverlayProvider::setterRule()
{
    // A setter returns whether the value changed and signals only then. A new source is unloaded,
    // so the calls with false, true and true give false, true and false, and a single signal.
    FixtureOverlayProvider source;
    QSignalSpy loaded(&source, &AbstractOverlayProvider::loadedChanged);
    QVERIFY(!source.set_loaded(false));
    QVERIFY(source.set_loaded(true));
    QVERIFY(!source.set_loaded(true));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().first().toBool(), true);

    QSignalSpy type(&source, &AbstractOverlayProvider::overlayTypeChanged);
    QVERIFY(source.update_overlayType(AbstractOverlayProvider::OverlayType_OmbrelinDatabase));
    QVERIFY(!source.update_overlayType(AbstractOverlayProvider::OverlayType_OmbrelinDatabase));
    QCOMPARE(type.count(), 1);
}

void TestAbstractOverlayProvider::typeText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // The rows hold plain numbers that the test casts to the enumeration, so giving the overlay
    // database type another number fails here too.
    QTest::newRow("overlay database") << 0 << "Overlay database";
    QTest::newRow("unknown") << 10000 << "";
}

void TestAbstractOverlayProvider::typeText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    FixtureOverlayProvider source;
    source.update_overlayType(static_cast<AbstractOverlayProvider::OverlayType>(type));
    QCOMPARE(source.getStringForOverlayType(), text);
}

void TestAbstractOverlayProvider::nameOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("before");
    QTest::newRow("case ignored") << "alpine" << "Bavaria" << true;
    QTest::newRow("reversed") << "Bavaria" << "alpine" << false;
    // Names that differ in case alone compare false both ways round, as a sort demands of its
    // comparison for equal elements.
    QTest::newRow("equal but for case") << "Alps" << "alps" << false;
    QTest::newRow("equal but for case, reversed") << "alps" << "Alps" << false;
}

void TestAbstractOverlayProvider::nameOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, before);
    FixtureOverlayProvider a(first);
    FixtureOverlayProvider b(second);
    QCOMPARE(AbstractOverlayProvider::compare_name_asc(&a, &b), before);
}

void TestAbstractOverlayProvider::optionsKeyFollowsTheIdentifier()
{
    FixtureOverlayProvider source(QStringLiteral("Huts"), QStringLiteral("huts"));
    QCOMPARE(source.hash(), DatabaseParameterInterface::identifierHash(QStringLiteral("overlay_huts")));
    const unsigned int before = source.hash();
    // The key is derived from the identifier the source has now, not from the one it was made
    // with, so options stored under the old key are no longer found under the new one.
    source.update_providerId(QStringLiteral("peaks"));
    QVERIFY(source.hash() != before);
    // The name is not part of the key.
    source.update_name(QStringLiteral("Peaks"));
    QCOMPARE(source.hash(), DatabaseParameterInterface::identifierHash(QStringLiteral("overlay_peaks")));
}

void TestAbstractOverlayProvider::featuresOutOfViewStayUpTo200_data()
{
    QTest::addColumn<int>("northOfView");
    QTest::addColumn<int>("onTheEdge");
    QTest::addColumn<int>("remaining");
    QTest::newRow("200 north of the view") << 200 << 0 << 200;
    QTest::newRow("201 north of the view") << 201 << 0 << 0;
    // The limit counts all loaded features, not just those out of view: 200 outside and one on the
    // edge make 201, so the 200 go and the one stays. Past the limit the features out of view go
    // together, they are not trimmed down to 200.
    QTest::newRow("touching the edge counts as in view") << 200 << 1 << 1;
}

void TestAbstractOverlayProvider::featuresOutOfViewStayUpTo200()
{
    QFETCH(int, northOfView);
    QFETCH(int, onTheEdge);
    FixtureOverlayProvider source;
    // The ids run on through both loops, because a feature under an id already loaded is not taken
    // and the count would fall short.
    qint64 id = 0;
    for (int i = 0; i < northOfView; ++i)
        source.add(marker(++id, 50, 10.5));
    for (int i = 0; i < onTheEdge; ++i)
        source.add(marker(++id, 46, 10.5));
    // Zoom 12 is within the markers' default range of 0 to 20, so the position alone decides here.
    source.removeInvisibleObjects(view, 12);
    QTEST(source.loadedObjectCount(), "remaining");
}

void TestAbstractOverlayProvider::zoomRangeDropsWhateverTheCount_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("remaining");
    QTest::newRow("below the range") << 9 << 0;
    // Both ends of the range 10 to 20 belong to it, so 10 and 20 keep the feature while 9 and 21
    // drop it.
    QTest::newRow("lowest level") << 10 << 1;
    QTest::newRow("highest level") << 20 << 1;
    QTest::newRow("above the range") << 21 << 0;
}

void TestAbstractOverlayProvider::zoomRangeDropsWhateverTheCount()
{
    FixtureOverlayProvider source;
    // The guarded pointer turns null when the feature is deleted, which the last check relies on.
    QPointer<MapOverlayObject> feature = marker(1, 45.5, 10.5, 10, 20);
    source.add(feature);
    QSignalSpy unloaded(feature.data(), &MapOverlayObject::loadedChanged);
    QFETCH(int, zoom);
    // One feature, inside the view and far below the limit of 200, leaves the zoom level as the
    // sole reason to drop it.
    source.removeInvisibleObjects(view, zoom);
    QTEST(source.loadedObjectCount(), "remaining");
    QFETCH(int, remaining);
    // A dropped feature reports its change once and a kept one not at all: 0 remaining expects 1
    // signal, 1 remaining expects 0.
    QCOMPARE(unloaded.count(), 1 - remaining);
    // No event loop is running that would carry out the deferred deletion, so it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(feature.isNull(), remaining == 0);
}

void TestAbstractOverlayProvider::announcementFollowsThePublication()
{
    FixtureOverlayProvider source;
    QList<MapOverlayObject *> announced;
    connect(&source, &AbstractOverlayProvider::newOverlayObjectReady, this,
            [&announced](MapOverlayObject *object) { announced.append(object); });
    MapOverlayObject *kept = marker(1, 45.5, 10.5);
    source.add(kept);
    // Its range ends at zoom 5, so the call with zoom 12 below drops it while its announcement is
    // still queued.
    source.add(marker(2, 45.5, 10.5, 0, 5));
    // A second feature under a loaded row id is not taken.
    source.add(marker(1, 45.5, 10.5));
    QCOMPARE(source.loadedObjectCount(), 2);
    // Queued: nothing is announced before the event loop runs.
    QVERIFY(announced.isEmpty());
    source.removeInvisibleObjects(view, 12);
    QCoreApplication::processEvents();
    QCOMPARE(announced, QList<MapOverlayObject *>{kept});
}

void TestAbstractOverlayProvider::cleanupWithAndWithoutImageProvider()
{
    // Declared before the source, so that it is destroyed after it.
    GlobalImageProvider images;
    // Put in without the source, so the source's cleanup must leave it alone.
    images.insertImage(QStringLiteral("other"), QImage(1, 1, QImage::Format_ARGB32));
    FixtureOverlayProvider source(QString(), QString(), &images);
    source.insertImage(QStringLiteral("img_a"), QImage(1, 1, QImage::Format_ARGB32));
    source.add(marker(1, 45.5, 10.5));
    source.cleanup();
    QVERIFY(!images.containsImage(QStringLiteral("img_a")));
    QVERIFY(images.containsImage(QStringLiteral("other")));
    QCOMPARE(source.loadedObjectCount(), 0);

    source.insertImage(QStringLiteral("img_b"), QImage(1, 1, QImage::Format_ARGB32));
    // From here on the source no longer reaches the image provider, so the cleanup that removed
    // img_a above leaves img_b in place.
    source.removeGlobalImageProvider();
    source.cleanup();
    QVERIFY(images.containsImage(QStringLiteral("img_b")));
    // Forgotten: nothing goes in any more.
    source.insertImage(QStringLiteral("img_c"), QImage(1, 1, QImage::Format_ARGB32));
    QVERIFY(!images.containsImage(QStringLiteral("img_c")));
}

QTEST_MAIN(TestAbstractOverlayProvider)
#include "tst_abstractoverlayprovider.moc"
