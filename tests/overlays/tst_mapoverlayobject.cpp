/*
 * Exercises the in-memory classes behind map overlays without a window or a database: shapes read
 * from and written to comma-separated text, the box, hash and signals of a feature, and a store of
 * images served to QML. Each test builds its own objects, so none depends on what another left
 * behind. The rows of shapeFromText_data() are run one at a time through shapeFromText(). The QML
 * test goes furthest, as it hands a C++ feature to a script and compares what the script reads
 * back.
 */
#include <GlobalImageProvider.h>
#include <MapOverlayObject.h>
#include <MapOverlayShapeGeometry.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

// Test data columns are stored by meta type, so Qt has to know this list type before addColumn()
// can hold the expected coordinates.
Q_DECLARE_METATYPE(QList<QGeoCoordinate>)

class TestMapOverlayObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shapeFromText_data();
    void shapeFromText();
    void shapeToText();
    void shapeEquality();
    void boxes();
    void unloadAlwaysSignals();
    void destructionUnloads();
    void hashOfTheRowId();
    void iconNameSetterRule();
    void qmlReadsTheShape();
    void imageProvider();
};

void TestMapOverlayObject::shapeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QGeoCoordinate>>("coordinates");
    QTest::newRow("two pairs") << "1,2,3,4" << QList<QGeoCoordinate>{{1, 2}, {3, 4}};
    // The parts are taken in pairs of latitude and longitude, so the 3 has no partner and is
    // dropped.
    QTest::newRow("odd part ignored") << "1,2,3" << QList<QGeoCoordinate>{{1, 2}};
    QTest::newRow("empty") << "" << QList<QGeoCoordinate>();
    QTest::newRow("one part") << "5" << QList<QGeoCoordinate>();
    // An empty part keeps its place: the parts 1, nothing, 3, 4 pair up as (1, 0) and (3, 4).
    // Skipping it would shift the rest and give (1, 3).
    QTest::newRow("empty part reads 0") << "1,,3,4" << QList<QGeoCoordinate>{{1, 0}, {3, 4}};
    QTest::newRow("no number reads 0") << "x,2" << QList<QGeoCoordinate>{{0, 2}};
}

void TestMapOverlayObject::shapeFromText()
{
    QFETCH(QString, text);
    QTEST(MapOverlayShapeGeometry(text).getGeometry(), "coordinates");
}

void TestMapOverlayObject::shapeToText()
{
    MapOverlayShapeGeometry shape;
    // getGeometry() gives access to the shape's own list here, so the points appended to it turn
    // up in the text below.
    shape.getGeometry() << QGeoCoordinate(48.1234567, 7.5) << QGeoCoordinate(-0.0001234, 180);
    // Numbers are cut to significant digits and not to a fixed count of decimals: 48.1234567
    // becomes 48.1235, while -0.0001234 keeps all its digits.
    QCOMPARE(shape.getGeometryAsString(), QStringLiteral("48.1235,7.5,-0.0001234,180"));
    QCOMPARE(MapOverlayShapeGeometry().getGeometryAsString(), QString());
    const QString text = QStringLiteral("48.1,7.5,48.2,7.6");
    QCOMPARE(MapOverlayShapeGeometry(text).getGeometryAsString(), text);
}

void TestMapOverlayObject::shapeEquality()
{
    const MapOverlayShapeGeometry a(QStringLiteral("1,2,3,4"));
    // Equality is tested as the negation of operator!=. The two shapes are parsed separately, so
    // they can only match by their coordinates.
    QVERIFY(!(a != MapOverlayShapeGeometry(QStringLiteral("1,2,3,4"))));
    QVERIFY(a != MapOverlayShapeGeometry(QStringLiteral("1,2")));
    QVERIFY(a != MapOverlayShapeGeometry(QStringLiteral("1,2,3,5")));
    const MapOverlayShapeGeometry shared = a;
    QVERIFY(!(shared != a));
}

void TestMapOverlayObject::boxes()
{
    const MapOverlayObject marker(1, 10, 20, 10, 20);
    QCOMPARE(marker.boundingBox().topLeft(), QGeoCoordinate(10, 20));
    QCOMPARE(marker.boundingBox().bottomRight(), QGeoCoordinate(10, 20));
    // The constructor takes the minimum latitude and longitude before the maximum ones, but a box
    // is described from its north-west corner. Latitudes 10 to 11 and longitudes 20 to 21
    // therefore give (11, 20) and (10, 21).
    const MapOverlayObject rectangle(2, 10, 20, 11, 21, MapOverlayObject::Shape_Rectangle);
    QCOMPARE(rectangle.boundingBox().topLeft(), QGeoCoordinate(11, 20));
    QCOMPARE(rectangle.boundingBox().bottomRight(), QGeoCoordinate(10, 21));
}

