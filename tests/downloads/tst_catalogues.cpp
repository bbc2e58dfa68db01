// The catalogues of the program's own server against the loopback server:
// the map, overlay and style list replies, their failures and hostile forms,
// searching, and products handed to the real download queue.

#include "BusyMachine.h"
#include "CatalogueTestSupport.h"
#include "DatabaseTestSupport.h"
#include "DownloadTestSupport.h"
#include "LoopbackHttpServer.h"
#include "QueueImports.h"
#include "SettingsTestSupport.h"

#include <BackgroundDownloadItem.h>
#include <CatalogueReply.h>
#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <InteractiveRequests.h>
#include <MapInfoDownloader.h>
#include <MapStyleDownloader.h>
#include <OverlayInfoDownloader.h>
#include <PendingFiles.h>
#include <QtBackgroundDownloader.h>
#include <ShownText.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace CatalogueTestSupport;
using namespace DownloadTestSupport;
using Entry = BackgroundDownloadItem;

namespace {

// The catalogues of all three kinds ask for their list at this one path and differ only in the
// query. A route set for it therefore answers whichever kind a test creates.
const QString ListPath = QStringLiteral("/iap/getProducts");
// What the page is told when a reply cannot be read as a list. It is compared as a whole, so it
// has to match the program's English text letter for letter.
const QString ParseError = QStringLiteral(
    "Error parsing result from webserver. Please try again in a few minutes and contact us if the problem persists.");
// The size of the file behind the common map, overlay and style routes. A list that states a size
// for such a product must give this one, or the download fails as in
// sizeDisagreeingWithTheCatalogueFails().
constexpr int FileSize = 64 * 1024;

// A list's date counts as the start of that day in local time, in milliseconds. In Central Europe,
// for example, midnight of 2024-03-31 is 23:00 UTC on the 30th, so reckoning in UTC would be an
// hour off.
qlonglong midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

/// Every file below @p folder, as paths relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and system files are listed too, so that a leftover cannot escape the comparisons by
    // its name or attributes.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and callers compare whole lists taken at different times.
    files.sort();
    return files;
}

/// The map catalogue's reply of the ranking fixture: ranked, unlisted, empty and missing categories.
QJsonArray mapFixture()
{
    // Twelve elements of which ten become products: the object without "cat" and the bare 7 are
    // dropped, while an empty "cat" is kept. The order is deliberately unlike the expected one.
    // Germany has every field filled; "k" is empty for Alps and absent for Japan, which gives
    // different details.
    return {
        QJsonObject{{"cat", "zoo-lands"}, {"pid", "Zeta"}},
        QJsonObject{{"cat", "usa"}, {"pid", "Texas"}},
        QJsonObject{{"cat", "europe"},
                    {"pid", "Germany"},
                    {"k", "Bavaria,Germany, Austria"},
                    {"fn", "germany.map"},
                    {"img", "DE"},
                    {"fs", "5000000000"},
                    {"zip_fs", "123"},
                    {"d", "2024-03-31"},
                    {"co", "https://example.org/de"},
                    {"v", "2024.1"}},
        QJsonObject{{"cat", "group"}, {"pid", "Alps"}, {"k", ""}},
        QJsonObject{{"cat", "asia"}, {"pid", "Japan"}, {"fs", 12345}, {"zip_fs", 5}},
        QJsonObject{{"cat", "samerica"}, {"pid", "Chile"}},
        QJsonObject{{"cat", "canada"}, {"pid", "Quebec"}},
        QJsonObject{{"cat", "arctic"}, {"pid", "Svalbard"}},
        QJsonObject{{"cat", ""}, {"pid", "Nowhere"}},
        QJsonObject{{"pid", "Without category"}, {"fn", "nocat.map"}},
        7,
        QJsonObject{{"cat", "atlantis"}, {"pid", "Atlantis"}},
    };
}

} // namespace

// Every test function starts with empty folders, a new database and a new queue from init(), while
// the server and its file routes serve the whole run. A test first sets the reply for ListPath,
// then lets a catalogue read it, and then works on the items. Routes outlive the test that set
// them, so a test that needs a certain list or file must set it itself.
class TestCatalogues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void mapCatalogue_data();
    void mapCatalogue();
    void overlayCatalogueKeepsReplyOrderAndAsksInTheLanguage();
    void styleCatalogue();
    void addressesOnlyHttpAndHttps_data();
    void addressesOnlyHttpAndHttps();
    void replyFailures_data();
    void replyFailures();
    void cancelGivesCloseOnly_data();
    void cancelGivesCloseOnly();
    void hostileReplies_data();
    void hostileReplies();
    void searchName();

    void productsGoIntoTheirFolderWithTheirType();
    void queuedProductShowsItsEntry();
    void takenNameAndReDownload();
    void reDownloadKeepsTheFileUntilTheNewOneIsWhole();
    void reDownloadNeverReplacesAFileOfTheUsers();
    void sizeDisagreeingWithTheCatalogueFails();
    void productChangedOnTheServerDownloadsAgain_data();
    void productChangedOnTheServerDownloadsAgain();
    void partialProductContinuedOnlyWhileUnchanged_data();
    void partialProductContinuedOnlyWhileUnchanged();
    void silentListServerEndsWithAnError_data();
    void silentListServerEndsWithAnError();
    void hostileFileNamesStayInTheFolder_data();
    void hostileFileNamesStayInTheFolder();
    void deletedEntryTurnsNull();

    void styleDownloads();
    void styleDownloadFailures_data();
    void styleDownloadFailures();
    void closingThePageDropsTheStyleArchive();

private:
    /// A catalogue of @p kind ("map", "overlay" or "style") with its page's events.
    struct Catalogue
    {
        // Declared first and so destroyed last: the page's events go while the catalogue they
        // listen to still exists.
        std::unique_ptr<QObject> object;
        std::unique_ptr<PageEvents> page;
        // This and the functions below hold a plain pointer to the catalogue in object, so they
        // may be called only while that lives. Moving the struct is fine, since the catalogue
        // itself stays at its address.
        std::function<void()> request;
        std::function<void()> cancel;
        std::function<int()> count;
        std::function<QObject *(int)> item;
    };
    // The kind "style" gives the style downloader and "map" the map catalogue; any other text
    // gives the overlay catalogue.
    Catalogue make(const QString &kind);
    /// Requests the list of @p catalogue and waits for its closeProgressInfo().
    bool readList(Catalogue &catalogue);
    /// Reads @p reply into a new map catalogue.
    std::unique_ptr<MapInfoDownloader> mapCatalogueOf(const QJsonArray &reply);
    // The item with the shown name, or null if the list has none. Names can be translated, so the
    // name must be the one in the language the list was read in.
    ProductInfoDownloadItem *product(ProductInfoDownloader *catalogue, const QString &name) const;
    bool waitForState(Entry *entry, Entry::ItemState state) const;
    QString mapsFolder() const { return GlobalSettings::getInstance()->offlineMapsPath(); }

    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
    // The bytes behind the common file routes, kept to compare with what arrives on disk.
    QByteArray m_content;
    // The folder, the database in it and the queue on top are declared in the order in which they
    // depend on each other, so that destruction runs the other way round.
    QScopedPointer<QTemporaryDir> m_databaseFolder;
    QScopedPointer<DatabaseManager> m_database;
    QScopedPointer<QtBackgroundDownloader> m_queue;
};

void TestCatalogues::initTestCase()
{
    // This must come before anything asks for the settings' folders: init() removes those folders
    // with all they hold, so they have to lie below m_home and not in the user's real home.
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    // The address is known only once the server has started, and it has to be in the environment
    // before the first catalogue is made.
    qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
    m_content = fileContent(FileSize);
    LoopbackHttpServer::FileRoute file;
    file.content = m_content;
    // A route ending in a slash answers for each file name below it. Tests that need other content
    // for one file set a route for its full path, such as /maps/mapsforge/kept.map.
    m_server.route(QStringLiteral("/maps/mapsforge/"), LoopbackHttpServer::fileHandler(file));
    m_server.route(QStringLiteral("/downloads/overlays/"), LoopbackHttpServer::fileHandler(file));
    m_server.route(QStringLiteral("/styles/"), LoopbackHttpServer::fileHandler(file));
    LoopbackHttpServer::FileRoute held = file;
    // Ten seconds without an answer leave ample time to cancel the download while it still waits.
    held.shape.delayMs = 10000;
    m_server.route(QStringLiteral("/held/"), LoopbackHttpServer::fileHandler(held));
}

