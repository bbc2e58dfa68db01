/*
 * Exercises QQmlObjectListModel through its roles, data access, row operations, item ownership and
 * meta-object. Most cases fill a model from a blank-separated word list with makeWaypoints, act on
 * it, and compare the resulting order as one string from rows. AnnouncementLog or a QSignalSpy
 * shows which signals came out, and in which order where that matters. Recorders are attached
 * after the model is filled when the filling itself should not be recorded. Items removed from a
 * model are deleted later, so tests that check a deletion first let the event loop or the posted
 * delete events run.
 */
#include "CheckedCalls.h"
#include "QQmlObjectListModel.h"
#include "TestItems.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>

using WaypointModel = QQmlObjectListModel<Waypoint>;

namespace {

// Equal to Qt::UserRole, the first number free for custom roles. It stands for the item itself;
// the properties follow from 257 in meta-object order, objectName first because QObject declares
// it.
constexpr int QtObjectRole = 256;
constexpr int ObjectNameRole = 257;
constexpr int NameRole = 258;
constexpr int AltitudeRole = 259;
constexpr int SerialRole = 260;
constexpr int NoteRole = 261;

/// The rows as names, "-" for a null entry.
QString rows(const WaypointModel &model)
{
    // The format mirrors the input of makeWaypoints, so "a - b" can be compared directly with the
    // words that built the list. A model without rows gives an empty string.
    QStringList names;
    for (Waypoint *item : model.toList())
        names << (item ? item->name() : QStringLiteral("-"));
    return names.join(QLatin1Char(' '));
}

/// Records the model's announcements in order, one short text each.
class AnnouncementLog : public QObject
{
public:
    // The model must derive from QQmlObjectListModelBase, because the static_cast used for
    // countChanged below does not check it. The log is the context object of each connection, so
    // they end when the log is destroyed.
    explicit AnnouncementLog(QAbstractItemModel *model)
    {
        using M = QAbstractItemModel;
        connect(model, &M::rowsAboutToBeInserted, this, [this](const QModelIndex &, int f, int l) {
            entries << QStringLiteral("aboutToInsert %1-%2").arg(f).arg(l);
        });
        connect(model, &M::rowsInserted, this, [this](const QModelIndex &, int f, int l) {
            entries << QStringLiteral("inserted %1-%2").arg(f).arg(l);
        });
        connect(model, &M::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int f, int l) {
            entries << QStringLiteral("aboutToRemove %1-%2").arg(f).arg(l);
        });
        connect(model, &M::rowsRemoved, this, [this](const QModelIndex &, int f, int l) {
            entries << QStringLiteral("removed %1-%2").arg(f).arg(l);
        });
        // Qt gives the destination as the row before which the block lands, counted before the
        // move. Moving row 0 to row 1 therefore reads "moved 0-0>2".
        connect(model, &M::rowsMoved, this,
                [this](const QModelIndex &, int f, int l, const QModelIndex &, int to) {
                    entries << QStringLiteral("moved %1-%2>%3").arg(f).arg(l).arg(to);
                });
        connect(model, &M::modelReset, this, [this] { entries << QStringLiteral("reset"); });
        connect(static_cast<QQmlObjectListModelBase *>(model), &QQmlObjectListModelBase::countChanged,
                this, [this] { entries << QStringLiteral("count"); });
    }

    // Empties the log as it returns it, so that each check sees only what was announced since the
    // one before.
    QStringList take() { return std::exchange(entries, {}); }

    QStringList entries;
};

/// Builds parentless waypoints named after @p names, one per blank-separated word.
QList<Waypoint *> makeWaypoints(const QString &names)
{
    // "a - b" gives three entries with a null in the middle. The items have no parent, so a model
    // that takes them in becomes their parent and deletes them.
    QList<Waypoint *> list;
    for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list << (name == QLatin1String("-") ? nullptr : new Waypoint(name));
    return list;
}

} // namespace

