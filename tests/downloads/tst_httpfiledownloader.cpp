// The HTTP file downloader against the loopback server: whole bodies into
// files and the buffer, the resume rules (continuing only the same file),
// failures that end once with their text and touch nothing, servers that stop
// sending, cancellation and one download at a time.

#include "BusyMachine.h"
#include "DownloadTestSupport.h"
#include "HttpFileDownloader.h"
#include "LoopbackHttpServer.h"
#include "WarningRecorder.h"

#include <InteractiveRequests.h>
#include <MainThreadNetworkManager.h>

#include <QBuffer>
#include <QDir>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace DownloadTestSupport;

namespace {

// 307200 bytes. The number is also written out in a message of
// failuresEndOnceAndKeepTheFile_data(), so both change together.
constexpr int FileSize = 300 * 1024;
/// The validator the server gives its file.
const QString Etag = QStringLiteral("\"v1\"");

/// What a downloader emits during one download.
struct Ends
{
    // Create it before the download starts, as some failures end inside the start call. The
    // connection below lasts as long as the downloader and points to this object, so no answer may
    // arrive after it is gone.
    explicit Ends(HttpFileDownloader &downloader)
        : finished(&downloader, &HttpFileDownloader::downloadFinished)
        , canceled(&downloader, &HttpFileDownloader::downloadCanceled)
        , progress(&downloader, &HttpFileDownloader::downloadProgress)
        , arrived(&downloader, &HttpFileDownloader::answerArrived)
    {
        // What the downloader tells of the file at the answer's arrival.
        QObject::connect(&downloader, &HttpFileDownloader::answerArrived, &downloader, [this, &downloader] {
            // Read inside the signal, because a look after the end could not tell when the values
            // were set. As strings, the three can be compared in one go.
            atArrival = QStringList{downloader.validator(), QString::number(downloader.keptBytes()),
                                    QString::number(downloader.totalSize())};
        });
    }

    /// Waits for an end signal, then a little longer for a second one that must not come.
    bool wait(int timeoutMs = BusyMachine::TimeoutMs)
    {
        // Returns at once when the end came inside the start call. The result tells of the first
        // end signal; a second one shows in count(), which the callers check.
        const bool ended = QTest::qWaitFor([this] { return count() > 0; }, timeoutMs);
        QTest::qWait(50);
        return ended;
    }
    // Sums both signals, so a download that finishes and is also canceled counts as 2.
    int count() const { return finished.count() + canceled.count(); }
    // Empty for a success, but also when nothing has finished, so check the count of finished as
    // well.
    QString message() const { return finished.isEmpty() ? QString() : finished.first().at(1).toString(); }
    // The device carried by the first end signal, or null as long as there was none.
    QIODevice *device() const
    {
        const QSignalSpy &spy = finished.isEmpty() ? canceled : finished;
        return spy.isEmpty() ? nullptr : spy.first().at(0).value<QIODevice *>();
    }

    QSignalSpy finished;
    QSignalSpy canceled;
    QSignalSpy progress;
    QSignalSpy arrived;
    /// The validator, kept bytes and total size at answerArrived().
    QStringList atArrival;
};

/// One download into a file that holds given bytes at its start.
struct FileRun
{
    FileRun(const QString &path, const QByteArray &before)
        : file(path)
    {
        // A constructor returns nothing, so the result is kept for run(), which refuses to start
        // when the file could not be prepared.
        written = writeFile(path, before);
    }

    /// Starts or resumes (with @p validator) the download of @p url and waits for its end.
    bool run(const QUrl &url, bool resume, const QString &validator = Etag)
    {
        // A failed preparation or a refused start returns false at once instead of waiting for the
        // timeout. The validator plays no part unless resume is set.
        return written
            && (resume ? downloader.resumeDownload(url, &file, validator) : downloader.startDownload(url, &file))
            && ends.wait();
    }

    // The order of the members matters: ends needs a constructed downloader, and in reverse order
    // ends goes first, then the downloader, then the file it writes to.
    QFile file;
    bool written = false;
    HttpFileDownloader downloader{false};
    Ends ends{downloader};
};

/// A device that takes @p limit bytes and then refuses to write more.
class ShortDevice : public QBuffer
{
public:
    explicit ShortDevice(qint64 limit)
        : m_limit(limit)
    {
    }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        // With a limit of 1000, a write of 600 bytes at position 600 takes 400 and returns 400;
        // the next one finds no room and returns -1. The caller thus meets a short write as well
        // as a failed one.
        const qint64 room = qMax<qint64>(0, m_limit - pos());
        if (room == 0)
            return -1;
        return QBuffer::writeData(data, qMin(size, room));
    }

private:
    const qint64 m_limit;
};

QByteArray rangeOf(const LoopbackHttpServer::Request &request)
{
    return request.header("Range");
}

} // namespace