void TestCatalogues::init()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    // A file left by an earlier test would hold its name, and the next download of that name would
    // get another one, such as berlin_0.map.
    for (const QString &folder :
         {settings->offlineMapsPath(), settings->offlineOverlaysPath(), settings->defaultMapStylesPath()}) {
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir().mkpath(folder));
    }
    // A new folder means a new database file, so the queue starts empty and no product finds an
    // entry from an earlier test.
    m_databaseFolder.reset(new QTemporaryDir);
    m_database.reset(new DatabaseManager(m_databaseFolder->path()));
    m_queue.reset(new QtBackgroundDownloader(m_database.data()));
    // This belongs to the one queue object, so it has to be repeated for each new queue, before
    // its first download.
    importEveryArrival(*m_queue);
    // Tests count requests from zero, for instance with waitForRequests(1), which a request of an
    // earlier test would satisfy at once.
    m_server.clearRequests();
}

void TestCatalogues::cleanup()
{
    // The queue works on the database and the database on a file in the folder, so they go in this
    // order.
    m_queue.reset();
    m_database.reset();
    m_databaseFolder.reset();
}

TestCatalogues::Catalogue TestCatalogues::make(const QString &kind)
{
    Catalogue catalogue;
    GlobalSettings *settings = GlobalSettings::getInstance();
    if (kind == QLatin1String("style")) {
        // Made without a parent, as the unique_ptr in the struct is the owner.
        auto *styles = new MapStyleDownloader(settings->defaultMapStylesPath());
        catalogue.object.reset(styles);
        // The events are recorded from before the first request, so none can be missed.
        catalogue.page.reset(new PageEvents(styles));
        catalogue.request = [styles] { styles->downloadStylesList(); };
        catalogue.cancel = [styles] { styles->cancelRequest(); };
        catalogue.count = [styles] { return styles->remoteStylesList()->count(); };
        catalogue.item = [styles](int row) -> QObject * { return styles->remoteStylesList()->at(row); };
        return catalogue;
    }
    // Maps and overlays share this base class, so one set of functions serves both.
    ProductInfoDownloader *products = nullptr;
    if (kind == QLatin1String("map"))
        products = new MapInfoDownloader(settings, m_queue.data());
    else
        products = new OverlayInfoDownloader(settings, m_queue.data());
    catalogue.object.reset(products);
    catalogue.page.reset(new PageEvents(products));
    catalogue.request = [products] { products->downloadProductsList(); };
    catalogue.cancel = [products] { products->cancelRequest(); };
    catalogue.count = [products] { return products->remoteProductsList()->count(); };
    catalogue.item = [products](int row) -> QObject * { return products->remoteProductsList()->at(row); };
    return catalogue;
}

bool TestCatalogues::readList(Catalogue &catalogue)
{
    catalogue.request();
    // The events add up over the life of the catalogue, so a second call would find the first
    // "close" and return at once: use it once for each catalogue. True means only that the reading
    // has ended, as "close" is reported after a failure too.
    return QTest::qWaitFor([&] { return catalogue.page->events.contains(QStringLiteral("close")); },
                           BusyMachine::TimeoutMs);
}

std::unique_ptr<MapInfoDownloader> TestCatalogues::mapCatalogueOf(const QJsonArray &reply)
{
    // The route stays set afterwards, so later requests for a list get this reply until another is
    // routed.
    m_server.route(ListPath, LoopbackHttpServer::Response::withBody("application/json", listReply(reply)));
    auto catalogue = std::make_unique<MapInfoDownloader>(GlobalSettings::getInstance(), m_queue.data());
    // The spy has to exist before the request, or it could miss the signal.
    QSignalSpy closed(catalogue.get(), &ProductInfoDownloader::closeProgressInfo);
    catalogue->downloadProductsList();
    // Null tells the caller that no end was reported in time, which is why the tests check the
    // result before using it. The catalogue refers to the current queue and must be gone before
    // cleanup() deletes that; a local variable of the test is.
    if (!closed.wait(BusyMachine::TimeoutMs))
        return nullptr;
    return catalogue;
}

ProductInfoDownloadItem *TestCatalogues::product(ProductInfoDownloader *catalogue, const QString &name) const
{
    for (ProductInfoDownloadItem *item : catalogue->remoteProductsList()->toList()) {
        if (item->name() == name)
            return item;
    }
    return nullptr;
}

bool TestCatalogues::waitForState(Entry *entry, Entry::ItemState state) const
{
    // The queue may delete an entry while the event loop runs here. The guard then turns null, and
    // the wait ends with false at the timeout instead of reading a deleted object.
    const QPointer<Entry> guard(entry);
    return QTest::qWaitFor([&] { return guard && guard->itemState() == state; }, BusyMachine::TimeoutMs);
}

void TestCatalogues::mapCatalogue_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("germanyDetails");

    // Sections without a rank share one priority and are ordered by the names of their products:
    // Atlantis, Nowhere, Svalbard, Zeta. That is why the empty section comes second. A category
    // without a translation is shown with its first letter in upper case.
    const QStringList unlisted{"Atlantis", "", "Arctic", "Zoo-lands"};
    // The details come from "Bavaria,Germany, Austria": split at the commas, each part looked up,
    // and joined with a comma and a space. The third part keeps its own leading space, hence the
    // two spaces before "Austria".
    QTest::newRow("English") << "en"
                             << QStringList{"Grouped Regions", "Europe", "South America", "Asia", "Canada", "USA"}
                                    + unlisted
                             << QStringList{"Alps", "Germany", "Chile", "Japan", "Quebec", "Texas", "Atlantis",
                                            "Nowhere", "Svalbard", "Zeta"}
                             << "Vector map of: Bavaria, Germany,  Austria.";
    // "Germany" becomes "Deutschland" both as a name and inside the details, but " Austria" with
    // its leading space stays as it is. Names without a translation, such as "Alps", are shown
    // unchanged.
    QTest::newRow("German") << "de"
                            << QStringList{"Zusammengefasste Regionen", "Europa", "Südamerika", "Asien", "Kanada",
                                           "USA"} + unlisted
                            << QStringList{"Alps", "Deutschland", "Chile", "Japan", "Québec", "Texas", "Atlantis",
                                           "Nowhere", "Svalbard", "Zeta"}
                            << "Vektorkarte von: Bavaria, Deutschland,  Austria.";
}

void TestCatalogues::mapCatalogue()
{
    QFETCH(QString, language);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, names);
    QFETCH(QString, germanyDetails);
    // The language must be chosen before the list is read, because names, sections and details are
    // put into words at that time.
    GlobalSettings::getInstance()->selectLanguage(language);

    const auto catalogue = mapCatalogueOf(mapFixture());
    // Back to English before the first check, since a failing check leaves the function at once
    // and the tests after it would run in German.
    GlobalSettings::getInstance()->selectLanguage(QStringLiteral("en"));
    QVERIFY(catalogue);
    QStringList readSections;
    QStringList readNames;
    QList<int> priorities;
    for (const ProductInfoDownloadItem *item : catalogue->remoteProductsList()->toList()) {
        readSections << item->section();
        readNames << item->name();
        priorities << item->sectionPriority();
        // searchName() empties section() while a search is on; before any search the two agree.
        QCOMPARE(item->constSection(), item->section());
    }
    QCOMPARE(readSections, sections);
    QCOMPARE(readNames, names);
    // Ranked categories carry their place in the ranking, which here runs from 0 to 5, and the
    // others 10000, which puts them behind all ranked ones.
    QCOMPARE(priorities, (QList<int>{0, 1, 2, 3, 4, 5, 10000, 10000, 10000, 10000}));

    // Second after sorting, although it is the third element of the reply.
    const ProductInfoDownloadItem *germany = catalogue->remoteProductsList()->at(1);
    QCOMPARE(germany->details(), germanyDetails);
    // A map's address is built from "fn" and the server's folder for maps.
    QCOMPARE(germany->url(), m_server.url(QStringLiteral("/maps/mapsforge/germany.map")).toString());
    QCOMPARE(germany->filename(), QStringLiteral("germany.map"));
    // The code "DE" is turned into lower case for the name of the flag's file.
    QCOMPARE(germany->imageUrl(), m_server.url(QStringLiteral("/images/flags/de.png")).toString());
    // More than 32 bits can hold, so the text must be read as a 64-bit number.
    QCOMPARE(germany->fileSize(), Q_INT64_C(5000000000));
    QCOMPARE(germany->zipSize(), 123);
    QCOMPARE(germany->time(), midnight(2024, 3, 31));
    QCOMPARE(germany->website(), QStringLiteral("https://example.org/de"));
    QCOMPARE(germany->version(), QStringLiteral("2024.1"));
    // No entry of the queue has this address, so the product is not linked to one.
    QVERIFY(!germany->ptrDownloadItem());
    QVERIFY(germany->visible());

    const ProductInfoDownloadItem *alps = catalogue->remoteProductsList()->at(0);
    // An empty "k" still produces the sentence, with nothing between the colon and the full stop.
    // Only a missing "k", as for Japan below, leaves the details empty.
    QCOMPARE(alps->details(), language == QLatin1String("de") ? QStringLiteral("Vektorkarte von: .")
                                                              : QStringLiteral("Vector map of: ."));
    // Without "fn" no address is built, not even one that ends at the folder.
    QVERIFY(alps->url().isEmpty());
    QVERIFY(alps->imageUrl().isEmpty());
    const ProductInfoDownloadItem *japan = catalogue->remoteProductsList()->at(3);
    QCOMPARE(japan->fileSize(), 0); // sizes as JSON numbers are no digit strings
    QCOMPARE(japan->zipSize(), 0);
    QVERIFY(japan->details().isEmpty());
}

