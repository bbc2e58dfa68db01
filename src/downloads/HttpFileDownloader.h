#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkRequest;

/**
 * One HTTP download at a time, into a device the caller gives or into an
 * internal buffer, on the GUI thread's shared network access manager.
 *
 * startDownload() writes the whole body from the device's first byte (a file
 * is truncated first). resumeDownload() continues what the device holds, but
 * only while the server still has the same file: the caller gives the
 * validator of the answer the bytes came from (its ETag, else its
 * Last-Modified; see validator()). A HEAD request asks for the file's length,
 * its validator and whether the server takes byte ranges. Without a validator,
 * or when the HEAD names another one, the device is rewritten. Otherwise a
 * device that already holds the whole file is complete without a GET, a
 * longer one is rewritten, a shorter one is continued with
 * "Range: bytes=SIZE-LENGTH" and "If-Range: VALIDATOR" when ranges are taken
 * and rewritten otherwise. Only a 206 answer that names the same validator
 * and whose Content-Range starts at the device's size, matches its own
 * length and states the length the HEAD gave is appended. A part of another
 * file (from a server that ignores If-Range after a HEAD that still
 * described the old file) is dropped and the whole file asked for once
 * more; any other wrong part fails the download. A 200 answer (which is
 * what If-Range gets once the file has changed) rewrites the device from its
 * first byte, and what the HEAD told of the length counts for it only when
 * both name the same file.
 *
 * Each start that is not refused ends with exactly one signal:
 * downloadFinished() (an empty message on success, else the error text) or,
 * for an abort when the downloader was made with reportCancelAsError false,
 * downloadCanceled(). The device is closed by then and the downloader is idle
 * again, so a receiver may start the next download at once. A download whose
 * device the caller deletes meanwhile is dropped without a signal. The receiver owns
 * the device it gets and hands it to deferred deletion, the buffer's device
 * included. A download succeeds only when every byte was written and the
 * device holds exactly as many bytes as the server's answers stated (the HEAD
 * length, Content-Length, the total of Content-Range).
 *
 * Only http and https addresses are fetched, and redirects only ever go from
 * https to https. Bodies are fetched without content coding, so that the
 * bytes on disk are the file's own. A request that goes the transfer
 * timeout of InteractiveRequests without a byte of its answer (a server that
 * never answers or stalls in the middle of a body) fails with an error naming
 * the server, also when aborts are no errors. The status of an answer that Qt
 * does not count as an error is not examined further; nothing is retried.
 */
class HttpFileDownloader : public QObject
{
    Q_OBJECT

public:
    /**
     * A downloader on the shared manager of MainThreadNetworkManager. With
     * @p reportCancelAsError an abort ends in downloadFinished() with the
     * abort's error text instead of downloadCanceled().
     */
    explicit HttpFileDownloader(bool reportCancelAsError, QObject *parent = nullptr);
    /// A download in flight is dropped without any signal.
    ~HttpFileDownloader() override;

    /**
     * Downloads @p url into the internal buffer (emptied first), read through
     * getPtrBuffer() once downloadFinished() has arrived. False, with nothing
     * emitted, while another download is in flight.
     */
    bool startDownload(const QUrl &url);
    /**
     * Downloads @p url into @p device, which is opened for reading and writing
     * and emptied first. False, with nothing emitted, while another download
     * is in flight or when @p device is null.
     */
    bool startDownload(const QUrl &url, QIODevice *device);
    /**
     * Continues the download of @p url into @p device, which keeps what it
     * holds when the server still has the file that @p validator names (see
     * the class description); an empty @p validator names none, and the
     * device is rewritten. False, with nothing emitted, while another
     * download is in flight or when @p device is null.
     */
    bool resumeDownload(const QUrl &url, QIODevice *device, const QString &validator);

    /// The internal buffer; valid as long as the downloader lives.
    QByteArray *getPtrBuffer() { return &m_buffer; }
    /// Whether a download is in flight: from a start until its end signal.
    bool isBusy() const { return m_busy; }

    /**
     * The size of the whole file as the answers of the current or last
     * download stated it (the total of a Content-Range, else the
     * Content-Length of a whole-body answer, else the length the HEAD request
     * gave); -1 while none stated it.
     */
    qint64 totalSize() const { return m_totalSize; }
    /**
     * How many of the device's earlier bytes the current or last download
     * kept and continues: the device's size for an appended 206 answer, 0 for
     * a fresh or rewritten body.
     */
    qint64 keptBytes() const { return m_keptBytes; }
    /**
     * The validator of the file whose bytes the device holds, to be given to
     * a later resumeDownload(): the strong ETag of the answer the body came
     * from, else its Last-Modified date; empty when it gave neither (a weak
     * ETag names no exact bytes and counts as none). A continued download
     * keeps the validator it was given.
     */
    QString validator() const { return m_validator; }

