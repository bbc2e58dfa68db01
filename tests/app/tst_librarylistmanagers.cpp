/*
 * Puts three list managers through one script of appending, selecting, prepending and looking up
 * items, although each names its item operations differently. Template specialisations give the
 * script the operation names and a fresh item for each manager, and small helpers call the
 * operations by name through the meta-object. The script builds on its own earlier steps, since
 * one signal spy counts the selection changes to the end. A last test makes the map manager's
 * calls from a real QML component, bindings included.
 */
#include "CheckedCalls.h"
#include "FixtureOverlayProvider.h"
#include "MapManagerObject.h"
#include "MapOverlayManagerObject.h"
#include "MapStyleManagerObject.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The library-specific names of one manager's operations.
struct Names
{
    const char *index;
    const char *selected;
    const char *select;
};

template <class Manager>
Names namesOf();
template <>
Names namesOf<MapManagerObject>()
{
    return {"getIndexForMap", "getSelectedIndexOfMap", "setSelectedIndexFromMap"};
}
template <>
Names namesOf<MapStyleManagerObject>()
{
    return {"getIndexForStyle", "getSelectedIndexOfStyle", "setSelectedIndexFromStyle"};
}
template <>
Names namesOf<MapOverlayManagerObject>()
{
    return {"getIndexForItem", "getSelectedIndexOfItem", "setSelectedIndexFromItem"};
}

template <class Item>
Item *newItem();
template <>
MapFileObject *newItem<MapFileObject>()
{
    return new MapFileObject();
}
template <>
MapStyleObject *newItem<MapStyleObject>()
{
    return new MapStyleObject();
}
template <>
AbstractOverlayProvider *newItem<AbstractOverlayProvider>()
{
    return new FixtureOverlayProvider();
}

// The operations called the way QML calls them: through the meta-object,
// with the item pointer under its registered type name.
template <class Item>
const char *itemTypeName()
{
    // invokeMethod matches a method by the text of its parameter types. Q_ARG(Item *, item) would
    // pass the template parameter's own spelling, so the registered name is looked up instead.
    return QMetaType::typeName(qMetaTypeId<Item *>());
}

template <class Item>
int indexOf(QObject *manager, const Names &names, Item *item, bool ignoreVisibility)
{
    // -2 stays if the method runs without writing a result and -3 means no method matched, so
    // neither can pass for -1, the answer for an unknown item.
    int index = -2;
    const bool called = QMetaObject::invokeMethod(manager, names.index, Q_RETURN_ARG(int, index),
                                                  QGenericArgument(itemTypeName<Item>(), &item),
                                                  Q_ARG(bool, ignoreVisibility));
    return called ? index : -3;
}

template <class Item>
Item *selectedOf(QObject *manager, const Names &names)
{
    Item *item = nullptr;
    QMetaObject::invokeMethod(manager, names.selected, QGenericReturnArgument(itemTypeName<Item>(), &item));
    return item;
}

template <class Item>
void select(QObject *manager, const Names &names, Item *item)
{
    // QVERIFY returns from this function only, so callers wrap the call in CHECKED.
    QVERIFY(QMetaObject::invokeMethod(manager, names.select, QGenericArgument(itemTypeName<Item>(), &item)));
}

template <class Manager, class Item>
void checkManager()
{
    const Names names = namesOf<Manager>();
    Manager manager;
    QSignalSpy changes(&manager, &Manager::selectedIndexChanged);

    // A new manager selects nothing.
    QCOMPARE(manager.selectedIndex(), -1);
    QCOMPARE(selectedOf<Item>(&manager, names), nullptr);

    Item *first = newItem<Item>();
    Item *second = newItem<Item>();
    manager.append(first);
    manager.append(second);
    CHECKED(select(&manager, names, second));
    QCOMPARE(manager.selectedIndex(), 1);
    QCOMPARE(changes.count(), 1);
    // Taking the entry out empties the spy, so the counts below start again from zero.
    QCOMPARE(changes.takeFirst().first().toInt(), 1);
    QCOMPARE(selectedOf<Item>(&manager, names), second);

    // The index operation ignores its visibility flag and knows only its own items.
    QCOMPARE(indexOf<Item>(&manager, names, second, false), 1);
    QCOMPARE(indexOf<Item>(&manager, names, second, true), 1);
    // Never appended to the manager, so it is deleted here.
    std::unique_ptr<Item> foreign(newItem<Item>());
    QCOMPARE(indexOf<Item>(&manager, names, foreign.get(), false), -1);
    QCOMPARE(indexOf<Item>(&manager, names, static_cast<Item *>(nullptr), true), -1);

    // A prepended item shifts the rows, not the selection: the number now
    // names the item before the one selected.
    manager.prepend(newItem<Item>());
    QCOMPARE(manager.selectedIndex(), 1);
    QCOMPARE(selectedOf<Item>(&manager, names), first);
    QCOMPARE(changes.count(), 0);

    // Another list's item, or none, selects nothing.
    CHECKED(select(&manager, names, foreign.get()));
    QCOMPARE(manager.selectedIndex(), -1);
    QCOMPARE(changes.count(), 1);
    // The index is already -1, so no second signal follows.
    CHECKED(select(&manager, names, static_cast<Item *>(nullptr)));
    QCOMPARE(changes.count(), 1);

    // A number beyond the list is kept, and selects no item.
    QVERIFY(manager.set_selectedIndex(7));
    QCOMPARE(manager.selectedIndex(), 7);
    QCOMPARE(selectedOf<Item>(&manager, names), nullptr);
    // Setting the number it already has returns false and emits nothing: the two changes counted
    // are 1 to -1 and -1 to 7.
    QVERIFY(!manager.set_selectedIndex(7));
    QCOMPARE(changes.count(), 2);
}

} // namespace

class TestLibraryListManagers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void maps() { checkManager<MapManagerObject, MapFileObject>(); }
    void styles() { checkManager<MapStyleManagerObject, MapStyleObject>(); }
    void overlays() { checkManager<MapOverlayManagerObject, AbstractOverlayProvider>(); }
    void calledFromQml();
};

void TestLibraryListManagers::calledFromQml()
{
    // Declared before the engine, so it outlives the QML objects bound to it.
    MapManagerObject maps;
    auto *map = new MapFileObject();
    // Only the second map gets a name, so finding that name later proves row 1 was selected.
    map->set_name(QStringLiteral("Second"));
    maps.append(new MapFileObject());
    maps.append(map);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("mapsList"), &maps);
    QQmlComponent component(&engine);
    // The flag is left out in one call to cover the default argument. selectedName reads
    // selectedIndex first, which ties the binding to its change signal: it starts empty at -1 and
    // is evaluated again when onCompleted selects row 1.
    component.setData("import QtQml 2.12\n"
                      "QtObject {\n"
                      "  property var map: mapsList.get(1)\n"
                      "  property int withFlag: mapsList.getIndexForMap(map, true)\n"
                      "  property int withoutFlag: mapsList.getIndexForMap(map)\n"
                      "  Component.onCompleted: mapsList.setSelectedIndexFromMap(map)\n"
                      "  property string selectedName: mapsList.selectedIndex >= 0 ? "
                      "mapsList.getSelectedIndexOfMap().name : \"\"\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("withFlag").toInt(), 1);
    QCOMPARE(object->property("withoutFlag").toInt(), 1);
    QCOMPARE(maps.selectedIndex(), 1);
    QCOMPARE(object->property("selectedName").toString(), QStringLiteral("Second"));
}

QTEST_GUILESS_MAIN(TestLibraryListManagers)
#include "tst_librarylistmanagers.moc"