class TestHttpFileDownloader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before all tests and their tables, and init() and cleanup() around
    // every row of a table.
    void initTestCase();
    void init();
    void cleanup();

    void downloadsWholeBodies_data();
    void downloadsWholeBodies();
    void resumes_data();
    void resumes();
    void failuresEndOnceAndKeepTheFile_data();
    void failuresEndOnceAndKeepTheFile();
    void uncheckedWritesFail();
    void silentServersEndTheDownload_data();
    void silentServersEndTheDownload();
    void aDownloadWaitsHalfAMinuteForAByte();
    void cancels();
    void refusesASecondStartAndIsIdleAtItsEnd();
    void dropsItsDownloadWhenDestroyed();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }
    QList<LoopbackHttpServer::Request> gets() const;

    LoopbackHttpServer m_server;
    QByteArray m_content;
    // Replaced for every row, so files of one row are not there for the next.
    QScopedPointer<QTemporaryDir> m_folder;
};

// Sets up the content and the routes that the tests share. It has to come before the _data slots:
// those cut their rows out of m_content and need the address of a running server.
void TestHttpFileDownloader::initTestCase()
{
    m_content = fileContent(FileSize);
    QVERIFY(m_server.start());

    LoopbackHttpServer::FileRoute file;
    file.content = m_content;
    file.etag = Etag.toLatin1();
    // The same text stands in resumes_data(), where it is the validator for the route without an
    // ETag. The two have to match.
    file.lastModified = "Tue, 02 Apr 2024 10:00:00 GMT";
    m_server.route(QStringLiteral("/file.bin"), LoopbackHttpServer::fileHandler(file));
    m_server.route(QStringLiteral("/moved.bin"), LoopbackHttpServer::Response::redirect("/file.bin", 302));
    LoopbackHttpServer::FileRoute dated = file;
    // Without the ETag, Last-Modified is what remains to name the file.
    dated.etag.clear();
    m_server.route(QStringLiteral("/dated.bin"), LoopbackHttpServer::fileHandler(dated));
    LoopbackHttpServer::FileRoute weak = file;
    // In HTTP a weak ETag does not promise equal bytes, so it cannot vouch for a part on disk. The
    // route still sends Last-Modified, yet the row in resumes_data() expects no validator at all.
    weak.etag = "W/\"w1\"";
    m_server.route(QStringLiteral("/weak.bin"), LoopbackHttpServer::fileHandler(weak));
    // The HEAD still describes an older file of the same length, the GET gets the new one.
    LoopbackHttpServer::FileRoute older = file;
    older.content = fileContent(FileSize, 5);
    older.etag = "\"v0\"";
    const LoopbackHttpServer::Handler before = LoopbackHttpServer::fileHandler(older);
    const LoopbackHttpServer::Handler now = LoopbackHttpServer::fileHandler(file);
    // The handlers are captured by value because the route is called long after this function has
    // returned.
    m_server.route(QStringLiteral("/changes-after-head.bin"), [before, now](const LoopbackHttpServer::Request &request) {
        return request.method == "HEAD" ? before(request) : now(request);
    });

    LoopbackHttpServer::FileRoute anyCase = file;
    // The unit in Accept-Ranges is to be recognised in any case of its letters.
    anyCase.acceptRanges = "Bytes";
    m_server.route(QStringLiteral("/file-Bytes.bin"), LoopbackHttpServer::fileHandler(anyCase));
    LoopbackHttpServer::FileRoute none = file;
    none.acceptRanges = "none";
    none.answerRanges = false;
    m_server.route(QStringLiteral("/file-none.bin"), LoopbackHttpServer::fileHandler(none));
    // Copied from none, so this server does not answer ranges either; it just does not say so.
    LoopbackHttpServer::FileRoute unannounced = none;
    unannounced.acceptRanges.clear();
    m_server.route(QStringLiteral("/file-noheader.bin"), LoopbackHttpServer::fileHandler(unannounced));
    // Announces ranges but answers a range request with the whole file and status 200.
    LoopbackHttpServer::FileRoute ignored = file;
    ignored.answerRanges = false;
    m_server.route(QStringLiteral("/file-ignored.bin"), LoopbackHttpServer::fileHandler(ignored));
    LoopbackHttpServer::FileRoute lengthless = file;
    // Without a length in the HEAD a resume cannot name the end of its range, and after a plain
    // start the total size stays -1.
    lengthless.shape.sendContentLength = false;
    m_server.route(QStringLiteral("/file-lengthless.bin"), LoopbackHttpServer::fileHandler(lengthless));

    LoopbackHttpServer::FileRoute slow = file;
    // 307200 bytes in pieces of 16384 are 19 pieces, with 50 ms between them about 0.9 seconds.
    // That leaves time to cancel or destroy a download in the middle of its body.
    slow.shape.chunkSize = 16 * 1024;
    slow.shape.chunkDelayMs = 50;
    m_server.route(QStringLiteral("/slow.bin"), LoopbackHttpServer::fileHandler(slow));
    const LoopbackHttpServer::Handler served = LoopbackHttpServer::fileHandler(file);
    // Only the HEAD is late, by 3 seconds, so that a resume can be canceled before its GET.
    m_server.route(QStringLiteral("/slow-head.bin"), [served](const LoopbackHttpServer::Request &request) {
        LoopbackHttpServer::Response response = served(request);
        if (request.method == "HEAD")
            response.delayMs = 3000;
        return response;
    });

    LoopbackHttpServer::Response cut = LoopbackHttpServer::Response::withBody("application/octet-stream", m_content);
    cut.cutAfter = 1000;
    m_server.route(QStringLiteral("/cut.bin"), cut);
    // The GET does not tell its length here, so the early end can be noticed only by comparing
    // with the size from the HEAD.
    m_server.route(QStringLiteral("/head-length-cut.bin"), cutWithLengthFromTheHeadOnly(m_content));
    // Answers every range with the file's first bytes.
    const QByteArray content = m_content;
    m_server.route(QStringLiteral("/wrong-range.bin"), [served, content](const LoopbackHttpServer::Request &request) {
        LoopbackHttpServer::Response response = served(request);
        if (request.method == "GET" && response.status == 206) {
            // Takes away the true Content-Range to put the false one in its place. This counts on
            // the file handler adding that header last; another header behind it would be removed
            // instead.
            response.headers.removeLast();
            response.headers.append({"Content-Range", "bytes 0-999/" + QByteArray::number(content.size())});
            // The body fits the false header, 1000 bytes for 0-999. What is wrong is the position
            // alone: the resume asked for the bytes from 100000 on.
            response.body = content.left(1000);
        }
        return response;
    });
    m_server.route(QStringLiteral("/error-page.bin"),
                   LoopbackHttpServer::Response::withBody("text/html", "<html>oops</html>", 500));
    m_server.route(QStringLiteral("/to-file"), LoopbackHttpServer::Response::redirect("file:///etc/hostname"));
}