void TestCatalogues::overlayCatalogueKeepsReplyOrderAndAsksInTheLanguage()
{
    // The first product is complete, the second lacks "fn" and the third lacks "zip_fn". By name
    // the third would come before the second, so the order of the items shows whether they were
    // sorted.
    const QJsonArray reply{
        QJsonObject{{"cat", "water"},
                    {"pid", "Drinking water"},
                    {"fn", "water.db"},
                    {"zip_fn", "water.zip"},
                    {"fs", "900"},
                    {"zip_fs", "300"},
                    {"k", "Germany"},
                    {"img", "DE"}},
        QJsonObject{{"cat", "food"}, {"pid", "Zed"}, {"zip_fn", "only-zip.zip"}},
        QJsonObject{{"cat", "alpha"}, {"pid", "Supermarket"}, {"fn", "market.db"}},
    };
    m_server.route(ListPath, LoopbackHttpServer::Response::withBody("application/json", listReply(reply)));
    Catalogue catalogue = make(QStringLiteral("overlay"));
    QVERIFY(readList(catalogue));
    QCOMPARE(catalogue.page->events, QStringList{"close"});

    const QList<LoopbackHttpServer::Request> requests = m_server.requests(ListPath);
    QCOMPARE(requests.size(), 1);
    // The "product" value is what tells the server which of the lists at the common path is
    // wanted.
    QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("product")), QStringLiteral("overlays"));
    QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("s")), QStringLiteral("ombrelin"));
    QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("lang")),
             GlobalSettings::getInstance()->preferedLanguage());
    // Without this check the comparison above would also pass if both sides were empty.
    QVERIFY(!GlobalSettings::getInstance()->preferedLanguage().isEmpty());

    auto *overlays = static_cast<ProductInfoDownloader *>(catalogue.object.get());
    const QList<ProductInfoDownloadItem *> items = overlays->remoteProductsList()->toList();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0)->name(), QStringLiteral("Drinking water"));
    QCOMPARE(items.at(1)->name(), QStringLiteral("Zed"));
    // Names are keys of the category table.
    QCOMPARE(items.at(2)->name(),
             GlobalLanguageHandler::getInstance()->categoryNameTranslations().value(QStringLiteral("Supermarket")));
    // The text is spelled out as well, because value() gives an empty string for a name the table
    // does not have.
    QCOMPARE(items.at(2)->name(), QStringLiteral("Supermarket, grocery"));
    QCOMPARE(items.at(0)->section(), QStringLiteral("Water"));
    QCOMPARE(items.at(2)->section(), QStringLiteral("Alpha"));
    // The categories of this reply have no rank, just like the unlisted ones of the map catalogue,
    // yet here the order of the reply stands.
    QCOMPARE(items.at(0)->sectionPriority(), 10000);
    // An overlay comes as an archive, so address and file name are taken from "zip_fn" and not
    // from "fn".
    QCOMPARE(items.at(0)->url(), m_server.url(QStringLiteral("/downloads/overlays/water.zip")).toString());
    QCOMPARE(items.at(0)->filename(), QStringLiteral("water.zip"));
    QCOMPARE(items.at(0)->zipSize(), 300);
    QCOMPARE(items.at(0)->fileSize(), 900);
    // This product has both "k" and "img", but an overlay shows neither.
    QVERIFY(items.at(0)->details().isEmpty());
    QVERIFY(items.at(0)->imageUrl().isEmpty());
    // An overlay needs both file names: with one of them missing it has no address and no file
    // name at all, though it stays in the list.
    for (int row : {1, 2}) {
        QVERIFY(items.at(row)->url().isEmpty());
        QVERIFY(items.at(row)->filename().isEmpty());
    }
}

void TestCatalogues::styleCatalogue()
{
    // Four objects give three styles: the first has every other field but no "cat" and is dropped.
    // Unlike the other catalogues, "zip_fn" holds a complete address here.
    const QJsonArray reply{
        QJsonObject{{"pid", "No category"}, {"zip_fn", "https://styles.example/none.zip"}, {"co", "https://a.b"},
                    {"v", "1"}, {"d", "2020-01-01"}},
        QJsonObject{{"cat", "Hiking"},
                    {"pid", "Alpine"},
                    {"zip_fn", "https://styles.example/alpine.zip"},
                    {"co", "http://example.org/alpine"},
                    {"v", "3.1"},
                    {"d", "2023-10-29"}},
        QJsonObject{{"cat", "Hiking"}},
        QJsonObject{{"cat", "Cycling"}, {"pid", "Numbers"}, {"v", 5}, {"d", "29.10.2023"}},
    };
    m_server.route(ListPath, LoopbackHttpServer::Response::withBody("application/json", listReply(reply)));
    Catalogue catalogue = make(QStringLiteral("style"));
    QVERIFY(readList(catalogue));
    QCOMPARE(catalogue.page->events, QStringList{"close"});
    // The whole query is compared, so its order counts and a further parameter, such as the
    // language, would fail.
    QCOMPARE(m_server.requests(ListPath).first().query.toString(), QStringLiteral("product=styles&s=ombrelin2"));

    const QList<MapStyleDownloadItem *> styles =
        static_cast<MapStyleDownloader *>(catalogue.object.get())->remoteStylesList()->toList();
    QCOMPARE(styles.size(), 3);
    QCOMPARE(styles.at(0)->section(), QStringLiteral("Hiking"));
    QCOMPARE(styles.at(0)->name(), QStringLiteral("Alpine"));
    QCOMPARE(styles.at(0)->url(), QStringLiteral("https://styles.example/alpine.zip"));
    QCOMPARE(styles.at(0)->website(), QStringLiteral("http://example.org/alpine"));
    QCOMPARE(styles.at(0)->version(), QStringLiteral("3.1"));
    QCOMPARE(styles.at(0)->time(), midnight(2023, 10, 29));
    QVERIFY(styles.at(0)->details().isEmpty());
    // "cat" alone: an entry without name, address or date.
    QVERIFY(styles.at(1)->name().isEmpty());
    QVERIFY(styles.at(1)->url().isEmpty());
    QCOMPARE(styles.at(1)->time(), 0);
    // The version was sent as the number 5, and only a string is taken.
    QVERIFY(styles.at(2)->version().isEmpty());
    // "29.10.2023" is not in the year-month-day form the other dates have, and a date that cannot
    // be read becomes 0.
    QCOMPARE(styles.at(2)->time(), 0);
}

void TestCatalogues::addressesOnlyHttpAndHttps_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("kept");

    QTest::newRow("https") << "https://example.org/x.zip" << true;
    QTest::newRow("http") << "http://example.org/x.zip" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("custom scheme") << "ombrelin-evil://open?x=1" << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
    // An address without a scheme is dropped and not completed with the server's own.
    QTest::newRow("relative") << "styles/x.zip" << false;
    QTest::newRow("scheme-relative") << "//example.org/x.zip" << false;
    // The scheme alone is not enough: with a single slash "x.zip" belongs to the path, and the
    // host is empty.
    QTest::newRow("http without host") << "http:/x.zip" << false;
}

void TestCatalogues::addressesOnlyHttpAndHttps()
{
    QFETCH(QString, address);
    QFETCH(bool, kept);
    // A refused address leaves the field empty; the item itself stays in the list.
    const QString expected = kept ? address : QString();

    m_server.route(ListPath, LoopbackHttpServer::Response::withBody(
                                 "application/json",
                                 listReply({QJsonObject{{"cat", "c"}, {"pid", "p"}, {"zip_fn", address},
                                                        {"fn", "x.db"}, {"co", address}}})));
    for (const QString &kind : {QStringLiteral("style"), QStringLiteral("map"), QStringLiteral("overlay")}) {
        Catalogue catalogue = make(kind);
        QVERIFY(readList(catalogue));
        QCOMPARE(catalogue.count(), 1);
        // The two item classes are cast to their common base so that one line can read the
        // property of either.
        QObject *item = kind == QLatin1String("style")
            ? static_cast<QObject *>(static_cast<MapStyleDownloader *>(catalogue.object.get())->remoteStylesList()->at(0))
            : static_cast<ProductInfoDownloader *>(catalogue.object.get())->remoteProductsList()->at(0);
        QCOMPARE(item->property("website").toString(), expected);
        // Only a style takes its download address from the list as it stands. For maps and
        // overlays it is built from a file name, so just their website is compared.
        if (kind == QLatin1String("style"))
            QCOMPARE(item->property("url").toString(), expected);
    }
}

