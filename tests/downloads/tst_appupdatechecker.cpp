// The update check against the loopback server standing in for the program's
// own server: the request, the answers and their errors, a server that falls
// silent, the user's cancel, and the integer comparison of release numbers.

#include "AppUpdateChecker.h"
#include "BusyMachine.h"
#include "LoopbackHttpServer.h"
#include "WarningRecorder.h"

#include <InteractiveRequests.h>

#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test that needs an answer routes this path anew on the shared server, which replaces the
// answer of the test or data row before it.
const QString UpdatePath = QStringLiteral("/checkupdates.php");

// What one check left behind, copied out so that it can be compared once the checker is gone. A
// check that never ended leaves the defaults, which look like "no newer release" but for
// endSignals being 0, so the tests with an expected result compare that count first.
struct Result
{
    QString url;
    bool error = false;
    int endSignals = 0;
    QStringList warnings;
};

/// Runs one check against the server that OMBRELIN_OWN_SERVER names.
Result check()
{
    Result result;
    // Declared before the checker, so it is destroyed after it and is in place for the whole life
    // of the checker.
    WarningRecorder warnings;
    AppUpdateChecker checker;
    QSignalSpy finished(&checker, &AppUpdateChecker::checkFinished);
    checker.checkForUpdates();
    // The spy is looked at first because wait() counts only signals that come after its call: a
    // check that ended within checkForUpdates() would otherwise run into the timeout.
    if (finished.isEmpty() && !finished.wait(BusyMachine::TimeoutMs))
        return result;
    // Time for a second end signal that must not come.
    QTest::qWait(50);
    result.endSignals = finished.count();
    result.url = finished.first().at(0).toString();
    result.error = finished.first().at(1).toBool();
    result.warnings = warnings.warnings();
    return result;
}

} // namespace

class TestAppUpdateChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answers_data();
    void answers();
    void asksWithTheParametersOfThisPlatform();
    void connectionFailure();
    void silentServerFailsTheCheck_data();
    void silentServerFailsTheCheck();
    void cancelEndsTheCheckWithoutAnAnswer();
    void droppedWithoutASignal();
    void releasesCompareAsIntegers_data();
    void releasesCompareAsIntegers();

private:
    // Runs for all tests, so routes and recorded requests outlast the test that made them.
    LoopbackHttpServer m_server;
};

void TestAppUpdateChecker::initTestCase()
{
    QVERIFY(m_server.start());
    // Set only once the server runs, as its address must be known; every later check goes there
    // unless a test changes the variable.
    qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
    // The rows of answers_data() are built around 101: 102 is newer, 99 older. With another
    // release number this fails at once and no test runs, instead of rows failing for no visible
    // reason.
    QCOMPARE(AppUpdateChecker::runningRelease(), 101);
}

void TestAppUpdateChecker::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("warning"); // the start of the one warning, or empty for none

    // Ends inside the open JSON string, so a row adds the number, the quote and the brace: page +
    // "102\"}" closes the address as .../releases/102. Bodies without it are wrapped in
    // QByteArray, since a bare literal would be stored as a QString and not fit the column.
    const QByteArray page = "\"url\": \"https://ombrelin.example/releases/";
    QTest::newRow("newer") << 200 << "{\"version\": 102, " + page + "102\"}"
                           << "https://ombrelin.example/releases/102" << false << "";
    QTest::newRow("same") << 200 << "{\"version\": 101, " + page + "101\"}" << "" << false << "";
    QTest::newRow("older") << 200 << "{\"version\": 99, " + page + "99\"}" << "" << false << "";
    // A version of the wrong type counts as 0, below 101, and ends quietly; a missing version, two
    // rows of the table further down, is an error.
    QTest::newRow("version as text reads 0") << 200 << "{\"version\": \"102\", " + page + "102\"}" << "" << false << "";
    QTest::newRow("extra keys ignored") << 200 << "{\"version\": 120, \"notes\": [1], " + page + "120\"}"
                                        << "https://ombrelin.example/releases/120" << false << "";
    QTest::newRow("no url") << 200 << QByteArray("{\"version\": 110}") << "" << true << "";
    QTest::newRow("no version") << 200 << "{" + page + "110\"}" << "" << true << "";
    QTest::newRow("html page") << 200 << QByteArray("<html><body>Maintenance</body></html>") << "" << true
                               << "Error decoding data <html><body>Maintenance</body></html>";
    // Version 102 would be announced if the address were accepted, so this row and the next two
    // depend on the scheme alone. The address must not reach the caller even along with the error.
    QTest::newRow("file url") << 200 << QByteArray("{\"version\": 102, \"url\": \"file:///etc/passwd\"}") << "" << true
                              << "AppUpdateChecker: the release page is no web address";
    QTest::newRow("custom scheme url") << 200
                                       << QByteArray("{\"version\": 102, \"url\": \"ombrelin-map://x/y.map\"}") << ""
                                       << true << "AppUpdateChecker: the release page is no web address";
    QTest::newRow("script url") << 200 << QByteArray("{\"version\": 102, \"url\": \"javascript:alert(1)\"}") << ""
                                << true << "AppUpdateChecker: the release page is no web address";
    // The body is a complete announcement of a newer release: the status alone makes it an error.
    QTest::newRow("not found") << 404 << QByteArray("{\"version\": 102, \"url\": \"https://x.example/\"}") << ""
                               << true << "AppUpdateChecker error: ContentNotFoundError";
    QTest::newRow("server error") << 500 << QByteArray() << "" << true
                                  << "AppUpdateChecker error: InternalServerError";
    // A valid answer after a megabyte of blanks: too long to be read.
    QTest::newRow("longer than 64 KiB") << 200 << QByteArray(1024 * 1024, ' ') + "{\"version\": 102, " + page + "102\"}"
                                        << "" << true << "AppUpdateChecker error: The answer of http://127.0.0.1:";
}