void TestHttpFileDownloader::init()
{
    // reset() deletes an earlier folder together with its files.
    m_folder.reset(new QTemporaryDir);
    QVERIFY(m_folder->isValid());
    // The tests look at the first and last request and at their number, so requests of an earlier
    // row must not be in the list.
    m_server.clearRequests();
}

void TestHttpFileDownloader::cleanup()
{
    m_folder.reset();
}

// In order of arrival, so after a redirect the last entry is the request to the final address.
QList<LoopbackHttpServer::Request> TestHttpFileDownloader::gets() const
{
    QList<LoopbackHttpServer::Request> result;
    for (const LoopbackHttpServer::Request &request : m_server.requests()) {
        if (request.method == "GET")
            result.append(request);
    }
    return result;
}

void TestHttpFileDownloader::downloadsWholeBodies_data()
{
    QTest::addColumn<bool>("intoBuffer");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("file") << false << "/file.bin" << QByteArray();
    // 777 bytes longer than the download and with other content, so a target that is not emptied
    // would keep a tail.
    QTest::newRow("longer file emptied first") << false << "/file.bin" << fileContent(FileSize + 777, 7);
    QTest::newRow("buffer") << true << "/file.bin" << QByteArray();
    QTest::newRow("redirected") << false << "/moved.bin" << QByteArray();
    QTest::newRow("without Content-Length") << false << "/file-lengthless.bin" << QByteArray();
}

void TestHttpFileDownloader::downloadsWholeBodies()
{
    QFETCH(bool, intoBuffer);
    QFETCH(QString, route);
    QFETCH(QByteArray, before);

    HttpFileDownloader downloader(false);
    Ends ends(downloader);
    QFile file(path(QStringLiteral("target.bin")));
    if (!before.isEmpty())
        QVERIFY(writeFile(file.fileName(), before));
    const QUrl url = m_server.url(route);
    // Without a device the download goes into the downloader's own buffer.
    QVERIFY(intoBuffer ? downloader.startDownload(url) : downloader.startDownload(url, &file));
    // The event loop has not run since the start, so the download cannot be over yet.
    QVERIFY(downloader.isBusy());
    QVERIFY(ends.wait());

    QCOMPARE(ends.finished.count(), 1);
    QCOMPARE(ends.canceled.count(), 0);
    QCOMPARE(ends.message(), QString());
    QVERIFY(!downloader.isBusy());
    QVERIFY(!ends.device()->isOpen());
    if (intoBuffer) {
        QCOMPARE(*downloader.getPtrBuffer(), m_content);
        // In buffer mode the receiver of the end signal deletes the device. The bytes are not lost
        // with it: getPtrBuffer() is still used further down.
        delete ends.device();
    } else {
        QCOMPARE(ends.device(), &file);
        QCOMPARE(sha256(readFile(file.fileName())), sha256(m_content));
    }
    // Without Content-Length the total stays -1 even after all bytes have come.
    QCOMPARE(downloader.totalSize(), route.contains(QLatin1String("lengthless")) ? qint64(-1) : qint64(FileSize));
    QCOMPARE(downloader.keptBytes(), qint64(0));
    QCOMPARE(downloader.validator(), Etag);
    QCOMPARE(ends.progress.last().at(0).toLongLong(), qint64(FileSize));
    QCOMPARE(ends.arrived.count(), 1);
    // The total equals the one at the end, so it is already known when the answer arrives.
    QCOMPARE(ends.atArrival, (QStringList{Etag, "0", QString::number(downloader.totalSize())}));

    const QList<LoopbackHttpServer::Request> requests = gets();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.last().path, route == QLatin1String("/moved.bin") ? QStringLiteral("/file.bin") : route);
    QCOMPARE(rangeOf(requests.last()), QByteArray());
    // Without this header Qt asks for compressed answers and unpacks them itself; lengths and
    // range positions would then no longer fit the bytes in the file.
    QCOMPARE(requests.last().header("Accept-Encoding"), QByteArray("identity"));

    // The next start empties the buffer.
    if (intoBuffer) {
        // A second recorder on the same downloader, so that its counts and message belong to the
        // second download alone.
        Ends next(downloader);
        QVERIFY(downloader.startDownload(m_server.url(QStringLiteral("/missing.bin"))));
        QVERIFY(downloader.getPtrBuffer()->isEmpty());
        QVERIFY(next.wait());
        QVERIFY(!next.message().isEmpty());
        // A failed download into the buffer hands over its device too.
        delete next.device();
    }
}