/// A list class of the kind the list managers derive, with a meta-object of its own.
class WaypointListModel : public QQmlObjectListModel<Waypoint>
{
    Q_OBJECT
    Q_PROPERTY(int selectedIndex MEMBER selectedIndex)

public:
    using QQmlObjectListModel<Waypoint>::QQmlObjectListModel;

private:
    int selectedIndex = -1;
};

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is no
// test of its own: it supplies the rows for the slot of the same name without that ending.
class TestQQmlObjectListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rolesComeFromTheItemClass();
    void blacklistedPropertyKeepsItsNumber();
    void roleForName();
    void dataAndSetData();
    void itemChangeUpdatesOneRole_data();
    void itemChangeUpdatesOneRole();
    void subclassItemsUseTheListClassRoles();
    void uidIndex();
    void scriptedSequenceUnderModelTester();
    void listFormsAnnounceOneBlock();
    void singleItemAnnouncements();
    void removingManyGoesInBlocksCountedOnce_data();
    void removingManyGoesInBlocksCountedOnce();
    void clearDetachesBeforeEmptying();
    void move_data();
    void move();
    void refusesSecondRowOfAnItem();
    void ignoresRowsOutOfRangeAndForeignObjects();
    void ownership();
    void toVarArray();
    void derivedListClass();
};

// The whole hash is compared, so an extra role fails as surely as a missing one. "display" exists
// only if the constructor is given a property to show, and an item class without properties still
// has qtObject and objectName.
void TestQQmlObjectListModel::rolesComeFromTheItemClass()
{
    const QHash<int, QByteArray> expected{{QtObjectRole, "qtObject"}, {ObjectNameRole, "objectName"},
                                          {NameRole, "name"},         {AltitudeRole, "altitude"},
                                          {SerialRole, "serial"},     {NoteRole, "note"}};
    QCOMPARE(WaypointModel().roleNames(), expected);

    QHash<int, QByteArray> withDisplay = expected;
    withDisplay.insert(Qt::DisplayRole, "display");
    QCOMPARE(WaypointModel(nullptr, "name").roleNames(), withDisplay);

    const QHash<int, QByteArray> bare{{QtObjectRole, "qtObject"}, {ObjectNameRole, "objectName"}};
    QCOMPARE(QQmlObjectListModel<BareItem>().roleNames(), bare);
}

void TestQQmlObjectListModel::blacklistedPropertyKeepsItsNumber()
{
    // Each construction warns once; "index" is property 3 and loses role 260.
    for (int construction = 0; construction < 2; ++construction) {
        // The expectation has to be set before the constructor runs, and once for each pass: an
        // expected message that never arrives fails the test. The second pass shows that the
        // warning is not limited to the first model of a class.
        QTest::ignoreMessage(QtWarningMsg,
                             "Can't have \"index\" as a role name in QQmlObjectListModel<IndexedItem>");
        QQmlObjectListModel<IndexedItem> model;
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.value(258), QByteArray("first"));
        QCOMPARE(roles.value(259), QByteArray("second"));
        QVERIFY(!roles.contains(260));
        QCOMPARE(roles.value(261), QByteArray("after"));
        // qtObject, objectName, first, second and after. The number 260 stays empty instead of
        // moving "after" down to it.
        QCOMPARE(roles.size(), 5);
    }
}

// An unknown name gives -1. So does "display" on a model built without a display property, which
// keeps the lookup in step with roleNames.
void TestQQmlObjectListModel::roleForName()
{
    WaypointModel plain;
    QCOMPARE(plain.roleForName("qtObject"), QtObjectRole);
    QCOMPARE(plain.roleForName("altitude"), AltitudeRole);
    QCOMPARE(plain.roleForName("display"), -1);
    QCOMPARE(plain.roleForName("nothing"), -1);
    QCOMPARE(WaypointModel(nullptr, "name").roleForName("display"), int(Qt::DisplayRole));
}

