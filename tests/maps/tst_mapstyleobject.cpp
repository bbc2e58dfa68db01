/*
 * Checks what a map style holds after construction, how its setters report changes, and how it
 * hands its flags to a settings object that it owns. The handover takes place at construction, so
 * later flag changes stay with the style, while a clone gets settings of its own built from the
 * same flags. The tests share no style object. Only the QML type registration is done once for all
 * of them, and the last test depends on it.
 */
#include "MapSourceQmlTypes.h"
#include "MapStyleObject.h"

#include <QDateTime>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>

class TestMapStyleObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaults();
    void flagsReachTheSettingsOnceAtConstruction();
    void setters();
    void cloneBuildsFreshSettings();
    void defaultMapsforgeStyle();
    void qmlCreatesStylesButNotSettings();
};

void TestMapStyleObject::initTestCase()
{
    // Qt Test calls initTestCase before the other test functions. Without this registration the
    // import of eu.ombrelin in the QML test could not be resolved.
    registerMapSourceQmlTypes();
}

void TestMapStyleObject::defaults()
{
    const MapStyleObject style;
    QCOMPARE(style.dbRowId(), -1);
    QCOMPARE(style.mapType(), MapFileObject::MapType_Mapsforge);
    QCOMPARE(style.getMapTypeString(), QStringLiteral("Mapsforge map"));
    QVERIFY(style.flags().isEmpty());
    QVERIFY(style.mapsforgeSettings());
    // The style is the QObject parent of its settings, so they are deleted together with it and no
    // caller may delete them.
    QCOMPARE(style.mapsforgeSettings()->parent(), &style);
    QVERIFY(style.mapsforgeSettings()->getSettingsAsFlags().isEmpty());
    // Reading the settings as flags, as done just above, must not count as initialising them.
    QVERIFY(!style.mapsforgeSettings()->isInitialized());
}

