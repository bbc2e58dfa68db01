// Menu entries and their list model as the menus use them from QML.

#include "CheckedCalls.h"

#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// Pins down the contract that QML menus rely on, with no QML engine involved. Single entries are
// checked for their starting state, for setters that report and signal only real changes, and for
// clicks that are signalled even when repeated. The list model is then checked for reaching the
// same entries through its roles and for deleting, on clearing, only the entry it adopted. Each
// test builds its own objects, so the tests share no state and can run in any order.
class TestBaseMenuItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        const BaseMenuItem entry;
        QCOMPARE(entry.menuId(), MainMenuIds::Unkown);
        QCOMPARE(entry.label(), QString());
        QCOMPARE(entry.section(), QString());
        QVERIFY(entry.visible());
        QCOMPARE(entry.itemType(), BaseMenuItem::Label);
        QVERIFY(!entry.checked());
        QVERIFY(entry.closeOnTrigger());
        QVERIFY(!entry.payload().isValid());
        QCOMPARE(entry.triggerMenuIndex(), -1);
    }

    // Each value must differ from the property's default, or the first real change would count as
    // none: "visible" starts true, so its row holds false.
    void settersChangeOnlyOnADifferentValue_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("other");
        QTest::newRow("checked") << QByteArray("checked") << QVariant(true);
        QTest::newRow("label") << QByteArray("label") << QVariant(QStringLiteral("Maps"));
        QTest::newRow("payload") << QByteArray("payload") << QVariant(42);
        QTest::newRow("section") << QByteArray("section") << QVariant(QStringLiteral("Maps and Styles"));
        QTest::newRow("visible") << QByteArray("visible") << QVariant(false);
        QTest::newRow("image") << QByteArray("image") << QVariant(QStringLiteral("qrc:/caticons/marker_red.png"));
        QTest::newRow("closeOnTrigger") << QByteArray("closeOnTrigger") << QVariant(false);
    }

    void settersChangeOnlyOnADifferentValue()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, other);
        BaseMenuItem entry;
        const QMetaProperty meta = entry.metaObject()->property(entry.metaObject()->indexOfProperty(property));
        QSignalSpy changed(&entry, meta.notifySignal());
        const QByteArray setter = "set_" + property;
        bool result = false;
        const auto set = [&](const QVariant &value) {
            QGenericArgument argument(value.typeName(), value.constData());
            // The payload setter takes a QVariant itself. Without this, 42 would be offered as an
            // int, and invokeMethod() looks for a setter with exactly that parameter type.
            if (property == "payload")
                argument = Q_ARG(QVariant, value);
            // A failure here leaves only the lambda, not the test function around it.
            QVERIFY(QMetaObject::invokeMethod(&entry, setter.constData(), Q_RETURN_ARG(bool, result), argument));
        };
        CHECKED(set(meta.read(&entry)));
        QVERIFY(!result);
        QCOMPARE(changed.count(), 0);
        CHECKED(set(other));
        QVERIFY(result);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first(), other);
        CHECKED(set(other));
        QVERIFY(!result);
        QCOMPARE(changed.count(), 1);
    }

    // Unlike the property setters, the same index twice must signal twice, since clicking a row
    // again is a new click.
    void everyClickTriggers()
    {
        BaseMenuItem entry;
        QSignalSpy triggered(&entry, &BaseMenuItem::menuTriggered);
        entry.setTriggerMenu(3);
        entry.setTriggerMenu(3);
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(triggered.at(1).first().toInt(), 3);
        QCOMPARE(entry.triggerMenuIndex(), 3);
    }

    void theModelWritesClicksAndParentsItsEntries()
    {
        // Entries declared in QML arrive with their page as the parent and stay with it.
        QObject page;
        // Declared after the page, so it is destroyed first, while the page's entry still exists.
        BaseMenuItemListModel model;
        QPointer<BaseMenuItem> loose = new BaseMenuItem(MainMenuIds::Unkown, QStringLiteral("Maps"));
        auto *owned = new BaseMenuItem(MainMenuIds::Unkown, QStringLiteral("Help"), QStringLiteral("Settings and Help"),
                                       false, BaseMenuItem::Label, &page);
        model.prepend(loose.data());
        model.insert(1, owned);
        QCOMPARE(loose->parent(), &model);
        QCOMPARE(owned->parent(), &page);

        const QHash<int, QByteArray> roles = model.roleNames();
        QVERIFY(roles.values().contains("qtObject"));
        // QHash::key() returns 0, the value of Qt::DisplayRole, for a name it lacks, so with 0
        // unused a missing role name can't resolve to a real role.
        QVERIFY(!roles.contains(Qt::DisplayRole));
        const QModelIndex second = model.index(1);
        QCOMPARE(model.data(second, roles.key("label")).toString(), QStringLiteral("Help"));
        QCOMPARE(model.data(second, roles.key("visible")).toBool(), false);

        // The panel writes the clicked row into the role.
        QSignalSpy triggered(owned, &BaseMenuItem::menuTriggered);
        QVERIFY(model.setData(second, 1, roles.key("triggerMenu")));
        QVERIFY(model.setData(second, 1, roles.key("triggerMenu")));
        QCOMPARE(triggered.count(), 2);

        model.clear();
        // Waits with the event loop running, so a deferred deletion also counts.
        QTRY_VERIFY(loose.isNull());
        QCOMPARE(owned->parent(), &page);
    }
};

QTEST_MAIN(TestBaseMenuItem)
#include "CheckedCalls.h"
#include "tst_basemenuitem.moc"
