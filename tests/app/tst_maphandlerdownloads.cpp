// The map handler's download manager objects and its update check, against
// the loopback server standing in for the program's own server.

#include "AppTestSupport.h"
#include "LoopbackHttpServer.h"
#include "QmlTypeRegistration.h"

#include <AbstractBackgroundDownloader.h>
#include <AppUpdateChecker.h>
#include <BackgroundDownloadItem.h>
#include <GlobalLanguageHandler.h>
#include <QmlFileDownloaderHelper.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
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
    void fileDownloaderHelperQueuesIntoTheHandlersQueue();

private:
    QTemporaryDir m_home;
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
    for (const char *scheme : {"http", "https", "file"})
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
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestMapHandlerDownloads::updateCheck_data()
{
    QTest::addColumn<int>("status");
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
    GlobalMapHandler &handler = m_fixture->handler;
    QSignalSpy messages(&handler, &GlobalMapHandler::showGlobalMessageBox);
    QSignalSpy overlay(&handler, &GlobalMapHandler::showProgressIndicatorChanged);

    handler.checkForAppUpdates();
    QVERIFY(handler.showProgressIndicator());
    QCOMPARE(handler.progressIndicatorText(), QStringLiteral("Checking for updates..."));
    QVERIFY(!handler.progressIndicatorCancelable());
    QCOMPARE(handler.findChildren<AppUpdateChecker *>().size(), 1);

    QTRY_VERIFY(!handler.showProgressIndicator());
    QTest::qWait(50);
    QCOMPARE(overlay.count(), 2);
    QCOMPARE(m_browser.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    if (message.isEmpty()) {
        QCOMPARE(messages.count(), 0);
    } else {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first(), (QVariantList{message, title}));
    }
    // The checker served its one check and is gone.
    QTRY_COMPARE(handler.findChildren<AppUpdateChecker *>().size(), 0);
}

void TestMapHandlerDownloads::fileDownloaderHelperQueuesIntoTheHandlersQueue()
{
    LoopbackHttpServer::FileRoute file;
    file.content = QByteArray(300000, 'm');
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
    helper->downloadFile(m_server.url(QStringLiteral("/maps/alps.latest.map")).toString(), QString(),
                         BackgroundDownloadItem::Type_MapCustom);
    QCOMPARE(queue->downloads()->count(), 1);
    QVERIFY(finished.wait(10000));
    const auto *item = queue->downloads()->at(0);
    QCOMPARE(item->itemState(), BackgroundDownloadItem::State_Downloaded);
    const QString target = QDir(m_fixture->handler.getSettings()->offlineMapsPath()).filePath(QStringLiteral("alps.map"));
    QCOMPARE(item->targetFilename(), target);
    QFile downloaded(target);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), file.content);
}

QTEST_MAIN(TestMapHandlerDownloads)
#include "tst_maphandlerdownloads.moc"
