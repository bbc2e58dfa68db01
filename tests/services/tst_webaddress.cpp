// Which addresses the program fetches from the web, and the queries left out
// of the texts it logs about them.

#include "WebAddress.h"

#include <QTest>
#include <QUrl>

// Checks three static functions of WebAddress with tables of inputs: a yes or no on whether a URL
// may be fetched from the web, and two filters for message texts. withoutQueries() removes the
// queries of addresses inside a text, and withoutSecrets() removes user names and passwords as
// well. Nothing is shared between the rows, so they can be added or moved freely.
class TestWebAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyHttpAndHttpsAreWeb_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");

        QTest::newRow("https") << "https://example.org/a.map" << true;
        QTest::newRow("http with port") << "http://127.0.0.1:8080/a.map?x=1" << true;
        // Schemes do not depend on case, and QUrl turns them into lower case when it parses.
        QTest::newRow("upper case scheme") << "HTTPS://example.org/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("qrc") << "qrc:/qml/main.qml" << false;
        QTest::newRow("data") << "data:text/plain,hello" << false;
        QTest::newRow("ftp") << "ftp://example.org/a.map" << false;
        QTest::newRow("custom scheme") << "ombrelin-map://example.org/a.map" << false;
        // The third slash already begins the path, so the host is empty and the right scheme alone
        // is not enough.
        QTest::newRow("no host") << "http:///a.map" << false;
        QTest::newRow("relative") << "/a.map" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyHttpAndHttpsAreWeb()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QCOMPARE(WebAddress::isWeb(QUrl(address)), web);
    }

    void queriesAreLeftOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");

        // A text without an address has to come back unchanged.
        QTest::newRow("no address") << "Connection refused" << "Connection refused";
        QTest::newRow("without query") << "Error transferring http://h/a.map - server replied: Not Found"
                                       << "Error transferring http://h/a.map - server replied: Not Found";
        // The query ends at the space, so the rest of the message survives.
        QTest::newRow("query") << "Error transferring https://h/a.map?key=s3cret&x=1 - server replied: Forbidden"
                               << "Error transferring https://h/a.map - server replied: Forbidden";
        // Only the part from the question mark up to the hash sign goes; the fragment stays.
        QTest::newRow("query and fragment") << "at http://h/p?pin=1234#top" << "at http://h/p#top";
        // The closing quote ends an address too, and every address in the text is treated, not
        // just the first.
        QTest::newRow("quoted, two addresses") << "'https://a/x?u=me' then 'http://b/y?p=pw'"
                                               << "'https://a/x' then 'http://b/y'";
    }

    void queriesAreLeftOut()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(WebAddress::withoutQueries(text), logged);
    }

    void userInfoAndQueriesAreLeftOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        QTest::newRow("no address") << "Host h not found" << "Host h not found";
        // The port behind the host is kept, although it follows a colon just as the password does.
        QTest::newRow("user and password") << "Error transferring https://me:pw@h:8080/p?key=k - x"
                                           << "Error transferring https://h:8080/p - x";
        QTest::newRow("user only") << "at http://me@h/p" << "at http://h/p";
        // After the first slash of the path an at sign no longer separates a user from a host.
        QTest::newRow("at sign in the path stays") << "at http://h/p/@x" << "at http://h/p/@x";
        // Covers a query directly after the root path and one that has a name but no value.
        QTest::newRow("two addresses") << "'http://a:b@h/?k=1' 'https://c@i/j?x'" << "'http://h/' 'https://i/j'";
    }

    void userInfoAndQueriesAreLeftOut()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(WebAddress::withoutSecrets(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestWebAddress)
#include "tst_webaddress.moc"