void TestQQmlObjectListModel::dataAndSetData()
{
    // With "name" as the display property, NameRole and Qt::DisplayRole read the same value. The
    // second row holds a null entry, which the list form of append keeps, so that reads and writes
    // on a row without an item are covered too.
    WaypointModel model(nullptr, "name");
    auto *alpha = new Waypoint(QStringLiteral("alpha"));
    model.append(QList<Waypoint *>{alpha, nullptr});
    const QModelIndex first = model.index(0);
    const QModelIndex nullRow = model.index(1);

    QCOMPARE(model.data(first, QtObjectRole).value<QObject *>(), alpha);
    QCOMPARE(model.data(first, NameRole).toString(), QStringLiteral("alpha"));
    QCOMPARE(model.data(first, Qt::DisplayRole).toString(), QStringLiteral("alpha"));
    QCOMPARE(model.data(first, SerialRole).toInt(), 7);
    QVERIFY(!model.data(first, 999).isValid());
    QVERIFY(!model.data(nullRow, NameRole).isValid());
    // index() returns an invalid index for row -1, so this covers the invalid index, while the
    // next check covers a valid one that lies too far down.
    QVERIFY(!model.data(model.index(-1, 0), NameRole).isValid());
    // A model does not hand out an index beyond its own rows, so a longer one supplies it. Row 2
    // of three is valid there but is one past the end of the two-row model.
    WaypointModel longer;
    longer.append(makeWaypoints(QStringLiteral("x y z")));
    QVERIFY(!model.data(longer.index(2), NameRole).isValid()); // row == rowCount
    QVERIFY(!WaypointModel().data(QModelIndex(), Qt::DisplayRole).isValid());

    // Writes go through to the item's own property, which is why they are checked on alpha and not
    // by reading the model back.
    QVERIFY(model.setData(first, QStringLiteral("beta"), NameRole));
    QCOMPARE(alpha->name(), QStringLiteral("beta"));
    QVERIFY(model.setData(first, 1234.5, AltitudeRole));
    QCOMPARE(alpha->altitude(), 1234.5);
    // Refused writes return false and change nothing. The row keeps its item because qtObject
    // cannot be assigned, serial has no setter, 999 is no role, and a null row has no item to
    // write to.
    QVERIFY(!model.setData(first, QVariant::fromValue<QObject *>(nullptr), QtObjectRole));
    QCOMPARE(model.get(0), alpha);
    QVERIFY(!model.setData(first, 9, SerialRole));
    QVERIFY(!model.setData(first, 9, 999));
    QVERIFY(!model.setData(nullRow, QStringLiteral("x"), NameRole));
    QCOMPARE(model.get(1), nullptr);
    // A null entry counts as held, so contains finds it like an item.
    QVERIFY(model.contains(nullptr));
}

// Each row names the property to change and the exact roles that dataChanged must list.
void TestQQmlObjectListModel::itemChangeUpdatesOneRole_data()
{
    QTest::addColumn<QByteArray>("displayRole");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVector<int>>("roles"); // empty: no dataChanged at all

    QTest::newRow("name") << QByteArray() << QByteArray("name") << QVariant("renamed")
                          << QVector<int>{NameRole};
    QTest::newRow("altitude") << QByteArray("name") << QByteArray("altitude") << QVariant(8.5)
                              << QVector<int>{AltitudeRole};
    // The display property answers to two roles, so one change must name both in a single signal.
    // The vectors are compared in order, NameRole first.
    QTest::newRow("display property") << QByteArray("name") << QByteArray("name")
                                      << QVariant("renamed")
                                      << QVector<int>{NameRole, Qt::DisplayRole};
    QTest::newRow("objectName") << QByteArray() << QByteArray("objectName") << QVariant("obj")
                                << QVector<int>{ObjectNameRole};
    // Without a NOTIFY signal the model has nothing to connect to, so the write succeeds but views
    // are not told.
    QTest::newRow("no notify signal") << QByteArray() << QByteArray("note") << QVariant("text")
                                      << QVector<int>();
}

void TestQQmlObjectListModel::itemChangeUpdatesOneRole()
{
    QFETCH(QByteArray, displayRole);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QVector<int>, roles);

    WaypointModel model(nullptr, displayRole);
    model.append(makeWaypoints(QStringLiteral("a b c")));
    // The middle of three rows is changed, so a signal for the first row, the last row or the
    // whole range would not match.
    Waypoint *changed = model.at(1);
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);

    QVERIFY(changed->setProperty(property.constData(), value));
    // The spy must stay empty here. Returning also avoids reading spy.at(0), which does not exist.
    if (roles.isEmpty()) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), model.index(1));
    QCOMPARE(spy.at(0).at(1).toModelIndex(), model.index(1));
    QCOMPARE(spy.at(0).at(2).value<QVector<int>>(), roles);
}

// Roles are fixed by the class the model is declared for, not by the items put in. A
// SummitWaypoint in a Waypoint list therefore reports a change of altitude, but its prominence has
// no role and its signal causes no dataChanged.
void TestQQmlObjectListModel::subclassItemsUseTheListClassRoles()
{
    WaypointModel model;
    auto *summit = new SummitWaypoint(QStringLiteral("peak"));
    model.append(summit);
    QCOMPARE(model.roleForName("prominence"), -1);
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);

    summit->setProperty("prominence", 300);
    QCOMPARE(spy.count(), 0);
    summit->setAltitude(4000);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(2).value<QVector<int>>(), QVector<int>{AltitudeRole});
}

