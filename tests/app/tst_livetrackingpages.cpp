// The live-tracking pages in the real main window under Xvfb: the right
// menu's "Live tracking" entry opens the page with the sending services; the
// GPSies options page saves what was typed (the PIN into the secret store,
// no PIN row in the database); the polling services and their options page;
// "Disable all"; a Save that changes the polling address and enables the
// service polls only the new address. Screenshots are kept in the test output.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"

#include <AbstractLivePollingService.h>
#include <BaseMenuItem.h>
#include <BaseMenuItemListModel.h>
#include <GpsiesLiveTrackingService.h>
#include <MainAppObject.h>
#include <OnlineLivePollingService.h>
#include <QQmlObjectListModel.h>
#include <SecretStore.h>

#include <QDir>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace MainWindowTestSupport;

// The application is started once for the whole class, so the service objects, the database and
// the secret store outlive a single test. The tests depend on their order: the last one expects
// the polling service to be disabled, as the one before leaves it.
class TestLiveTrackingPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each test. Qt Test skips the tests when initTestCase fails, so m_window is set
    // by the time this is called.
    void init() { bringToKnownState(m_window); }
    void entryOpensTheSendingServices();
    void gpsiesOptionsAreSaved();
    void pollingOptionsAreSaved();
    void enablingPollsOnlyTheNewAddress();

private:
    // Looks the item up anew on each call and gives null while there is none, which is what the
    // waits poll for. Ask again after a page change instead of keeping the pointer, since a page
    // may take its items with it.
    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    /// The menu entry "Live tracking" of the right menu.
    BaseMenuItem *liveTrackingEntry() const;
    /// Opens the page of the sending services from its menu entry.
    void openLiveTrackingPage();
    /// Opens the live tracking page at its polling services and waits for their list.
    bool openPollingServices();
    /// Opens the options page of @p service from the list @p listName.
    QQuickItem *openOptions(const char *listName, QObject *service, const char *formName);
    void type(const char *field, const QString &text);
    void screenshot(const QString &name);

    // Declared before m_app, so that it is destroyed after it: the folders must outlast the
    // application that writes into them.
    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
    std::unique_ptr<MainAppObject> m_app;
    // Neither this nor m_handler is owned here. Both come from the started application and are not
    // to be used once cleanupTestCase has reset m_app.
    QQuickWindow *m_window = nullptr;
    GlobalMapHandler *m_handler = nullptr;
};

void TestLiveTrackingPages::initTestCase()
{
    // Has to come before start(), so that the application finds its settings, database and secret
    // file in the temporary folder and not in the real user's folders.
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    m_window = start(m_app);
    QVERIFY(m_window);
    m_handler = handlerOf(m_window);
    QVERIFY(m_handler);
}

void TestLiveTrackingPages::cleanupTestCase()
{
    m_app.reset();
}

BaseMenuItem *TestLiveTrackingPages::liveTrackingEntry() const
{
    return m_window->findChild<BaseMenuItem *>(QStringLiteral("liveTrackingEntry"));
}

void TestLiveTrackingPages::openLiveTrackingPage()
{
    QVERIFY(liveTrackingEntry());
    // Setting this property is what triggers the entry, without a mouse event. The page appears
    // through the event loop, hence the wait for its list.
    liveTrackingEntry()->setTriggerMenu(0);
    QTRY_VERIFY(item("liveTrackingServiceList") != nullptr);
}

// Gives null both when the list is missing and when the form does not appear in time, so callers
// need a single check.
QQuickItem *TestLiveTrackingPages::openOptions(const char *listName, QObject *service, const char *formName)
{
    QQuickItem *list = item(listName);
    if (!list)
        return nullptr;
    // Emits the list's own signal, as its delegate would on a click. The service is wrapped in a
    // QVariant because a QML signal with an untyped parameter takes one. A wrong signal name would
    // show up as a timeout of the wait below.
    QMetaObject::invokeMethod(list, "optionsRequested", Q_ARG(QVariant, QVariant::fromValue(service)));
    return QTest::qWaitFor([&] { return item(formName) != nullptr; }, BusyMachine::TimeoutMs) ? item(formName) : nullptr;
}

void TestLiveTrackingPages::type(const char *field, const QString &text)
{
    QQuickItem *input = item(field);
    QVERIFY2(input, field);
    // The text is set as a property, so neither focus nor key events are needed. A failed QVERIFY2
    // leaves just this helper; the callers use CHECKED to stop as well.
    input->setProperty("text", text);
}