void TestMapStyleObject::flagsReachTheSettingsOnceAtConstruction()
{
    MapStyleObject style(3, "theme/theme.xml", 10, MapFileObject::MapType_Mapsforge, "Theme",
                         "L1,O1");
    QCOMPARE(style.mapsforgeSettings()->getSettingsAsFlags(), QStringLiteral("L1,O1"));

    QSignalSpy spy(&style, &MapStyleObject::flagsChanged);
    QVERIFY(style.set_flags("L2"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("L2"));
    // A later set_flags changes the style alone: its flags are now "L2", yet the settings still
    // answer with the "L1,O1" they were built from.
    QCOMPARE(style.mapsforgeSettings()->getSettingsAsFlags(), QStringLiteral("L1,O1"));
}

void TestMapStyleObject::setters()
{
    MapStyleObject style;
    QSignalSpy idSpy(&style, &MapStyleObject::dbRowIdChanged);
    QSignalSpy typeSpy(&style, &MapStyleObject::mapTypeChanged);
    QSignalSpy nameSpy(&style, &MapStyleObject::nameChanged);

    // A setter returns true when it changes the value and false when the value is already held.
    // The repeated calls must also stay silent, which is why each spy below counts one signal
    // after two calls.
    QVERIFY(style.set_dbRowId(5));
    QVERIFY(!style.set_dbRowId(5));
    QVERIFY(style.set_mapType(MapFileObject::MapType_MapsforgeMultimap));
    QVERIFY(!style.set_mapType(MapFileObject::MapType_MapsforgeMultimap));
    QVERIFY(style.set_name("n"));
    QVERIFY(!style.set_name("n"));
    QVERIFY(style.set_filename("f.xml"));
    QVERIFY(style.set_timeModified(77));
    QCOMPARE(idSpy.count(), 1);
    QCOMPARE(typeSpy.count(), 1);
    QCOMPARE(nameSpy.count(), 1);
    QCOMPARE(style.getMapTypeString(), QStringLiteral("Mapsforge multi-map"));
}

void TestMapStyleObject::cloneBuildsFreshSettings()
{
    // With a parent on the original, the check below that the copy has none means something. The
    // owner has to be declared before the style: locals are destroyed in reverse order, so the
    // style detaches itself before the owner would try to delete a stack object.
    QObject owner;
    MapStyleObject style(9, "t.xml", 1234, MapFileObject::MapType_Mapsforge, "T", "a,b", &owner);

    for (bool keep : {false, true}) {
        // The clone has no parent, so the caller must delete it. A plain clone() goes back to row
        // id -1, like a style built without arguments, while clone(true) keeps the 9.
        QScopedPointer<MapStyleObject> copy(keep ? style.clone(true) : style.clone());
        QCOMPARE(copy->dbRowId(), keep ? 9 : -1);
        QVERIFY(!copy->parent());
        QCOMPARE(copy->filename(), style.filename());
        QCOMPARE(copy->timeModified(), style.timeModified());
        QCOMPARE(copy->name(), style.name());
        QCOMPARE(copy->flags(), style.flags());
        // Shared settings would dangle in the copy once the original had deleted them.
        QVERIFY(copy->mapsforgeSettings() != style.mapsforgeSettings());
        QCOMPARE(copy->mapsforgeSettings()->parent(), copy.data());
        QVERIFY(!copy->mapsforgeSettings()->isInitialized());
        QCOMPARE(copy->mapsforgeSettings()->getSettingsAsFlags(), QStringLiteral("a,b"));
    }
}

void TestMapStyleObject::defaultMapsforgeStyle()
{
    // The modification time is the moment of the call, so it can only be checked against clock
    // readings taken before and after.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QScopedPointer<MapStyleObject> first(MapStyleObject::getDefaultMapsforgeStyle());
    QScopedPointer<MapStyleObject> second(MapStyleObject::getDefaultMapsforgeStyle());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    // Each call builds a new object that belongs to the caller. A shared instance would be deleted
    // twice by the two scoped pointers.
    QVERIFY(first != second);
    QCOMPARE(first->dbRowId(), -1);
    QCOMPARE(first->filename(), QStringLiteral(":/osmarender/osmarender.xml"));
    QCOMPARE(first->mapType(), MapFileObject::MapType_Mapsforge);
    QCOMPARE(first->name(), QStringLiteral("Default mapsforge style"));
    QVERIFY(first->flags().isEmpty());
    QVERIFY(!first->parent());
    QVERIFY(first->timeModified() >= before && first->timeModified() <= after);
    QVERIFY(second->timeModified() >= first->timeModified());
}

void TestMapStyleObject::qmlCreatesStylesButNotSettings()
{
    // Declared first so that it is destroyed last, after the component and the object made from
    // it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import eu.ombrelin 1.0\n"
                      "MapStyleObject {\n"
                      "  name: 'From QML'\n"
                      "  property bool menuRead: mapsforgeSettings.isInitialized()\n"
                      "  property int overlayRows: mapsforgeSettings.overlays.count\n"
                      "  property QtObject byRow: mapsforgeSettings.getOverlaysForLayer(0, 'en')\n"
                      "  property QtObject byId: mapsforgeSettings.getOverlaysForLayer('x', 'en')\n"
                      "}\n",
                      QUrl());
    // The property bindings are evaluated during creation. They call getOverlaysForLayer once with
    // a number and once with a string, so both ways of naming a layer are tried from QML.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("name").toString(), QStringLiteral("From QML"));
    QCOMPARE(object->property("menuRead").toBool(), false);
    QCOMPARE(object->property("overlayRows").toInt(), 0);
    auto *style = qobject_cast<MapStyleObject *>(object.data());
    QVERIFY(style);
    // While no menu has been read, both lookups give the settings' own overlays model and not
    // null.
    QCOMPARE(object->property("byRow").value<QObject *>(), style->mapsforgeSettings()->overlays());
    QCOMPARE(object->property("byId").value<QObject *>(), style->mapsforgeSettings()->overlays());

    QQmlComponent settings(&engine);
    settings.setData("import QtQml 2.15\nimport eu.ombrelin 1.0\nMapsforgeStyleSettings {}\n",
                     QUrl());
    // QML may read the settings through a style but not create them, so the component is already
    // in error after loading, without a call to create().
    QVERIFY(settings.isError());
}

QTEST_GUILESS_MAIN(TestMapStyleObject)
#include "tst_mapstyleobject.moc"