// The third constructor argument names the property used as a key, and get(QString) looks items up
// by it. An item whose key is empty is not found.
void TestQQmlObjectListModel::uidIndex()
{
    WaypointModel model(nullptr, QByteArray(), "name");
    auto *a = new Waypoint(QStringLiteral("a"));
    auto *unnamed = new Waypoint;
    model.append(a);
    model.append(unnamed);
    QCOMPARE(model.get(QStringLiteral("a")), a);
    QCOMPARE(model.get(QString()), nullptr);

    // A rename moves the item to its new key: the old one finds nothing from then on, with no need
    // to add the item again.
    a->setName(QStringLiteral("a2"));
    QCOMPARE(model.get(QStringLiteral("a")), nullptr);
    QCOMPARE(model.get(QStringLiteral("a2")), a);

    // Of two items with one uid the index holds the one keyed last.
    unnamed->setName(QStringLiteral("a2"));
    QCOMPARE(model.get(QStringLiteral("a2")), unnamed);

    // The item called "a" at first is still in the model and is named "a2" too, yet the key now
    // finds nothing. Removing the holder of a shared key does not bring back the item it
    // displaced.
    model.remove(unnamed);
    QCOMPARE(model.get(QStringLiteral("a2")), nullptr);

    // Without a key property there is no index, so the lookup gives null even for a name that is
    // present.
    WaypointModel withoutUid;
    withoutUid.append(new Waypoint(QStringLiteral("x")));
    QCOMPARE(withoutUid.get(QStringLiteral("x")), nullptr);
}

void TestQQmlObjectListModel::scriptedSequenceUnderModelTester()
{
    WaypointModel model;
    // The tester listens to the model's signals and checks its consistency at each change, so a
    // wrong row range in an announcement fails here even if the final order is right.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy countSpy(&model, &QQmlObjectListModelBase::countChanged);

    auto *c = new Waypoint(QStringLiteral("c"));
    // Four ways to ask for the number of rows must agree after each operation. A failing QCOMPARE
    // returns from this lambda only and not from the test function; the calls go through CHECKED.
    const auto step = [&](const QString &expected) {
        QCOMPARE(rows(model), expected);
        QCOMPARE(model.count(), model.rowCount());
        QCOMPARE(model.size(), model.rowCount());
        QCOMPARE(model.property("count").toInt(), model.rowCount());
    };

    model.append(c);
    CHECKED(step(QStringLiteral("c")));
    // The cast passes a plain QObject pointer, the argument type used when a slot is invoked by
    // name, while other steps pass a Waypoint pointer.
    model.prepend(static_cast<QObject *>(new Waypoint(QStringLiteral("a"))));
    CHECKED(step(QStringLiteral("a c")));
    model.insert(1, static_cast<QObject *>(new Waypoint(QStringLiteral("b"))));
    CHECKED(step(QStringLiteral("a b c")));
    model.append(makeWaypoints(QStringLiteral("d - e")));
    CHECKED(step(QStringLiteral("a b c d - e")));
    // prepend leaves the null out, so three entries add two rows, while append above kept its null
    // as a row.
    model.prepend(makeWaypoints(QStringLiteral("x - y")));
    CHECKED(step(QStringLiteral("x y a b c d - e")));
    // Row 7 is the last of eight. The move back afterwards restores the order, which covers the
    // longest distance in both directions.
    model.move(7, 0);
    CHECKED(step(QStringLiteral("e x y a b c d -")));
    model.move(0, 7);
    CHECKED(step(QStringLiteral("x y a b c d - e")));
    model.move(2, 3);
    CHECKED(step(QStringLiteral("x y b a c d - e")));
    // Row 6 is the null entry. Having no item to name, it is removed by its row number.
    model.remove(6);
    CHECKED(step(QStringLiteral("x y b a c d e")));
    model.remove(static_cast<QObject *>(c));
    CHECKED(step(QStringLiteral("x y b a d e")));
    QCOMPARE(model.getFirst()->objectName(), QString());
    QCOMPARE(qobject_cast<Waypoint *>(model.getFirst())->name(), QStringLiteral("x"));
    QCOMPARE(qobject_cast<Waypoint *>(model.getLast())->name(), QStringLiteral("e"));
    QCOMPARE(model.indexOf(model.get(2)), 2);
    model.at(3)->setName(QStringLiteral("A"));
    CHECKED(step(QStringLiteral("x y b A d e")));
    model.clear();
    CHECKED(step(QString()));
    QVERIFY(model.isEmpty());
    QCOMPARE(model.getFirst(), nullptr);
    QCOMPARE(model.getLast(), nullptr);
    // Three single insertions, two list insertions, two removals and one clear make eight. The
    // three moves and the rename leave the number of rows alone and so add nothing.
    QCOMPARE(countSpy.count(), 8); // one per operation that changed the number of rows
}