void TestMapOverlayObject::unloadAlwaysSignals()
{
    MapOverlayObject object;
    QVERIFY(object.loaded());
    QSignalSpy loaded(&object, &MapOverlayObject::loadedChanged);
    object.unload();
    // The second call changes nothing, as the object is already unloaded, but it still has to emit
    // the signal; hence the count of 2.
    object.unload();
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(loaded.at(1).first().toBool(), false);
    QVERIFY(!object.loaded());
}

void TestMapOverlayObject::destructionUnloads()
{
    auto *object = new MapOverlayObject(3);
    bool unloaded = false;
    connect(object, &MapOverlayObject::loadedChanged, this, [&unloaded](bool loaded) { unloaded = !loaded; });
    // The destructor emits the signal in this thread, so the lambda has run, and written to the
    // local flag, before delete returns.
    delete object;
    QVERIFY(unloaded);
}

void TestMapOverlayObject::hashOfTheRowId()
{
    QCOMPARE(MapOverlayObject().hash(), 0u);
    QCOMPARE(MapOverlayObject(7).hash(), 7u);
    // Only the low 32 bits of the row id count: 0x100000005 gives 5, the same hash as row 5.
    QCOMPARE(MapOverlayObject(0x100000005LL).hash(), 5u);
}

void TestMapOverlayObject::iconNameSetterRule()
{
    MapOverlayObject object;
    QSignalSpy changed(&object, &MapOverlayObject::iconNameChanged);
    QVERIFY(object.update_iconName(QStringLiteral("qrc:/x.png")));
    // Setting the same value again returns false and emits nothing, so one change is counted for
    // two calls.
    QVERIFY(!object.update_iconName(QStringLiteral("qrc:/x.png")));
    QCOMPARE(changed.count(), 1);
}

void TestMapOverlayObject::qmlReadsTheShape()
{
    qmlRegisterType<MapOverlayObject>("eu.ombrelin", 1, 0, "MapOverlayObject");
    // Declared before the engine and the item, the line is destroyed after them, so the pointer
    // held by the QML property stays valid.
    MapOverlayObject line(4, 44, 9, 47, 12, MapOverlayObject::Shape_Line,
                          MapOverlayShapeGeometry(QStringLiteral("44,9,45.5,10.5,47,12")));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The feature property is null until it is set below, so isLine tests it before reading
    // shapeType. Setting it makes the binding run again.
    component.setData("import QtQuick 2.15\nimport eu.ombrelin 1.0\nQtObject {\n"
                      "  property MapOverlayObject feature\n"
                      "  function path() { var p = []; for (var i = 0; i < feature.getShapeCoordinateCount(); ++i)"
                      " { var c = feature.getShapeCoordinateAt(i); p.push(c.latitude + ',' + c.longitude) } return p.join(';') }\n"
                      "  readonly property bool isLine: feature && feature.shapeType === MapOverlayObject.Shape_Line\n"
                      "}",
                      QUrl());
    QScopedPointer<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));
    item->setProperty("feature", QVariant::fromValue(&line));
    QVariant path;
    QVERIFY(QMetaObject::invokeMethod(item.data(), "path", Q_RETURN_ARG(QVariant, path)));
    QCOMPARE(path.toString(), QStringLiteral("44,9;45.5,10.5;47,12"));
    QVERIFY(item->property("isLine").toBool());
}

void TestMapOverlayObject::imageProvider()
{
    GlobalImageProvider provider;
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    provider.insertImage(QStringLiteral("a"), image);
    QVERIFY(provider.containsImage(QStringLiteral("a")));
    // No image has this size, so any write to the argument would show up in the comparisons.
    QSize size(-7, -7);
    // Stored size, whatever QML asks for; the size argument is left alone.
    QCOMPARE(provider.requestImage(QStringLiteral("a"), &size, QSize(100, 100)), image);
    QCOMPARE(size, QSize(-7, -7));
    QVERIFY(provider.requestImage(QStringLiteral("b"), &size, QSize()).isNull());
    QVERIFY(provider.getImage(QStringLiteral("b")).isNull());
    QVERIFY(provider.removeImage(QStringLiteral("a")));
    QVERIFY(!provider.removeImage(QStringLiteral("a")));
    QVERIFY(!provider.containsImage(QStringLiteral("a")));

    // QML hands over the key of "image://buffered/img_a%20bicon" as "img_a bicon".
    provider.insertImage(QStringLiteral("img_a%20bicon"), image);
    // The request arrives decoded and must still find the encoded key, whereas containsImage() and
    // removeImage() are given the key as it was stored.
    QCOMPARE(provider.requestImage(QStringLiteral("img_a bicon"), &size, QSize()), image);
    QVERIFY(provider.containsImage(QStringLiteral("img_a%20bicon")));
    QVERIFY(provider.removeImage(QStringLiteral("img_a%20bicon")));
}

QTEST_MAIN(TestMapOverlayObject)
#include "tst_mapoverlayobject.moc"