void TestCatalogues::replyFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Without a stated length the client cannot refuse a long reply up front and has to notice
    // while reading.
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<QString>("message"); // a regular expression, or empty for none

    // The message contains full stops, which a pattern would take for any character. The recorded
    // event ends with a bar and the title "Error".
    const QString parsing = QRegularExpression::escape(ParseError) + QStringLiteral(" \\| Error");
    // Blanks between brackets are valid JSON for an empty list, so only the limit on the length
    // can turn this reply into an error. It has 17825794 bytes, the limit is 16777216.
    const QByteArray tooLong = "[" + QByteArray(17 * 1024 * 1024, ' ') + "]";
    for (const char *kind : {"map", "overlay", "style"}) {
        // Adds a row named after the kind and returns it with the kind already filled in, so that
        // each call appends the other four columns.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", kind, name) << QString(kind);
        };
        row("HTML error page") << 200 << QByteArray("<html><body>Internal error</body></html>") << true << parsing;
        row("empty body") << 200 << QByteArray() << true << parsing;
        row("truncated JSON") << 200 << QByteArray("[{\"cat\": \"europe\", \"pid\": \"Ger") << true << parsing;
        // Valid JSON without a list in it counts as an empty catalogue, not as an error.
        row("top-level object") << 200 << QByteArray("{\"cat\": \"europe\", \"pid\": \"Germany\"}") << true
                                << QString();
        // Elements that are no objects, or have no "cat", are skipped one by one. Nothing is left,
        // and again no error is told.
        row("no object with cat") << 200 << QByteArray("[{\"pid\": \"x\"}, 1, \"s\", null, []]") << true
                                  << QString();
        row("404") << 404 << QByteArray("not here") << true
                   << QStringLiteral("Error while downloading file: .*Not Found.* \\| Error");
        // The element after the repeated ones makes one more than the limit: with 10,000 allowed,
        // the list has 10,001.
        row("more entries than a catalogue holds")
            << 200 << "[" + QByteArray("{\"cat\":\"a\"},").repeated(CatalogueReply::MaxListEntries) + "{\"cat\":\"b\"}]"
            << true
            << QStringLiteral("The catalogue of 127\\.0\\.0\\.1 lists more than 10,000 entries\\. \\| Error");
    }
    // The product catalogues share their list download: the map catalogue stands for both.
    const QString tooLongMessage =
        QStringLiteral("Error while downloading file: .*of 127\\.0\\.0\\.1:\\d+ is longer than 16777216 bytes.* \\| Error");
    QTest::newRow("map: longer than 16 MiB") << "map" << 200 << tooLong << true << tooLongMessage;
    // With no length in the header, the same limit has to act on the bytes as they arrive.
    QTest::newRow("map: longer than 16 MiB without length") << "map" << 200 << tooLong << false << tooLongMessage;
    QTest::newRow("style: longer than 16 MiB") << "style" << 200 << tooLong << true << tooLongMessage;
}

void TestCatalogues::replyFailures()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, sendLength);
    QFETCH(QString, message);

    // The reply is labelled text/html even where the body is JSON. The rows that expect no message
    // show that the label alone is no error.
    LoopbackHttpServer::Response response = LoopbackHttpServer::Response::withBody("text/html", body, status);
    response.sendContentLength = sendLength;
    m_server.route(ListPath, response);
    Catalogue catalogue = make(kind);
    QVERIFY(readList(catalogue));
    // Time for events that must not follow.
    QTest::qWait(50);

    const QStringList events = catalogue.page->events;
    QCOMPARE(catalogue.count(), 0);
    // The reply could be read but held nothing usable, so the indicator closes and nothing is
    // said.
    if (message.isEmpty()) {
        QCOMPARE(events, QStringList{"close"});
        return;
    }
    QCOMPARE(events.size(), 2);
    const QRegularExpression expected(QStringLiteral("^message: ") + message + QLatin1Char('$'));
    // A failed download is told after the indicator closes; an unreadable reply before.
    const bool downloadFailed = status != 200 || body.size() > 16 * 1024 * 1024;
    QCOMPARE(events.at(downloadFailed ? 0 : 1), QStringLiteral("close"));
    QVERIFY2(expected.match(events.at(downloadFailed ? 1 : 0)).hasMatch(), qPrintable(events.join('\n')));
}

void TestCatalogues::cancelGivesCloseOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("map") << "map";
    QTest::newRow("overlay") << "overlay";
    QTest::newRow("style") << "style";
}

void TestCatalogues::cancelGivesCloseOnly()
{
    QFETCH(QString, kind);
    LoopbackHttpServer::Response held = LoopbackHttpServer::Response::withBody("application/json", "[]");
    // Longer than the five seconds QTRY_VERIFY waits below, so a "close" seen there comes from the
    // cancel and not from the reply.
    held.delayMs = 10000;
    m_server.route(ListPath, held);
    Catalogue catalogue = make(kind);
    catalogue.request();
    // Cancels a request the server has already seen, not one that is still to be sent.
    QVERIFY(m_server.waitForRequests(1));
    // The request is under way before the cancel; the result does not depend on it.
    QTest::qWait(20);
    catalogue.cancel();
    QTRY_VERIFY(!catalogue.page->events.isEmpty());
    // Time for events that must not follow.
    QTest::qWait(50);
    // Giving up is the user's own wish, so no error message follows.
    QCOMPARE(catalogue.page->events, QStringList{"close"});
    QCOMPARE(catalogue.count(), 0);
}

void TestCatalogues::hostileReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count");

    const QString huge(1024 * 1024, QLatin1Char('x'));
    // The twelve strings together come to about 12 MiB, which stays below the 16 MiB limit for a
    // list. The reply is therefore read, and it is the shown texts that have to be cut.
    const QJsonArray megabyteStrings{QJsonObject{{"cat", huge}, {"pid", huge}, {"k", huge + ",," + huge},
                                                 {"fn", huge}, {"zip_fn", huge}, {"co", huge}, {"v", huge},
                                                 {"d", huge}, {"img", huge}, {"fs", huge}, {"zip_fs", huge}}};
    // Both objects have a "cat", though as a number and as null, and that is enough to keep them:
    // the count is 2. The sizes are negative or, with 23 digits, too large for 64 bits.
    const QJsonArray wrongTypes{
        QJsonObject{{"cat", 5}, {"pid", QJsonObject{{"a", 1}}}, {"k", QJsonArray{1, 2}}, {"fn", true},
                    {"zip_fn", QJsonValue::Null}, {"co", 1.5}, {"v", QJsonArray{}}, {"d", 20200101},
                    {"img", false}, {"fs", QJsonArray{"1"}}, {"zip_fs", -1}},
        QJsonObject{{"cat", QJsonValue::Null}, {"fs", "-5"}, {"zip_fs", "99999999999999999999999"}},
    };
    // Brackets nested far deeper than Qt's JSON parser accepts, so the reply fails as unreadable
    // instead of using up the stack.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // The same inside an entry that is otherwise well formed: the whole reply is refused, not just
    // the member.
    const QByteArray deepObject = "[{\"cat\": \"x\", \"pid\": " + QByteArray(5000, '[') + QByteArray(5000, ']') + "}]";
    for (const char *kind : {"map", "overlay", "style"}) {
        QTest::addRow("%s: megabyte strings", kind) << QString(kind) << listReply(megabyteStrings) << 1;
        QTest::addRow("%s: wrong types", kind) << QString(kind) << listReply(wrongTypes) << 2;
        QTest::addRow("%s: deep nesting", kind) << QString(kind) << deep << 0;
        QTest::addRow("%s: deep member", kind) << QString(kind) << deepObject << 0;
        // The doubled backslashes leave the escapes in the JSON text, so the NUL appears only when
        // the parser decodes them. The text is 40 bytes long.
        QTest::addRow("%s: NUL and control bytes", kind) << QString(kind)
                                                        << QByteArray("[{\"cat\":\"\\u0000\\u001f\",\"fn\":\"a\\u0000b\"}]", 40)
                                                        << 1;
    }
}

void TestCatalogues::hostileReplies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(int, count);

    m_server.route(ListPath, LoopbackHttpServer::Response::withBody("application/json", body));
    // Taken before the request, to show that reading a list leaves no file anywhere in the user's
    // folders.
    const QStringList before = filesBelow(m_home.path());
    Catalogue catalogue = make(kind);
    QVERIFY(readList(catalogue));
    QCOMPARE(catalogue.count(), count);
    // The indicator closes in any case; where the reply is unreadable, a message comes before it.
    QCOMPARE(catalogue.page->events.last(), QStringLiteral("close"));
    QCOMPARE(filesBelow(m_home.path()), before);
    // Shown texts are cut to a few lines.
    for (int row = 0; row < count; ++row) {
        // Read through property(), as products and styles have no closer common type than QObject.
        const QObject *item = catalogue.item(row);
        for (const char *name : {"name", "section", "version"})
            QVERIFY2(item->property(name).toString().size() <= ShownText::NameLength, name);
        QVERIFY(item->property("details").toString().size() <= ShownText::DescriptionLength);
    }
    // A product without a valid name or address still goes only into its folder.
    if (kind != QLatin1String("style") && count > 0) {
        auto *products = static_cast<ProductInfoDownloader *>(catalogue.object.get());
        for (ProductInfoDownloadItem *item : products->remoteProductsList()->toList()) {
            products->downloadProduct(item);
            // A product may get no entry at all, which is fine. If it gets one, the target must
            // lie directly in the folder of its kind.
            if (Entry *entry = item->ptrDownloadItem())
                QCOMPARE(QFileInfo(entry->targetFilename()).absolutePath(),
                         kind == QLatin1String("map") ? mapsFolder()
                                                      : GlobalSettings::getInstance()->offlineOverlaysPath());
        }
    }
}