void TestAppUpdateChecker::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, url);
    QFETCH(bool, error);
    QFETCH(QString, warning);

    m_server.route(UpdatePath, LoopbackHttpServer::Response::withBody("application/json", body, status));
    const Result result = check();
    QCOMPARE(result.endSignals, 1);
    QCOMPARE(result.url, url);
    QCOMPARE(result.error, error);
    if (warning.isEmpty()) {
        QCOMPARE(result.warnings, QStringList());
    } else {
        QCOMPARE(result.warnings.size(), 1);
        QVERIFY2(result.warnings.first().startsWith(warning), qPrintable(result.warnings.first()));
    }
}

void TestAppUpdateChecker::asksWithTheParametersOfThisPlatform()
{
    // Drops the requests of earlier tests to the same path, which would spoil the count of one
    // below.
    m_server.clearRequests();
    // Release 1 is older than 101, so the empty address is no error here.
    m_server.route(UpdatePath, LoopbackHttpServer::Response::withBody("application/json", "{\"version\": 1, \"url\": \"\"}"));
    QVERIFY(!check().error);
    const QList<LoopbackHttpServer::Request> requests = m_server.requests(UpdatePath);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("GET"));
    QCOMPARE(requests.first().query.toString(QUrl::FullyEncoded), QStringLiteral("sys=linux&email="));
    // Qt asks for compressed answers by itself unless the request sets this header.
    QCOMPARE(requests.first().header("Accept-Encoding"), QByteArray("identity"));
}

void TestAppUpdateChecker::connectionFailure()
{
    LoopbackHttpServer closed;
    QVERIFY(closed.start());
    qputenv("OMBRELIN_OWN_SERVER", closed.url().toString().toUtf8());
    // Stopped only after its address was read: the port is then known but nobody listens, so the
    // connection is refused at once rather than timing out.
    closed.stop();
    const Result result = check();
    // Put back before the comparisons, because a failing one returns from the test and would leave
    // the later tests with the dead address.
    qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
    QCOMPARE(result.endSignals, 1);
    QVERIFY(result.error);
    QVERIFY(result.url.isEmpty());
    QCOMPARE(result.warnings, QStringList(QStringLiteral("AppUpdateChecker error: ConnectionRefusedError")));
}

void TestAppUpdateChecker::silentServerFailsTheCheck_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<qint64>("stallAfter");
    QTest::newRow("never answers") << 600000 << qint64(-1);
    // The answer begins and falls silent after 5 body bytes, so the time limit has to cover the
    // body as well as the wait for the first byte.
    QTest::newRow("stalls in the body") << 0 << qint64(5);
}