void TestQQmlObjectListModel::listFormsAnnounceOneBlock()
{
    WaypointModel model;
    AnnouncementLog log(&model);

    // Four entries give three rows because the null is dropped before the range is announced; the
    // range is 0-2 and not 0-3.
    model.prepend(makeWaypoints(QStringLiteral("a - b c")));
    QCOMPARE(log.take(), (QStringList{"aboutToInsert 0-2", "inserted 0-2", "count"}));
    QCOMPARE(rows(model), QStringLiteral("a b c"));

    // Here the null stays, so the block runs from 3 to 5 and the model ends with six rows.
    model.append(makeWaypoints(QStringLiteral("d - e")));
    QCOMPARE(log.take(), (QStringList{"aboutToInsert 3-5", "inserted 3-5", "count"}));
    QCOMPARE(rows(model), QStringLiteral("a b c d - e"));

    // Nothing to add: nothing announced.
    model.prepend(QList<Waypoint *>{nullptr, nullptr});
    model.append(QList<Waypoint *>());
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(model.count(), 6);
}

void TestQQmlObjectListModel::singleItemAnnouncements()
{
    WaypointModel model;
    AnnouncementLog log(&model);

    model.append(new Waypoint(QStringLiteral("a")));
    QCOMPARE(log.take(), (QStringList{"aboutToInsert 0-0", "inserted 0-0", "count"}));
    // A row equal to the current count is a valid place to insert and puts the item at the end.
    model.insert(1, new Waypoint(QStringLiteral("b")));
    QCOMPARE(log.take(), (QStringList{"aboutToInsert 1-1", "inserted 1-1", "count"}));
    // A move onto itself and removals just outside either end, -1 and 2 in a model of two rows,
    // must leave no trace in the log.
    model.move(1, 1);
    model.remove(-1);
    model.remove(2);
    QCOMPARE(log.take(), QStringList());
    model.move(0, 1);
    QCOMPARE(log.take(), QStringList{"moved 0-0>2"});
    QCOMPARE(rows(model), QStringLiteral("b a"));
    // The last row goes first, so row 0 is still the same item afterwards. Each single removal
    // tells the count itself, unlike the list form, which tells it once at the end.
    model.remove(1);
    model.remove(0);
    QCOMPARE(log.take(), (QStringList{"aboutToRemove 1-1", "removed 1-1", "count",
                                      "aboutToRemove 0-0", "removed 0-0", "count"}));
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.getFirst(), nullptr);
    QCOMPARE(model.getLast(), nullptr);
    // Clearing an empty model announces nothing, not even the count.
    model.clear();
    QCOMPARE(log.take(), QStringList());
}

void TestQQmlObjectListModel::removingManyGoesInBlocksCountedOnce_data()
{
    // The rows being removed from are a b c - d e f g, numbered 0 to 7. Blocks are expected from
    // the end towards the start, so that removing one does not shift the numbers of those still to
    // come.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QString>("left");

    // e, f and g are rows 5 to 7, c is row 2 and a is row 0, which makes three blocks whatever the
    // order of the names.
    QTest::newRow("scattered, the ends too")
        << "a e f c g" << QStringList{"aboutToRemove 5-7", "removed 5-7", "aboutToRemove 2-2", "removed 2-2",
                                      "aboutToRemove 0-0", "removed 0-0", "count"}
        << "b - d";
    // The null at row 3 is not in the list, so it stays and splits the seven items into the blocks
    // 4-7 and 0-2.
    QTest::newRow("all of them") << "g f e d c b a"
                                 << QStringList{"aboutToRemove 4-7", "removed 4-7", "aboutToRemove 0-2", "removed 0-2",
                                                "count"}
                                 << "-";
    // The repeated item counts once and the one not in the model is passed over, leaving a single
    // block of one row.
    QTest::newRow("twice the same, and one not held") << "e e x" << QStringList{"aboutToRemove 5-5", "removed 5-5",
                                                                              "count"}
                                                      << "a b c - d f g";
    QTest::newRow("none held") << "x" << QStringList() << "a b c - d e f g";
}