void TestCatalogues::searchName()
{
    const auto catalogue = mapCatalogueOf(mapFixture());
    QVERIFY(catalogue);
    const auto visibleNames = [&] {
        QStringList names;
        for (const ProductInfoDownloadItem *item : catalogue->remoteProductsList()->toList()) {
            if (item->visible())
                names << item->name();
        }
        return names;
    };
    const auto sections = [&] {
        QStringList list;
        for (const ProductInfoDownloadItem *item : catalogue->remoteProductsList()->toList())
            list << item->section();
        return list;
    };
    // Noted before the first search, to compare with once the search is cleared.
    const QStringList headings = sections();

    // The search ignores case: "GERM" finds "Germany".
    catalogue->searchName(QStringLiteral("GERM"));
    QCOMPARE(visibleNames(), QStringList{"Germany"});
    // While a search is on, the items carry no section, hidden ones included.
    for (const QString &section : sections())
        QVERIFY(section.isEmpty());
    catalogue->searchName(QStringLiteral("bavaria")); // only in the details
    QCOMPARE(visibleNames(), QStringList{"Germany"});
    catalogue->searchName(QStringLiteral("vector map")); // every details text, names first
    // Only products with details can match here. Alps does, with the otherwise empty "Vector map
    // of: .", while Japan and the rest have no "k" and so no details.
    QCOMPARE(visibleNames(), (QStringList{"Alps", "Germany"}));
    catalogue->searchName(QStringLiteral("nothing like it"));
    QVERIFY(visibleNames().isEmpty());
    // An empty text ends the search: each product is visible again and has its section back.
    catalogue->searchName(QString());
    QCOMPARE(visibleNames().size(), headings.size());
    QCOMPARE(sections(), headings);
}

void TestCatalogues::productsGoIntoTheirFolderWithTheirType()
{
    // Sizes are read only from strings of digits, so the number has to be sent as text.
    const QString size = QString::number(FileSize);
    QSignalSpy finished(m_queue.data(), &AbstractBackgroundDownloader::downloadItemFinished);

    const auto maps = mapCatalogueOf({QJsonObject{{"cat", "europe"}, {"pid", "Berlin"}, {"fn", "berlin.map"},
                                                  {"fs", size}}});
    QVERIFY(maps);
    ProductInfoDownloadItem *berlin = maps->remoteProductsList()->at(0);
    maps->downloadProduct(berlin);
    // The product is linked to its entry within the call, so there is no need to wait before
    // reading it.
    Entry *mapEntry = berlin->ptrDownloadItem();
    QVERIFY(mapEntry);
    QCOMPARE(mapEntry->downloadType(), Entry::Type_Map);
    QCOMPARE(mapEntry->targetFilename(), mapsFolder() + QStringLiteral("/berlin.map"));
    // Known from the list, before anything has been downloaded.
    QCOMPARE(mapEntry->fileSize(), FileSize);
    QVERIFY(waitForState(mapEntry, Entry::State_Downloaded));
    QCOMPARE(readFile(mapEntry->targetFilename()), m_content);

    m_server.route(ListPath, LoopbackHttpServer::Response::withBody(
                                 "application/json",
                                 listReply({QJsonObject{{"cat", "water"}, {"pid", "Water"}, {"fn", "water.db"},
                                                        {"zip_fn", "water.zip"}, {"zip_fs", size}, {"fs", "1"}}})));
    Catalogue overlays = make(QStringLiteral("overlay"));
    QVERIFY(readList(overlays));
    auto *catalogue = static_cast<ProductInfoDownloader *>(overlays.object.get());
    ProductInfoDownloadItem *water = catalogue->remoteProductsList()->at(0);
    catalogue->downloadProduct(water);
    Entry *overlayEntry = water->ptrDownloadItem();
    QVERIFY(overlayEntry);
    QCOMPARE(overlayEntry->downloadType(), Entry::Type_Overlay);
    QCOMPARE(overlayEntry->targetFilename(),
             GlobalSettings::getInstance()->offlineOverlaysPath() + QStringLiteral("/water.zip"));
    QCOMPARE(overlayEntry->fileSize(), FileSize); // the zip's size for a zip file
    QVERIFY(waitForState(overlayEntry, Entry::State_Downloaded));
    // One announcement for each of the two downloads.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(m_server.requests(QStringLiteral("/downloads/overlays/water.zip")).isEmpty(), false);
}

void TestCatalogues::queuedProductShowsItsEntry()
{
    // This has to be the very address the catalogue builds for "queued.map", because a product
    // finds its entry by the address.
    const QString url = m_server.url(QStringLiteral("/maps/mapsforge/queued.map")).toString();
    auto *queued = new Entry(url, mapsFolder() + QStringLiteral("/queued.map"), -1, 0, Entry::State_Idle, Entry::Type_Map);
    m_queue->addDownload(queued);
    // Paused so that it is still unfinished when the list is read and can be continued below.
    m_queue->pauseDownload(queued);
    QVERIFY(waitForState(queued, Entry::State_Paused));

    const auto catalogue = mapCatalogueOf({QJsonObject{{"cat", "europe"}, {"pid", "Queued"}, {"fn", "queued.map"}},
                                           QJsonObject{{"cat", "europe"}, {"pid", "Other"}, {"fn", "other.map"}}});
    QVERIFY(catalogue);
    QCOMPARE(product(catalogue.get(), QStringLiteral("Queued"))->ptrDownloadItem(), queued);
    QVERIFY(!product(catalogue.get(), QStringLiteral("Other"))->ptrDownloadItem());

    // Downloading it again continues that entry.
    catalogue->downloadProduct(product(catalogue.get(), QStringLiteral("Queued")));
    // The download finishes in the entry that was queued by hand, and the count below shows that
    // no second one was added.
    QVERIFY(waitForState(queued, Entry::State_Downloaded));
    QCOMPARE(m_queue->downloads()->count(), 1);
}

void TestCatalogues::takenNameAndReDownload()
{
    // The file is there but no entry knows it, so the download has to leave it alone and take
    // another name.
    QVERIFY(writeFile(mapsFolder() + QStringLiteral("/taken.map"), "an earlier copy"));
    const auto catalogue = mapCatalogueOf(
        {QJsonObject{{"cat", "europe"}, {"pid", "Taken"}, {"fn", "taken.map"}, {"fs", QString::number(FileSize)}}});
    QVERIFY(catalogue);
    ProductInfoDownloadItem *item = catalogue->remoteProductsList()->at(0);
    catalogue->downloadProduct(item);
    Entry *entry = item->ptrDownloadItem();
    // A taken name gets "_0" before its suffix.
    QCOMPARE(entry->targetFilename(), mapsFolder() + QStringLiteral("/taken_0.map"));
    QVERIFY(waitForState(entry, Entry::State_Downloaded));
    QCOMPARE(readFile(mapsFolder() + QStringLiteral("/taken.map")), QByteArray("an earlier copy"));

    // Downloaded again through the same entry, from scratch.
    m_server.clearRequests();
    // The spy is set before the new start, as the counter may change within the call itself.
    QSignalSpy bytes(entry, &Entry::bytesDownloadedChanged);
    catalogue->downloadProduct(item);
    QCOMPARE(item->ptrDownloadItem(), entry);
    QCOMPARE(m_queue->downloads()->count(), 1);
    QVERIFY(!bytes.isEmpty());
    // The first change goes back to 0, which shows a fresh start and not a further count on top of
    // the earlier 65536 bytes.
    QCOMPARE(bytes.first().first().toLongLong(), 0);
    QVERIFY(waitForState(entry, Entry::State_Downloaded));
    QCOMPARE(m_server.requests(QStringLiteral("/maps/mapsforge/taken.map")).size(), 1);
    // The new file renewed the one the entry brought before, beside the user's copy.
    QCOMPARE(entry->libraryFile(), mapsFolder() + QStringLiteral("/taken_0.map"));
    QCOMPARE(readFile(entry->libraryFile()), m_content);
    // No third file: the second download did not settle for yet another name.
    QCOMPARE(filesIn(mapsFolder()), (QStringList{"taken.map", "taken_0.map"}));
    QCOMPARE(readFile(mapsFolder() + QStringLiteral("/taken.map")), QByteArray("an earlier copy"));

    // The next list finds the entry again.
    const QJsonArray reply{QJsonObject{{"cat", "europe"}, {"pid", "Taken"}, {"fn", "taken.map"}}};
    const auto second = mapCatalogueOf(reply);
    QCOMPARE(second->remoteProductsList()->at(0)->ptrDownloadItem(), entry);
}

