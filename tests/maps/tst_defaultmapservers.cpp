/*
 * Checks which base addresses DefaultMapServers returns for known keys, for an unknown key and for
 * its two own hosts. The addresses must be https and end at the host, because paths are appended
 * to them. The last test changes an environment variable of the whole process and therefore clears
 * it before and after use.
 */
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
    void ownServerHasTwoHostsAndOneOverride();
};

void TestDefaultMapServers::everyServerHasAnAddress_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key : {"openstreetmap-tiles", "openstreetmap-website", "thunderforest-tiles",
                            "openseamap-tiles", "wmflabs-tiles", "osm-wms", "ombrelin-catalogue",
                            "ombrelin-download", "mapsforge-download"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestDefaultMapServers::everyServerHasAnAddress()
{
    QFETCH(QString, key);
    const QString address = DefaultMapServers::address(key);
    // StrictMode refuses a malformed address that Qt's tolerant mode would repair.
    const QUrl url(address, QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(address));
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QVERIFY(!url.host().isEmpty());
    // Templates append their paths, which begin with "/".
    QVERIFY(url.path().isEmpty());
}

void TestDefaultMapServers::unknownServerIsEmpty()
{
    // Must precede the call; the test also fails if this exact warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "DefaultMapServers: no address for \"nowhere\"");
    QVERIFY(DefaultMapServers::address(QStringLiteral("nowhere")).isEmpty());
}

void TestDefaultMapServers::ownServerHasTwoHostsAndOneOverride()
{
    // A value inherited from the environment would hide the built-in addresses.
    qunsetenv("OMBRELIN_OWN_SERVER");
    const QString catalogue = DefaultMapServers::ownServer(DefaultMapServers::CatalogueHost);
    const QString download = DefaultMapServers::ownServer(DefaultMapServers::DownloadHost);
    QCOMPARE(catalogue, DefaultMapServers::address(QStringLiteral("ombrelin-catalogue")));
    QCOMPARE(download, DefaultMapServers::address(QStringLiteral("ombrelin-download")));
    QVERIFY(catalogue != download);

    qputenv("OMBRELIN_OWN_SERVER", "http://127.0.0.1:8123/");
    // One override replaces both hosts and loses its final slash, so appended paths do not start
    // with two.
    QCOMPARE(DefaultMapServers::ownServer(DefaultMapServers::CatalogueHost), QStringLiteral("http://127.0.0.1:8123"));
    QCOMPARE(DefaultMapServers::ownServer(DefaultMapServers::DownloadHost), QStringLiteral("http://127.0.0.1:8123"));
    qunsetenv("OMBRELIN_OWN_SERVER");
    // The built-in address returns at once, so the variable is not remembered between calls.
    QCOMPARE(DefaultMapServers::ownServer(DefaultMapServers::CatalogueHost), catalogue);
}

QTEST_GUILESS_MAIN(TestDefaultMapServers)
#include "tst_defaultmapservers.moc"
