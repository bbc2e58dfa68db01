/*
 * Fixes the behaviour of the map record: its defaults, its change signals, the styling flag
 * derived from the type, the type and projection pickers, cloning and use from QML. Several tests
 * reach the record through its meta-object, so property names, notify signals and set_ slots have
 * to stay in step with each other. Type numbers appear as plain literals in many rows, which ties
 * the tests to the order of the MapType enum. The pickers are checked in both directions, from
 * type to row and back, because each direction has its own answer for values it does not know.
 */
#include "MapFileObject.h"
#include "MapSourceQmlTypes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// QVariant cannot compare rectangles by value; everything else it can.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // The types are compared first because value<QGeoRectangle>() returns a default rectangle for
    // a variant of an unrelated type, which could then equal an empty box.
    if (a.userType() == qMetaTypeId<QGeoRectangle>())
        return b.userType() == a.userType()
            && a.value<QGeoRectangle>() == b.value<QGeoRectangle>();
    return a == b;
}

} // namespace

class TestMapFileObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaults();
    void constructorKeepsValuesSilently();
    void settersChangeOnlyOnNewValues_data();
    void settersChangeOnlyOnNewValues();
    void nanAlwaysCountsAsChange();
    void supportsStylingFollowsTypeBeforeOtherReceivers();
    void typeNames_data();
    void typeNames();
    void onlineTypes();
    void typePickers_data();
    void typePickers();
    void typePickersRoundTrip();
    void projectionPicker();
    void cloneCopiesStoredValues();
    void qmlCreatesAndWritesRecords();
};

void TestMapFileObject::initTestCase()
{
    // Runs once before the other tests; the QML text in the last test imports eu.ombrelin and
    // depends on the registration.
    registerMapSourceQmlTypes();
}

void TestMapFileObject::defaults()
{
    const MapFileObject map;
    // -1 stands for a record without a database row. A clone made without its id returns to the
    // same value.
    QCOMPARE(map.dbRowId(), -1);
    QCOMPARE(map.mapType(), MapFileObject::MapType_Online);
    QVERIFY(map.supportsCaching());
    QCOMPARE(map.lastZoom(), 1.0f);
    QCOMPARE(map.lastLatitude(), 51.47);
    QCOMPARE(map.defaultLatitude(), 51.47);
    QCOMPARE(map.minZoom(), 1);
    QCOMPARE(map.maxZoom(), 20);
    QCOMPARE(map.cacheSize(), 0);
    QCOMPARE(map.mapProjection(), MapFileObject::EPSG_4326);
    QVERIFY(!map.supportsStyling());
    QVERIFY(!map.checked());
    QVERIFY(map.isOnlineMap());
    QCOMPARE(map.getMapTypeString(), QStringLiteral("Online map"));
    QCOMPARE(map.boundingBox(),
             QGeoRectangle(QGeoCoordinate(85, -180), QGeoCoordinate(-85, 180)));
    QCOMPARE(map.getLastPositionAsGeoCoordinate(), QGeoCoordinate(51.47, 0));
    QVERIFY(!map.parent());
}

void TestMapFileObject::constructorKeepsValuesSilently()
{
    const QGeoRectangle box(QGeoCoordinate(48, 11), QGeoCoordinate(47, 12));
    // The arguments are positional, and neighbours often share a type, so two swapped ones would
    // still compile. Last position 48.1, 11.5 and default position 47.5, 11.2 differ so that the
    // check at the end can tell them apart.
    const MapFileObject map(7, MapFileObject::MapType_MapsforgeMultimap, "id", "name", "comment",
                            "x.cache", false, 12.5f, 48.1, 11.5, 9, 47.5, 11.2, 3, 18, "3,12,17",
                            "agent", 1234, 5678, "attr", 99, box, "flags", "de,en", "de",
                            QByteArray("\x00\x01", 2), MapFileObject::EPSG_900913);
    QCOMPARE(map.dbRowId(), 7);
    // The styling flag is not among the arguments; it has to follow from the type, without a call
    // to set_mapType().
    QVERIFY(map.supportsStyling());
    QVERIFY(!map.isOnlineMap());
    QCOMPARE(map.mapFilePath(), QStringLiteral("3,12,17"));
    QCOMPARE(map.boundingBox(), box);
    // The length is given explicitly because the data starts with a zero byte, where a plain C
    // string would end.
    QCOMPARE(map.sandBoxingdata(), QByteArray("\x00\x01", 2));
    QCOMPARE(map.mapProjection(), MapFileObject::EPSG_900913);
    QCOMPARE(map.getDefaultPositionAsGeoCoordinate(), QGeoCoordinate(47.5, 11.2));
}