// Thousands of rows ticked all over a long list go in one walk of it: a block
// of adjacent rows at a time, and the count told once.
void TestQQmlObjectListModel::removingManyGoesInBlocksCountedOnce()
{
    QFETCH(QString, removed);
    QFETCH(QStringList, announced);
    QFETCH(QString, left);
    WaypointModel model;
    model.append(makeWaypoints(QStringLiteral("a b c - d e f g")));
    // QPointer turns null when its object is deleted, so the end of the test can ask which items
    // are gone without touching freed memory.
    QHash<QString, QPointer<Waypoint>> byName;
    for (Waypoint *item : model.toList()) {
        if (item)
            byName.insert(item->name(), item);
    }
    // Never added to the model, so the model must neither remove nor delete it.
    auto *outsider = new Waypoint(QStringLiteral("x"));
    QList<Waypoint *> gone;
    for (const QString &name : removed.split(QLatin1Char(' ')))
        gone << (name == QLatin1String("x") ? outsider : byName.value(name).data());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    AnnouncementLog log(&model);
    // While a block is announced, the rows still read their items.
    QStringList seen;
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            seen << model.data(model.index(row), NameRole).toString();
    });

    model.remove(gone);
    QCOMPARE(log.take(), announced);
    QCOMPARE(rows(model), left);
    // The names that should have been readable during the announcements: without the outsider and
    // without repeats. Both lists are sorted because the blocks arrive from the back while the
    // names follow the test row.
    QStringList expectedSeen = removed.split(QLatin1Char(' '));
    expectedSeen.removeAll(QStringLiteral("x"));
    expectedSeen.removeDuplicates();
    std::sort(expectedSeen.begin(), expectedSeen.end());
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, expectedSeen);
    // The items that left go as one removed alone would; the outsider stays the caller's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString &name : expectedSeen)
        QVERIFY2(!byName.value(name), qPrintable(name));
    // Valid only because the model left this item alone.
    delete outsider;
}

// Fixes the order of events inside clear and the state of the items after it: disconnected and out
// of the key index at once, but deleted only later.
void TestQQmlObjectListModel::clearDetachesBeforeEmptying()
{
    WaypointModel model(nullptr, QByteArray(), "name");
    model.append(makeWaypoints(QStringLiteral("a b c")));
    QList<QPointer<Waypoint>> items;
    for (Waypoint *item : model.toList())
        items << item;

    // While the views are told of the removal, the rows still read their
    // items and the count has not moved yet.
    QStringList seen;
    // Row 2 is read because it is the last one: it must still give "c" and the count must still be
    // 3 while the removal is only being announced.
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&] {
        seen << model.data(model.index(2), NameRole).toString() << QString::number(model.count());
    });
    // At this point rowCount() is already 0 but count() still says 3. The count property moves
    // after the rows are gone, just before its own signal, so a slot on rowsRemoved must not
    // expect the two to agree.
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [&] {
        seen << QString::number(model.rowCount()) << QString::number(model.count());
    });
    AnnouncementLog log(&model);
    QSignalSpy dataSpy(&model, &QAbstractItemModel::dataChanged);

    model.clear();
    QCOMPARE(log.take(), (QStringList{"aboutToRemove 0-2", "removed 0-2", "count"}));
    QCOMPARE(seen, (QStringList{"c", "3", "0", "3"}));
    QCOMPARE(model.count(), 0);

    // Detached: no connections, out of the uid index, deleted later.
    QVERIFY(!items.at(0).isNull());
    // The item is still alive here, so its rename does emit. That dataChanged stays silent proves
    // the connection was cut and not merely that the sender had died.
    items.at(0)->setName(QStringLiteral("z"));
    QCOMPARE(dataSpy.count(), 0);
    QCOMPARE(model.get(QStringLiteral("b")), nullptr);
    // Waits with the event loop running, which carries out the postponed deletions.
    QTRY_VERIFY(items.at(0).isNull() && items.at(1).isNull() && items.at(2).isNull());
}

// "announced" uses Qt's destination and not the target row. Going up they are the same, 3 to 0
// gives ">0"; going down it is one more, 0 to 3 gives ">4". An empty text means that nothing is
// announced.
void TestQQmlObjectListModel::move_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("announced");

    QTest::newRow("last to first") << 3 << 0 << "d a b c" << "moved 3-3>0";
    QTest::newRow("first to last") << 0 << 3 << "b c d a" << "moved 0-0>4";
    QTest::newRow("swap adjacent down") << 1 << 2 << "a c b d" << "moved 1-1>3";
    QTest::newRow("swap adjacent up") << 2 << 1 << "a c b d" << "moved 2-2>1";
    QTest::newRow("same row") << 1 << 1 << "a b c d" << "";
    // With four rows, 4 is the first invalid number for the source as well as for the target,
    // since a move ends on an existing row.
    QTest::newRow("idx past end") << 4 << 0 << "a b c d" << "";
    QTest::newRow("pos past end") << 0 << 4 << "a b c d" << "";
    QTest::newRow("negative idx") << -1 << 2 << "a b c d" << "";
    QTest::newRow("negative pos") << 2 << -1 << "a b c d" << "";
}

