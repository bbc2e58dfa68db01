#pragma once

#include <QNetworkReply>
#include <QPointer>
#include <QString>

class QNetworkRequest;
class QUrl;

/**
 * The rules shared by the requests a user waits for (search, reverse lookup,
 * routing, the update check), by the background queue's sends and by file
 * downloads (catalogue lists, the download queue, height files).
 *
 * Every request follows redirects that do not lower its security and ends
 * after a transfer timeout, which Qt counts from the last byte that moved, so
 * that a server that accepts and never answers, or stalls in the middle of a
 * body, cannot hold the progress indicator or a queue for good. Qt ends a
 * timed-out reply with the same OperationCanceledError as an abort, so an
 * abort of ours marks the reply first: isAbortedByUs() tells the two apart.
 *
 * Every request asks for its body without content coding: the answers are
 * small JSON texts, and a gzip body that Qt inflates on its own can grow a
 * thousandfold before anything sees it. limitBody() bounds what a reply may
 * bring; a reply beyond its bound ends like a failed one, with a text of its
 * own from errorText().
 */
namespace InteractiveRequests {

/// The transfer timeout, 30 s unless setTransferTimeout() changed it.
int transferTimeout();
/// Sets the transfer timeout of requests prepared from now on (tests shorten it).
void setTransferTimeout(int milliseconds);

/// A GET or POST request for @p url with the redirect policy and the timeout.
QNetworkRequest newRequest(const QUrl &url);
/// Gives @p request the redirect policy, the timeout and "Accept-Encoding: identity" where it has none of its own.
void prepare(QNetworkRequest &request);

/**
 * Aborts @p reply as soon as it announces or holds more than @p maxBytes of
 * body; the reply then fails with OperationCanceledError, isOversized() is
 * true and errorText() says so. Call it right after the request was sent.
 */
void limitBody(QNetworkReply *reply, qint64 maxBytes);
/// Whether limitBody() ended @p reply.
bool isOversized(const QNetworkReply *reply);

/// Aborts @p reply, marked as our own abort; nothing happens for null.
void abort(QNetworkReply *reply);
/// Whether @p error of @p reply is the result of abort() rather than of the timeout.
bool isAbortedByUs(const QNetworkReply *reply, QNetworkReply::NetworkError error);

/**
 * The error of @p reply for a message or a log line: Qt's error text, or a
 * text of its own for the timeout and for a body beyond its limit, with
 * every address in it given without user name, password and query.
 */
QString errorText(const QNetworkReply *reply);

/**
 * @p value with six decimals and the trailing zeros dropped ("48.137154",
 * "11.6", "-0.000001"): a coordinate to within about 0.1 m anywhere.
 */
QString coordinateText(double value);
/// @p value like the C format %g: six significant digits, trailing zeros dropped.
QString generalNumber(double value);

} // namespace InteractiveRequests

/**
 * The one reply a provider waits for. A new one abandons the older (its
 * signals no longer reach the provider and it is aborted), so that the
 * provider's slots act only on the reply that signalled while it is the
 * running one. Each reply's body is bounded (InteractiveRequests::limitBody).
 * Use on the GUI thread.
 */
class RunningReply
{
public:
    /// Replies whose bodies may hold up to @p maxBodyBytes.
    explicit RunningReply(qint64 maxBodyBytes)
        : m_maxBodyBytes(maxBodyBytes)
    {
    }
    /// Hands a running reply to deferred deletion without aborting it.
    ~RunningReply();
    RunningReply(const RunningReply &) = delete;
    RunningReply &operator=(const RunningReply &) = delete;

    /// Makes @p reply the running one, its finished() and errorOccurred() going to @p receiver's slots.
    template <class Receiver>
    void start(QNetworkReply *reply, Receiver *receiver, void (Receiver::*finished)(),
               void (Receiver::*error)(QNetworkReply::NetworkError))
    {
        abandon();
        m_reply = reply;
        InteractiveRequests::limitBody(reply, m_maxBodyBytes);
        QObject::connect(reply, &QNetworkReply::finished, receiver, finished);
        QObject::connect(reply, &QNetworkReply::errorOccurred, receiver, error);
    }
    /// Aborts the running reply as ours (InteractiveRequests::abort); nothing when idle.
    void cancel();
    /**
     * @p sender when it is the running reply, which then is no longer running
     * and goes on a later turn of the event loop; else null.
     */
    QNetworkReply *take(QObject *sender);
    /**
     * Ends the running reply @p sender, which reported @p error (see take()):
     * calls @p canceled() for our own abort, else @p failed() with the error
     * text for the user (InteractiveRequests::errorText()). Nothing when
     * @p sender is not the running reply.
     */
    template <class Canceled, class Failed>
    void endWithError(QObject *sender, QNetworkReply::NetworkError error, Canceled canceled, Failed failed)
    {
        QNetworkReply *reply = take(sender);
        if (!reply)
            return;
        if (InteractiveRequests::isAbortedByUs(reply, error))
            canceled();
        else
            failed(InteractiveRequests::errorText(reply));
    }

private:
    void abandon();

    const qint64 m_maxBodyBytes;
    QPointer<QNetworkReply> m_reply;
};