void TestHttpFileDownloader::resumes_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("validator"); // given to the resume
    QTest::addColumn<QByteArray>("range");  // of every GET; If-Range comes with it
    QTest::addColumn<int>("getCount");      // 0 or more
    QTest::addColumn<qint64>("kept");
    QTest::addColumn<QString>("validatorAfter");

    const QByteArray part = m_content.left(100000);
    // The range ends with the size, 307200, while the last byte has the index 307199. HTTP lets a
    // range end beyond the file and takes it as the last byte.
    const QByteArray end = "-" + QByteArray::number(FileSize);
    const QString date = QStringLiteral("Tue, 02 Apr 2024 10:00:00 GMT");
    // The plain case: 100000 bytes are there, the GET asks for bytes=100000-307200, and 207200
    // bytes come.
    QTest::newRow("continued") << "/file.bin" << part << Etag << "bytes=100000" + end << 1 << qint64(100000) << Etag;
    QTest::newRow("Accept-Ranges in any case") << "/file-Bytes.bin" << m_content.left(5000) << Etag
                                               << "bytes=5000" + end << 1 << qint64(5000) << Etag;
    // An empty file still sends its range and validator, but has no bytes to keep.
    QTest::newRow("empty file") << "/file.bin" << QByteArray() << Etag << "bytes=0" + end << 1 << qint64(0) << Etag;
    QTest::newRow("ranges none") << "/file-none.bin" << part << Etag << QByteArray() << 1 << qint64(0) << Etag;
    QTest::newRow("no Accept-Ranges") << "/file-noheader.bin" << part << Etag << QByteArray() << 1 << qint64(0)
                                      << Etag;
    // The range was asked for, but status 200 means the body starts at byte 0. Appending it would
    // double the first 100000 bytes, so the file is written anew.
    QTest::newRow("200 to a range rewrites") << "/file-ignored.bin" << part << Etag << "bytes=100000" + end << 1
                                             << qint64(0) << Etag;
    // Length and validator both fit the HEAD, so there is nothing left to fetch and
    // answerArrived() is not emitted.
    QTest::newRow("complete without a GET") << "/file.bin" << m_content << Etag << QByteArray() << 0
                                            << qint64(FileSize) << Etag;
    // 307208 bytes cannot be the beginning of a file of 307200, even though the validator fits.
    QTest::newRow("longer file rewritten") << "/file.bin" << m_content + "old tail" << Etag << QByteArray() << 1
                                           << qint64(0) << Etag;
    // The size is unknown, so the range is left open at its end.
    QTest::newRow("HEAD without length") << "/file-lengthless.bin" << part << Etag << QByteArray("bytes=100000-") << 1
                                         << qint64(100000) << Etag;
    QTest::newRow("redirected HEAD and GET") << "/moved.bin" << part << Etag << "bytes=100000" + end << 1
                                             << qint64(100000) << Etag;
    // Bytes of another file, or of a file nobody named, are never continued.
    const QByteArray otherPart = fileContent(100000, 9);
    QTest::newRow("no validator rewrites") << "/file.bin" << otherPart << QString() << QByteArray() << 1 << qint64(0)
                                           << Etag;
    QTest::newRow("another file rewrites") << "/file.bin" << otherPart << "\"v0\"" << QByteArray() << 1 << qint64(0)
                                           << Etag;
    // The right length alone does not make the file complete; the validator differs, so all of it
    // is fetched.
    QTest::newRow("whole other file of the same length rewritten")
        << "/file.bin" << fileContent(FileSize, 9) << "\"v0\"" << QByteArray() << 1 << qint64(0) << Etag;
    QTest::newRow("Last-Modified without ETag") << "/dated.bin" << part << date << "bytes=100000" + end << 1
                                                << qint64(100000) << date;
    QTest::newRow("weak ETag names no bytes") << "/weak.bin" << part << "W/\"w1\"" << QByteArray() << 1 << qint64(0)
                                              << QString();
    // The HEAD still confirms "v0", so the range goes out with it in If-Range. The GET finds "v1"
    // and answers with the whole file: nothing is kept, and the validator afterwards is the new
    // one.
    QTest::newRow("changed after the HEAD: If-Range gets the whole new file")
        << "/changes-after-head.bin" << fileContent(100000, 5) << "\"v0\"" << "bytes=100000" + end << 1 << qint64(0)
        << Etag;
}

