// The folders of a Mapsforge download server, as the loopback server serves
// their index pages: which links of an index count as entries, browsing down
// and up, the addresses of maps, and replies that fail or are too large.

#include "BusyMachine.h"
#include "LoopbackHttpServer.h"
#include "MapsforgeServerBrowser.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Checks index parsing by handing HTML straight to parseIndex, and browsing by letting a browser
// object fetch pages from one loopback server that the tests share. The namesOf overloads flatten
// a listing to strings in which a folder ends in a slash, so one list comparison covers names,
// kinds and order. Loading is asynchronous: after a call that should load a folder, settled() has
// to run before the result is read. Pages are routed before the browser asks for them.
QStringList namesOf(const QList<MapsforgeServerBrowser::Entry> &entries)
{
    QStringList names;
    for (const MapsforgeServerBrowser::Entry &entry : entries)
        names << (entry.isFolder ? entry.name + QLatin1Char('/') : entry.name);
    return names;
}

// Reads the maps that entries() hands out. A missing key gives an empty name or a false isFolder,
// so a changed key shows up as a failed comparison.
QStringList namesOf(const QVariantList &entries)
{
    QStringList names;
    for (const QVariant &entry : entries) {
        const QVariantMap fields = entry.toMap();
        names << fields.value(QStringLiteral("name")).toString()
                     + (fields.value(QStringLiteral("isFolder")).toBool() ? QStringLiteral("/") : QString());
    }
    return names;
}

LoopbackHttpServer::Response page(const QByteArray &links)
{
    return LoopbackHttpServer::Response::withBody("text/html", "<html><body><pre>" + links + "</pre></body></html>");
}

} // namespace