void TestCatalogues::reDownloadKeepsTheFileUntilTheNewOneIsWhole()
{
    const QString route = QStringLiteral("/maps/mapsforge/kept.map");
    LoopbackHttpServer::FileRoute file;
    file.content = m_content;
    m_server.route(route, LoopbackHttpServer::fileHandler(file));
    // The list states no size. The edition served later has 50000 bytes instead of 65536, and a
    // stated size would make that download fail.
    const auto catalogue = mapCatalogueOf({QJsonObject{{"cat", "europe"}, {"pid", "Kept"}, {"fn", "kept.map"}}});
    QVERIFY(catalogue);
    ProductInfoDownloadItem *item = catalogue->remoteProductsList()->at(0);
    catalogue->downloadProduct(item);
    Entry *entry = item->ptrDownloadItem();
    QVERIFY(waitForState(entry, Entry::State_Downloaded));
    const QString target = mapsFolder() + QStringLiteral("/kept.map");
    QCOMPARE(entry->targetFilename(), target);

    // The next edition breaks off halfway; the map the library uses stays
    // whole all the while, and after the download is cancelled.
    LoopbackHttpServer::FileRoute next;
    next.content = fileContent(50000, 17);
    // The server sends 20000 of the 50000 bytes and then falls silent, so the download stays under
    // way until it is cancelled.
    next.shape.stallAfter = 20000;
    m_server.route(route, LoopbackHttpServer::fileHandler(next));
    catalogue->downloadProduct(item);
    // Read right after the click: starting a download must not remove the old file either.
    QCOMPARE(readFile(target), m_content);
    // Waits until part of the new edition is on the disk. An earlier cancel would not show whether
    // that part is cleaned up.
    QTRY_VERIFY_WITH_TIMEOUT(entry->itemState() == Entry::State_Downloading
                                 && QFileInfo::exists(entry->partialFilename()),
                             BusyMachine::TimeoutMs);
    QCOMPARE(readFile(target), m_content);
    m_queue->cancelDownload(entry);
    QVERIFY(waitForState(entry, Entry::State_Canceled));
    // The partial file is gone and the old map is the only file left.
    QCOMPARE(filesIn(mapsFolder()), QStringList{QStringLiteral("kept.map")});
    QCOMPARE(readFile(target), m_content);

    // Downloaded whole this time: it arrives beside the old file and takes its place once the library has it.
    next.shape.stallAfter = -1;
    m_server.route(route, LoopbackHttpServer::fileHandler(next));
    catalogue->downloadProduct(item);
    QVERIFY(waitForState(entry, Entry::State_Downloaded));
    QCOMPARE(entry->libraryFile(), target);
    QCOMPARE(filesIn(mapsFolder()), QStringList{QStringLiteral("kept.map")});
    QCOMPARE(readFile(target), next.content);
}

void TestCatalogues::reDownloadNeverReplacesAFileOfTheUsers()
{
    const QString route = QStringLiteral("/maps/mapsforge/catmap.map");
    LoopbackHttpServer::FileRoute file;
    file.content = m_content;
    m_server.route(route, LoopbackHttpServer::fileHandler(file));
    // An earlier copy holds the name: the download comes as catmap_0.map.
    QVERIFY(writeFile(mapsFolder() + QStringLiteral("/catmap.map"), "an earlier copy"));
    // No size is stated, since the file behind the route changes its length later on.
    const auto catalogue = mapCatalogueOf({QJsonObject{{"cat", "europe"}, {"pid", "Austria"}, {"fn", "catmap.map"}}});
    QVERIFY(catalogue);
    ProductInfoDownloadItem *item = catalogue->remoteProductsList()->at(0);
    catalogue->downloadProduct(item);
    Entry *entry = item->ptrDownloadItem();
    // Named as the user chose it, in the row too.
    QCOMPARE(entry->chosenName(), QStringLiteral("Austria"));
    QVERIFY(waitForState(entry, Entry::State_Downloaded));
    const QString target = mapsFolder() + QStringLiteral("/catmap_0.map");
    QCOMPARE(entry->targetFilename(), target);
    // Read straight from the database file, to show that the name is stored and not just held in
    // memory. The single element also shows that there is one row.
    QCOMPARE(DatabaseTestSupport::rows(m_database->databaseFilePath(), QStringLiteral("SELECT dl_name FROM DOWNLOAD_QUEUE")),
             QStringList(QStringLiteral("Austria")));

    // The user deleted the map and put a file of his own under its name; then downloads it again.
    QVERIFY(QFile::remove(target));
    // The path is the one the entry brought its file to, but the content is not what it brought.
    // The path alone must therefore not be reason enough to replace it.
    QVERIFY(writeFile(target, "the user's own"));
    LoopbackHttpServer::FileRoute next;
    next.content = fileContent(50000, 23);
    m_server.route(route, LoopbackHttpServer::fileHandler(next));
    catalogue->downloadProduct(item);
    QVERIFY(waitForState(entry, Entry::State_Downloaded));
    QCOMPARE(readFile(target), QByteArray("the user's own"));
    QCOMPARE(readFile(mapsFolder() + QStringLiteral("/catmap.map")), QByteArray("an earlier copy"));
    // The search for a free name starts from the entry's own target: "catmap_0.map" is taken, so
    // "_0" is added once more.
    QCOMPARE(entry->targetFilename(), mapsFolder() + QStringLiteral("/catmap_0_0.map"));
    QCOMPARE(readFile(entry->targetFilename()), next.content);
    QCOMPARE(filesIn(mapsFolder()), (QStringList{"catmap.map", "catmap_0.map", "catmap_0_0.map"}));
}

void TestCatalogues::sizeDisagreeingWithTheCatalogueFails()
{
    QSignalSpy finished(m_queue.data(), &AbstractBackgroundDownloader::downloadItemFinished);
    // The list promises 1000 bytes, but the common route sends 65536.
    const auto catalogue =
        mapCatalogueOf({QJsonObject{{"cat", "europe"}, {"pid", "Swapped"}, {"fn", "swapped.map"}, {"fs", "1000"}}});
    QVERIFY(catalogue);
    catalogue->downloadProduct(catalogue->remoteProductsList()->at(0));
    Entry *entry = catalogue->remoteProductsList()->at(0)->ptrDownloadItem();
    // The promise is taken over into the entry, and the download is measured against it.
    QCOMPARE(entry->fileSize(), 1000);
    QVERIFY(waitForState(entry, Entry::State_Failed));
    // Time for an announcement that must not come.
    QTest::qWait(50);
    // A failed download must not be announced as finished, since nothing usable has arrived.
    QCOMPARE(finished.count(), 0);
}

void TestCatalogues::productChangedOnTheServerDownloadsAgain_data()
{
    QTest::addColumn<bool>("statesSizes");  // whether the lists give "fs"
    QTest::addColumn<bool>("downloadedFirst"); // else the first download failed on the old list's size
    QTest::newRow("downloaded, sizes stated") << true << true;
    QTest::newRow("downloaded, no sizes stated") << false << true;
    QTest::newRow("failed on the old size, new size stated") << true << false;
    QTest::newRow("failed on the old size, no size stated now") << false << false;
}

void TestCatalogues::productChangedOnTheServerDownloadsAgain()
{
    QFETCH(bool, statesSizes);
    QFETCH(bool, downloadedFirst);
    // Both editions are the start of the same content, cut at different lengths, so the longer one
    // begins with exactly the bytes of the shorter.
    const auto serve = [this](int size) {
        LoopbackHttpServer::FileRoute file;
        file.content = m_content.left(size);
        m_server.route(QStringLiteral("/maps/mapsforge/changing.map"), LoopbackHttpServer::fileHandler(file));
    };
    // The size can be left out, in which case the list says nothing about the change.
    const auto list = [](int size, bool stated) {
        QJsonObject product{{"cat", "europe"}, {"pid", "Changing"}, {"fn", "changing.map"}};
        if (stated)
            product.insert(QStringLiteral("fs"), QString::number(size));
        return QJsonArray{product};
    };

    // The first download: complete, or failed because the file changed after the list was read.
    serve(downloadedFirst ? 32768 : 40000);
    // In the rows where the first download fails, this list states 32768 while the server already
    // has 40000 bytes. The size is stated there whatever statesSizes says, as the failure depends
    // on it.
    const auto before = mapCatalogueOf(list(32768, statesSizes || !downloadedFirst));
    QVERIFY(before);
    before->downloadProduct(before->remoteProductsList()->at(0));
    Entry *entry = before->remoteProductsList()->at(0)->ptrDownloadItem();
    QVERIFY(waitForState(entry, downloadedFirst ? Entry::State_Downloaded : Entry::State_Failed));
    // The old size is now in the entry, either as downloaded or as promised.
    QCOMPARE(entry->fileSize(), 32768);

    // The file changed; the page is opened again and the product downloaded through its entry.
    serve(40000);
    // The old 32768 must give way here. If the entry still held on to it, the 40000 bytes would
    // fail again, even where the new list states no size.
    const auto after = mapCatalogueOf(list(40000, statesSizes));
    QVERIFY(after);
    ProductInfoDownloadItem *item = after->remoteProductsList()->at(0);
    QCOMPARE(item->ptrDownloadItem(), entry);
    after->downloadProduct(item);
    // Still the one entry: the new edition is not queued beside the old one.
    QCOMPARE(m_queue->downloads()->count(), 1);
    QVERIFY(waitForState(entry, Entry::State_Downloaded));
    QCOMPARE(entry->fileSize(), 40000);
    // The file the entry became holds the new edition: the one it brought before, renewed, or its first.
    QCOMPARE(readFile(entry->libraryFile()), m_content.left(40000));
}