void TestHttpFileDownloader::resumes()
{
    QFETCH(QString, route);
    QFETCH(QByteArray, before);
    QFETCH(QString, validator);
    QFETCH(QByteArray, range);
    QFETCH(int, getCount);
    QFETCH(qint64, kept);
    QFETCH(QString, validatorAfter);

    const QString target = path(QStringLiteral("partial.bin"));
    FileRun download(target, before);
    QVERIFY(download.run(m_server.url(route), true, validator));
    const Ends &ends = download.ends;
    const HttpFileDownloader &downloader = download.downloader;

    QCOMPARE(ends.finished.count(), 1);
    QCOMPARE(ends.canceled.count(), 0);
    QCOMPARE(ends.message(), QString());
    QVERIFY(!download.file.isOpen());
    // Whatever way the row takes, continued, rewritten or left alone, the file has to end up equal
    // to the server's.
    QCOMPARE(sha256(readFile(target)), sha256(m_content));
    QCOMPARE(downloader.keptBytes(), kept);
    QCOMPARE(downloader.validator(), validatorAfter);
    if (!route.contains(QLatin1String("lengthless")))
        QCOMPARE(downloader.totalSize(), qint64(FileSize));
    // Told once, before the body, when there is one.
    QCOMPARE(ends.arrived.count(), getCount > 0 ? 1 : 0);
    if (getCount > 0) {
        QCOMPARE(ends.atArrival, (QStringList{validatorAfter, QString::number(kept),
                                               QString::number(downloader.totalSize())}));
    }

    const QList<LoopbackHttpServer::Request> requests = m_server.requests();
    // A resume first asks for the headers, to decide between continuing, rewriting and being
    // complete.
    QCOMPARE(requests.first().method, QByteArray("HEAD"));
    // Qt may send a GET again on a new connection when the server closed the
    // last one; all of them ask for the same bytes.
    const QList<LoopbackHttpServer::Request> fetched = gets();
    QCOMPARE(fetched.isEmpty(), getCount == 0);
    if (getCount > 0) {
        QCOMPARE(fetched.last().path, route == QLatin1String("/moved.bin") ? QStringLiteral("/file.bin") : route);
        for (const LoopbackHttpServer::Request &request : fetched) {
            QCOMPARE(rangeOf(request), range);
            // A null range in the table stands for a GET without Range, which must not carry
            // If-Range either. Such rows need QByteArray(); an empty literal is not null and would
            // ask for the validator here.
            QCOMPARE(request.header("If-Range"), range.isNull() ? QByteArray() : validator.toLatin1());
        }
        // The progress counts the bytes of this request only.
        const QList<QVariant> last = ends.progress.last();
        // For a part of 100000 bytes that is 307200 - 100000 = 207200.
        QCOMPARE(last.at(0).toLongLong(), qint64(FileSize) - kept);
    }
    if (route == QLatin1String("/moved.bin"))
        QCOMPARE(m_server.requests(QStringLiteral("/file.bin")).first().method, QByteArray("HEAD"));
}

void TestHttpFileDownloader::failuresEndOnceAndKeepTheFile_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("resume");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("message");

    const QByteArray part = m_content.left(100000);
    // The server's address is known only after its start in initTestCase().
    const QString base = m_server.url().toString();
    QTest::newRow("404") << base + "/missing.bin" << false << QByteArray()
                         << "^Error while downloading file: '.*Not Found'$";
    QTest::newRow("404 of a resume") << base + "/missing.bin" << true << part
                                     << "^Error while downloading file: '.*Not Found'$";
    // A plain start replaces the file, but the old 100000 bytes have to survive an error answer.
    // So the file may be emptied only after a good answer has arrived.
    QTest::newRow("error page of a rewrite") << base + "/error-page.bin" << false << part
                                             << "^Error while downloading file: '.*Internal Server Error'$";
    QTest::newRow("cut short") << base + "/cut.bin" << false << QByteArray() << "^Error while downloading file: '.+'$";
    // The GET names no length, so the expected 307200 can come only from the HEAD of the resume.
    QTest::newRow("cut short, length from the HEAD only")
        << base + "/head-length-cut.bin" << true << part
        << "^Error while downloading file: '1000 bytes arrived of the 307200 the server announced'$";
    QTest::newRow("part that does not continue the file")
        << base + "/wrong-range.bin" << true << part
        << "^Error while downloading file: 'the server's partial answer does not continue the file'$";
    QTest::newRow("file address") << "file:///etc/hostname" << false << QByteArray()
                                  << "^Error while downloading file: 'only http and https addresses are downloaded'$";
    // The resume has to refuse such an address as well as the plain start does.
    QTest::newRow("qrc address") << "qrc:/maps/defaultmapservers.json" << true << part
                                 << "^Error while downloading file: 'only http and https addresses are downloaded'$";
    QTest::newRow("redirect to a file address") << base + "/to-file" << false << QByteArray()
                                                << "^Error while downloading file: '.+'$";
}