class TestMapsforgeServerBrowser : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_server;

    /// Waits until @p browser has read a folder; false when it still reads.
    static bool settled(MapsforgeServerBrowser &browser)
    {
        // qWaitFor runs the event loop, which lets the reply arrive. It returns at once when the
        // browser is idle, so a load that never began also counts as settled.
        return QTest::qWaitFor([&] { return !browser.busy(); }, BusyMachine::TimeoutMs);
    }

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_server.start()); }

    void indexLinks_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QStringList>("names");
        // The sort link, the absolute parent link and readme.txt drop out. Folders come first and
        // are sorted: the page has europe, world.map, asia; the result is asia, europe, world.map.
        QTest::newRow("apache listing")
            << QByteArray("<a href=\"?C=N;O=D\">Name</a> <a href=\"/maps/\">Parent Directory</a>\n"
                          "<a href=\"europe/\">europe/</a> 2024-01-01 <a href=\"world.map\">world.map</a> 1.2G\n"
                          "<a href=\"asia/\">asia/</a> <a href=\"readme.txt\">readme.txt</a>")
            << QStringList{"asia/", "europe/", "world.map"};
        // The .map ending matches in any case, while the name keeps its own spelling.
        QTest::newRow("nginx listing, single quotes, upper case")
            << QByteArray("<A HREF='../'>../</A>\n<a  class=x href = 'north-america/'>x</a><a href='Alps.MAP'>y</a>")
            << QStringList{"north-america/", "Alps.MAP"};
        QTest::newRow("escaped names are decoded")
            << QByteArray("<a href=\"new%20york.map\">x</a><a href=\"s%C3%BCd/\">y</a>")
            << QStringList{"süd/", "new york.map"};
        // The escaped links show that the decoded name is what counts: %2E%2E/ becomes ../ and
        // a%5Cb.map becomes a\b.map.
        QTest::newRow("nothing outside the folder")
            << QByteArray("<a href=\"http://other.example/x.map\">a</a><a href=\"https:x.map\">b</a>\n"
                          "<a href=\"../up.map\">c</a><a href=\"a/b.map\">d</a><a href=\"a/b/\">e</a><a href=\"./\">f</a>\n"
                          "<a href=\"%2E%2E/\">g</a><a href=\"x.map#top\">h</a><a href=\"..%2Fx.map\">i</a><a href=\"a%5Cb.map\">j</a>")
            << QStringList{};
        QTest::newRow("each once") << QByteArray("<a href=\"a.map\">1</a><a href=\"a.map\">2</a>")
                                   << QStringList{"a.map"};
        // The explicit length keeps what follows the leading zero byte, where a C string would
        // end; the data then stop inside an unclosed tag.
        QTest::newRow("not html") << QByteArray("\x00\xff<a href=\"", 8) << QStringList{};
    }

    void indexLinks()
    {
        QFETCH(QByteArray, html);
        QFETCH(QStringList, names);
        QCOMPARE(namesOf(MapsforgeServerBrowser::parseIndex(html)), names);
    }

    void browsesDownAndUp()
    {
        m_server.route(QStringLiteral("/maps/v5/"), page("<a href=\"europe/\">e</a><a href=\"world.map\">w</a>"));
        m_server.route(QStringLiteral("/maps/v5/europe/"),
                       page("<a href=\"../\">up</a><a href=\"bosnia herzegovina/\">b</a><a href=\"malta.map\">m</a>"));
        m_server.route(QStringLiteral("/maps/v5/europe/bosnia herzegovina/"), page("<a href=\"sarajevo.map\">s</a>"));
        MapsforgeServerBrowser browser(m_server.url(QStringLiteral("/maps/v5/")));
        QSignalSpy folders(&browser, &MapsforgeServerBrowser::folderChanged);

        browser.openTop();
        // Checked before the event loop runs, this proves that a load began, which settled() alone
        // would not.
        QVERIFY(browser.busy());
        QVERIFY(settled(browser));
        QCOMPARE(namesOf(browser.entries()), (QStringList{"europe/", "world.map"}));
        // folder() is relative to the address the browser was made with, so it is empty at the
        // top.
        QCOMPARE(browser.folder(), QString());
        QCOMPARE(browser.mapAddress(QStringLiteral("world.map")), m_server.url(QStringLiteral("/maps/v5/world.map")).toString());

        browser.openFolder(QStringLiteral("europe"));
        QVERIFY(settled(browser));
        browser.openFolder(QStringLiteral("bosnia herzegovina"));
        QVERIFY(settled(browser));
        QCOMPARE(browser.folder(), QStringLiteral("europe/bosnia herzegovina/"));
        QCOMPARE(namesOf(browser.entries()), QStringList{"sarajevo.map"});
        QCOMPARE(browser.mapAddress(QStringLiteral("sarajevo.map")),
                 m_server.url(QStringLiteral("/maps/v5/europe/bosnia%20herzegovina/sarajevo.map")).toString());
        // Names that would leave the folder give no address and open nothing.
        QCOMPARE(browser.mapAddress(QStringLiteral("../x.map")), QString());
        QCOMPARE(browser.mapAddress(QStringLiteral("..")), QString());
        browser.openFolder(QStringLiteral(".."));
        // Since busy() turns true within the call that starts a load, no wait is needed to see
        // that none began.
        QVERIFY(!browser.busy());

        browser.openParent();
        QVERIFY(settled(browser));
        QCOMPARE(browser.folder(), QStringLiteral("europe/"));
        QCOMPARE(namesOf(browser.entries()), (QStringList{"bosnia herzegovina/", "malta.map"}));
        browser.openParent();
        QVERIFY(settled(browser));
        QCOMPARE(browser.folder(), QString());
        // Five loads but four changes: opening the top leaves the empty folder as it was, then
        // come europe, bosnia herzegovina, europe and the top again.
        QCOMPARE(folders.count(), 4);
        // The starting address is the ceiling, although /maps/ lies above it on the server.
        browser.openParent();
        QVERIFY(!browser.busy());
    }

    void failuresKeepTheFolderAndSayWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("missing folder") << 404 << QByteArray("gone");
        // One byte over the limit with status 200, so the size alone makes this load fail.
        QTest::newRow("index above the limit")
            << 200 << QByteArray(int(MapsforgeServerBrowser::MaxIndexBytes) + 1, 'a');
    }

    void failuresKeepTheFolderAndSayWhy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server.route(QStringLiteral("/top/"), page("<a href=\"bad/\">b</a>"));
        m_server.route(QStringLiteral("/top/bad/"), LoopbackHttpServer::Response::withBody("text/html", body, status));
        MapsforgeServerBrowser browser(m_server.url(QStringLiteral("/top/")));
        browser.openTop();
        QVERIFY(settled(browser));
        // Watching starts after the top has loaded, so the one message counted belongs to the
        // failed folder.
        QSignalSpy messages(&browser, &MapsforgeServerBrowser::showMessage);
        browser.openFolder(QStringLiteral("bad"));
        QVERIFY(settled(browser));
        QCOMPARE(messages.count(), 1);
        QVERIFY(!messages.first().at(0).toString().isEmpty());
        // Folder and entries still describe the top: a failed load must replace neither.
        QCOMPARE(browser.folder(), QString());
        QCOMPARE(namesOf(browser.entries()), QStringList{"bad/"});
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestMapsforgeServerBrowser)
#include "tst_mapsforgeserverbrowser.moc"
