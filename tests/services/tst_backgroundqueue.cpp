// The background request queue against the loopback server: retries up to
// the maximum fail count, uncounted aborts, a worker ready when the queue is
// made, refusals after the worker's end, order of equal due times and scheduling from the GUI thread while
// the worker sends.

#include "BusyMachine.h"
#include "LoopbackHttpServer.h"
#include "SettingsTestSupport.h"
#include "ThreadSafeMessages.h"

#include <BackgroundNetworkRequest.h>
#include <BackgroundNetworkThread.h>
#include <GlobalSettings.h>
#include <InteractiveRequests.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestBackgroundQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void readyWhenMade();
    void refusedAfterEnd();
    void failingRequestIsRetriedThenDropped();
    void zeroRetriesSendsNothing();
    void timeoutCountsAsFailure();
    void stopDuringSendIsNotCounted();
    void equalDueTimesKeepOrder();
    void schedulingWhileSending();

private:
    /// A started queue whose worker exists.
    std::unique_ptr<BackgroundNetworkThread> startedQueue();
    /// A request of the queue for @p path on the server.
    BackgroundNetworkRequest *request(const QString &path, int maxFailCount, qint64 due = -1) const;

    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
};

void TestBackgroundQueue::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_server.start());
    GlobalSettings::getInstance()->set_backgroundRequestRetryDelay(1);
}

void TestBackgroundQueue::init()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.route(QStringLiteral("/ok"), LoopbackHttpServer::Response::withBody("text/plain", "ok"));
    m_server.route(QStringLiteral("/fail"), LoopbackHttpServer::Response::withBody("text/plain", "no", 500));
}

std::unique_ptr<BackgroundNetworkThread> TestBackgroundQueue::startedQueue()
{
    return std::make_unique<BackgroundNetworkThread>(GlobalSettings::getInstance());
}

BackgroundNetworkRequest *TestBackgroundQueue::request(const QString &path, int maxFailCount, qint64 due) const
{
    QUrl url = m_server.url(path);
    url.setQuery(QStringLiteral("pin=s3cret"));
    auto *record = new BackgroundNetworkRequest(QNetworkRequest(url), maxFailCount);
    if (due >= 0)
        record->dueTime = due;
    return record;
}

void TestBackgroundQueue::readyWhenMade()
{
    // The timer started and a request scheduled at once, while the new
    // thread may not have run at all yet: neither is lost.
    ThreadSafeMessages warnings;
    BackgroundNetworkThread queue(GlobalSettings::getInstance());
    Q_EMIT queue.startTimer(50);
    queue.scheduleRequest(request(QStringLiteral("/ok"), 2));
    QVERIFY(m_server.waitForRequests(1, BusyMachine::TimeoutMs));
    QCOMPARE(warnings.count(QStringLiteral("BackgroundNetworkThread impl NULL")), 0);
}

void TestBackgroundQueue::refusedAfterEnd()
{
    ThreadSafeMessages warnings;
    BackgroundNetworkThread queue(GlobalSettings::getInstance());
    queue.quit();
    queue.wait();
    queue.scheduleRequest(request(QStringLiteral("/ok"), 2));
    QVERIFY(warnings.count(QStringLiteral("BackgroundNetworkThread impl NULL")) >= 1);
    queue.scheduleRequest(nullptr);
}

void TestBackgroundQueue::failingRequestIsRetriedThenDropped()
{
    ThreadSafeMessages warnings;
    auto queue = startedQueue();
    Q_EMIT queue->startTimer(200);
    queue->scheduleRequest(request(QStringLiteral("/fail"), 3));
    // Three sends, each at least the retry delay (1 s) after the last failure.
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(QStringLiteral("Request has reached maximum fail count.")), 1,
                              BusyMachine::TimeoutMs);
    const auto sent = m_server.requests(QStringLiteral("/fail"));
    QCOMPARE(sent.size(), 3);
    QCOMPARE(warnings.count(QStringLiteral("Error: ")), 3);
    for (const QString &warning : warnings.all())
        QVERIFY2(!warning.contains(QLatin1String("s3cret")), qPrintable(warning));
    // Longer than the retry delay, for a fourth send that must not come.
    QTest::qWait(1500);
    QCOMPARE(m_server.requests(QStringLiteral("/fail")).size(), 3);
}