void TestHttpFileDownloader::failuresEndOnceAndKeepTheFile()
{
    QFETCH(QString, address);
    QFETCH(bool, resume);
    QFETCH(QByteArray, before);
    QFETCH(QString, message);

    const QString target = path(QStringLiteral("kept.bin"));
    FileRun download(target, before);
    // Resumes use the validator of the served file, so none of these rows fails because of a
    // changed file.
    QVERIFY(download.run(QUrl(address), resume));
    const Ends &ends = download.ends;

    QCOMPARE(ends.finished.count(), 1);
    QCOMPARE(ends.canceled.count(), 0);
    QVERIFY2(QRegularExpression(message).match(ends.message()).hasMatch(), qPrintable(ends.message()));
    QVERIFY(!ends.message().contains(QLatin1Char('?')));
    QVERIFY(!download.file.isOpen());
    QVERIFY(!download.downloader.isBusy());
    // What was on disk stays as it was; nothing of an error page or a wrong part is written.
    if (!address.contains(QLatin1String("cut")))
        QCOMPARE(readFile(target), before);
    // Only a body that is written has arrived; its file's validator is then the one to keep.
    QCOMPARE(ends.arrived.count(), address.contains(QLatin1String("cut")) ? 1 : 0);
    // Other schemes are refused before anything is sent.
    if (!address.startsWith(QLatin1String("http")))
        QVERIFY(m_server.requests().isEmpty());
}

void TestHttpFileDownloader::uncheckedWritesFail()
{
    const QUrl url = m_server.url(QStringLiteral("/file.bin"));
    {
        // A full disk: the kernel refuses the bytes, on a write or at the final flush.
        QFile full(QStringLiteral("/dev/full"));
        HttpFileDownloader downloader(false);
        Ends ends(downloader);
        // Opening /dev/full succeeds, so the start does too; the error comes later through the end
        // signal.
        QVERIFY(downloader.startDownload(url, &full));
        QVERIFY(ends.wait());
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(ends.message(), QStringLiteral("Error while downloading file: 'No space left on device'"));
        QVERIFY(!full.isOpen());
    }
    {
        // Room for 1000 of 307200 bytes, so the device first takes too few and then refuses.
        ShortDevice shortDevice(1000);
        HttpFileDownloader downloader(false);
        Ends ends(downloader);
        QVERIFY(downloader.startDownload(url, &shortDevice));
        QVERIFY(ends.wait());
        QCOMPARE(ends.finished.count(), 1);
        // ShortDevice sets no error text of its own, so just the beginning of the message is
        // checked.
        QVERIFY2(ends.message().startsWith(QLatin1String("Error while downloading file: '")), qPrintable(ends.message()));
        QVERIFY(!downloader.isBusy());
    }
    {
        // A folder cannot be opened for writing: nothing is asked of the server.
        m_server.clearRequests();
        QFile folder(m_folder->path());
        HttpFileDownloader downloader(false);
        Ends ends(downloader);
        // True although the open fails: the failure is told by the end signal. False is for calls
        // that start nothing and emit nothing, as with the null device below.
        QVERIFY(downloader.startDownload(url, &folder));
        QCOMPARE(ends.finished.count(), 1); // at once, inside the call
        QCOMPARE(ends.message(), QStringLiteral("Error while opening device for writing."));
        // Time for a request that must not be sent.
        QTest::qWait(50);
        QVERIFY(m_server.requests().isEmpty());
    }
    {
        HttpFileDownloader downloader(false);
        Ends ends(downloader);
        QVERIFY(!downloader.startDownload(url, nullptr));
        QVERIFY(!downloader.resumeDownload(url, nullptr, Etag));
        QVERIFY(!downloader.isBusy());
        // Time for an end signal that must not come.
        QTest::qWait(50);
        QCOMPARE(ends.count(), 0);
    }
}

void TestHttpFileDownloader::silentServersEndTheDownload_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("resume");
    QTest::addColumn<bool>("reportCancelAsError");
    QTest::addColumn<qint64>("kept"); // the bytes the file holds afterwards; the whole file: success

    QTest::newRow("never answers") << "/silent.bin" << false << false << qint64(0);
    QTest::newRow("never answers the HEAD of a resume") << "/silent.bin" << true << false << qint64(5000);
    QTest::newRow("stalls in the body") << "/stalling.bin" << false << false << qint64(100000);
    // The timeout must not pass for a user's cancel, whichever way cancels are reported: the same
    // message is expected as in the row above.
    QTest::newRow("stalls in the body, aborts as errors") << "/stalling.bin" << false << true << qint64(100000);
    // Far longer than the timeout in all, but never silent for as long.
    QTest::newRow("slow but steady") << "/steady.bin" << false << false << qint64(FileSize);
}