void TestQQmlObjectListModel::move()
{
    QFETCH(int, idx);
    QFETCH(int, pos);
    QFETCH(QString, expected);
    QFETCH(QString, announced);

    WaypointModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(makeWaypoints(QStringLiteral("a b c d")));
    AnnouncementLog log(&model);
    // A move outside the rows is refused with a warning, whereas a move onto the same row is a
    // silent no-op and must not be given an expectation that would go unmet.
    if (announced.isEmpty() && idx != pos)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignores a move"));

    model.move(idx, pos);
    QCOMPARE(rows(model), expected);
    QCOMPARE(log.take(), announced.isEmpty() ? QStringList() : QStringList{announced});
}

void TestQQmlObjectListModel::refusesSecondRowOfAnItem()
{
    WaypointModel model;
    model.append(makeWaypoints(QStringLiteral("a b")));
    Waypoint *a = model.at(0);
    AnnouncementLog log(&model);
    // Each expectation uses up one warning, so the number of ignoreMessage calls before an
    // operation is the number of refusals it must report.
    const QRegularExpression refused("refuses a second row");

    QTest::ignoreMessage(QtWarningMsg, refused);
    model.append(a);
    QTest::ignoreMessage(QtWarningMsg, refused);
    model.prepend(static_cast<QObject *>(a));
    QTest::ignoreMessage(QtWarningMsg, refused);
    model.insert(1, a);
    QCOMPARE(log.take(), QStringList());

    // The list forms leave out what is held and what the list repeats.
    auto *c = new Waypoint(QStringLiteral("c"));
    QTest::ignoreMessage(QtWarningMsg, refused);
    QTest::ignoreMessage(QtWarningMsg, refused);
    // a is already in the model and the second c repeats the first, so two entries are refused and
    // one row is added, at 2.
    model.append(QList<Waypoint *>{a, c, c});
    QCOMPARE(log.take(), (QStringList{"aboutToInsert 2-2", "inserted 2-2", "count"}));
    auto *d = new Waypoint(QStringLiteral("d"));
    QTest::ignoreMessage(QtWarningMsg, refused);
    QTest::ignoreMessage(QtWarningMsg, refused);
    // The first d is new, the second repeats it, and c is held since the step above. Again there
    // are two warnings and one new row, at the front this time.
    model.prepend(QList<Waypoint *>{d, d, c});
    QCOMPARE(log.take(), (QStringList{"aboutToInsert 0-0", "inserted 0-0", "count"}));
    QCOMPARE(rows(model), QStringLiteral("d a b c"));

    // Removing the one row deletes the item only once nothing shows it.
    QPointer<Waypoint> guard(a);
    model.remove(static_cast<QObject *>(a));
    QVERIFY(!model.contains(a));
    QTRY_VERIFY(guard.isNull());
}

void TestQQmlObjectListModel::ignoresRowsOutOfRangeAndForeignObjects()
{
    WaypointModel model;
    model.append(makeWaypoints(QStringLiteral("a b")));
    AnnouncementLog log(&model);
    BareItem foreign;

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignores an insertion at row 3 of 2"));
    // The refused item is not adopted by the model, so it gets a parent here that deletes it when
    // the test ends.
    model.insert(3, new Waypoint(QStringLiteral("late"), &foreign));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignores an insertion at row -1 of 2"));
    model.insert(-1, new Waypoint(QStringLiteral("early"), &foreign));
    // A BareItem is no Waypoint, so it is dropped without a row. As it lives on the stack, the
    // model must not take ownership of it either.
    model.append(static_cast<QObject *>(&foreign));
    // Given alone, a null is not inserted; it gets a row only through the list form of append.
    model.prepend(static_cast<Waypoint *>(nullptr));
    model.insert(0, static_cast<QObject *>(nullptr));
    model.remove(static_cast<QObject *>(&foreign));
    model.remove(static_cast<QObject *>(nullptr));
    model.remove(2);
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(rows(model), QStringLiteral("a b"));
    QVERIFY(!model.contains(&foreign));
    QCOMPARE(model.indexOf(&foreign), -1);
    // Lookups outside the rows give null instead of asserting, just past the end as well as below
    // zero.
    QCOMPARE(model.get(2), nullptr);
    QCOMPARE(model.get(-1), nullptr);
    QCOMPARE(model.at(2), nullptr);
}

