// Requests from outside in process: command-line arguments that wait for the
// interface and arrive in order, links, dropped files, the Back key without a
// window, and the hand-over from a second start to the running program.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CommandLineRequests.h"
#include "ExternalRequestEvent.h"
#include "JoiningThread.h"
#include "RunningInstance.h"
#include "WarningRecorder.h"

#include <AbstractBackgroundDownloader.h>
#include <BackgroundDownloadItem.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <QtPlugin>

#include <atomic>

// Runs the real handler and the real hand-over inside the test process and watches what comes out.
// Requests travel as events, so a RequestObserver on the application records their order and time,
// while signal spies count downloads and received messages. Much of what is checked must not
// happen, hence the fixed waits before a count is compared again. The hand-over tests need two
// sides at once: the sender blocks on a thread of its own while this thread's event loop serves
// the running instance. That instance must first find nobody running and then listen before a
// sender can reach it.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

namespace {

/// Sees every request before the handler does (installed after it) and lets it pass.
class RequestObserver : public QObject
{
public:
    struct Seen
    {
        int type;
        QString text;
        // Milliseconds since clock was started, so it has a meaning only in a test that starts the
        // clock.
        qint64 atMs;
    };

    // The cast relies on the type check before it. The base class returns false, so the event goes
    // on to the filters installed earlier. Qt calls the newest filter first, which is why the
    // observer also sees requests that the handler then consumes.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == ExternalRequestEvent::type()) {
            auto *request = static_cast<ExternalRequestEvent *>(event);
            seen.append({int(request->getRequestType()), request->getText(), clock.elapsed()});
        }
        return QObject::eventFilter(watched, event);
    }

    // Leaves out the time, which differs from run to run, so that the rest can be compared with a
    // fixed list.
    QList<QPair<int, QString>> requests() const
    {
        QList<QPair<int, QString>> list;
        for (const Seen &request : seen)
            list.append({request.type, request.text});
        return list;
    }

    QElapsedTimer clock;
    QList<Seen> seen;
};

// Creates missing parent folders first, as for maps/x.map, because opening a file does not create
// them. True means that content was really written.
bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<gpx/>") > 0;
}

} // namespace

