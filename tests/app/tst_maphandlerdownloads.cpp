// The map handler's download manager and catalogue objects and its update
// check, against the loopback server standing in for the program's own server;
// finished downloads going to the imports of maps, styles and overlays.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "BusyMachine.h"
#include "DatabaseTestSupport.h"
#include "HeldDatabase.h"
#include "LibraryTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MapManagerObject.h"
#include "MapOverlayManagerObject.h"
#include "MapStyleManagerObject.h"
#include "OverlayFixtures.h"
#include "QmlTypeRegistration.h"
#include "TileFileFixtures.h"

#include <AbstractBackgroundDownloader.h>
#include <AbstractOverlayProvider.h>
#include <AppUpdateChecker.h>
#include <BackgroundDownloadItem.h>
#include <BackgroundDownloadItemModel.h>
#include <DBOverlayProvider.h>
#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <InteractiveRequests.h>
#include <MHMapsforge.h>
#include <MapLibraryFiles.h>
#include <MapInfoDownloader.h>
#include <MapStyleDownloader.h>
#include <OverlayInfoDownloader.h>
#include <PendingFiles.h>
#include <QmlFileDownloaderHelper.h>

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

/// Stands in for the web browser: records the addresses the program opens.
class BrowserRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void openUrl(const QUrl &url) { opened << url; }
};

namespace {

/// The bytes of a zip archive @p zip made of the file @p file as its one entry @p entry; empty when it fails.
QByteArray zipOf(const QString &zip, const QString &file, const QString &entry)
{
    QProcess zipper;
    zipper.start(QStringLiteral(PYTHON3_PROGRAM),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.write(sys.argv[2], sys.argv[3])\n"),
                  zip, file, entry});
    if (!zipper.waitForFinished(BusyMachine::TimeoutMs) || zipper.exitCode() != 0)
        return QByteArray();
    QFile archive(zip);
    return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
}

/**
 * Waits for the next end of an import of @p handler, one signal of
 * @p imported or @p failed more than they have, then for its progress
 * overlay to go; false when either did not come.
 */
bool importEnded(const GlobalMapHandler &handler, const QSignalSpy &imported, const QSignalSpy &failed)
{
    const int before = imported.count() + failed.count();
    return QTest::qWaitFor([&] { return imported.count() + failed.count() > before; }, BusyMachine::TimeoutMs)
        && QTest::qWaitFor([&] { return !handler.showProgressIndicator(); }, BusyMachine::TimeoutMs);
}

} // namespace

/// The schemes whose opening is caught: the web and what a hostile answer could name.
constexpr const char *OpenedSchemes[] = {"http", "https", "file", "ombrelin-map"};

class TestMapHandlerDownloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void updateCheck_data();
    void updateCheck();
    void updateCheckEndsOnASilentServerOrACancel();
    void fileDownloaderHelperQueuesIntoTheHandlersQueue();
    void finishedDownloadsGoToTheirImport_data();
    void finishedDownloadsGoToTheirImport();
    void cataloguesReadTheOwnServerAndAreTheProcessACancelReaches_data();
    void cataloguesReadTheOwnServerAndAreTheProcessACancelReaches();
    void aDestroyedCatalogueIsForgotten();
    void aDownloadedStyleIsImported();
    void aDownloadedOverlayDatabaseIsImported();
    void messagesOfACatalogueDownloadNameItsEntry_data();
    void messagesOfACatalogueDownloadNameItsEntry();
    void aCatalogueDownloadAgainRenewsOnlyItsOwnFile_data();
    void aCatalogueDownloadAgainRenewsOnlyItsOwnFile();
    void aDownloadAgainAfterItsFileWentTakesItsRow_data();
    void aDownloadAgainAfterItsFileWentTakesItsRow();
    void anOverlayDownloadAgainRenewsOnlyItsOwnFile_data();
    void anOverlayDownloadAgainRenewsOnlyItsOwnFile();
    void aDownloadAgainWaitingAtTheStartLeavesTheFileThatTookItsName_data();
    void aDownloadAgainWaitingAtTheStartLeavesTheFileThatTookItsName();

private:
    /// The rows of the download queue in the database.
    int queueRows() const;

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    LoopbackHttpServer m_server;
    BrowserRecorder m_browser;
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

void TestMapHandlerDownloads::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    registerOmbrelinQmlTypes();
    QVERIFY(m_server.start());
    qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
    for (const char *scheme : OpenedSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_browser, "openUrl");
}

void TestMapHandlerDownloads::init()
{
    m_fixture = std::make_unique<MapHandlerFixture>();
    m_browser.opened.clear();
}

void TestMapHandlerDownloads::cleanup()
{
    m_fixture.reset();
}

