#pragma once

#include <CancelableProcess.h>

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class QJsonValue;
class QNetworkAccessManager;

/**
 * Asks the program's own server whether a newer release than the running one
 * exists, and for the address of its download page.
 *
 * One checker serves one check: checkForUpdates() sends
 * "/checkupdates.php?sys=linux&email=" to the catalogue host and returns at
 * once; exactly one checkFinished() follows. The answer is a JSON object with
 * "version", the newest release number (a JSON number), and "url", the page
 * of that release. The address is only reported, for the user's web browser;
 * nothing is downloaded or run, and an address that is not http or https
 * counts as an error, as does an answer longer than maxReplyBytes. A server
 * that sends nothing for the transfer timeout of InteractiveRequests fails
 * the check, and failure() names it; the user may end the check sooner
 * (cancelRequest()), which ends it with checkCanceled() instead. GUI thread
 * only.
 */
class AppUpdateChecker : public QObject, public CancelableProcess
{
    Q_OBJECT
    Q_INTERFACES(CancelableProcess)

public:
    /// The longest answer read: a number and an address.
    static constexpr qint64 maxReplyBytes = 64 * 1024;

    /// A checker on the shared network access manager of the GUI thread.
    explicit AppUpdateChecker(QObject *parent = nullptr);
    /// A check still in flight is dropped without a signal.
    ~AppUpdateChecker() override;

    /// Sends the request; checkFinished() or, after cancelRequest(), checkCanceled() follows.
    void checkForUpdates();
    /// Ends the check in flight with checkCanceled(); nothing when none runs.
    void cancelRequest() override;

    /**
     * Why the transfer of the last check failed, for the user (the server
     * that sent nothing, the network's error); empty when an answer arrived,
     * also one that is no valid release record.
     */
    QString failure() const { return m_failure; }

    /**
     * The running release: one integer of the build, major × 100 + minor for
     * a dotted version (1.10 is 110).
     */
    static int runningRelease();
    /**
     * Whether the answer's "version" @p announced names a release after
     * @p running; a "version" that is no JSON integer reads as 0.
     */
    static bool isNewerRelease(const QJsonValue &announced, int running);

Q_SIGNALS:
    /**
     * The check ended. @p error: no answer, an HTTP error, a body that is no
     * JSON object with "version" and "url", or a newer release whose "url" is
     * not an http or https address; @p newVersionUrl is then empty. Else
     * @p newVersionUrl is the page of a newer release, or empty when the
     * running one is the newest.
     */
    void checkFinished(const QString &newVersionUrl, bool error);
    /// The user ended the check; no checkFinished() follows.
    void checkCanceled();

private Q_SLOTS:
    void networkReplyFinished();
    void networkReplyError(QNetworkReply::NetworkError error);

private:
    QNetworkAccessManager *m_networkManager;
    QPointer<QNetworkReply> m_currentReply;
    QString m_failure;
};