// Each row writes one property through the meta-object, as QML does, and
// checks the rule: a new value is stored and announced once, the same value
// is neither.
void TestMapFileObject::settersChangeOnlyOnNewValues_data()
{
    QTest::addColumn<QByteArray>("property");
    // Each value must differ from the record's default, or the first write would not be announced:
    // minZoom is 0 against 1, maxZoom 22 against 20, supportsCaching false against true. It must
    // also have exactly the property's type, hence qlonglong and the f suffix.
    QTest::addColumn<QVariant>("value");

    QTest::newRow("dbRowId") << QByteArray("dbRowId") << QVariant(qlonglong(42));
    // fromValue() keeps the enum's own type; a plain QVariant would hold an int.
    QTest::newRow("mapType") << QByteArray("mapType")
                             << QVariant::fromValue(MapFileObject::MapType_WMS);
    QTest::newRow("mapIdentifier") << QByteArray("mapIdentifier") << QVariant("ident");
    QTest::newRow("name") << QByteArray("name") << QVariant("A map");
    QTest::newRow("comments") << QByteArray("comments") << QVariant("about it");
    QTest::newRow("cacheDatabaseFile") << QByteArray("cacheDatabaseFile") << QVariant("a.cache");
    QTest::newRow("supportsCaching") << QByteArray("supportsCaching") << QVariant(false);
    QTest::newRow("lastZoom") << QByteArray("lastZoom") << QVariant(12.25f);
    QTest::newRow("lastLatitude") << QByteArray("lastLatitude") << QVariant(48.137154);
    QTest::newRow("lastLongitude") << QByteArray("lastLongitude") << QVariant(11.5);
    QTest::newRow("defaultZoom") << QByteArray("defaultZoom") << QVariant(8);
    QTest::newRow("defaultLatitude") << QByteArray("defaultLatitude") << QVariant(-33.9);
    QTest::newRow("defaultLongitude") << QByteArray("defaultLongitude") << QVariant(151.2);
    QTest::newRow("minZoom") << QByteArray("minZoom") << QVariant(0);
    QTest::newRow("maxZoom") << QByteArray("maxZoom") << QVariant(22);
    QTest::newRow("mapFilePath") << QByteArray("mapFilePath") << QVariant("map.map");
    QTest::newRow("userAgent") << QByteArray("userAgent") << QVariant("agent");
    // 1 << 40 is 1099511627776, more than 32 bits hold, so a size narrowed to int on its way would
    // not read back equal.
    QTest::newRow("filesize") << QByteArray("filesize") << QVariant(qlonglong(1) << 40);
    QTest::newRow("timeModified") << QByteArray("timeModified") << QVariant(qlonglong(1700000000000));
    QTest::newRow("attribution") << QByteArray("attribution") << QVariant("© someone");
    QTest::newRow("cacheSize") << QByteArray("cacheSize") << QVariant(100);
    QTest::newRow("boundingBox")
        << QByteArray("boundingBox")
        << QVariant::fromValue(QGeoRectangle(QGeoCoordinate(10, 10), QGeoCoordinate(5, 20)));
    QTest::newRow("flags") << QByteArray("flags") << QVariant("f");
    QTest::newRow("languages") << QByteArray("languages") << QVariant("de,en");
    QTest::newRow("preferedLanguage") << QByteArray("preferedLanguage") << QVariant("de");
    QTest::newRow("sandBoxingdata") << QByteArray("sandBoxingdata") << QVariant(QByteArray("bm"));
    QTest::newRow("mapProjection") << QByteArray("mapProjection")
                                   << QVariant::fromValue(MapFileObject::EPSG_900913);
    QTest::newRow("checked") << QByteArray("checked") << QVariant(true);
}

