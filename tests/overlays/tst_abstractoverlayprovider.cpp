#include "FixtureOverlayProvider.h"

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
};

void TestAbstractOverlayProvider::newSourceIsUnloadedAndUnstored()
{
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
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        QCOMPARE(meta->property(i).isWritable(), QByteArray(meta->property(i).name()) == "loaded");
}

void TestAbstractOverlayProvider::setterRule()
{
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
    source.update_providerId(QStringLiteral("peaks"));
    QVERIFY(source.hash() != before);
    // The name is not part of the key.
    source.update_name(QStringLiteral("Peaks"));
    QCOMPARE(source.hash(), DatabaseParameterInterface::identifierHash(QStringLiteral("overlay_peaks")));
}

QTEST_GUILESS_MAIN(TestAbstractOverlayProvider)
#include "tst_abstractoverlayprovider.moc"
