/*
 * Checks a download entry without a queue or a server: the values its constructor keeps, the texts
 * it derives from its state and type numbers, and the properties it offers. The two text tests are
 * data-driven: a slot ending in _data() fills a table, and QtTest runs the slot of the same name
 * once for each row. The last test reads the properties from the meta-object and then goes through
 * a BackgroundDownloadItemModel, where they appear as roles. QTEST_GUILESS_MAIN starts a
 * QCoreApplication, so the tests need no display.
 */
#include "BackgroundDownloadItem.h"
#include "BackgroundDownloadItemModel.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

class TestBackgroundDownloadItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructorStoresItsValues();
    void stateTexts_data();
    void stateTexts();
    void typeTexts_data();
    void typeTexts();
    void propertiesAreReadOnlyRoles();
};

void TestBackgroundDownloadItem::constructorStoresItsValues()
{
    // The defaults are an idle map with -1 for both the size and the row id. The other tests rely
    // on them wherever they pass fewer arguments, as the last one does when it reads -1 back
    // through the model.
    const BackgroundDownloadItem blank;
    QVERIFY(blank.url().isEmpty());
    QVERIFY(blank.targetFilename().isEmpty());
    QCOMPARE(blank.fileSize(), -1);
    QCOMPARE(blank.bytesDownloaded(), 0);
    QCOMPARE(blank.itemState(), BackgroundDownloadItem::State_Idle);
    QCOMPARE(blank.downloadType(), BackgroundDownloadItem::Type_Map);
    QCOMPARE(blank.dbRowId(), -1);
    QCOMPARE(blank.progress(), 0.0f);
    QVERIFY(!blank.parent());

    QObject owner;
    // The size is above 4294967295, so it would come back changed if it passed through 32 bits on
    // its way. The address has "%20" where the file name has a space: each must be kept as given,
    // neither decoded nor encoded.
    const BackgroundDownloadItem item(QStringLiteral("https://example.org/a%20b.map"),
                                      QStringLiteral("/maps/a b.map"), 5000000000LL, 1234,
                                      BackgroundDownloadItem::State_Paused,
                                      BackgroundDownloadItem::Type_OverlayCustom, 17, &owner);
    QCOMPARE(item.url(), QStringLiteral("https://example.org/a%20b.map"));
    QCOMPARE(item.targetFilename(), QStringLiteral("/maps/a b.map"));
    QCOMPARE(item.fileSize(), 5000000000LL);
    QCOMPARE(item.bytesDownloaded(), 1234);
    QCOMPARE(item.itemState(), BackgroundDownloadItem::State_Paused);
    QCOMPARE(item.downloadType(), BackgroundDownloadItem::Type_OverlayCustom);
    QCOMPARE(item.dbRowId(), 17);
    // The constructor does not work out the progress from the bytes it is given. 1234 of
    // 5000000000 bytes would be a tiny fraction, but not zero, and would fail here.
    QCOMPARE(item.progress(), 0.0f);
    QCOMPARE(item.parent(), &owner);
}

void TestBackgroundDownloadItem::stateTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");

    QTest::newRow("idle") << int(BackgroundDownloadItem::State_Idle) << "Idle";
    QTest::newRow("waiting") << int(BackgroundDownloadItem::State_WaitingForDownload) << "Waiting";
    QTest::newRow("downloading") << int(BackgroundDownloadItem::State_Downloading) << "Downloading";
    QTest::newRow("downloaded") << int(BackgroundDownloadItem::State_Downloaded) << "Downloaded";
    QTest::newRow("failed") << int(BackgroundDownloadItem::State_Failed) << "Failed";
    // The text shown differs from the enumerator's name here: a canceled download reads "Aborted".
    QTest::newRow("canceled") << int(BackgroundDownloadItem::State_Canceled) << "Aborted";
    QTest::newRow("pausing") << int(BackgroundDownloadItem::State_Pausing) << "Pausing";
    QTest::newRow("paused") << int(BackgroundDownloadItem::State_Paused) << "Paused";
    // Numbers without a text of their own, above or below the known ones, read as "Idle" instead
    // of giving an empty text.
    QTest::newRow("stored 9") << 9 << "Idle";
    QTest::newRow("negative") << -1 << "Idle";
}

void TestBackgroundDownloadItem::stateTexts()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    // The number is cast without a check, so the rows for 9 and -1 carry values that match none of
    // the states named in the table. The entry has to hand them back unchanged.
    const BackgroundDownloadItem item(QString(), QString(), -1, 0,
                                      BackgroundDownloadItem::ItemState(state));
    QCOMPARE(item.getStateAsString(), text);
    // The same lookup for a bare number: it must agree with the text the entry gives for its own
    // state.
    QCOMPARE(item.getStringForState(state), text);
    // The numbers are what DOWNLOAD_QUEUE.dl_state stores.
    QCOMPARE(int(item.itemState()), state);
}

void TestBackgroundDownloadItem::typeTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("custom");

    // Types are written as plain numbers here, which pins the value of each enumerator. Only 2 and
    // 3 count as custom.
    QTest::newRow("map") << 0 << "Map" << false;
    QTest::newRow("overlay") << 1 << "Overlay" << false;
    QTest::newRow("custom map") << 2 << "Custom map" << true;
    QTest::newRow("custom overlay") << 3 << "Custom overlay" << true;
    QTest::newRow("external style") << 4 << "Map style" << false;
    // Unlike an unknown state, which falls back to "Idle", an unknown type gives an empty text.
    QTest::newRow("stored 5") << 5 << QString() << false;
}

void TestBackgroundDownloadItem::typeTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, custom);
    const BackgroundDownloadItem item(QString(), QString(), -1, 0, BackgroundDownloadItem::State_Idle,
                                      BackgroundDownloadItem::DownloadType(type));
    QCOMPARE(item.getTypeAsString(), text);
    QCOMPARE(item.isCustomItem(), custom);
}

void TestBackgroundDownloadItem::propertiesAreReadOnlyRoles()
{
    const QMetaObject &meta = BackgroundDownloadItem::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset() leaves out what QObject brings along: its objectName is
    // writable and would fail the first check.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        names << QString::fromLatin1(property.name());
        QVERIFY2(!property.isWritable(), property.name());
        QVERIFY2(property.hasNotifySignal(), property.name());
    }
    // The lists are compared in order, so adding, renaming or moving a property in the class means
    // changing this list too.
    QCOMPARE(names, QStringList({"dbRowId", "url", "targetFilename", "fileSize", "bytesDownloaded",
                                 "itemState", "downloadType", "progress", "failureReason"}));

    // The model shows each property as a role of its item's row.
    BackgroundDownloadItemModel model;
    auto *item = new BackgroundDownloadItem(QStringLiteral("https://example.org/x.map"));
    // The model becomes the entry's parent and deletes it at the end of the test, so the entry
    // must not be deleted here.
    model.append(item);
    QCOMPARE(item->parent(), &model);
    const QModelIndex row = model.index(0);
    QCOMPARE(model.data(row, model.roleForName("url")).toString(),
             QStringLiteral("https://example.org/x.map"));
    QCOMPARE(model.data(row, model.roleForName("itemState")).toInt(),
             int(BackgroundDownloadItem::State_Idle));
    QCOMPARE(model.data(row, model.roleForName("fileSize")).toLongLong(), -1);
    QCOMPARE(model.data(row, model.roleForName("failureReason")).toString(), QString());
}

QTEST_GUILESS_MAIN(TestBackgroundDownloadItem)
#include "tst_backgrounddownloaditem.moc"