void TestCatalogues::partialProductContinuedOnlyWhileUnchanged_data()
{
    QTest::addColumn<QByteArray>("replacement"); // empty: the file stays as it was
    QTest::addColumn<QByteArray>("etagAfter");
    QTest::addColumn<bool>("sizeStated"); // whether the second list gives "fs"

    const QByteArray other = fileContent(70000, 12);
    QTest::newRow("unchanged") << QByteArray() << QByteArray("\"a\"") << true;
    QTest::newRow("replaced, the list states the new size") << other << QByteArray("\"b\"") << true;
    QTest::newRow("replaced, the list states no size") << other << QByteArray("\"b\"") << false;
    // Here the size gives nothing away, since both files have 60000 bytes. Only the changed ETag
    // tells them apart.
    QTest::newRow("replaced by as many other bytes") << fileContent(60000, 13) << QByteArray("\"b\"") << true;
    // The reverse: the ETag claims the same file, and the stated 70000 against the earlier 60000
    // reveals the change.
    QTest::newRow("replaced, the server keeps its ETag, the list states the new size")
        << other << QByteArray("\"a\"") << true;
}

void TestCatalogues::partialProductContinuedOnlyWhileUnchanged()
{
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, etagAfter);
    QFETCH(bool, sizeStated);

    // A map of 60,000 bytes whose download breaks off after 20,000.
    const QString route = QStringLiteral("/maps/mapsforge/alps.map");
    LoopbackHttpServer::FileRoute file;
    file.content = fileContent(60000, 11);
    // The quotation marks are part of an ETag as HTTP writes it.
    file.etag = "\"a\"";
    ChangingFile served(file, 20000);
    m_server.route(route, served.handler());
    const auto list = [](qint64 size, bool stated) {
        QJsonObject product{{"cat", "europe"}, {"pid", "Alps"}, {"fn", "alps.map"}};
        if (stated)
            product.insert(QStringLiteral("fs"), QString::number(size));
        return QJsonArray{product};
    };
    const auto before = mapCatalogueOf(list(60000, true));
    QVERIFY(before);
    before->downloadProduct(before->remoteProductsList()->at(0));
    Entry *entry = before->remoteProductsList()->at(0)->ptrDownloadItem();
    QVERIFY(waitForState(entry, Entry::State_Failed));
    // What has arrived is kept under the partial name to be continued later. The target does not
    // exist until the file is whole.
    QCOMPARE(QFileInfo(entry->partialFilename()).size(), 20000);
    QVERIFY(!QFile::exists(entry->targetFilename()));

    // The server's file is replaced and the list says so; "Download" on the product again.
    const QByteArray expected = replacement.isEmpty() ? file.content : replacement;
    file.content = expected;
    file.etag = etagAfter;
    served.replace(file);
    const auto after = mapCatalogueOf(list(expected.size(), sizeStated));
    QVERIFY(after);
    ProductInfoDownloadItem *item = after->remoteProductsList()->at(0);
    QCOMPARE(item->ptrDownloadItem(), entry);
    m_server.clearRequests();
    // The first attempt has already been counted, so only the difference belongs to the second.
    const qint64 servedBefore = served.bytesServed();
    after->downloadProduct(item);
    QVERIFY(waitForState(entry, Entry::State_Downloaded));

    // The hashes are compared, so a mismatch does not print tens of thousands of bytes.
    QCOMPARE(sha256(readFile(entry->targetFilename())), sha256(expected));
    QCOMPARE(entry->fileSize(), qlonglong(expected.size()));
    const bool continued = replacement.isEmpty();
    // Downloaded once: the rest of the same file, or the whole new one, never the old head glued to it.
    QCOMPARE(served.bytesServed() - servedBefore, qint64(continued ? 40000 : expected.size()));
    for (const LoopbackHttpServer::Request &request : m_server.requests(route)) {
        // Only GET requests fetch content, so others are passed over. A continued download asks
        // from offset 20000, the first byte it lacks; a new one must send no Range at all.
        if (request.method == "GET")
            QCOMPARE(request.header("Range"), continued ? QByteArray("bytes=20000-60000") : QByteArray());
    }
}

void TestCatalogues::silentListServerEndsWithAnError_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<qint64>("stallAfter");
    for (const char *kind : {"map", "overlay", "style"}) {
        // Ten minutes, far beyond any wait of the test, so only the client's own timeout can end
        // the request.
        QTest::addRow("%s: never answers", kind) << QString(kind) << 600000 << qint64(-1);
        // The answer begins at once but stops after ten bytes: the timeout has to act on a body
        // under way as well.
        QTest::addRow("%s: stalls in the body", kind) << QString(kind) << 0 << qint64(10);
    }
}

void TestCatalogues::silentListServerEndsWithAnError()
{
    QFETCH(QString, kind);
    QFETCH(int, delayMs);
    QFETCH(qint64, stallAfter);
    LoopbackHttpServer::Response silent = LoopbackHttpServer::Response::withBody(
        "application/json", listReply({QJsonObject{{"cat", "europe"}, {"pid", "Never"}}}));
    silent.delayMs = delayMs;
    silent.stallAfter = stallAfter;
    m_server.route(ListPath, silent);
    Catalogue catalogue = make(kind);
    // The timeout is common to the whole program. It is shortened just around the start of the
    // request, which takes it over then, and restored before any check can leave the function.
    const int timeout = InteractiveRequests::transferTimeout();
    InteractiveRequests::setTransferTimeout(500);
    catalogue.request();
    InteractiveRequests::setTransferTimeout(timeout);
    // The page's indicator goes, and the message names the server.
    QVERIFY2(QTest::qWaitFor([&] { return catalogue.page->events.size() >= 2; }, BusyMachine::TimeoutMs),
             qPrintable(catalogue.page->events.join('\n')));
    QCOMPARE(catalogue.page->events.first(), QStringLiteral("close"));
    // The address is escaped, as its dots and question marks would have a meaning in the pattern.
    const QRegularExpression expected(QStringLiteral("^message: Error while downloading file: 'No answer from %1.*")
                                          .arg(QRegularExpression::escape(m_server.url(ListPath).toString())));
    QVERIFY2(expected.match(catalogue.page->events.at(1)).hasMatch(), qPrintable(catalogue.page->events.at(1)));
    QCOMPARE(catalogue.count(), 0);
}

void TestCatalogues::hostileFileNamesStayInTheFolder_data()
{
    QTest::addColumn<QString>("filename");
    QTest::newRow("parent folders") << "../../x.map";
    QTest::newRow("absolute") << "/etc/x.map";
    QTest::newRow("subfolder") << "a/b.map";
    QTest::newRow("dot dot") << "..";
    // Windows reserves this name for a device, whatever the suffix.
    QTest::newRow("device name") << "CON.map";
    // Separators on Windows, but ordinary characters of a file name elsewhere.
    QTest::newRow("backslashes") << "..\\..\\x.map";
    // With the suffix 300 characters, more than the 255 that common file systems allow for a name.
    QTest::newRow("300 characters") << QString(296, QLatin1Char('n')) + ".map";
}

