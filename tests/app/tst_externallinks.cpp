// Addresses opened in the web browser: web pages only, whatever their source.

#include "ExternalLinks.h"
#include "OpenedUrls.h"
#include "WarningRecorder.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>

// Checks which addresses reach the desktop and which addresses the program itself offers, without
// starting a browser. A handler on m_opened takes over each scheme in m_schemes for the whole run,
// so an address that gets through lands in m_opened.urls and can be counted. The tests share that
// list, so those that count clear it first. A web address with a host must arrive there once; a
// refused one must leave the list empty and cause one warning.
class TestExternalLinks : public QObject
{
    Q_OBJECT

    OpenedUrls m_opened;
    // Schemes that must be refused are listed too: if one did get through, it would be counted in
    // m_opened and fail the row instead of being started on the tester's desktop.
    const QStringList m_schemes = {QStringLiteral("http"),       QStringLiteral("https"),  QStringLiteral("file"),
                                   QStringLiteral("javascript"), QStringLiteral("ftp"),    QStringLiteral("smb")};

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, &m_opened, "open");
    }

    void cleanupTestCase()
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void onlyWebPagesOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://example.org/page?a=1" << true;
        QTest::newRow("https, upper case") << "HTTPS://Example.org/x" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://example.org/file" << false;
        QTest::newRow("network share") << "smb://server/share" << false;
        // A web scheme is not enough: nothing stands between the second and third slash, so there
        // is no host to open.
        QTest::newRow("no host") << "http:///etc/passwd" << false;
        QTest::newRow("not a URL") << "http://exa mple.org" << false;
    }

    void onlyWebPagesOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        m_opened.urls.clear();
        WarningRecorder warnings;
        QCOMPARE(ExternalLinks::openInBrowser(url), opens);
        QCOMPARE(m_opened.urls.size(), opens ? 1 : 0);
        QCOMPARE(warnings.warnings().size(), opens ? 0 : 1);
    }

    void addressesComeFromTheDefaultsFile()
    {
        QCOMPARE(ExternalLinks::contactPage(), QStringLiteral("https://www.ombrelin.eu/contact"));
        // The zoom is rounded to a whole number, 13.6 to 14, and the coordinates to five decimals:
        // 48.1371234 becomes 48.13712 and -11.575678 becomes -11.57568.
        QCOMPARE(ExternalLinks::permalink(QGeoCoordinate(48.1371234, -11.575678), 13.6),
                 QStringLiteral("https://www.openstreetmap.org/#map=14/48.13712/-11.57568"));
        m_opened.urls.clear();
        QVERIFY(ExternalLinks::openInBrowser(ExternalLinks::contactPage()));
        QVERIFY(ExternalLinks::openInBrowser(ExternalLinks::permalink(QGeoCoordinate(1, 2), 3)));
        QCOMPARE(m_opened.urls.size(), 2);
    }

    void servicePagesOnlyByTheirNames()
    {
        QCOMPARE(ExternalLinks::servicePage(QStringLiteral("osrm-project-page")),
                 QStringLiteral("https://project-osrm.org"));
        for (const char *page : {"openstreetmap-copyright-page", "mapquest-developer-page", "mapquest-directions-page",
                                 "srtm-nasa-page", "srtm-viewfinder-page"}) {
            const QUrl url(ExternalLinks::servicePage(QLatin1String(page)), QUrl::StrictMode);
            // The name goes along as the message, so a failure in the loop tells which entry is
            // wrong.
            QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty(), page);
        }
        // The file's servers are no pages to show.
        QVERIFY(ExternalLinks::servicePage(QStringLiteral("mapquest")).isEmpty());
        QVERIFY(ExternalLinks::servicePage(QStringLiteral("ombrelin-catalogue")).isEmpty());
    }
};

QTEST_MAIN(TestExternalLinks)
#include "tst_externallinks.moc"