void TestMapFileObject::settersChangeOnlyOnNewValues()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    MapFileObject map;
    const QMetaObject *meta = map.metaObject();
    const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(property));
    // Also catches a misspelled name: indexOfProperty() then gives -1, and the resulting invalid
    // property is not writable.
    QVERIFY(metaProperty.isWritable());
    QSignalSpy spy(&map, metaProperty.notifySignal());

    QVERIFY(metaProperty.write(&map, value));
    QCOMPARE(spy.count(), 1);
    QVERIFY(sameValue(metaProperty.read(&map), value));

    // write() returns true here as well, since it reports only that the property could be written.
    // Whether the value counted as new shows in the signal count, which must stay at 1.
    QVERIFY(metaProperty.write(&map, value));
    QCOMPARE(spy.count(), 1);

    // The slot itself reports whether the value changed.
    bool changed = true;
    // The slot is found by its full signature, for example set_minZoom(int). Qt normalises const
    // references away, so the property's type name fits those setters too. A setter that is
    // renamed or takes another type is not found and fails the check below.
    const QByteArray setter = "set_" + property;
    const QMetaMethod slot = meta->method(
        meta->indexOfMethod(setter + "(" + metaProperty.typeName() + ")"));
    QVERIFY(slot.isValid());
    // The pointer leads straight to the variant's storage, which the slot reads as the property's
    // type without conversion. This is why the rows must supply the exact type.
    QGenericArgument argument(metaProperty.typeName(), value.constData());
    // The value is already stored by the writes above. Since changed starts as true, the last
    // check passes only if the slot itself returned false.
    QVERIFY(slot.invoke(&map, Qt::DirectConnection, Q_RETURN_ARG(bool, changed), argument));
    QVERIFY(!changed);
}

void TestMapFileObject::nanAlwaysCountsAsChange()
{
    MapFileObject map;
    QSignalSpy spy(&map, &MapFileObject::lastZoomChanged);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is not equal even to itself, so a comparison with the stored value never finds it
    // unchanged. Both calls return true and both emit the signal.
    QVERIFY(map.set_lastZoom(nan));
    QVERIFY(map.set_lastZoom(nan));
    QCOMPARE(spy.count(), 2);
    QVERIFY(std::isnan(map.lastZoom()));
}

void TestMapFileObject::supportsStylingFollowsTypeBeforeOtherReceivers()
{
    MapFileObject map;
    QStringList events;
    connect(&map, &MapFileObject::supportsStylingChanged, this,
            [&](bool styled) { events << QStringLiteral("styling %1").arg(styled); });
    // Records the flag as seen from inside the handler. Receivers of mapTypeChanged may read
    // supportsStyling() and must already find the value that belongs to the new type.
    connect(&map, &MapFileObject::mapTypeChanged, this, [&](MapFileObject::MapType type) {
        events << QStringLiteral("type %1 styled %2").arg(type).arg(map.supportsStyling());
    });

    QVERIFY(map.set_mapType(MapFileObject::MapType_Mapsforge));
    QCOMPARE(events, QStringList({"styling 1", "type 1 styled 1"}));

    events.clear();
    // Both Mapsforge types support styling, so the flag stays as it is and only the type is
    // announced.
    QVERIFY(map.set_mapType(MapFileObject::MapType_MapsforgeMultimap));
    QCOMPARE(events, QStringList({"type 4 styled 1"}));

    events.clear();
    // Writing through the property keeps the same order: the flag is cleared first, then the type
    // is announced.
    QVERIFY(map.setProperty("mapType", QVariant::fromValue(MapFileObject::MapType_Sqlite_Locus)));
    QCOMPARE(events, QStringList({"styling 0", "type 6 styled 0"}));
}