void TestCatalogues::hostileFileNamesStayInTheFolder()
{
    QFETCH(QString, filename);
    // The pattern picks each path that does not begin with the program's own folder. This is what
    // must look the same after the download.
    const QStringList outside = filesBelow(m_home.path()).filter(QRegularExpression(QStringLiteral("^(?!Documents/Ombrelin/)")));
    const auto catalogue = mapCatalogueOf({QJsonObject{{"cat", "europe"}, {"pid", "Hostile"}, {"fn", filename}}});
    QVERIFY(catalogue);
    ProductInfoDownloadItem *item = catalogue->remoteProductsList()->at(0);
    // The item keeps the name as the list gave it. It is made harmless only when the target is
    // chosen, so filename() must not be used as a path.
    QCOMPARE(item->filename(), filename);
    catalogue->downloadProduct(item);
    Entry *entry = item->ptrDownloadItem();
    QVERIFY(entry);
    const QFileInfo target(entry->targetFilename());
    QCOMPARE(target.absolutePath(), mapsFolder());
    QVERIFY(target.fileName() != QLatin1String(".."));
    // Either end will do: some of these names lead to an address the server has no file for. What
    // counts is where files were written.
    QVERIFY(QTest::qWaitFor([&] {
        return entry->itemState() == Entry::State_Downloaded || entry->itemState() == Entry::State_Failed;
    }, BusyMachine::TimeoutMs));
    QCOMPARE(filesBelow(m_home.path()).filter(QRegularExpression(QStringLiteral("^(?!Documents/Ombrelin/)"))),
             outside);
    // The paths are relative to the folder, so a slash in one would mean a subfolder.
    for (const QString &file : filesBelow(mapsFolder()))
        QVERIFY2(!file.contains(QLatin1Char('/')), qPrintable(file));
}

void TestCatalogues::deletedEntryTurnsNull()
{
    // An entry the user added for the same address: the application removes it after its import.
    const QString url = m_server.url(QStringLiteral("/maps/mapsforge/deleted.map")).toString();
    // Only the address agrees with the product; type and file name differ. The product is linked
    // to this entry all the same.
    auto *custom = new Entry(url, mapsFolder() + QStringLiteral("/custom.map"), -1, 0, Entry::State_Idle,
                             Entry::Type_MapCustom);
    m_queue->addDownload(custom);
    m_queue->pauseDownload(custom);
    const auto catalogue =
        mapCatalogueOf({QJsonObject{{"cat", "europe"}, {"pid", "Deleted"}, {"fn", "deleted.map"}}});
    QVERIFY(catalogue);
    ProductInfoDownloadItem *item = catalogue->remoteProductsList()->at(0);
    QCOMPARE(item->ptrDownloadItem(), custom);
    QSignalSpy changed(item, &ProductInfoDownloadItem::ptrDownloadItemChanged);

    m_queue->cancelDownload(custom);
    // The entry may be deleted only once the event loop runs again, so the signal is waited for.
    QTRY_COMPARE(changed.count(), 1);
    // The signal carries the new value, so a page bound to it drops the pointer before it could
    // use a deleted entry.
    QCOMPARE(changed.first().first().value<Entry *>(), nullptr);
    QCOMPARE(item->ptrDownloadItem(), nullptr);
    // Both calls must put up with a product that has no entry.
    catalogue->cancelDownloadProduct(item);
    catalogue->pauseDownloadProduct(item);

    // The product gets an entry of its own.
    catalogue->downloadProduct(item);
    QVERIFY(item->ptrDownloadItem());
    // The new entry has the catalogue's own type, not the custom type of the deleted one.
    QCOMPARE(item->ptrDownloadItem()->downloadType(), Entry::Type_Map);
    QVERIFY(waitForState(item->ptrDownloadItem(), Entry::State_Downloaded));
}

void TestCatalogues::styleDownloads()
{
    const QString folder = GlobalSettings::getInstance()->defaultMapStylesPath();
    // Styles do not pass through the queue: the downloader writes them into the folder itself and
    // announces each finished archive by its path.
    MapStyleDownloader styles(folder);
    PageEvents page(&styles);
    QSignalSpy downloaded(&styles, &MapStyleDownloader::styleDownloaded);
    // Archives get a name of 40 hexadecimal digits, so nothing from the address ends up in a path.
    const QRegularExpression randomName(QStringLiteral("^[0-9a-f]{40}\\.zip$"));

    MapStyleDownloadItem item(QStringLiteral("Alpine"), m_server.url(QStringLiteral("/styles/alpine.zip")).toString());
    styles.downloadStyle(&item);
    QVERIFY(downloaded.wait(BusyMachine::TimeoutMs));
    const QString first = downloaded.first().first().toString();
    QCOMPARE(QFileInfo(first).absolutePath(), folder);
    QVERIFY(randomName.match(QFileInfo(first).fileName()).hasMatch());
    QCOMPARE(readFile(first), m_content);

    styles.downloadStyle(m_server.url(QStringLiteral("/styles/alpine.zip")).toString()); // typed by the user
    QVERIFY(downloaded.wait(BusyMachine::TimeoutMs));
    // The same address twice gives two files, so a second download cannot overwrite an archive
    // that is still to be imported.
    QVERIFY(downloaded.last().first().toString() != first);
    // The two archives, each noted until the import that unpacks it removes it.
    const QStringList files = filesBelow(folder);
    // The notes lie in the same folder as the archives and are told apart by their names. Four
    // files are expected: two archives and a note for each.
    const int notes = int(std::count_if(files.cbegin(), files.cend(), [](const QString &file) {
        return PendingFiles::isNoteName(QFileInfo(file).fileName());
    }));
    QCOMPARE(files.size() - notes, 2);
    QCOMPARE(notes, 2);
    QVERIFY(page.events.isEmpty()); // the import takes over the indicator
}

void TestCatalogues::styleDownloadFailures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message"); // a regular expression, or empty for none

    // QtTest calls this after initTestCase(), so the server is already running and its address is
    // valid.
    const QString server = m_server.url().toString();
    // No route covers /missing/, so the server answers with an error.
    QTest::newRow("404") << server + "/missing/x.zip" << false << "Error while downloading file: .*Not Found.*";
    // From here to the empty address nothing can be fetched: each is refused because of its
    // scheme, with the same message.
    QTest::newRow("file") << "file:///etc/passwd" << false << "Error while downloading file: .*http and https.*";
    QTest::newRow("javascript") << "javascript:alert(1)" << false << "Error while downloading file: .*http and https.*";
    QTest::newRow("custom scheme") << "ombrelin-evil://x" << false << "Error while downloading file: .*http and https.*";
    QTest::newRow("empty") << "" << false << "Error while downloading file: .*http and https.*";
    QTest::newRow("canceled") << server + "/held/x.zip" << true << "";
}

void TestCatalogues::styleDownloadFailures()
{
    QFETCH(QString, url);
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    const QString folder = GlobalSettings::getInstance()->defaultMapStylesPath();
    MapStyleDownloader styles(folder);
    PageEvents page(&styles);
    QSignalSpy downloaded(&styles, &MapStyleDownloader::styleDownloaded);

    styles.downloadStyle(url);
    if (cancel) {
        QVERIFY(m_server.waitForRequests(1));
        // Something of the download must be on the disk before the cancel, or the empty folder
        // below would prove nothing.
        QTRY_COMPARE(filesBelow(folder).size(), 1);
        styles.cancelRequest();
    }
    QTRY_VERIFY(page.events.contains(QStringLiteral("close")));
    // Time for a download that must not be announced.
    QTest::qWait(50);
    QCOMPARE(downloaded.count(), 0);
    // Neither an archive nor a note may stay behind, whether the download failed or was cancelled.
    QVERIFY(filesBelow(folder).isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(page.events, QStringList{"close"});
    } else {
        QCOMPARE(page.events.size(), 2);
        // The indicator goes first, then the message appears, as with a list that could not be
        // downloaded.
        QCOMPARE(page.events.first(), QStringLiteral("close"));
        QVERIFY2(QRegularExpression(QStringLiteral("^message: %1 \\| Error$").arg(message)).match(page.events.last()).hasMatch(),
                 qPrintable(page.events.last()));
    }
}

void TestCatalogues::closingThePageDropsTheStyleArchive()
{
    LoopbackHttpServer::Response stalling = LoopbackHttpServer::Response::withBody("application/zip", m_content);
    // 20000 of 65536 bytes arrive and then nothing more, so the download is certain to be
    // unfinished when the page closes.
    stalling.stallAfter = 20000;
    m_server.route(QStringLiteral("/styles/stalling.zip"), stalling);
    const QString folder = GlobalSettings::getInstance()->defaultMapStylesPath();
    auto styles = std::make_unique<MapStyleDownloader>(folder);
    PageEvents page(styles.get());
    styles->downloadStyle(m_server.url(QStringLiteral("/styles/stalling.zip")).toString());
    // The file is there before its first bytes, so its size is awaited too. The test for exactly
    // one file comes first, as first() must not be called on an empty list.
    QTRY_VERIFY_WITH_TIMEOUT(filesBelow(folder).size() == 1 && QFileInfo(folder + '/' + filesBelow(folder).first()).size() > 0,
                             BusyMachine::TimeoutMs);

    // The page closes with the archive half there: the downloader goes, and the half archive with it.
    styles.reset();
    // Checked without running the event loop: the destructor itself has to remove the file.
    QVERIFY2(filesBelow(folder).isEmpty(), qPrintable(filesBelow(folder).join(' ')));
    // No "close" and no message, since the page they are meant for is gone. The record is an
    // object of its own and can still be read.
    QCOMPARE(page.events, QStringList());
}

QTEST_GUILESS_MAIN(TestCatalogues)

#include "tst_catalogues.moc"