// The model adopts only items that come without a parent. Those it deletes after a removal or
// along with itself, while an item with another parent is only shown and outlives its row and the
// model.
void TestQQmlObjectListModel::ownership()
{
    QObject owner;
    // Held by pointer so that the test can destroy the model midway and look at the items
    // afterwards.
    auto model = std::make_unique<WaypointModel>();
    auto *adopted = new Waypoint(QStringLiteral("adopted"));
    auto *kept = new Waypoint(QStringLiteral("kept"), &owner);
    auto *stays = new Waypoint(QStringLiteral("stays"));
    model->append(QList<Waypoint *>{adopted, kept, stays});
    QCOMPARE(adopted->parent(), model.get());
    QCOMPARE(kept->parent(), &owner);

    QPointer<Waypoint> adoptedGuard(adopted);
    QPointer<Waypoint> keptGuard(kept);
    QPointer<Waypoint> staysGuard(stays);
    model->remove(static_cast<QObject *>(adopted));
    model->remove(static_cast<QObject *>(kept));
    QVERIFY(!adoptedGuard.isNull()); // deferred until the event loop runs
    QTRY_VERIFY(adoptedGuard.isNull());
    // Flushes deletions still queued, so that one wrongly posted for the item with its own parent
    // would show in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!keptGuard.isNull());
    QCOMPARE(kept->parent(), &owner);

    // The model takes the items it parents with it and leaves the others. An
    // item that changes while it dies with the model tells a model that is
    // half gone nothing.
    struct FarewellWaypoint : Waypoint
    {
        using Waypoint::Waypoint;
        // Emits nameChanged from the destructor, while the Waypoint part is still whole and its
        // connections could still deliver.
        ~FarewellWaypoint() override { setName(QStringLiteral("gone")); }
    };
    model->append(kept);
    model->append(new FarewellWaypoint(QStringLiteral("last words")));
    // Destroys the model while it holds an adopted item, a foreign one and one that emits as it
    // dies.
    model.reset();
    QVERIFY(staysGuard.isNull());
    QVERIFY(!keptGuard.isNull());
    kept->setName(QStringLiteral("after the model")); // no connection left to a dead model
}

void TestQQmlObjectListModel::toVarArray()
{
    WaypointModel model;
    QVERIFY(model.toVarArray().isEmpty());
    // A null entry keeps its place in the array, so positions in the array match row numbers.
    model.append(makeWaypoints(QStringLiteral("a -")));
    const QVariantList list = model.toVarArray();
    QCOMPARE(list.size(), 2);
    // The variants carry the item class and not QObject*, which is why value<Waypoint *>() reads
    // them back directly.
    QCOMPARE(QByteArray(list.at(0).typeName()), QByteArray("Waypoint*"));
    QCOMPARE(list.at(0).value<Waypoint *>(), model.at(0));
    QCOMPARE(list.at(1).value<Waypoint *>(), nullptr);
}

void TestQQmlObjectListModel::derivedListClass()
{
    WaypointListModel model;
    // moc does not handle class templates, so the template has no meta-object of its own and a
    // derived list sits directly on that of the base. Slots and properties meant for QML therefore
    // have to be declared in the base or in the derived class.
    QCOMPARE(model.metaObject()->superClass(), &QQmlObjectListModelBase::staticMetaObject);
    QCOMPARE(WaypointModel().metaObject(), &QQmlObjectListModelBase::staticMetaObject);

    // The slots are reached by name, as QML reaches them.
    auto *a = new Waypoint(QStringLiteral("a"));
    QVERIFY(QMetaObject::invokeMethod(&model, "append", Q_ARG(QObject *, a)));
    QObject *first = nullptr;
    // get also takes a key string; the int argument picks the lookup by row.
    QVERIFY(QMetaObject::invokeMethod(&model, "get", Q_RETURN_ARG(QObject *, first), Q_ARG(int, 0)));
    QCOMPARE(first, a);
    QCOMPARE(model.property("count").toInt(), 1);

    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    // Deriving must not disturb the role updates: the extra property belongs to the list and not
    // to its items, so name keeps its number.
    a->setName(QStringLiteral("b"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(2).value<QVector<int>>(), QVector<int>{NameRole});
}

// Sets up a QCoreApplication, which gives the event loop that deferred deletions need without
// requiring a display. The .moc include after it is needed because classes with Q_OBJECT are
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQQmlObjectListModel)
#include "tst_qqmlobjectlistmodel.moc"