void TestMapHandlerDownloads::cleanupTestCase()
{
    for (const char *scheme : OpenedSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestMapHandlerDownloads::updateCheck_data()
{
    QTest::addColumn<int>("status"); // 0: the connection is refused
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");

    const GlobalLanguageHandler *language = GlobalLanguageHandler::getInstance();
    QTest::newRow("newer release opens its page")
        << 200 << QByteArray(R"({"version": 102, "url": "https://ombrelin.example/release/102"})")
        << "https://ombrelin.example/release/102" << QString() << QString();
    QTest::newRow("latest installed") << 200 << QByteArray(R"({"version": 101, "url": "https://x.example/"})")
                                      << QString() << "The latest version of Ombrelin is already installed."
                                      << language->successTitle();
    QTest::newRow("answer without url") << 200 << QByteArray(R"({"version": 110})") << QString()
                                        << "Error while checking for updates." << language->errorTitle();
    QTest::newRow("file page is never opened")
        << 200 << QByteArray(R"({"version": 102, "url": "file:///etc/passwd"})") << QString()
        << "Error while checking for updates." << language->errorTitle();
    QTest::newRow("server error") << 500 << QByteArray() << QString() << "Error while checking for updates."
                                  << language->errorTitle();
    QTest::newRow("answer without version") << 200 << QByteArray(R"({"url": "https://x.example/"})") << QString()
                                            << "Error while checking for updates." << language->errorTitle();
    QTest::newRow("html page") << 200 << QByteArray("<html><body>Maintenance</body></html>") << QString()
                               << "Error while checking for updates." << language->errorTitle();
    QTest::newRow("own link scheme is never opened")
        << 200 << QByteArray(R"({"version": 102, "url": "ombrelin-map://x.example/alps.map"})") << QString()
        << "Error while checking for updates." << language->errorTitle();
    QTest::newRow("connection refused") << 0 << QByteArray() << QString() << "Error while checking for updates."
                                        << language->errorTitle();
}

void TestMapHandlerDownloads::updateCheck()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    QFETCH(QString, title);

    m_server.route(QStringLiteral("/checkupdates.php"),
                   LoopbackHttpServer::Response::withBody("application/json", answer, status));
    LoopbackHttpServer closed;
    if (status == 0) {
        QVERIFY(closed.start());
        closed.stop();
        qputenv("OMBRELIN_OWN_SERVER", closed.url().toString().toUtf8());
    }
    const auto restoreServer = qScopeGuard([this] { qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8()); });
    GlobalMapHandler &handler = m_fixture->handler;
    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);
    QSignalSpy overlay(&handler, &GlobalMapHandler::showProgressIndicatorChanged);

    handler.checkForAppUpdates();
    QVERIFY(handler.showProgressIndicator());
    QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Checking for updates..."));
    QVERIFY(handler.progressIndicatorCancelable());
    QCOMPARE(handler.findChildren<AppUpdateChecker *>().size(), 1);

    QTRY_VERIFY(!handler.showProgressIndicator());
    // Time for a second overlay, message or page that must not come.
    QTest::qWait(50);
    QCOMPARE(overlay.count(), 2);
    QCOMPARE(m_browser.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    if (message.isEmpty()) {
        QCOMPARE(messages.count(), 0);
    } else {
        QCOMPARE(messages.count(), 1);
        // A failed transfer says why on a line of its own.
        QCOMPARE(messages.first().at(0).toString().section(QLatin1Char('\n'), 0, 0), message);
        QCOMPARE(messages.first().at(1).toString(), title);
    }
    // The checker served its one check and is gone.
    QTRY_COMPARE(handler.findChildren<AppUpdateChecker *>().size(), 0);
}

void TestMapHandlerDownloads::updateCheckEndsOnASilentServerOrACancel()
{
    LoopbackHttpServer::Response silent = LoopbackHttpServer::Response::withBody("application/json", "{}");
    silent.delayMs = 600000;
    m_server.route(QStringLiteral("/checkupdates.php"), silent);
    GlobalMapHandler &handler = m_fixture->handler;
    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);

    // The server stays silent: the check ends by itself with the server's name.
    const int timeout = InteractiveRequests::transferTimeout();
    InteractiveRequests::setTransferTimeout(500);
    handler.checkForAppUpdates();
    InteractiveRequests::setTransferTimeout(timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!handler.showProgressIndicator(), BusyMachine::TimeoutMs);
    QCOMPARE(messages.count(), 1);
    const QString expected = QStringLiteral("Error while checking for updates.\nNo answer from %1 within 0.5 seconds.")
                                 .arg(m_server.url(QStringLiteral("/checkupdates.php")).toString());
    QCOMPARE(messages.first(), (QVariantList{expected, GlobalLanguageHandler::getInstance()->errorTitle()}));
    QTRY_COMPARE(handler.findChildren<AppUpdateChecker *>().size(), 0);

    // The user ends the check from its indicator: it goes at once, without a message.
    messages.clear();
    m_server.clearRequests();
    handler.checkForAppUpdates();
    QVERIFY(handler.progressIndicatorCancelable());
    QVERIFY(m_server.waitForRequests(1));
    // A second check waits for the first to end: none starts meanwhile.
    handler.checkForAppUpdates();
    QCOMPARE(handler.findChildren<AppUpdateChecker *>().size(), 1);
    handler.requestToCancelCurrentOperation();
    QVERIFY(!handler.showProgressIndicator());
    QTRY_COMPARE(handler.findChildren<AppUpdateChecker *>().size(), 0);
    QTest::qWait(50);
    QCOMPARE(messages.count(), 0);
}

void TestMapHandlerDownloads::fileDownloaderHelperQueuesIntoTheHandlersQueue()
{
    const QString city = m_files.filePath(QStringLiteral("city.map"));
    QVERIFY(TileFileFixtures::writeCity(city));
    LoopbackHttpServer::FileRoute file;
    QFile source(city);
    QVERIFY(source.open(QIODevice::ReadOnly));
    file.content = source.readAll();
    m_server.route(QStringLiteral("/maps/alps.latest.map"), LoopbackHttpServer::fileHandler(file));

    GlobalMapHandler &handler = m_fixture->handler;
    AbstractBackgroundDownloader *queue = handler.getBackgroundDownloader();
    QmlFileDownloaderHelper *helper = handler.createFileDownloaderHelper();
    QVERIFY(helper);
    QCOMPARE(helper->parent(), &handler);
    QCOMPARE(helper->ptrDownloadQueue(), queue->downloads());
    QVERIFY(helper != handler.createFileDownloaderHelper()); // one object per page visit

    // The page reaches the queue through the object it gets.
    m_fixture->engine.rootContext()->setContextProperty(QStringLiteral("GlobalMapHandler"), &handler);
    QQmlComponent page(&m_fixture->engine);
    page.setData("import QtQml 2.15\n"
                 "QtObject { property var downloader: GlobalMapHandler.createFileDownloaderHelper()\n"
                 "           property var queue: downloader.ptrDownloadQueue }",
                 QUrl());
    std::unique_ptr<QObject> pageObject(page.create());
    QVERIFY2(pageObject, qPrintable(page.errorString()));
    QCOMPARE(pageObject->property("queue").value<QObject *>(), queue->downloads());

    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);
    Q_EMIT helper->showMessage(QStringLiteral("Text"), QStringLiteral("Title"));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first(), (QVariantList{QStringLiteral("Text"), QStringLiteral("Title")}));

    QSignalSpy finished(queue, &AbstractBackgroundDownloader::downloadItemFinished);
    QSignalSpy imported(&handler, &GlobalMapHandler::offlineMapImportFinished);
    helper->downloadFile(m_server.url(QStringLiteral("/maps/alps.latest.map")).toString(), QString(),
                         BackgroundDownloadItem::Type_MapCustom);
    QCOMPARE(queue->downloads()->count(), 1);
    const QString target = QDir(m_fixture->handler.getSettings()->offlineMapsPath()).filePath(QStringLiteral("alps.map"));
    QCOMPARE(queue->downloads()->at(0)->targetFilename(), target);
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    // The custom file went to the map import, and leaves the queue once the library holds it.
    QVERIFY(imported.wait(BusyMachine::TimeoutMs));
    QCOMPARE(queue->downloads()->count(), 0);
    QCOMPARE(imported.first().first().value<MapFileObject *>()->mapFilePath(), QStringLiteral("alps.map"));
    QFile downloaded(target);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), file.content);
}


int TestMapHandlerDownloads::queueRows() const
{
    QProcess sqlite;
    sqlite.start(QStringLiteral(SQLITE3_PROGRAM), {m_fixture->handler.getDatabaseManager()->databaseFilePath(),
                                                    QStringLiteral("SELECT COUNT(*) FROM DOWNLOAD_QUEUE")});
    sqlite.waitForFinished(BusyMachine::TimeoutMs);
    return sqlite.readAllStandardOutput().trimmed().toInt();
}

void TestMapHandlerDownloads::finishedDownloadsGoToTheirImport_data()
{
    QTest::addColumn<QString>("served");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("importWorks");
    QTest::addColumn<bool>("staysListed");
    QTest::newRow("custom zipped map") << "city.zip" << int(BackgroundDownloadItem::Type_MapCustom) << true << false;
    QTest::newRow("catalogue map") << "city.map" << int(BackgroundDownloadItem::Type_Map) << true << true;
    QTest::newRow("style archive") << "style.zip" << int(BackgroundDownloadItem::Type_StyleExternal) << true << true;
    QTest::newRow("corrupt custom map") << "broken.map" << int(BackgroundDownloadItem::Type_MapCustom) << false
                                        << false;
}