void TestLiveTrackingPages::screenshot(const QString &name)
{
    // The side menus slide away when a page opens.
    QTRY_VERIFY(!item("leftMenu")->isVisible() && !item("rightMenu")->isVisible());
    // Saving an image does not create folders. mkpath also succeeds when the folder is there
    // already.
    QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
    QVERIFY(m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/") + name));
}

void TestLiveTrackingPages::entryOpensTheSendingServices()
{
    BaseMenuItem *entry = liveTrackingEntry();
    QVERIFY(entry);
    QCOMPARE(entry->label(), QStringLiteral("Live tracking"));
    QCOMPARE(entry->section(), QStringLiteral("Tracks and Routes"));
    // liveTrackingEntry() finds the entry by its object name anywhere below the window. Looking
    // for the same pointer in the menu's model shows that it really is offered in the right menu.
    auto *rightModel = item("rightMenu")->property("model").value<BaseMenuItemListModel *>();
    QVERIFY(rightModel->toList().contains(entry));

    CHECKED(openLiveTrackingPage());
    QTRY_COMPARE(item("liveTrackingServiceList")->property("count").toInt(), 2);
    screenshot(QStringLiteral("live-tracking-page.png"));
}

void TestLiveTrackingPages::gpsiesOptionsAreSaved()
{
    CHECKED(openLiveTrackingPage());
    // GPSies is expected as the second of the two sending services. A changed order would make the
    // cast give null.
    auto *gpsies = qobject_cast<GpsiesLiveTrackingService *>(m_handler->getLiveTrackingServices()->toList().at(1));
    QQuickItem *form = openOptions("liveTrackingServiceList", gpsies, "liveTrackingGPSiesService");
    QVERIFY(form);
    QCOMPARE(item("pinField")->property("echoMode").toInt(), 2); // TextInput.Password
    item("enableServiceBox")->setProperty("checked", true);
    // The user name and the PIN hold characters with a meaning in addresses, such as & and #. They
    // have to come back unchanged, so saving must not encode them.
    CHECKED(type("usernameField", QStringLiteral("a&b c")));
    CHECKED(type("pinField", QStringLiteral("s3cr3t+#&")));
    CHECKED(type("fileIdField", QStringLiteral("42")));
    item("intervalBox")->setProperty("value", 30);
    CHECKED(screenshot(QStringLiteral("live-tracking-gpsies-options.png")));
    // The button may lie below the visible part of the form.
    QMetaObject::invokeMethod(item("saveButton"), "clicked");

    // Save returns to the list. Its reappearance is the sign that the form is done and the values
    // can be compared.
    QTRY_VERIFY(item("liveTrackingServiceList") != nullptr);
    QCOMPARE(gpsies->isEnabled(), true);
    QCOMPARE(gpsies->username(), QStringLiteral("a&b c"));
    QCOMPARE(gpsies->pin(), QStringLiteral("s3cr3t+#&"));
    QCOMPARE(gpsies->fileId(), QStringLiteral("42"));
    QCOMPARE(gpsies->minInterval(), 30);
    const QString database = GlobalSettings::getInstance()->mainDatabasePath() + QStringLiteral("/maindb.sqlite");
    const QStringList keys = DatabaseTestSupport::rows(
        database, QStringLiteral("SELECT par_key FROM APP_PARAMETERS WHERE par_hash = 1356665678 ORDER BY par_key"));
    // The whole list is compared, so a sixth key such as one for the PIN would fail here.
    QCOMPARE(keys, (QStringList{"enabled", "fileid", "minInterval", "name", "username"}));
    // A newly made SecretStore is asked, not the service, so the PIN must have reached the store
    // itself. The mode 600 below lets just the owner read and write that file.
    QCOMPARE(SecretStore().value(QStringLiteral("livetracking/1356665678/pin")), QStringLiteral("s3cr3t+#&"));
    QCOMPARE(fileMode(SecretStore::defaultFilePath()), QStringLiteral("600"));

    // "Disable all" disables and stores every enabled service.
    QQuickItem *list = item("liveTrackingServiceList");
    QObject *disableAll = list->findChild<QObject *>(QStringLiteral("disableAllEntry"));
    QVERIFY(disableAll);
    // The checks follow without a wait, so the service must be disabled and its row rewritten
    // before the signal's handlers return.
    QMetaObject::invokeMethod(disableAll, "triggered");
    QCOMPARE(gpsies->isEnabled(), false);
    QCOMPARE(DatabaseTestSupport::rows(database, QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE "
                                                                "par_hash = 1356665678 AND par_key = 'enabled'")),
             QStringList{"false"});
}

