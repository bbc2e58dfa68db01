// The rows of an object list that its filter shows: hidden items have no
// row, an item that is hidden or shown later goes or comes, each row tells
// its row in the whole list, also after hidden rows before it came, went or
// moved, and a row of the whole list leads back to its shown row. Qt's model
// tester checks every announcement.

#include "QQmlObjectListModel.h"
#include "ShownRowsModel.h"
#include "TestItems.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using FilteredModel = QQmlObjectListModel<FilteredItem>;

namespace {

/// The shown rows as "name:row in the whole list".
QString shownRows(const ShownRowsModel &shown)
{
    const QHash<int, QByteArray> roles = shown.roleNames();
    const int nameRole = roles.key("name");
    const int sourceRowRole = roles.key("sourceRow");
    QStringList rows;
    for (int row = 0; row < shown.rowCount(); ++row) {
        const QModelIndex index = shown.index(row, 0);
        rows << index.data(nameRole).toString() + QLatin1Char(':') + index.data(sourceRowRole).toString();
    }
    return rows.join(QLatin1Char(' '));
}

} // namespace

class TestShownRowsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyShownItemsHaveRows_data()
    {
        // What is done to the whole list "a b c d" (b hidden), one step a word pair: "hide a", "show b",
        // "insert x" (a hidden x as the first row), "insert y" (a shown y as the first row), "remove N",
        // "move N" (row N to the end).
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("rows");
        QTest::newRow("hidden ones left out") << QStringList() << QStringLiteral("a:0 c:2 d:3");
        QTest::newRow("hidden later") << QStringList{"hide c"} << QStringLiteral("a:0 d:3");
        QTest::newRow("shown later") << QStringList{"show b"} << QStringLiteral("a:0 b:1 c:2 d:3");
        QTest::newRow("a hidden row comes before") << QStringList{"insert x"} << QStringLiteral("a:1 c:3 d:4");
        QTest::newRow("a shown row comes before") << QStringList{"insert y"} << QStringLiteral("y:0 a:1 c:3 d:4");
        QTest::newRow("a hidden row before goes") << QStringList{"remove 1"} << QStringLiteral("a:0 c:1 d:2");
        QTest::newRow("a hidden row moves behind") << QStringList{"move 1"} << QStringLiteral("a:0 c:1 d:2");
        QTest::newRow("a shown row moves behind") << QStringList{"move 0"} << QStringLiteral("c:1 d:2 a:3");
        QTest::newRow("a shown row goes") << QStringList{"remove 2"} << QStringLiteral("a:0 d:2");
        QTest::newRow("all hidden") << QStringList{"hide a", "hide c", "hide d"} << QString();
    }

    void onlyShownItemsHaveRows()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, rows);
        FilteredModel whole;
        for (const char *name : {"a", "b", "c", "d"})
            whole.append(new FilteredItem(QLatin1String(name), name[0] != 'b', &whole));
        ShownRowsModel shown;
        QAbstractItemModelTester tester(&shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(shown.set_source(&whole));
        QVERIFY(shown.set_shownRole(QStringLiteral("shown")));
        const auto named = [&whole](const QString &name) {
            for (FilteredItem *item : whole.toList()) {
                if (item->property("name").toString() == name)
                    return item;
            }
            return static_cast<FilteredItem *>(nullptr);
        };
        for (const QString &step : qAsConst(steps)) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString &what = words.at(0);
            const QString &which = words.at(1);
            if (what == QLatin1String("hide") || what == QLatin1String("show"))
                named(which)->setShown(what == QLatin1String("show"));
            else if (what == QLatin1String("insert"))
                whole.insert(0, new FilteredItem(which, which == QLatin1String("y"), &whole));
            else if (what == QLatin1String("remove"))
                whole.remove(which.toInt());
            else if (what == QLatin1String("move"))
                whole.move(which.toInt(), whole.count() - 1);
        }
        QCOMPARE(shownRows(shown), rows);
    }

    // The whole list sorts itself by moves: a view sees the same move and keeps its other rows
    // (and a menu open on one of them), never a reset or a new layout.
    void aMoveOfTheWholeListIsAMoveOfItsShownRows()
    {
        FilteredModel whole;
        for (const char *name : {"a", "b", "c", "d"})
            whole.append(new FilteredItem(QLatin1String(name), name[0] != 'b', &whole));
        ShownRowsModel shown;
        QAbstractItemModelTester tester(&shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
        shown.set_source(&whole);
        shown.set_shownRole(QStringLiteral("shown"));
        QSignalSpy moved(&shown, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&shown, &QAbstractItemModel::modelReset);
        QSignalSpy laidOut(&shown, &QAbstractItemModel::layoutChanged);
        whole.move(3, 0);
        QCOMPARE(shownRows(shown), QStringLiteral("d:0 a:1 c:3"));
        whole.move(0, 3);
        QCOMPARE(shownRows(shown), QStringLiteral("a:0 c:2 d:3"));
        // The hidden row past the shown ones: their places change, their order not.
        whole.move(1, 3);
        QCOMPARE(shownRows(shown), QStringLiteral("a:0 c:1 d:2"));
        QCOMPARE(moved.count(), 2);
        QCOMPARE(reset.count() + laidOut.count(), 0);
    }

    // A view learns that a row's place in the whole list changed, though the row itself stayed.
    void aRowsPlaceInTheWholeListIsAnnounced()
    {
        FilteredModel whole;
        whole.append(new FilteredItem(QStringLiteral("a"), true, &whole));
        ShownRowsModel shown;
        shown.set_source(&whole);
        shown.set_shownRole(QStringLiteral("shown"));
        QSignalSpy changed(&shown, &QAbstractItemModel::dataChanged);
        whole.insert(0, new FilteredItem(QStringLiteral("x"), false, &whole));
        QCOMPARE(shownRows(shown), QStringLiteral("a:1"));
        QVERIFY(!changed.isEmpty());
        const QVector<int> roles = changed.constLast().at(2).value<QVector<int>>();
        QCOMPARE(roles, QVector<int>{shown.roleNames().key("sourceRow")});
    }

    // A view's current row comes from the whole list's selected row: none for a hidden one.
    void aRowOfTheWholeListIsFoundAndCounted()
    {
        FilteredModel whole;
        for (const char *name : {"a", "b", "c"})
            whole.append(new FilteredItem(QLatin1String(name), name[0] != 'b', &whole));
        ShownRowsModel shown;
        shown.set_source(&whole);
        shown.set_shownRole(QStringLiteral("shown"));
        QCOMPARE(shown.count(), 2);
        QCOMPARE((QList<int>{shown.rowOf(0), shown.rowOf(1), shown.rowOf(2), shown.rowOf(3), shown.rowOf(-1)}),
                 (QList<int>{0, -1, 1, -1, -1}));
        QSignalSpy counted(&shown, &ShownRowsModel::countChanged);
        static_cast<FilteredItem *>(whole.get(2))->setShown(false);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.rowOf(2), -1);
    }

    void withoutTheRoleEveryRowShows()
    {
        FilteredModel whole;
        whole.append(new FilteredItem(QStringLiteral("a"), false, &whole));
        ShownRowsModel shown;
        shown.set_source(&whole);
        QCOMPARE(shown.rowCount(), 1);
        shown.set_shownRole(QStringLiteral("shown"));
        QCOMPARE(shown.rowCount(), 0);
        shown.set_shownRole(QStringLiteral("no such role"));
        QCOMPARE(shown.rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestShownRowsModel)
#include "tst_shownrowsmodel.moc"