void TestAppUpdateChecker::silentServerFailsTheCheck()
{
    QFETCH(int, delayMs);
    QFETCH(qint64, stallAfter);
    LoopbackHttpServer::Response silent =
        LoopbackHttpServer::Response::withBody("application/json", "{\"version\": 102, \"url\": \"https://x.example/\"}");
    silent.delayMs = delayMs;
    silent.stallAfter = stallAfter;
    m_server.route(UpdatePath, silent);
    const int timeout = InteractiveRequests::transferTimeout();
    // The 500 ms limit is in force only while the check starts, so the request must take it over
    // then. It is restored before the first assertion, which could leave the test early.
    InteractiveRequests::setTransferTimeout(500);
    // Not run through check(), as the checker must still exist when failure() is read.
    AppUpdateChecker checker;
    QSignalSpy finished(&checker, &AppUpdateChecker::checkFinished);
    checker.checkForUpdates();
    InteractiveRequests::setTransferTimeout(timeout);
    QVERIFY2(QTest::qWaitFor([&] { return !finished.isEmpty(); }, BusyMachine::TimeoutMs), "the check never ended");
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.first().at(1).toBool());
    QVERIFY(finished.first().at(0).toString().isEmpty());
    // The user learns which server stayed silent.
    QVERIFY2(checker.failure().startsWith(QStringLiteral("No answer from ") + m_server.url(UpdatePath).toString()),
             qPrintable(checker.failure()));
}

void TestAppUpdateChecker::cancelEndsTheCheckWithoutAnAnswer()
{
    LoopbackHttpServer::Response late = LoopbackHttpServer::Response::withBody("application/json", "{}");
    late.delayMs = 600000;
    m_server.route(UpdatePath, late);
    m_server.clearRequests();
    AppUpdateChecker checker;
    QSignalSpy finished(&checker, &AppUpdateChecker::checkFinished);
    QSignalSpy canceled(&checker, &AppUpdateChecker::checkCanceled);
    WarningRecorder warnings;
    checker.checkForUpdates();
    // Cancels only once the server has the request, so that a check under way is stopped and not
    // one still to be sent.
    QVERIFY(m_server.waitForRequests(1));
    CancelableProcess *process = qobject_cast<CancelableProcess *>(&checker);
    QVERIFY(process);
    process->cancelRequest();
    // No event loop runs between the cancel and this line: the signal must come from within
    // cancelRequest().
    QCOMPARE(canceled.count(), 1);
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(warnings.warnings(), QStringList());
    // Idle: nothing.
    checker.cancelRequest();
    QCOMPARE(canceled.count(), 1);
}

void TestAppUpdateChecker::droppedWithoutASignal()
{
    LoopbackHttpServer::Response late = LoopbackHttpServer::Response::withBody("application/json", "{}");
    late.delayMs = 500;
    m_server.route(UpdatePath, late);
    // On the heap, so that the test can destroy it in the middle of the request while the spy and
    // the recorder live on.
    auto *checker = new AppUpdateChecker;
    QSignalSpy finished(checker, &AppUpdateChecker::checkFinished);
    WarningRecorder warnings;
    checker->checkForUpdates();
    delete checker;
    // Longer than the late reply, for an end signal that must not come.
    QTest::qWait(800);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(warnings.warnings(), QStringList());
}

void TestAppUpdateChecker::releasesCompareAsIntegers_data()
{
    QTest::addColumn<QJsonValue>("announced");
    QTest::addColumn<int>("running");
    QTest::addColumn<bool>("newer");

    // As text or as a decimal fraction 1.10 would sort before 1.9; as integers 110 is above 109.
    QTest::newRow("1.10 after 1.9") << QJsonValue(110) << 109 << true;
    QTest::newRow("1.9 before 1.10") << QJsonValue(109) << 110 << false;
    QTest::newRow("2.0 after 1.99") << QJsonValue(200) << 199 << true;
    QTest::newRow("same") << QJsonValue(101) << 101 << false;
    // Read as a number, "110" would be newer than 109, so false shows that text is not converted.
    // The fraction below is likewise above 109 and still refused.
    QTest::newRow("text is no number") << QJsonValue(QStringLiteral("110")) << 109 << false;
    QTest::newRow("fraction is no release") << QJsonValue(110.5) << 109 << false;
    // Compared with 0, so that a missing value read as any positive number would show up as newer.
    QTest::newRow("missing") << QJsonValue() << 0 << false;
}

void TestAppUpdateChecker::releasesCompareAsIntegers()
{
    QFETCH(QJsonValue, announced);
    QFETCH(int, running);
    QFETCH(bool, newer);
    QCOMPARE(AppUpdateChecker::isNewerRelease(announced, running), newer);
}

QTEST_GUILESS_MAIN(TestAppUpdateChecker)
#include "tst_appupdatechecker.moc"