void TestMapFileObject::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    // Literal numbers instead of enum names, so that reordering MapType or inserting a type in the
    // middle fails here.
    QTest::newRow("online") << 0 << "Online map";
    QTest::newRow("mapsforge") << 1 << "Mapsforge map";
    QTest::newRow("mbtiles") << 2 << "MBTiles SQLite map";
    QTest::newRow("overlay") << 3 << "Online overlay map";
    QTest::newRow("multimap") << 4 << "Mapsforge multi-map";
    QTest::newRow("wms") << 5 << "WMS map";
    QTest::newRow("locus") << 6 << "Locus SQLite map";
    QTest::newRow("hillshader") << 7 << "Offline hillshader (EXPERIMENTAL!)";
    // 8 is MapType_LASTENTRY, which ends the list and is not a type of its own. It gets a null
    // text, like a number far outside the enum.
    QTest::newRow("end marker") << 8 << QString();
    QTest::newRow("out of range") << 42 << QString();
}

void TestMapFileObject::typeNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    const QString text = MapFileObject::getMapTypeStringForType(MapFileObject::MapType(type));
    QCOMPARE(text, name);
    // QCOMPARE treats a null and an empty QString as equal, so nullness needs a check of its own.
    QCOMPARE(text.isNull(), name.isNull());
}

void TestMapFileObject::onlineTypes()
{
    QList<int> online;
    // The end marker is included on purpose: it must not count as online either.
    for (int type = 0; type <= MapFileObject::MapType_LASTENTRY; ++type) {
        MapFileObject map;
        map.set_mapType(MapFileObject::MapType(type));
        if (map.isOnlineMap())
            online << type;
    }
    QCOMPARE(online, QList<int>({0, 3, 5}));
}

void TestMapFileObject::typePickers_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QStringList>("rows");
    // -1 marks a type that the picker does not offer.
    QTest::addColumn<QList<int>>("indexByType");  // index of types 0 to 8

    // Rows follow the order of the enum with the gaps closed: the online types 0, 3 and 5 become
    // rows 0, 1 and 2.
    QTest::newRow("online") << true
                            << QStringList({"Online map", "Online overlay map", "WMS map"})
                            << QList<int>({0, -1, -1, 1, -1, 2, -1, -1, -1});
    // The remaining types 1, 2, 4, 6 and 7 become rows 0 to 4.
    QTest::newRow("offline") << false
                             << QStringList({"Mapsforge map", "MBTiles SQLite map",
                                             "Mapsforge multi-map", "Locus SQLite map",
                                             "Offline hillshader (EXPERIMENTAL!)"})
                             << QList<int>({-1, 0, 1, -1, 2, -1, 3, 4, -1});
}

void TestMapFileObject::typePickers()
{
    QFETCH(bool, online);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, indexByType);

    QCOMPARE(MapFileObject::getSupportedMapTypes(online), rows);
    for (int type = 0; type < indexByType.size(); ++type)
        QCOMPARE(MapFileObject::getIndexForMapType(MapFileObject::MapType(type), online),
                 indexByType.at(type));
    QCOMPARE(MapFileObject::getIndexForMapType(MapFileObject::MapType(-3), online), -1);
    // One row past the end gives the end marker, so a caller can recognise that no type belongs to
    // the row.
    QCOMPARE(MapFileObject::getMapTypeForIndex(rows.size(), online),
             MapFileObject::MapType_LASTENTRY);
}

void TestMapFileObject::typePickersRoundTrip()
{
    for (bool online : {true, false}) {
        for (int type = 0; type < MapFileObject::MapType_LASTENTRY; ++type) {
            // Types the picker does not offer give -1 and are skipped; for the others, the row
            // must lead back to the same type.
            const int row = MapFileObject::getIndexForMapType(MapFileObject::MapType(type), online);
            if (row >= 0)
                QCOMPARE(MapFileObject::getMapTypeForIndex(row, online), MapFileObject::MapType(type));
        }
    }
    // Row -1 yields the first type the picker does not offer.
    QCOMPARE(MapFileObject::getMapTypeForIndex(-1, true), MapFileObject::MapType_Mapsforge);
    // Types that are not offered share the index -1, so asking for row -1 finds the first of them
    // and not the end marker: type 1 for the online picker, type 0 for the offline one. A caller
    // with no selection has to test for -1 itself.
    QCOMPARE(MapFileObject::getMapTypeForIndex(-1, false), MapFileObject::MapType_Online);
}