void TestHttpFileDownloader::silentServersEndTheDownload()
{
    QFETCH(QString, route);
    QFETCH(bool, resume);
    QFETCH(bool, reportCancelAsError);
    QFETCH(qint64, kept);
    // The three routes are made from one FileRoute that is changed in between, so a setting for
    // one has to be taken back before the next: the delay before /stalling.bin, the stall before
    // /steady.bin.
    LoopbackHttpServer::FileRoute file;
    file.content = m_content;
    // Ten minutes, far beyond any limit used here, so the server counts as silent.
    file.shape.delayMs = 600000;
    m_server.route(QStringLiteral("/silent.bin"), LoopbackHttpServer::fileHandler(file));
    file.shape.delayMs = 0;
    file.shape.stallAfter = 100000;
    m_server.route(QStringLiteral("/stalling.bin"), LoopbackHttpServer::fileHandler(file));
    file.shape.stallAfter = -1;
    file.shape.chunkSize = 16 * 1024;
    file.shape.chunkDelayMs = 200;
    m_server.route(QStringLiteral("/steady.bin"), LoopbackHttpServer::fileHandler(file));

    // A second and a half without a byte instead of half a minute.
    const int timeout = InteractiveRequests::transferTimeout();
    InteractiveRequests::setTransferTimeout(1500);
    const QString target = path(QStringLiteral("silent.bin"));
    QVERIFY(writeFile(target, resume ? m_content.left(5000) : QByteArray()));
    QFile device(target);
    HttpFileDownloader downloader(reportCancelAsError);
    Ends ends(downloader);
    const bool started = resume ? downloader.resumeDownload(m_server.url(route), &device, Etag)
                                : downloader.startDownload(m_server.url(route), &device);
    // Put back right after the start, as the running download keeps the limit it started with. The
    // next test reads the program's own value and would fail with 1500.
    InteractiveRequests::setTransferTimeout(timeout);
    QVERIFY(started);
    QVERIFY2(ends.wait(30000), "the download never ended");
    QCOMPARE(ends.canceled.count(), 0);
    QCOMPARE(ends.finished.count(), 1);
    // The whole file marks the one row that succeeds.
    if (kept == FileSize) {
        QCOMPARE(ends.message(), QString());
        QCOMPARE(readFile(target), m_content);
        return;
    }

    // An error naming the server, not a cancel, and the bytes that came stay.
    QVERIFY2(ends.message().startsWith(QStringLiteral("Error while downloading file: 'No answer from http://127.0.0.1:")),
             qPrintable(ends.message()));
    QVERIFY2(ends.message().contains(route), qPrintable(ends.message()));
    QVERIFY(!downloader.isBusy());
    QVERIFY(!device.isOpen());
    // In the stalling rows the 100000 bytes that came are on disk, ready for a later resume; in
    // the silent resume the 5000 from before are untouched.
    QCOMPARE(QFileInfo(target).size(), kept);
}

void TestHttpFileDownloader::aDownloadWaitsHalfAMinuteForAByte()
{
    // The limit the program starts with, which no test above left changed.
    LoopbackHttpServer::FileRoute file;
    file.content = m_content;
    file.shape.delayMs = 600000;
    m_server.route(QStringLiteral("/unanswered.bin"), LoopbackHttpServer::fileHandler(file));
    QFile device(path(QStringLiteral("unanswered.bin")));
    HttpFileDownloader downloader(false);
    Ends ends(downloader);
    QVERIFY(downloader.startDownload(m_server.url(QStringLiteral("/unanswered.bin")), &device));
    // The reply can be looked up only once its request is under way.
    QVERIFY(m_server.waitForRequests(1));

    const QList<QNetworkReply *> running =
        m_server.runningReplies(MainThreadNetworkManager::getInstance(), QStringLiteral("/unanswered.bin"));
    QCOMPARE(running.size(), 1);
    // Read from the request in milliseconds, so the test does not have to sit through the half
    // minute.
    QCOMPARE(running.first()->request().transferTimeout(), 30000);
    // Ends the request, which would otherwise stay open after the test.
    downloader.cancelDownload();
    QCOMPARE(ends.canceled.count(), 1);
}

