#include "DefaultMapServers.h"

#include <QTest>
#include <QUrl>

class TestDefaultMapServers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyServerHasAnAddress_data();
    void everyServerHasAnAddress();
    void unknownServerIsEmpty();
};

void TestDefaultMapServers::everyServerHasAnAddress_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key : {"openstreetmap-tiles", "openstreetmap-website", "thunderforest-tiles",
                            "openseamap-tiles", "wmflabs-tiles", "osm-wms"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestDefaultMapServers::everyServerHasAnAddress()
{
    QFETCH(QString, key);
    const QString address = DefaultMapServers::address(key);
    const QUrl url(address, QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(address));
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QVERIFY(!url.host().isEmpty());
    // Templates append their paths, which begin with "/".
    QVERIFY(url.path().isEmpty());
}

void TestDefaultMapServers::unknownServerIsEmpty()
{
    QTest::ignoreMessage(QtWarningMsg, "DefaultMapServers: no address for \"nowhere\"");
    QVERIFY(DefaultMapServers::address(QStringLiteral("nowhere")).isEmpty());
}

QTEST_GUILESS_MAIN(TestDefaultMapServers)
#include "tst_defaultmapservers.moc"