class TestExternalRequests : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { QVERIFY(isolateUserFolders(m_home)); }

    void argumentsWaitForTheInterfaceAndArriveInOrder()
    {
        QTemporaryDir dir;
        const QString gpx = dir.filePath(QStringLiteral("trip.gpx"));
        const QString kml = dir.filePath(QStringLiteral("notes.kml"));
        QVERIFY(writeFile(gpx));
        QVERIFY(writeFile(kml));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("maps/x.map"))));
        const QString mapLink = QStringLiteral("OMBRELIN-MAP://127.0.0.1:8123/x.map");
        const QString fileLink = QUrl::fromLocalFile(kml).toString();

        // The ready state is cleared without a handler object, and the requests are posted before
        // the fixture exists. They have to be kept until uiIsInitialized is called, not just until
        // a handler is there.
        GlobalMapHandler::clearInitialized();
        CommandLineRequests::post(CommandLineRequests::normalised(
            {gpx, mapLink, fileLink, QStringLiteral("mailto:x"), QStringLiteral("maps/x.map")}, dir.path()));

        MapHandlerFixture app;
        qApp->installEventFilter(&app.handler);
        RequestObserver observer;
        qApp->installEventFilter(&observer);
        QSignalSpy downloads(&app.handler, &GlobalMapHandler::externalDownloadAdded);
        // Time for a request that must not come before the interface is ready.
        QTest::qWait(100);
        QCOMPARE(observer.seen.size(), 0);

        WarningRecorder warnings;
        // Started before the requests are released, so a measured time can only be longer than the
        // real delay since the release. A slow machine therefore cannot make the check for 500 ms
        // fail.
        observer.clock.start();
        app.handler.uiIsInitialized();
        QTRY_COMPARE(observer.seen.size(), 5);
        const QList<QPair<int, QString>> expected = {
            {ExternalRequestEvent::RequestType_Track, gpx},
            {ExternalRequestEvent::RequestType_Url, mapLink},
            {ExternalRequestEvent::RequestType_Url, fileLink},
            {ExternalRequestEvent::RequestType_Url, QStringLiteral("mailto:x")},
            {ExternalRequestEvent::RequestType_OfflineMap, dir.filePath(QStringLiteral("maps/x.map"))},
        };
        QCOMPARE(observer.requests(), expected);
        // Only one of the five arguments is a download link. The two files, the file link and the
        // mailto text must not announce a download.
        QCOMPARE(downloads.count(), 1);
        QCOMPARE(downloads.first().at(0).toInt(), 2);
        QCOMPARE(downloads.first().at(1).toString(), QStringLiteral("http://127.0.0.1:8123/x.map"));
        // The link is queued before it is announced, as a custom map.
        const BackgroundDownloadItem *queued =
            app.handler.getBackgroundDownloader()->getPtrDownloadItemForUrl(QStringLiteral("http://127.0.0.1:8123/x.map"));
        QVERIFY(queued);
        QCOMPARE(queued->downloadType(), BackgroundDownloadItem::Type_MapCustom);
        // The map file's import now runs too and may warn about its file.
        QCOMPARE(warnings.count(QStringLiteral("Unkown scheme: ")), 1);
        QVERIFY(warnings.warnings().contains(QStringLiteral("Unkown scheme: mailto:x")));

        // The file link's file follows half a second later.
        QTRY_COMPARE_WITH_TIMEOUT(observer.seen.size(), 6, BusyMachine::TimeoutMs);
        // The file link is seen twice: first as a Url request with its text, then as a Track
        // request with the local path, as if the file itself had been given.
        QCOMPARE(observer.requests().last(), qMakePair(int(ExternalRequestEvent::RequestType_Track), kml));
        QVERIFY(observer.seen.last().atMs >= 500);
        // Time for a request or a download that must not come.
        QTest::qWait(100);
        QCOMPARE(downloads.count(), 1);
        QCOMPARE(observer.seen.size(), 6);

        qApp->removeEventFilter(&observer);
        qApp->removeEventFilter(&app.handler);
    }

    void linksThatAreRefused()
    {
        MapHandlerFixture app;
        QSignalSpy downloads(&app.handler, &GlobalMapHandler::externalDownloadAdded);
        WarningRecorder warnings;
        // These links go straight to importFromUrl, without an event. One is a known scheme
        // without a host, the other a file on another host; each must leave one warning and no
        // download.
        app.handler.importFromUrl(QStringLiteral("ombrelin-map:/no-host.map"));
        app.handler.importFromUrl(QStringLiteral("file://elsewhere/share/x.gpx"));
        QTRY_COMPARE(warnings.count(QStringLiteral("Refusing a link without a local file or a valid web address:")), 2);
        // Longer than a file link's wait, for a download that must not come.
        QTest::qWait(600);
        QCOMPARE(downloads.count(), 0);

        // A style link in capitals, with blanks around it.
        app.handler.importFromUrl(QStringLiteral(" OMBRELIN-THEME://127.0.0.1:9/t.zip "));
        // Compared without waiting: the download must have been announced by the time
        // importFromUrl returns. The spy is the one that had counted 0 until here.
        QCOMPARE(downloads.count(), 1);
        // The first argument depends on the kind of link: 4 for this style link, 2 for the map
        // link in the test of the arguments.
        QCOMPARE(downloads.first().at(0).toInt(), 4);
        QCOMPARE(downloads.first().at(1).toString(), QStringLiteral("http://127.0.0.1:9/t.zip"));
        QVERIFY(app.handler.getBackgroundDownloader()->getPtrDownloadItemForUrl(QStringLiteral("http://127.0.0.1:9/t.zip")));
    }

    void dropsTakeTheFirstFileThatCanBeDropped()
    {
        MapHandlerFixture app;
        // Requests are held back until the interface is ready, so without this call the drop might
        // never show up in the observer.
        app.handler.uiIsInitialized();
        RequestObserver observer;
        qApp->installEventFilter(&observer);

        const QList<QUrl> mixed = {QUrl::fromLocalFile(QStringLiteral("/data/a.txt")),
                                   QUrl::fromLocalFile(QStringLiteral("/data/B.GPX")),
                                   QUrl::fromLocalFile(QStringLiteral("/data/c.map"))};
        // The choice is made while dragging and used on the drop. a.txt is passed over, B.GPX is
        // taken despite its capitals, and c.map is ignored although it could be dropped too.
        QVERIFY(app.handler.setDropUrls(mixed));
        app.handler.processDroppedUrls();
        QTRY_COMPARE(observer.seen.size(), 1);
        QCOMPARE(observer.requests().first(),
                 qMakePair(int(ExternalRequestEvent::RequestType_Track), QStringLiteral("/data/B.GPX")));

        // The drag is forgotten after the drop, and a drag of nothing droppable is refused.
        app.handler.processDroppedUrls();
        // The second address ends in .map but is no local file, so the suffix does not help it.
        QVERIFY(!app.handler.setDropUrls({QUrl::fromLocalFile(QStringLiteral("/data/a.txt")),
                                          QUrl(QStringLiteral("https://example.org/x.map"))}));
        QVERIFY(!app.handler.setDropUrls({}));
        app.handler.processDroppedUrls();
        // Time for a request that must not come.
        QTest::qWait(50);
        QCOMPARE(observer.seen.size(), 1);
        qApp->removeEventFilter(&observer);
    }

    void backKeysWithoutAWindow()
    {
        MapHandlerFixture app;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The last argument marks an automatic repeat, as sent while the key is held down. It has
        // to be consumed like the first press.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        // No root object: consumed without effect.
        QVERIFY(app.handler.eventFilter(qApp, &escape));
        QVERIFY(app.handler.eventFilter(qApp, &held));
        QVERIFY(app.handler.eventFilter(qApp, &back));
        QVERIFY(!app.handler.eventFilter(qApp, &other));
    }

    void aSecondStartHandsItsRequestsOver()
    {
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("instance"));
        RunningInstance first(path);
        // NotRunning tells the caller that it is the first instance, and from here on it holds the
        // lock for this path. The empty list is enough, as there is nobody to hand anything to.
        QCOMPARE(first.handOver({}), RunningInstance::NotRunning);

        // Locked but not listening yet: nobody takes the requests.
        RunningInstance::HandOver early = RunningInstance::NotRunning;
        // The lock is found taken, so the answer is NoAnswer and not NotRunning. The variable
        // starts with the other value, so a result that was never written would fail the
        // comparison.
        JoiningThread([&] { early = RunningInstance(path).handOver({QStringLiteral("x")}, 300); }).join();
        QCOMPARE(early, RunningInstance::NoAnswer);

        QVERIFY(first.listen());
        const QFileInfo socket(path + QStringLiteral(".socket"));
        QVERIFY(socket.exists());
        // Masks out the owner's bits: only the owner may read or write the socket, since whoever
        // can write to it can send requests to the program.
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        QSignalSpy received(&first, &RunningInstance::requestsReceived);
        const QStringList requests = {QStringLiteral("/home/u/trip.gpx"), QStringLiteral("ombrelin-map://h/x.map"),
                                      QString(QChar(0x00e9)) + QStringLiteral(".kml")};
        RunningInstance::HandOver outcome = RunningInstance::NotRunning;
        // Has to run beside this thread: handOver waits for the other side, and that side is
        // served by the event loop which QTRY_COMPARE runs here.
        JoiningThread second([&] { outcome = RunningInstance(path).handOver(requests); });
        QTRY_COMPARE(received.count(), 1);
        // outcome is a plain variable written by the thread, so it may be read only after the
        // join.
        second.join();
        QCOMPARE(outcome, RunningInstance::HandedOver);
        QCOMPARE(received.first().first().toStringList(), requests);

        // Too much for one message: the sender refuses it itself.
        QStringList many;
        for (int index = 0; index < 3000; ++index)
            many << QString(100, QLatin1Char('x'));
        // 3000 texts of 100 characters are 300,000 characters. This call can run on the test's own
        // thread because it does not depend on the listening side.
        QCOMPARE(RunningInstance(path).handOver(many, 200), RunningInstance::NoAnswer);
    }

    void hostileMessagesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("message");
        QByteArray oversized(4, '\0');
        // A message starts with its length as four bytes, highest byte first. This one claims a
        // single byte more than allowed and sends nothing after it, so the length alone must lead
        // to the refusal.
        qToBigEndian<quint32>(RunningInstance::maxMessageBytes + 1, oversized.data());
        // A list that claims four billion entries in eight bytes.
        QByteArray hugeCount(4, '\0');
        qToBigEndian<quint32>(8, hugeCount.data());
        hugeCount += QByteArray::fromHex("ffffffff00000002");
        QByteArray oddString(4, '\0');
        qToBigEndian<quint32>(8, oddString.data());
        // The length of eight is true, so only the content is wrong: one entry whose text claims
        // three bytes. Characters take two bytes each, so three cannot be right, and no bytes
        // follow anyway.
        oddString += QByteArray::fromHex("0000000100000003");
        QTest::newRow("oversized") << oversized;
        QTest::newRow("huge count") << hugeCount;
        QTest::newRow("broken string") << oddString;
    }

    void hostileMessagesAreRefused()
    {
        QFETCH(QByteArray, message);
        QTemporaryDir runtime;
        const QString path = runtime.filePath(QStringLiteral("instance"));
        RunningInstance first(path);
        QCOMPARE(first.handOver({}), RunningInstance::NotRunning);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &RunningInstance::requestsReceived);

        WarningRecorder warnings;
        bool connected = false;
        // Starts as true, and connected as false, so that a sender that ends too early fails the
        // checks instead of passing them.
        bool answered = true;
        // Atomic because this thread polls it while the sender runs. The plain variables are read
        // only after the join.
        std::atomic<bool> ended{false};
        JoiningThread sender([&] {
            QLocalSocket socket;
            socket.connectToServer(path + QStringLiteral(".socket"));
            connected = socket.waitForConnected(BusyMachine::TimeoutMs);
            socket.write(message);
            socket.waitForBytesWritten(BusyMachine::TimeoutMs);
            // Until an answer comes or the program ends the connection.
            answered = socket.waitForReadyRead(BusyMachine::TimeoutMs) && socket.bytesAvailable() > 0;
            ended = true;
        });
        // The event loop runs for the program's side meanwhile.
        const bool senderEnded = QTest::qWaitFor([&] { return ended.load(); }, 4 * BusyMachine::TimeoutMs);
        sender.join();
        QVERIFY(senderEnded);
        QVERIFY(connected);
        QVERIFY(!answered);
        QCOMPARE(received.count(), 0);
        // Exactly one warning per message: the refusal is reported, and closing the connection
        // adds no second one.
        QCOMPARE(warnings.warnings().size(), 1);
        QVERIFY(warnings.warnings().first().startsWith(QStringLiteral("Refusing a")));
    }
};

QTEST_MAIN(TestExternalRequests)
#include "tst_externalrequests.moc"