void TestMapHandlerDownloads::finishedDownloadsGoToTheirImport()
{
    QFETCH(QString, served);
    QFETCH(int, type);
    QFETCH(bool, importWorks);
    QFETCH(bool, staysListed);

    const QString city = m_files.filePath(QStringLiteral("city.map"));
    QVERIFY(TileFileFixtures::writeCity(city));
    const QString theme = m_files.filePath(QStringLiteral("theme.xml"));
    QFile themeFile(theme);
    QVERIFY(themeFile.open(QIODevice::WriteOnly));
    themeFile.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rendertheme version=\"5\"/>\n");
    themeFile.close();
    QProcess zip;
    zip.start(QStringLiteral(PYTHON3_PROGRAM),
              {QStringLiteral("-c"),
               QStringLiteral("import sys, zipfile\n"
                              "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.write(sys.argv[2], 'city.map')\n"
                              "with zipfile.ZipFile(sys.argv[3], 'w') as z: z.write(sys.argv[4], 'outdoor/theme.xml')\n"),
               m_files.filePath(QStringLiteral("city.zip")), city, m_files.filePath(QStringLiteral("style.zip")), theme});
    QVERIFY(zip.waitForFinished(BusyMachine::TimeoutMs) && zip.exitCode() == 0);

    LoopbackHttpServer::FileRoute file;
    if (served == QLatin1String("broken.map")) {
        file.content = QByteArray(3000, 'm');
    } else {
        QFile source(m_files.filePath(served));
        QVERIFY(source.open(QIODevice::ReadOnly));
        file.content = source.readAll();
    }
    m_server.route(QStringLiteral("/downloads/") + served, LoopbackHttpServer::fileHandler(file));

    GlobalMapHandler &handler = m_fixture->handler;
    AbstractBackgroundDownloader *queue = handler.getBackgroundDownloader();
    std::unique_ptr<QmlFileDownloaderHelper> helper(handler.createFileDownloaderHelper());
    QSignalSpy finished(queue, &AbstractBackgroundDownloader::downloadItemFinished);
    QSignalSpy mapImported(&handler, &GlobalMapHandler::offlineMapImportFinished);
    QSignalSpy mapFailed(&handler, &GlobalMapHandler::offlineMapImportFailed);
    QSignalSpy stylesImported(&handler, &GlobalMapHandler::mapStylesImported);
    const int styles = handler.getStyleManager()->count();
    const QString url = m_server.url(QStringLiteral("/downloads/") + served).toString();
    if (type == BackgroundDownloadItem::Type_Map) {
        // A catalogue names its file itself.
        auto *item = new BackgroundDownloadItem(url, QDir(handler.getSettings()->offlineMapsPath()).filePath(served), -1,
                                                0, BackgroundDownloadItem::State_Idle, BackgroundDownloadItem::Type_Map);
        queue->addDownload(item);
    } else {
        helper->downloadFile(url, QString(), type);
    }
    QVERIFY(finished.wait(BusyMachine::TimeoutMs));
    const QString target = finished.first().first().value<BackgroundDownloadItem *>()->targetFilename();

    if (type == BackgroundDownloadItem::Type_StyleExternal) {
        QVERIFY(stylesImported.wait(BusyMachine::TimeoutMs));
        QCOMPARE(handler.getStyleManager()->count(), styles + 1);
        // The queue's archive, not the user's: it goes once unpacked.
        QVERIFY(!QFile::exists(target));
    } else if (importWorks) {
        QVERIFY(mapImported.wait(BusyMachine::TimeoutMs));
        QVERIFY(QFile::exists(QDir(handler.getSettings()->offlineMapsPath()).filePath(QStringLiteral("city.map"))));
    } else {
        QVERIFY(mapFailed.wait(BusyMachine::TimeoutMs));
        // The broken download is the queue's file, not the user's: it goes.
        QVERIFY(!QFile::exists(target));
    }

    QCOMPARE(queue->downloads()->count(), staysListed ? 1 : 0);
    if (staysListed)
        QCOMPARE(queue->downloads()->at(0)->itemState(), BackgroundDownloadItem::State_Downloaded);
    QCOMPARE(queueRows(), staysListed ? 1 : 0);
    // The next start lists the same queue.
    helper.reset();
    m_fixture.reset();
    m_fixture = std::make_unique<MapHandlerFixture>();
    QCOMPARE(m_fixture->handler.getBackgroundDownloader()->downloads()->count(), staysListed ? 1 : 0);
    queue = m_fixture->handler.getBackgroundDownloader();
    if (staysListed)
        queue->removeItem(queue->downloads()->at(0));
    QCOMPARE(queueRows(), 0);
}

namespace {

/// A catalogue made by the handler, seen through what every catalogue has.
struct MadeCatalogue
{
    QPointer<QObject> object;
    std::function<void()> requestList;
    std::function<int()> count;
};

MadeCatalogue makeCatalogue(GlobalMapHandler &handler, const QString &kind)
{
    if (kind == QLatin1String("style")) {
        MapStyleDownloader *styles = handler.createMapStyleDownloader();
        return {styles, [styles] { styles->downloadStylesList(); },
                [styles] { return styles->remoteStylesList()->count(); }};
    }
    ProductInfoDownloader *products = kind == QLatin1String("map")
        ? static_cast<ProductInfoDownloader *>(handler.createMapInfoDownloader())
        : handler.createOverlayInfoDownloader();
    return {products, [products] { products->downloadProductsList(); },
            [products] { return products->remoteProductsList()->count(); }};
}

} // namespace

void TestMapHandlerDownloads::cataloguesReadTheOwnServerAndAreTheProcessACancelReaches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("product");
    QTest::newRow("maps") << "map" << "mapsforge";
    QTest::newRow("overlays") << "overlay" << "overlays";
    QTest::newRow("styles") << "style" << "styles";
}

void TestMapHandlerDownloads::cataloguesReadTheOwnServerAndAreTheProcessACancelReaches()
{
    QFETCH(QString, kind);
    QFETCH(QString, product);

    const QByteArray reply = QJsonDocument(QJsonArray{
        QJsonObject{{"cat", "europe"}, {"pid", "Alps"}, {"fn", "alps.map"}, {"zip_fn", "https://x.example/alps.zip"}},
        QJsonObject{{"cat", "europe"}, {"pid", "Jura"}, {"fn", "jura.map"}, {"zip_fn", "https://x.example/jura.zip"}},
    }).toJson(QJsonDocument::Compact);
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("application/json", reply);
    slow.delayMs = 3000;
    m_server.route(QStringLiteral("/iap/getProducts"), LoopbackHttpServer::Response::withBody("application/json", reply));
    m_server.clearRequests();

    GlobalMapHandler &handler = m_fixture->handler;
    MadeCatalogue catalogue = makeCatalogue(handler, kind);
    QVERIFY(catalogue.object);
    QCOMPARE(catalogue.object->parent(), &handler);
    QSignalSpy closed(catalogue.object.data(), SIGNAL(closeProgressInfo()));

    // Its messages are the handler's.
    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);
    QVERIFY(QMetaObject::invokeMethod(catalogue.object, "showMessage", Q_ARG(QString, QStringLiteral("Text")),
                                      Q_ARG(QString, QStringLiteral("Title"))));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first(), (QVariantList{QStringLiteral("Text"), QStringLiteral("Title")}));

    // The list comes from the program's own server.
    catalogue.requestList();
    QVERIFY(closed.wait(BusyMachine::TimeoutMs));
    QCOMPARE(catalogue.count(), 2);
    const QList<LoopbackHttpServer::Request> requests = m_server.requests(QStringLiteral("/iap/getProducts"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("product")), product);

    // A cancel request reaches the catalogue while its list is on the way, once: the list is held back
    // longer than the wait, so that only the cancel closes it.
    LoopbackHttpServer::Response held = slow;
    held.delayMs = 4 * BusyMachine::TimeoutMs;
    m_server.route(QStringLiteral("/iap/getProducts"), held);
    closed.clear();
    catalogue.requestList();
    handler.requestToCancelCurrentOperation();
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, BusyMachine::TimeoutMs);
    QCOMPARE(catalogue.count(), 0);
    m_server.route(QStringLiteral("/iap/getProducts"), slow);
    closed.clear();
    catalogue.requestList();
    handler.requestToCancelCurrentOperation(); // forgotten after the first cancel
    // Time for a close that must not come.
    QTest::qWait(500);
    QCOMPARE(closed.count(), 0);
    QVERIFY(closed.wait(BusyMachine::TimeoutMs));
    QCOMPARE(catalogue.count(), 2);

    // Forgotten on request: a cancel no longer reaches a new catalogue's list either.
    MadeCatalogue second = makeCatalogue(handler, kind);
    QSignalSpy secondClosed(second.object.data(), SIGNAL(closeProgressInfo()));
    handler.setCancelableProcessNull();
    second.requestList();
    handler.requestToCancelCurrentOperation();
    QVERIFY(secondClosed.wait(BusyMachine::TimeoutMs));
    QCOMPARE(second.count(), 2);
    delete second.object;
    delete catalogue.object;
}