    /**
     * The most bytes the device may hold: a download whose answer states a
     * longer file or whose body grows beyond it fails with an error text.
     * 0, the default, sets no limit. Taken at each start.
     */
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    qint64 sizeLimit() const { return m_sizeLimit; }

public Q_SLOTS:
    /// Aborts the download in flight; nothing while idle.
    void cancelDownload();
    /// Empties the internal buffer.
    void clearBuffer();

Q_SIGNALS:
    /// The download ended; @p message is empty on success, else the error text.
    void downloadFinished(QIODevice *device, const QString &message);
    /**
     * Progress of the body of the GET request, as its reply reports it: a
     * continued download counts from 0, without the bytes kept. @p totalBytes
     * is -1 when the server sends no length.
     */
    void downloadProgress(qint64 bytesRead, qint64 totalBytes);
    /// The download was aborted (only when not reporting aborts as errors).
    void downloadCanceled(QIODevice *device);
    /**
     * The answer of the GET has come and its body is about to be written:
     * validator(), totalSize() and keptBytes() describe it now, and the
     * device holds no bytes of another file. Emitted once per download,
     * before its first byte is written; not for a download that ends
     * without writing a body.
     */
    void answerArrived();
    /// Internal: issues the GET of a start.
    void signal_startDownloadInternal();
    /// Internal: issues the HEAD of a resume.
    void signal_resumeDownloadInternal();

private Q_SLOTS:
    void networkReplyFinishedHead();
    void networkReplyFinished();
    void networkReplyError(QNetworkReply::NetworkError error);
    void downloadProgressHandler(qint64 bytesReceived, qint64 bytesTotal);
    void readyRead();
    void startDownloadInternal();
    void resumeDownloadInternal();

private:
    /// Whether a download is in flight, with a warning when it is.
    bool refusedWhileBusy() const;
    /// Takes the device and the url of a new download; false when it is refused.
    bool prepare(const QUrl &url, QIODevice *device);
    /**
     * Opens the device for reading and writing, keeping what it holds; false
     * when the download has been ended instead (no device, an address that is
     * not http or https, a device that does not open).
     */
    bool openDevice();
    /// A request for the url with the attributes every request of the downloader carries.
    QNetworkRequest request() const;
    /// Issues the GET, asking for the bytes from @p firstByte to @p lastByte when it is above -1.
    void get(qint64 firstByte, qint64 lastByte);
    /// Keeps and wires the reply of the GET.
    void handleNetworkReply(QNetworkReply *reply);
    /**
     * Checks the status of the GET answer and places the device for its body;
     * runs once, before the first byte is written. False when the download
     * has been ended.
     */
    bool beginBody(QNetworkReply *reply);
    /// beginBody() for a 200 answer: the whole file, written from the device's first byte.
    bool beginWholeBody(QNetworkReply *reply);
    /// Empties the device for the body of @p reply and takes the validator of its file; false when it cannot.
    bool rewriteDeviceFor(QNetworkReply *reply);
    /// False, with the download ended, when the file's stated size is beyond the size limit.
    bool refuseBeyondLimit();
    /// Empties the device and writes from its first byte; false when it cannot.
    bool rewriteDevice();
    /// The error text of a file longer than the size limit; empty within it.
    QString beyondLimit(qint64 size) const;
    /// Writes @p bytes into the device; false (with the download ended) when not all were written
    /// or the device would grow beyond the size limit.
    bool write(const QByteArray &bytes);
    /**
     * The error text for a device whose size differs from a size an answer
     * stated (or from @p statedByBody, the size the GET's Content-Length
     * makes, -1 when it sent none); empty when they all agree.
     */
    QString sizeMismatch(qint64 statedByBody) const;
    /// Drops the reply in flight without letting it emit again.
    void dropReply();
    /**
     * Drops the reply, goes idle and closes the device; returns the error
     * text of a file that fails to close, else an empty one.
     */
    QString endDownload();
    /// Ends the download with downloadFinished(), carrying @p message or the error of the closing.
    void finish(const QString &message);
    /// When the caller has deleted the device: drops the download without a signal and returns true.
    bool abandonedWithoutDevice();
    /// The text "Error while downloading file: '%1'" with @p reason.
    static QString downloadError(const QString &reason);
    /// The text of a device that cannot be written.
    static QString openError();

    QNetworkAccessManager *m_networkManager;
    QPointer<QNetworkReply> m_reply;
    QPointer<QIODevice> m_device;
    QByteArray m_buffer;
    /// The Content-Length of the last HEAD answer; 0 when it gave none.
    qint64 m_contentLength = 0;
    QUrl m_url;
    const bool m_reportCancelAsError;

    bool m_busy = false;
    /// The first byte asked of the GET of a resume; -1 for a whole body.
    qint64 m_requestedFrom = -1;
    /// Whether the body of the GET answer has been placed in the device.
    bool m_bodyStarted = false;
    qint64 m_totalSize = -1;
    qint64 m_keptBytes = 0;
    qint64 m_sizeLimit = 0;
    QString m_validator;
    /// The validator the HEAD of a resume named; empty without one.
    QString m_headValidator;
};