void TestBackgroundQueue::zeroRetriesSendsNothing()
{
    ThreadSafeMessages warnings;
    auto queue = startedQueue();
    Q_EMIT queue->startTimer(50);
    queue->scheduleRequest(request(QStringLiteral("/ok"), 0));
    QCOMPARE(warnings.count(QStringLiteral("Request has reached maximum fail count.")), 1);
    // Time for a send that must not come.
    QTest::qWait(300);
    QCOMPARE(m_server.requests().size(), 0);
}

void TestBackgroundQueue::timeoutCountsAsFailure()
{
    ThreadSafeMessages warnings;
    LoopbackHttpServer::Response hang = LoopbackHttpServer::Response::withBody("text/plain", "late");
    hang.delayMs = 3000;
    m_server.route(QStringLiteral("/hang"), hang);
    InteractiveRequests::setTransferTimeout(500);
    auto queue = startedQueue();
    Q_EMIT queue->startTimer(100);
    queue->scheduleRequest(request(QStringLiteral("/hang"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(QStringLiteral("Request has reached maximum fail count.")), 1,
                              BusyMachine::TimeoutMs);
    QCOMPARE(warnings.count(QStringLiteral("Error: ")), 1);
    InteractiveRequests::setTransferTimeout(30000);
}

void TestBackgroundQueue::stopDuringSendIsNotCounted()
{
    ThreadSafeMessages warnings;
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::withBody("text/plain", "late");
    slow.delayMs = 1000;
    m_server.route(QStringLiteral("/slow"), slow);
    auto queue = startedQueue();
    Q_EMIT queue->startTimer(50);
    queue->scheduleRequest(request(QStringLiteral("/slow"), 2));
    queue->scheduleRequest(request(QStringLiteral("/ok"), 2, QDateTime::currentMSecsSinceEpoch() + 500));
    QVERIFY(m_server.waitForRequests(1));
    Q_EMIT queue->stopTimer();
    // Longer than the slow reply, for an error that must not come.
    QTest::qWait(1500);
    QCOMPARE(warnings.count(QStringLiteral("Error: ")), 0);
    QCOMPARE(warnings.count(QStringLiteral("Request has reached")), 0);
    // The store was emptied: the later request never goes out, not even after a restart.
    Q_EMIT queue->startTimer(50);
    // Time for a send that must not come.
    QTest::qWait(300);
    QCOMPARE(m_server.requests(QStringLiteral("/ok")).size(), 0);
    QCOMPARE(m_server.requests(QStringLiteral("/slow")).size(), 1);
}

void TestBackgroundQueue::equalDueTimesKeepOrder()
{
    auto queue = startedQueue();
    const qint64 due = QDateTime::currentMSecsSinceEpoch() - 60000;
    for (int i = 0; i < 5; ++i)
        queue->scheduleRequest(request(QStringLiteral("/ok/%1").arg(i), 2, due));
    // An older point's request is due at once.
    queue->scheduleRequest(request(QStringLiteral("/ok/first"), 2, due - 1));
    m_server.route(QStringLiteral("/ok/"), LoopbackHttpServer::Response::withBody("text/plain", "ok"));
    Q_EMIT queue->startTimer(60000);
    Q_EMIT queue->startTimer(100);
    QVERIFY(m_server.waitForRequests(6, BusyMachine::TimeoutMs));
    QStringList paths;
    for (const auto &sent : m_server.requests())
        paths << sent.path;
    QCOMPARE(paths, (QStringList{"/ok/first", "/ok/0", "/ok/1", "/ok/2", "/ok/3", "/ok/4"}));
}

void TestBackgroundQueue::schedulingWhileSending()
{
    LoopbackHttpServer::Response slowish = LoopbackHttpServer::Response::withBody("text/plain", "ok");
    slowish.delayMs = 5;
    m_server.route(QStringLiteral("/ok/"), slowish);
    auto queue = startedQueue();
    Q_EMIT queue->startTimer(20);
    for (int i = 0; i < 40; ++i) {
        queue->scheduleRequest(request(QStringLiteral("/ok/%1").arg(i), 2));
        // Spreads the requests over the sends; the result does not depend on it.
        QTest::qWait(5);
    }
    QVERIFY(m_server.waitForRequests(40, BusyMachine::TimeoutMs));
    Q_EMIT queue->stopTimer();
}

QTEST_GUILESS_MAIN(TestBackgroundQueue)
#include "tst_backgroundqueue.moc"