bool TestLiveTrackingPages::openPollingServices()
{
    CHECKED_OR_RETURN({}, openLiveTrackingPage());
    auto *manager = item("pageStack")->property("currentItem").value<QQuickItem *>();
    if (!manager)
        return false;
    // Entry 1 is the second one, counted from zero. Its list is created afterwards, so the wait
    // below looks it up on each round and also asks for its one service.
    QMetaObject::invokeMethod(manager, "selectEntry", Q_ARG(QVariant, 1));
    return QTest::qWaitFor([this] {
        QQuickItem *list = item("livePollingServiceList");
        return list && list->property("count").toInt() == 1;
    }, BusyMachine::TimeoutMs);
}

void TestLiveTrackingPages::pollingOptionsAreSaved()
{
    CHECKED_INIT(const bool opened, openPollingServices());
    QVERIFY(opened);

    auto *polling = qobject_cast<OnlineLivePollingService *>(m_handler->getLivePollingServices()->toList().at(0));
    QVERIFY(openOptions("livePollingServiceList", polling, "livePollingService"));
    QCOMPARE(item("urlField")->property("placeholderText").toString(),
             QStringLiteral("https://example.com/trackquery.php?tf={tf}"));
    CHECKED(type("urlField", QStringLiteral("https://polling.example.com/q?tf={tf}")));
    item("drawTrackBox")->setProperty("checked", false);
    item("intervalBox")->setProperty("value", 15);
    QMetaObject::invokeMethod(item("saveButton"), "clicked");
    QTRY_VERIFY(item("livePollingServiceList") != nullptr);
    // The {tf} part is stored as typed; saving does not fill it in.
    QCOMPARE(polling->url(), QStringLiteral("https://polling.example.com/q?tf={tf}"));
    QCOMPARE(polling->drawTrack(), false);
    QCOMPARE(polling->minInterval(), 15);
    // The enable box was left alone, and saving an address must not enable the service by itself.
    QCOMPARE(polling->isEnabled(), false);
    screenshot(QStringLiteral("live-polling-services.png"));
}

void TestLiveTrackingPages::enablingPollsOnlyTheNewAddress()
{
    // An enabled service polls at once: the address it had must not see that first request.
    m_server.route(QStringLiteral("/old"), LoopbackHttpServer::Response::withBody("application/json", "[]"));
    m_server.route(QStringLiteral("/new"), LoopbackHttpServer::Response::withBody("application/json", "[]"));
    auto *polling = qobject_cast<OnlineLivePollingService *>(m_handler->getLivePollingServices()->toList().at(0));
    QVERIFY(!polling->isEnabled());
    // The old address is set on the service before its form opens, so the form starts out with it.
    // Requests are cleared afterwards, so that the counts below start from zero.
    polling->set_url(m_server.url(QStringLiteral("/old?tf={tf}")).toString());
    m_server.clearRequests();

    CHECKED_INIT(const bool opened, openPollingServices());
    QVERIFY(opened);
    QVERIFY(openOptions("livePollingServiceList", polling, "livePollingService"));
    // The box is ticked while the service still has the old address. Were the tick to take effect
    // before Save, or Save to enable the service before setting the address, /old would get a
    // request.
    item("enableServiceBox")->setProperty("checked", true);
    CHECKED(type("urlField", m_server.url(QStringLiteral("/new?tf={tf}")).toString()));
    QMetaObject::invokeMethod(item("saveButton"), "clicked");
    QTRY_VERIFY(item("livePollingServiceList") != nullptr);
    QVERIFY(polling->isEnabled());
    QVERIFY(polling->isRunning());
    QVERIFY(m_server.waitForRequests(1));
    // The three counts belong together: none for the old address, one for the new, and a total of
    // one, which rules out a request to some other path.
    QCOMPARE(m_server.requests(QStringLiteral("/old")).size(), 0);
    QCOMPARE(m_server.requests(QStringLiteral("/new")).size(), 1);
    QCOMPARE(m_server.requests().size(), 1);

    // Disabled again, it polls no more.
    QVERIFY(openOptions("livePollingServiceList", polling, "livePollingService"));
    item("enableServiceBox")->setProperty("checked", false);
    QMetaObject::invokeMethod(item("saveButton"), "clicked");
    QTRY_VERIFY(item("livePollingServiceList") != nullptr);
    QVERIFY(!polling->isRunning());
    QCOMPARE(m_server.requests(QStringLiteral("/old")).size(), 0);
}

QTEST_MAIN(TestLiveTrackingPages)
#include "tst_livetrackingpages.moc"