void TestMapFileObject::projectionPicker()
{
    const QStringList rows = MapFileObject::getSupportedMapProjections();
    QCOMPARE(rows, QStringList({"EPSG:4326", "EPSG:900913"}));
    // The enum value serves as the index into the list, so the rows must stay in the order of the
    // enum.
    QCOMPARE(rows.at(MapFileObject::EPSG_900913), QStringLiteral("EPSG:900913"));
}

void TestMapFileObject::cloneCopiesStoredValues()
{
    // Gives the original a parent, so that a clone without one shows that ownership is not copied.
    // It is declared before the record: locals are destroyed in reverse order, and an owner
    // destroyed first would try to delete the record on the stack.
    QObject owner;
    // The values are chosen unlike the defaults, for instance minZoom 2 and maxZoom 19 instead of
    // 1 and 20, so a property that clone() leaves out fails the comparison below.
    MapFileObject map(12, MapFileObject::MapType_Mapsforge, "ident", "Map", "c", "m.cache", false,
                      14.5f, 47.1, 11.1, 10, 47.0, 11.0, 2, 19, "a.map", "ua", 99, 1234, "attr",
                      50, QGeoRectangle(QGeoCoordinate(48, 10), QGeoCoordinate(46, 12)), "fl",
                      "de", "en", QByteArray("bookmark"), MapFileObject::EPSG_900913, &owner);
    // Set so that the check on the copy means something: checked is the one property besides the
    // row id that does not carry over.
    map.set_checked(true);

    for (bool keep : {false, true}) {
        QScopedPointer<MapFileObject> copy(map.clone(keep));
        // The row id is kept only on request; otherwise the copy counts as a record not yet
        // stored.
        QCOMPARE(copy->dbRowId(), keep ? 12 : -1);
        QVERIFY(!copy->parent());
        QVERIFY(!copy->checked());
        QVERIFY(copy->supportsStyling());
        // Every stored property but the row id is copied.
        const QMetaObject *meta = map.metaObject();
        // Starting at propertyOffset() leaves out what QObject itself declares, such as
        // objectName. Because the loop asks the meta-object, a property added to the class later
        // is checked without a change here.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QByteArray name = meta->property(i).name();
            if (name == "dbRowId" || name == "checked")
                continue;
            QVERIFY2(sameValue(copy->property(name), map.property(name)), name.constData());
        }
    }
}

void TestMapFileObject::qmlCreatesAndWritesRecords()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The two extra properties call invokable methods of the record, one on the object's own state
    // and one with an enum value taken from the type, so both ways of calling are covered.
    component.setData("import QtQml 2.15\n"
                      "import eu.ombrelin 1.0\n"
                      "MapFileObject {\n"
                      "  mapType: MapFileObject.MapType_Mapsforge\n"
                      "  name: 'From QML'\n"
                      "  mapProjection: MapFileObject.EPSG_900913\n"
                      "  property string typeName: getMapTypeString()\n"
                      "  property int hillshaderRow:\n"
                      "    getIndexForMapType(MapFileObject.MapType_Hillshader, false)\n"
                      "}\n",
                      QUrl());
    // create() returns null if the text does not compile or the object cannot be built, and
    // errorString() then gives the reason. The pointer is declared after the engine, so the object
    // is destroyed before it.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *map = qobject_cast<MapFileObject *>(object.data());
    QVERIFY(map);
    QCOMPARE(map->name(), QStringLiteral("From QML"));
    // The text sets only mapType; the flag must follow from it just as it does in C++.
    QVERIFY(map->supportsStyling());
    QCOMPARE(map->mapProjection(), MapFileObject::EPSG_900913);
    // Properties declared in the QML text have no C++ getter and are read by name.
    QCOMPARE(map->property("typeName").toString(), QStringLiteral("Mapsforge map"));
    // The hillshader is type 7 and sits in the last of the five offline rows.
    QCOMPARE(map->property("hillshaderRow").toInt(), 4);
}

// The QML engine works without a GUI application as long as the component creates no visual items.
QTEST_GUILESS_MAIN(TestMapFileObject)
#include "tst_mapfileobject.moc"