void TestMapHandlerDownloads::aDestroyedCatalogueIsForgotten()
{
    // A page gone without forgetting its catalogue (a reload of the interface):
    // the next cancel finds nothing to reach, instead of the freed object.
    GlobalMapHandler &handler = m_fixture->handler;
    for (const QString &kind : {QStringLiteral("map"), QStringLiteral("overlay"), QStringLiteral("style")}) {
        MadeCatalogue catalogue = makeCatalogue(handler, kind);
        delete catalogue.object;
        handler.requestToCancelCurrentOperation();
    }
    // A process set later is reached as ever.
    MadeCatalogue last = makeCatalogue(handler, QStringLiteral("map"));
    QSignalSpy closed(last.object.data(), SIGNAL(closeProgressInfo()));
    // The list held back longer than the wait: only the cancel closes it.
    LoopbackHttpServer::Response held = LoopbackHttpServer::Response::withBody("application/json", "[]");
    held.delayMs = 4 * BusyMachine::TimeoutMs;
    m_server.route(QStringLiteral("/iap/getProducts"), held);
    last.requestList();
    handler.requestToCancelCurrentOperation();
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, BusyMachine::TimeoutMs);
    delete last.object;
}

void TestMapHandlerDownloads::aDownloadedStyleIsImported()
{
    QTemporaryDir source;
    const QByteArray theme = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rendertheme version=\"5\"/>\n";
    QVERIFY(QDir().mkpath(source.filePath(QStringLiteral("alpine/symbols"))));
    for (const auto &[name, data] : {std::pair{QStringLiteral("alpine/alpine.xml"), theme},
                                     std::pair{QStringLiteral("alpine/symbols/peak.png"), QByteArray("png")}}) {
        QFile file(source.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    QProcess zip;
    zip.setWorkingDirectory(source.path());
    zip.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-c"),
                                          QStringLiteral("alpine.zip"), QStringLiteral("alpine")});
    QVERIFY(zip.waitForFinished(BusyMachine::TimeoutMs) && zip.exitCode() == 0);
    QFile archive(source.filePath(QStringLiteral("alpine.zip")));
    QVERIFY(archive.open(QIODevice::ReadOnly));
    LoopbackHttpServer::FileRoute file;
    file.content = archive.readAll();
    m_server.route(QStringLiteral("/styles/alpine.zip"), LoopbackHttpServer::fileHandler(file));

    GlobalMapHandler &handler = m_fixture->handler;
    MapStyleDownloader *styles = handler.createMapStyleDownloader();
    QSignalSpy imported(&handler, &GlobalMapHandler::mapStylesImported);
    styles->downloadStyle(m_server.url(QStringLiteral("/styles/alpine.zip")).toString());
    QVERIFY(imported.wait(BusyMachine::TimeoutMs));
    // The theme and its symbol below a new folder of the styles folder; the archive is gone.
    const QString stylesFolder = handler.getSettings()->defaultMapStylesPath();
    QDirIterator themes(stylesFolder, {QStringLiteral("alpine.xml")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(themes.hasNext());
    const QString themePath = themes.next();
    QVERIFY(QFileInfo::exists(QFileInfo(themePath).dir().filePath(QStringLiteral("symbols/peak.png"))));
    QDirIterator archives(stylesFolder, {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(!archives.hasNext());
    delete styles;
}

void TestMapHandlerDownloads::aDownloadedOverlayDatabaseIsImported()
{
    QFile fixture(QStringLiteral(OVERLAY_FIXTURE_DIR "/basic.overlaydb"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    LoopbackHttpServer::FileRoute file;
    file.content = fixture.readAll();
    m_server.route(QStringLiteral("/overlays/huts.db"), LoopbackHttpServer::fileHandler(file));

    GlobalMapHandler &handler = m_fixture->handler;
    AbstractBackgroundDownloader *queue = handler.getBackgroundDownloader();
    std::unique_ptr<QmlFileDownloaderHelper> helper(handler.createFileDownloaderHelper());
    QSignalSpy imported(&handler, &GlobalMapHandler::offlineOverlayProviderImported);
    QSignalSpy failed(&handler, &GlobalMapHandler::offlineOverlayImportFailed);
    helper->downloadFile(m_server.url(QStringLiteral("/overlays/huts.db")).toString(), QString(),
                         BackgroundDownloadItem::Type_OverlayCustom);
    QVERIFY(imported.wait(BusyMachine::TimeoutMs));
    QCOMPARE(failed.count(), 0);
    auto *overlay = imported.first().first().value<AbstractOverlayProvider *>();
    QVERIFY(overlay);
    QVERIFY(overlay->dbRowId() > 0);
    // The custom download left the queue, and its row with it.
    QCOMPARE(queue->downloads()->count(), 0);
    QCOMPARE(queueRows(), 0);
}

void TestMapHandlerDownloads::messagesOfACatalogueDownloadNameItsEntry_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("served");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown"); // the catalogue entry chosen
    QTest::newRow("map that is no map") << int(BackgroundDownloadItem::Type_Map) << "huge.map"
                                        << QByteArray(3000, 'm') << "Huge";
    QTest::newRow("zip that is no zip") << int(BackgroundDownloadItem::Type_Map) << "mapcat.zip"
                                        << QByteArray(3000, 'z') << "Austria";
    QTest::newRow("overlay zip that is no zip") << int(BackgroundDownloadItem::Type_Overlay) << "catov.zip"
                                                << QByteArray(3000, 'o') << "Wanderwege";
}

void TestMapHandlerDownloads::messagesOfACatalogueDownloadNameItsEntry()
{
    QFETCH(int, type);
    QFETCH(QString, served);
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    LoopbackHttpServer::FileRoute file;
    file.content = content;
    m_server.route(QStringLiteral("/named/") + served, LoopbackHttpServer::fileHandler(file));

    GlobalMapHandler &handler = m_fixture->handler;
    AbstractBackgroundDownloader *queue = handler.getBackgroundDownloader();
    QSignalSpy mapFailed(&handler, &GlobalMapHandler::offlineMapImportFailed);
    QSignalSpy overlayFailed(&handler, &GlobalMapHandler::offlineOverlayImportFailed);
    const bool map = type == BackgroundDownloadItem::Type_Map;
    const QString folder = map ? handler.getSettings()->offlineMapsPath() : handler.getSettings()->offlineOverlaysPath();
    // Named in the queue as the catalogue names the entry chosen, the file under a name of its own.
    auto *item = new BackgroundDownloadItem(m_server.url(QStringLiteral("/named/") + served).toString(),
                                            QDir(folder).filePath(served), -1, 0, BackgroundDownloadItem::State_Idle,
                                            BackgroundDownloadItem::DownloadType(type));
    item->set_chosenName(shown);
    queue->addDownload(item);
    QSignalSpy &failed = map ? mapFailed : overlayFailed;
    QVERIFY(failed.wait(BusyMachine::TimeoutMs));
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(QLatin1Char('\'') + shown + QLatin1Char('\'')), qPrintable(message));
    QVERIFY2(!message.contains(served) && !message.contains(folder), qPrintable(message));
    // Not downloaded, for that reason, in its row too; the file is gone.
    QCOMPARE(item->itemState(), BackgroundDownloadItem::State_Failed);
    QCOMPARE(item->failureReason(), message);
    QVERIFY(!QFile::exists(item->targetFilename()));
    QProcess sqlite;
    sqlite.start(QStringLiteral(SQLITE3_PROGRAM), {handler.getDatabaseManager()->databaseFilePath(),
                                                    QStringLiteral("SELECT dl_state, dl_name FROM DOWNLOAD_QUEUE")});
    QVERIFY(sqlite.waitForFinished(BusyMachine::TimeoutMs));
    QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QStringLiteral("4|%1").arg(shown).toUtf8());
    queue->removeItem(item);
}

void TestMapHandlerDownloads::aCatalogueDownloadAgainRenewsOnlyItsOwnFile_data()
{
    QTest::addColumn<bool>("zipped");    // the catalogue serves the map in a zip
    QTest::addColumn<QString>("meanwhile"); // what took the name of the entry's file: nothing, "user", "import"
    QTest::newRow("its own map") << false << QString();
    QTest::newRow("its own zipped map") << true << QString();
    QTest::newRow("the user's file under its name") << false << "user";
    QTest::newRow("the user's file under the name of its zipped map") << true << "user";
    QTest::newRow("another map imported under its name") << false << "import";
}

void TestMapHandlerDownloads::aCatalogueDownloadAgainRenewsOnlyItsOwnFile()
{
    QFETCH(bool, zipped);
    QFETCH(QString, meanwhile);
    // Two editions of the map the catalogue entry serves, and another map of the user's.
    const QString west = m_files.filePath(QStringLiteral("again-west.map"));
    const QString east = m_files.filePath(QStringLiteral("again-east.map"));
    QVERIFY(TileFileFixtures::writeCitySplit(west, east));
    const QString other = m_files.filePath(QStringLiteral("other/catmap.map"));
    QVERIFY(QDir().mkpath(QFileInfo(other).path()) && TileFileFixtures::writeCity(other));
    const auto served = [&](const QString &edition) {
        return zipped ? zipOf(m_files.filePath(QStringLiteral("again.zip")), edition, QStringLiteral("catmap.map"))
                      : readFile(edition);
    };
    const QString name = zipped ? QStringLiteral("catmap.zip") : QStringLiteral("catmap.map");
    LoopbackHttpServer::FileRoute file;
    file.content = served(west);
    QVERIFY(!file.content.isEmpty());
    m_server.route(QStringLiteral("/again/") + name, LoopbackHttpServer::fileHandler(file));

    GlobalMapHandler &handler = m_fixture->handler;
    AbstractBackgroundDownloader *queue = handler.getBackgroundDownloader();
    const DataFolders folders = handler.getSettings()->dataFolders();
    const QString maps = handler.getSettings()->offlineMapsPath();
    const QString listed = QDir(maps).filePath(QStringLiteral("catmap.map"));
    QSignalSpy imported(&handler, &GlobalMapHandler::offlineMapImportFinished);
    QSignalSpy failed(&handler, &GlobalMapHandler::offlineMapImportFailed);
    auto *item = new BackgroundDownloadItem(m_server.url(QStringLiteral("/again/") + name).toString(),
                                            QDir(maps).filePath(name), -1, 0, BackgroundDownloadItem::State_Idle,
                                            BackgroundDownloadItem::Type_Map);
    item->set_chosenName(QStringLiteral("Catmap"));
    queue->addDownload(item);
    QVERIFY(imported.wait(BusyMachine::TimeoutMs));
    QCOMPARE(readFile(listed), readFile(west));
    const QByteArray users = "the user's own notes, not a map";
    if (!meanwhile.isEmpty()) {
        // The user deleted the map, then put a file of his own under its name, or imported another map of
        // that name with "copy files" on.
        handler.deleteMap(imported.first().first().value<MapFileObject *>());
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(listed), BusyMachine::TimeoutMs);
        if (meanwhile == QLatin1String("user")) {
            QVERIFY(writeFile(listed, users));
        } else {
            handler.getSettings()->set_copyFilesAlwaysToLocalDirectory(true);
            handler.openOfflineMapImport(other);
            QVERIFY(imported.wait(BusyMachine::TimeoutMs));
            handler.getSettings()->set_copyFilesAlwaysToLocalDirectory(false);
            QCOMPARE(readFile(listed), readFile(other));
        }
    }
    const int arrivals = imported.count() + 1;
    // The catalogue's "Download" on the downloaded entry, the server holding a new edition.
    file.content = served(east);
    file.etag = "\"second\"";
    m_server.route(QStringLiteral("/again/") + name, LoopbackHttpServer::fileHandler(file));
    QVERIFY(AbstractBackgroundDownloader::prepareDownloadAgain(item, -1));
    queue->resumeDownload(item);
    QVERIFY(QTest::qWaitFor([&] { return imported.count() + failed.count() == arrivals; }, BusyMachine::TimeoutMs));
    QCOMPARE(failed.count(), 0);

    // One row for the entry's map: its own file renewed; a file that took its name since stays as it was.
    const QString renewed = meanwhile.isEmpty() ? listed : QDir(maps).filePath(QStringLiteral("catmap_0.map"));
    QStringList mapFiles;
    for (int row = 0; row < handler.getMapManager()->count(); ++row) {
        const QString mapFile = MapLibraryFiles::mapFile(*handler.getMapManager()->at(row), folders);
        if (QFileInfo(mapFile).fileName().startsWith(QLatin1String("catmap")))
            mapFiles << mapFile;
    }
    mapFiles.sort();
    QCOMPARE(mapFiles, meanwhile == QLatin1String("import") ? (QStringList{listed, renewed}) : QStringList{renewed});
    QCOMPARE(readFile(renewed), readFile(east));
    QVERIFY(PendingFiles::isPlaced(renewed));
    QStringList onDisk = QDir(maps).entryList({QStringLiteral("catmap*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(onDisk, meanwhile.isEmpty() ? QStringList{"catmap.map"} : (QStringList{"catmap.map", "catmap_0.map"}));
    if (meanwhile == QLatin1String("user")) {
        QCOMPARE(readFile(listed), users);
        QVERIFY(!PendingFiles::isPlaced(listed));
    } else if (meanwhile == QLatin1String("import")) {
        QCOMPARE(readFile(listed), readFile(other));
    }
    QCOMPARE(item->itemState(), BackgroundDownloadItem::State_Downloaded);
    QCOMPARE(item->libraryFile(), renewed);

    // Gone again for the next test: the maps with their files, the entry, the user's file.
    for (MapFileObject *map : handler.getMapManager()->toList()) {
        if (QFileInfo(MapLibraryFiles::mapFile(*map, folders)).fileName().startsWith(QLatin1String("catmap")))
            handler.deleteMap(map);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(renewed), BusyMachine::TimeoutMs);
    queue->removeItem(item);
    QTRY_VERIFY_WITH_TIMEOUT(meanwhile != QLatin1String("import") || !QFile::exists(listed), BusyMachine::TimeoutMs);
    QFile::remove(listed);
    QCOMPARE(QDir(maps).entryList({QStringLiteral("*catmap*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestMapHandlerDownloads::aDownloadAgainAfterItsFileWentTakesItsRow_data()
{
    QTest::addColumn<bool>("zipped");      // the catalogue serves the map in a zip
    QTest::addColumn<bool>("renewedOnce"); // downloaded again once before its file went, arriving beside it
    QTest::addColumn<QString>("gone");     // how the file went outside the program: "deleted", "renamed"
    QTest::addColumn<bool>("held");        // another program (sqlite3) holds the database at the first try
    QTest::newRow("deleted") << false << false << "deleted" << false;
    QTest::newRow("renamed") << false << false << "renamed" << false;
    QTest::newRow("deleted after a renewal") << false << true << "deleted" << false;
    QTest::newRow("renamed after a renewal") << false << true << "renamed" << false;
    QTest::newRow("zipped, deleted") << true << false << "deleted" << false;
    QTest::newRow("zipped, renamed after a renewal") << true << true << "renamed" << false;
    QTest::newRow("deleted, the database held") << false << false << "deleted" << true;
    QTest::newRow("deleted after a renewal, the database held") << false << true << "deleted" << true;
}

/**
 * The user deletes the file a catalogue entry became, or renames it, outside
 * the program, and presses the entry's "Download" again, twice: each time
 * the new file takes the entry's row, which keeps the user's name for the
 * map, and the entry's file name; one row on one file that exists, no name
 * growing by "_0"; the user's renamed file stays as it is. Refused while
 * another program holds the database, the row stays the one row of the
 * entry, and the next download again gives it its file.
 */
void TestMapHandlerDownloads::aDownloadAgainAfterItsFileWentTakesItsRow()
{
    QFETCH(bool, zipped);
    QFETCH(bool, renewedOnce);
    QFETCH(QString, gone);
    QFETCH(bool, held);
    // Editions of the map the entry serves, one after another.
    QStringList editions;
    for (const QString &name : {QStringLiteral("gone-city.map"), QStringLiteral("gone-west.map"),
                                QStringLiteral("gone-east.map")})
        editions << m_files.filePath(name);
    QVERIFY(TileFileFixtures::writeCity(editions.at(0)));
    QVERIFY(TileFileFixtures::writeCitySplit(editions.at(1), editions.at(2)));
    const QString name = zipped ? QStringLiteral("gonemap.zip") : QStringLiteral("gonemap.map");
    const QString route = QStringLiteral("/gone/") + name;
    int served = 0;
    const auto serve = [&](int edition) {
        LoopbackHttpServer::FileRoute file;
        file.content = zipped ? zipOf(m_files.filePath(QStringLiteral("gone.zip")), editions.at(edition),
                                      QStringLiteral("gonemap.map"))
                              : readFile(editions.at(edition));
        file.etag = QByteArray("\"") + QByteArray::number(++served) + '"';
        m_server.route(route, LoopbackHttpServer::fileHandler(file));
        return !file.content.isEmpty();
    };

    GlobalMapHandler &handler = m_fixture->handler;
    AbstractBackgroundDownloader *queue = handler.getBackgroundDownloader();
    const QString maps = handler.getSettings()->offlineMapsPath();
    const QString listed = QDir(maps).filePath(QStringLiteral("gonemap.map"));
    const QString renamed = QDir(maps).filePath(QStringLiteral("my_gonemap.map"));
    QSignalSpy imported(&handler, &GlobalMapHandler::offlineMapImportFinished);
    QSignalSpy failed(&handler, &GlobalMapHandler::offlineMapImportFailed);
    // The rows of the entry's map (id, name, file), as the database holds them.
    const auto rows = [&] {
        QProcess sqlite;
        sqlite.start(QStringLiteral(SQLITE3_PROGRAM),
                     {handler.getDatabaseManager()->databaseFilePath(),
                      QStringLiteral("SELECT map_id, map_name, map_filename FROM MAPS WHERE map_filename LIKE "
                                     "'%gonemap%' ORDER BY map_id;")});
        sqlite.waitForFinished(BusyMachine::TimeoutMs);
        return QString::fromUtf8(sqlite.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const auto onDisk = [&] {
        return QDir(maps).entryList({QStringLiteral("*gonemap*")}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    auto *item = new BackgroundDownloadItem(m_server.url(route).toString(), QDir(maps).filePath(name), -1, 0,
                                            BackgroundDownloadItem::State_Idle, BackgroundDownloadItem::Type_Map);
    item->set_chosenName(QStringLiteral("Gonemap"));
    // The catalogue's "Download" on the downloaded entry, the server holding edition @p edition.
    const auto downloadAgain = [&](int edition) {
        QVERIFY(serve(edition));
        QVERIFY(AbstractBackgroundDownloader::prepareDownloadAgain(item, -1));
        queue->resumeDownload(item);
        QVERIFY(importEnded(handler, imported, failed));
    };

    QVERIFY(serve(0));
    queue->addDownload(item);
    QVERIFY(importEnded(handler, imported, failed));
    auto *map = imported.first().first().value<MapFileObject *>();
    QVERIFY(map);
    const qlonglong id = map->dbRowId();
    map->set_name(QStringLiteral("My gonemap"));
    QVERIFY(handler.saveMapObject(map));
    const QString row = QStringLiteral("%1|My gonemap|gonemap.map").arg(id);
    int edition = 0;
    if (renewedOnce) {
        CHECKED(downloadAgain(++edition));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(rows(), QStringList{row});
        QCOMPARE(onDisk(), QStringList{"gonemap.map"});
    }
    QCOMPARE(readFile(listed), readFile(editions.at(edition)));
    const QByteArray usersBytes = readFile(listed);
    QStringList usersFiles;
    if (gone == QLatin1String("renamed")) {
        QVERIFY(QFile::rename(listed, renamed));
        usersFiles << QStringLiteral("my_gonemap.map");
    } else {
        QVERIFY(QFile::remove(listed));
    }

    for (int round = 1; round <= 2; ++round) {
        const bool refused = held && round == 1;
        edition = (edition + 1) % editions.size();
        {
            std::unique_ptr<HeldDatabase> holder;
            if (refused) {
                holder = std::make_unique<HeldDatabase>(handler.getDatabaseManager()->databaseFilePath());
                QVERIFY(holder->isHeld());
            }
            CHECKED(downloadAgain(edition));
        }
        // One row, the entry's, with the user's name, on the entry's file.
        QCOMPARE(rows(), QStringList{row});
        QCOMPARE(handler.getMapManager()->toList().count(map), 1);
        QCOMPARE(map->dbRowId(), id);
        QCOMPARE(MapLibraryFiles::mapFile(*map, handler.getSettings()->dataFolders()), listed);
        if (refused) {
            QCOMPARE(failed.count(), 1);
            QVERIFY2(failed.first().first().toString().contains(QLatin1String("was not imported.")),
                     qPrintable(failed.first().first().toString()));
            QCOMPARE(item->itemState(), BackgroundDownloadItem::State_Failed);
            // Nothing of the download stays but the entry's file, which the row names.
            QStringList files = usersFiles;
            if (QFileInfo::exists(listed))
                files << QStringLiteral("gonemap.map");
            files.sort();
            QCOMPARE(onDisk(), files);
        } else {
            QCOMPARE(failed.count(), held ? 1 : 0);
            QCOMPARE(imported.last().first().value<MapFileObject *>(), map);
            QCOMPARE(readFile(listed), readFile(editions.at(edition)));
            QVERIFY(PendingFiles::isPlaced(listed));
            QCOMPARE(item->itemState(), BackgroundDownloadItem::State_Downloaded);
            QCOMPARE(item->libraryFile(), listed);
            QStringList files = usersFiles + QStringList{"gonemap.map"};
            files.sort();
            QCOMPARE(onDisk(), files);
            std::unique_ptr<MapFileObject> arrival(
                MHMapsforge::createMapFileObject(editions.at(edition), handler.getSettings()->dataFolders()));
            QVERIFY(arrival);
            QCOMPARE(map->filesize(), arrival->filesize());
            QCOMPARE(map->boundingBox(), arrival->boundingBox());
            // Gone once more for the second round.
            if (round == 1)
                QVERIFY(QFile::remove(listed));
        }
        // The user's renamed file stays as it is, no file of the program's.
        if (!usersFiles.isEmpty()) {
            QCOMPARE(readFile(renamed), usersBytes);
            QVERIFY(!PendingFiles::isPlaced(renamed));
        }
    }

    // Gone for the next test: the map with its file, the entry, the user's file.
    handler.deleteMap(map);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(listed), BusyMachine::TimeoutMs);
    queue->removeItem(item);
    QFile::remove(renamed);
    QCOMPARE(QDir(maps).entryList({QStringLiteral("*gonemap*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestMapHandlerDownloads::anOverlayDownloadAgainRenewsOnlyItsOwnFile_data()
{
    // What happened to the entry's overlay before its "Download" again: nothing; deleted in the program, then
    // another overlay ("other") or the user's own copy of this one ("copy") imported with "copy files" under
    // its file's name; its file deleted outside the program ("gone").
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("its own overlay") << QString();
    QTest::newRow("another overlay imported under its name") << "other";
    QTest::newRow("the user's copy of it imported under its name") << "copy";
    QTest::newRow("its file deleted outside the program") << "gone";
}

/**
 * An overlay of the catalogue downloaded, then downloaded again with a new
 * edition: it renews only the file that the same download brought, in place,
 * and one whose file was deleted outside the program takes its name again.
 * Once the user has deleted the overlay, the download has no file to renew:
 * another overlay imported under its file's name stays, and the download
 * comes as an overlay of its own; the user's copy of the same overlay
 * stays too, and the download is refused as imported already.
 */
void TestMapHandlerDownloads::anOverlayDownloadAgainRenewsOnlyItsOwnFile()
{
    QFETCH(QString, meanwhile);
    // Editions of the entry's overlay, the user's copy of it, and another overlay.
    QTemporaryDir folder;
    const QString first = OverlayFixtures::copy(folder, QStringLiteral("basic"), QStringLiteral("first.overlaydb"));
    const QString second = OverlayFixtures::copy(folder, QStringLiteral("basic"), QStringLiteral("second.overlaydb"));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("mine"))));
    const QString copy =
        OverlayFixtures::copy(folder, QStringLiteral("basic"), QStringLiteral("mine/ovagain.overlaydb"));
    QVERIFY(!first.isEmpty() && !second.isEmpty() && !copy.isEmpty());
    // Identifiers of their own, whatever other tests left listed.
    const auto identify = [](const QString &file, const QString &id) {
        DatabaseTestSupport::execute(file, QStringLiteral("UPDATE info SET info_value = '%1' WHERE info_key = 'id';").arg(id));
    };
    for (const QString &edition : {first, second, copy})
        identify(edition, QStringLiteral("ovagain"));
    DatabaseTestSupport::execute(second, QStringLiteral("UPDATE info SET info_value = '3.0' WHERE info_key = 'version';"));
    DatabaseTestSupport::execute(copy, QStringLiteral("UPDATE info SET info_value = 'My Alps' WHERE info_key = 'name';"));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("other"))));
    const QString other =
        OverlayFixtures::copy(folder, QStringLiteral("many"), QStringLiteral("other/ovagain.overlaydb"));
    QVERIFY(!other.isEmpty());
    identify(other, QStringLiteral("ovagain-other"));
    const QString usersFile = meanwhile == QLatin1String("copy") ? copy : other;
    const QByteArray usersBytes = readFile(usersFile);
    const QString route = QStringLiteral("/ovagain/ovagain.overlaydb");
    const auto serve = [&](const QString &edition, const QByteArray &etag) {
        LoopbackHttpServer::FileRoute file;
        file.content = readFile(edition);
        file.etag = etag;
        m_server.route(route, LoopbackHttpServer::fileHandler(file));
    };

    GlobalMapHandler &handler = m_fixture->handler;
    auto *library = handler.findChild<MapOverlayManagerObject *>();
    QVERIFY(library);
    AbstractBackgroundDownloader *queue = handler.getBackgroundDownloader();
    const QString overlays = handler.getSettings()->offlineOverlaysPath();
    const QString listed = QDir(overlays).filePath(QStringLiteral("ovagain.overlaydb"));
    const QString beside = QDir(overlays).filePath(QStringLiteral("ovagain_0.overlaydb"));
    QSignalSpy imported(&handler, &GlobalMapHandler::offlineOverlayProviderImported);
    QSignalSpy failed(&handler, &GlobalMapHandler::offlineOverlayImportFailed);
    const auto filepath = [](AbstractOverlayProvider *overlay) {
        return qobject_cast<DBOverlayProvider *>(overlay)->filepath();
    };
    serve(first, "\"first\"");
    auto *item = new BackgroundDownloadItem(m_server.url(route).toString(), listed, -1, 0,
                                            BackgroundDownloadItem::State_Idle, BackgroundDownloadItem::Type_Overlay);
    item->set_chosenName(QStringLiteral("Alps huts"));
    queue->addDownload(item);
    QVERIFY(importEnded(handler, imported, failed));
    QCOMPARE(failed.count(), 0);
    AbstractOverlayProvider *downloaded = imported.first().first().value<AbstractOverlayProvider *>();
    const qlonglong row = downloaded->dbRowId();
    QCOMPARE(readFile(listed), readFile(first));
    QCOMPARE(item->libraryFile(), listed);

    const int before = library->count();
    if (meanwhile == QLatin1String("gone")) {
        QVERIFY(QFile::remove(listed));
    } else if (!meanwhile.isEmpty()) {
        handler.deleteOverlay(downloaded);
        QVERIFY(!QFile::exists(listed));
        handler.getSettings()->set_copyFilesAlwaysToLocalDirectory(true);
        handler.openOfflineOverlayImport(usersFile);
        QVERIFY(importEnded(handler, imported, failed));
        handler.getSettings()->set_copyFilesAlwaysToLocalDirectory(false);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(readFile(listed), usersBytes);
        QCOMPARE(library->count(), before);
    }
    AbstractOverlayProvider *usersOverlay = meanwhile == QLatin1String("copy") || meanwhile == QLatin1String("other")
        ? imported.last().first().value<AbstractOverlayProvider *>()
        : nullptr;

    // The catalogue's "Download" on the downloaded entry, the server holding a new edition.
    serve(second, "\"second\"");
    QVERIFY(AbstractBackgroundDownloader::prepareDownloadAgain(item, -1));
    queue->resumeDownload(item);
    QVERIFY(importEnded(handler, imported, failed));
    const QStringList onDisk = QDir(overlays).entryList({QStringLiteral("ovagain*")}, QDir::Files | QDir::Hidden);
    if (meanwhile.isEmpty() || meanwhile == QLatin1String("gone")) {
        // The entry's one overlay, its row and its file's name, holding the new edition.
        QCOMPARE(failed.count(), 0);
        QCOMPARE(imported.last().first().value<AbstractOverlayProvider *>(), downloaded);
        QCOMPARE(downloaded->dbRowId(), row);
        QCOMPARE(downloaded->version(), QStringLiteral("3.0"));
        QCOMPARE(library->count(), before);
        QCOMPARE(filepath(downloaded), QStringLiteral("ovagain.overlaydb"));
        QCOMPARE(readFile(listed), readFile(second));
        QVERIFY(PendingFiles::isPlaced(listed));
        QCOMPARE(onDisk, QStringList{"ovagain.overlaydb"});
        QCOMPARE(item->itemState(), BackgroundDownloadItem::State_Downloaded);
        QCOMPARE(item->libraryFile(), listed);
    } else {
        // The file under the name stays the user's overlay's, as it was.
        QCOMPARE(readFile(listed), usersBytes);
        QCOMPARE(filepath(usersOverlay), QStringLiteral("ovagain.overlaydb"));
        if (meanwhile == QLatin1String("other")) {
            // The download is an overlay of its own beside it.
            QCOMPARE(failed.count(), 0);
            auto *own = imported.last().first().value<AbstractOverlayProvider *>();
            QVERIFY(own != usersOverlay);
            QCOMPARE(library->count(), before + 1);
            QCOMPARE(filepath(own), QStringLiteral("ovagain_0.overlaydb"));
            QCOMPARE(readFile(beside), readFile(second));
            QCOMPARE(onDisk, (QStringList{"ovagain.overlaydb", "ovagain_0.overlaydb"}));
            QCOMPARE(item->itemState(), BackgroundDownloadItem::State_Downloaded);
            QCOMPARE(item->libraryFile(), beside);
        } else {
            // One overlay per identifier: the user's copy stays the one.
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.last().first().toString(),
                     QStringLiteral("The overlay \"Alps huts\" is already imported as \"My Alps\". Each overlay can "
                                    "be imported only once."));
            QCOMPARE(library->count(), before);
            QCOMPARE(usersOverlay->name(), QStringLiteral("My Alps"));
            QCOMPARE(onDisk, QStringList{"ovagain.overlaydb"});
            QCOMPARE(item->itemState(), BackgroundDownloadItem::State_Failed);
        }
    }
    QCOMPARE(readFile(usersFile), usersBytes);

    // Gone again for the next test: the overlays with their files, the entry.
    for (AbstractOverlayProvider *overlay : library->toList()) {
        const QString path = filepath(overlay);
        if (path.startsWith(QLatin1String("ovagain")))
            handler.deleteOverlay(overlay);
    }
    queue->removeItem(item);
    QCOMPARE(QDir(overlays).entryList({QStringLiteral("*ovagain*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestMapHandlerDownloads::aDownloadAgainWaitingAtTheStartLeavesTheFileThatTookItsName_data()
{
    QTest::addColumn<int>("state"); // the state the download again has when the program ends
    QTest::newRow("paused") << int(BackgroundDownloadItem::State_Paused);
    QTest::newRow("waiting") << int(BackgroundDownloadItem::State_WaitingForDownload);
    QTest::newRow("failed") << int(BackgroundDownloadItem::State_Failed);
}

/**
 * A catalogue map downloaded, deleted by the user, and another map imported
 * with "copy files" under its file's name; then "Download" again, and the
 * program ends before a byte of it has come (paused, waiting for its turn,
 * or failed): the next start leaves the other map's file where it is, and
 * the download again, once resumed, comes as a map of its own beside it.
 */
void TestMapHandlerDownloads::aDownloadAgainWaitingAtTheStartLeavesTheFileThatTookItsName()
{
    QFETCH(int, state);
    const QString first = m_files.filePath(QStringLiteral("took-first.map"));
    const QString other = m_files.filePath(QStringLiteral("other/tookmap.map"));
    QVERIFY(TileFileFixtures::writeCity(first));
    QVERIFY(QDir().mkpath(QFileInfo(other).path()));
    QVERIFY(TileFileFixtures::writeCitySplit(other, m_files.filePath(QStringLiteral("took-east.map"))));
    const QString route = QStringLiteral("/took/tookmap.map");
    LoopbackHttpServer::FileRoute file;
    file.content = readFile(first);
    m_server.route(route, LoopbackHttpServer::fileHandler(file));

    const QString maps = m_fixture->handler.getSettings()->offlineMapsPath();
    const QString listed = QDir(maps).filePath(QStringLiteral("tookmap.map"));
    qlonglong otherRow = -1;
    {
        GlobalMapHandler &handler = m_fixture->handler;
        AbstractBackgroundDownloader *queue = handler.getBackgroundDownloader();
        QSignalSpy imported(&handler, &GlobalMapHandler::offlineMapImportFinished);
        auto *item = new BackgroundDownloadItem(m_server.url(route).toString(), listed, -1, 0,
                                                BackgroundDownloadItem::State_Idle, BackgroundDownloadItem::Type_Map);
        item->set_chosenName(QStringLiteral("Tookmap"));
        queue->addDownload(item);
        QVERIFY(imported.wait(BusyMachine::TimeoutMs));
        handler.deleteMap(imported.first().first().value<MapFileObject *>());
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(listed), BusyMachine::TimeoutMs);
        handler.getSettings()->set_copyFilesAlwaysToLocalDirectory(true);
        handler.openOfflineMapImport(other);
        QVERIFY(imported.wait(BusyMachine::TimeoutMs));
        handler.getSettings()->set_copyFilesAlwaysToLocalDirectory(false);
        otherRow = imported.last().first().value<MapFileObject *>()->dbRowId();
        QCOMPARE(readFile(listed), readFile(other));
        // "Download" again, ending before a byte of it comes.
        QVERIFY(AbstractBackgroundDownloader::prepareDownloadAgain(item, -1));
        if (state == BackgroundDownloadItem::State_Failed)
            queue->fail(item, QStringLiteral("The server was away."));
        else
            queue->pauseDownload(item);
        QVERIFY(!QFile::exists(item->partialFilename()));
    }
    const QString database = m_fixture->handler.getDatabaseManager()->databaseFilePath();
    m_fixture.reset();
    // Stored as waiting, as when another download ran before it.
    if (state == BackgroundDownloadItem::State_WaitingForDownload)
        DatabaseTestSupport::execute(database, QStringLiteral("UPDATE DOWNLOAD_QUEUE SET dl_state = %1 "
                                                              "WHERE dl_name = 'Tookmap';")
                                                   .arg(state));
    m_fixture = std::make_unique<MapHandlerFixture>();
    GlobalMapHandler &handler = m_fixture->handler;
    AbstractBackgroundDownloader *queue = handler.getBackgroundDownloader();
    QCOMPARE(readFile(listed), readFile(other));
    QVERIFY(PendingFiles::isPlaced(listed));

    // Resumed, it arrives beside the other map as a map of its own.
    QSignalSpy imported(&handler, &GlobalMapHandler::offlineMapImportFinished);
    QSignalSpy failed(&handler, &GlobalMapHandler::offlineMapImportFailed);
    BackgroundDownloadItem *item = queue->getPtrDownloadItemForUrl(m_server.url(route).toString());
    QVERIFY(item);
    if (state != BackgroundDownloadItem::State_WaitingForDownload)
        queue->resumeDownload(item);
    QVERIFY(imported.wait(BusyMachine::TimeoutMs));
    QCOMPARE(failed.count(), 0);
    const QString beside = QDir(maps).filePath(QStringLiteral("tookmap_0.map"));
    QCOMPARE(readFile(listed), readFile(other));
    QCOMPARE(readFile(beside), readFile(first));
    QVERIFY(imported.first().first().value<MapFileObject *>()->dbRowId() != otherRow);
    QCOMPARE(item->libraryFile(), beside);

    // Gone for the next test.
    for (MapFileObject *map : handler.getMapManager()->toList()) {
        if (QFileInfo(map->mapFilePath()).fileName().startsWith(QLatin1String("tookmap")))
            handler.deleteMap(map);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(listed) && !QFile::exists(beside), BusyMachine::TimeoutMs);
    queue->removeItem(item);
    QCOMPARE(QDir(maps).entryList({QStringLiteral("*tookmap*")}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestMapHandlerDownloads)
#include "tst_maphandlerdownloads.moc"