void TestHttpFileDownloader::cancels()
{
    const QByteArray part = m_content.left(100000);
    {
        // During the GET: at once, inside the call.
        QFile file(path(QStringLiteral("canceled.bin")));
        HttpFileDownloader downloader(false);
        Ends ends(downloader);
        QVERIFY(downloader.startDownload(m_server.url(QStringLiteral("/slow.bin")), &file));
        // The first progress shows that the body is on its way; the route needs most of a second
        // more to finish.
        QVERIFY(QTest::qWaitFor([&] { return !ends.progress.isEmpty(); }, BusyMachine::TimeoutMs));
        downloader.cancelDownload();
        QCOMPARE(ends.canceled.count(), 1);
        QCOMPARE(ends.device(), &file);
        QVERIFY(!file.isOpen());
        QVERIFY(!downloader.isBusy());
        // The end is already there, so this just gives a second signal 50 ms to show up.
        QVERIFY(ends.wait());
        QCOMPARE(ends.count(), 1);
        // Idle: nothing at all.
        downloader.cancelDownload();
        // Time for an end signal that must not come.
        QTest::qWait(50);
        QCOMPARE(ends.count(), 1);
    }
    {
        // During the HEAD of a resume: no GET follows and the file stays.
        m_server.clearRequests();
        const QString target = path(QStringLiteral("paused.bin"));
        QVERIFY(writeFile(target, part));
        QFile file(target);
        HttpFileDownloader downloader(false);
        Ends ends(downloader);
        QVERIFY(downloader.resumeDownload(m_server.url(QStringLiteral("/slow-head.bin")), &file, Etag));
        // The HEAD has reached the server, which holds its answer back for 3 seconds, so the
        // cancel falls before any GET.
        QVERIFY(m_server.waitForRequests(1));
        downloader.cancelDownload();
        QCOMPARE(ends.canceled.count(), 1);
        // Time for a second end signal or a GET that must not come.
        QTest::qWait(200);
        QCOMPARE(ends.count(), 1);
        QVERIFY(gets().isEmpty());
        QCOMPARE(readFile(target), part);
    }
    {
        // Reported as an error when asked to.
        QFile file(path(QStringLiteral("srtm.bin")));
        // With true a cancel arrives as downloadFinished() with an error text, and
        // downloadCanceled() stays silent.
        HttpFileDownloader downloader(true);
        Ends ends(downloader);
        QVERIFY(downloader.startDownload(m_server.url(QStringLiteral("/slow.bin")), &file));
        QVERIFY(QTest::qWaitFor([&] { return !ends.progress.isEmpty(); }, BusyMachine::TimeoutMs));
        downloader.cancelDownload();
        QCOMPARE(ends.finished.count(), 1);
        QCOMPARE(ends.canceled.count(), 0);
        QCOMPARE(ends.message(), QStringLiteral("Error while downloading file: 'Operation canceled'"));
    }
}

void TestHttpFileDownloader::refusesASecondStartAndIsIdleAtItsEnd()
{
    HttpFileDownloader downloader(false);
    Ends ends(downloader);
    QFile first(path(QStringLiteral("first.bin")));
    QFile second(path(QStringLiteral("second.bin")));
    const QUrl slow = m_server.url(QStringLiteral("/slow.bin"));
    QVERIFY(downloader.startDownload(slow, &first));
    {
        WarningRecorder warnings;
        QVERIFY(!downloader.startDownload(slow, &second));
        QVERIFY(!downloader.resumeDownload(slow, &second, Etag));
        QVERIFY(!downloader.startDownload(slow));
        // One warning for each of the three refused calls.
        QCOMPARE(warnings.count(QStringLiteral("HttpFileDownloader: a download is in flight")), 3);
    }
    // A refused start must leave the given device alone.
    QVERIFY(!second.isOpen());

    // The receiver of the end signal may start the next download at once.
    bool busyAtTheEnd = true;
    bool nextStarted = false;
    // Connected after the spies of ends, so the first end is recorded before this slot starts the
    // next download.
    connect(&downloader, &HttpFileDownloader::downloadFinished, this, [&](QIODevice *device) {
        // The second download ends here as well; without this check it would start another one.
        if (device != &first)
            return;
        // Has to be false already inside the slot, or the start in the next line would be refused.
        busyAtTheEnd = downloader.isBusy();
        nextStarted = downloader.startDownload(m_server.url(QStringLiteral("/file.bin")), &second);
    });
    QVERIFY(QTest::qWaitFor([&] { return ends.finished.count() == 2; }, BusyMachine::TimeoutMs));
    QVERIFY(!busyAtTheEnd);
    QVERIFY(nextStarted);
    QCOMPARE(ends.finished.at(0).at(1).toString(), QString());
    QCOMPARE(ends.finished.at(1).at(1).toString(), QString());
    QCOMPARE(readFile(first.fileName()), m_content);
    QCOMPARE(readFile(second.fileName()), m_content);
}

void TestHttpFileDownloader::dropsItsDownloadWhenDestroyed()
{
    QFile file(path(QStringLiteral("dropped.bin")));
    // On the heap, so that it can be deleted in the middle of its download. The spies outlive it
    // and keep what they have counted.
    auto *downloader = new HttpFileDownloader(false);
    QSignalSpy finished(downloader, &HttpFileDownloader::downloadFinished);
    QSignalSpy canceled(downloader, &HttpFileDownloader::downloadCanceled);
    QSignalSpy progress(downloader, &HttpFileDownloader::downloadProgress);
    QVERIFY(downloader->startDownload(m_server.url(QStringLiteral("/slow.bin")), &file));
    QVERIFY(QTest::qWaitFor([&] { return !progress.isEmpty(); }, BusyMachine::TimeoutMs));
    delete downloader;
    // Time for an end signal that must not come.
    QTest::qWait(200);
    QCOMPARE(finished.count() + canceled.count(), 0);
}

// The network replies need an event loop but no display, which is what the guiless main gives.
QTEST_GUILESS_MAIN(TestHttpFileDownloader)
#include "tst_httpfiledownloader.moc"
