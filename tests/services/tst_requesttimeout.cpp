// The stall limit that a program which changed nothing gives its requests:
// half a minute without a byte ends a search, a route, an upload or a
// download. The other tests of the services shorten it for their silent
// servers; this one leaves it as the program starts with it.

#include "LoopbackHttpServer.h"
#include "SettingsTestSupport.h"

#include <GlobalSettings.h>
#include <InteractiveRequests.h>
#include <MainThreadNetworkManager.h>
#include <NominatimSearchProvider.h>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int HalfAMinute = 30000;

} // namespace

class TestRequestTimeout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        QVERIFY(m_server.start());
    }

    void requestsWaitHalfAMinute()
    {
        QCOMPARE(InteractiveRequests::transferTimeout(), HalfAMinute);
        const QUrl address = m_server.url(QStringLiteral("/a"));
        QCOMPARE(InteractiveRequests::newRequest(address).transferTimeout(), HalfAMinute);
        QNetworkRequest bare(address);
        InteractiveRequests::prepare(bare);
        QCOMPARE(bare.transferTimeout(), HalfAMinute);
        // A request with a limit of its own keeps it.
        QNetworkRequest own(address);
        own.setTransferTimeout(5000);
        InteractiveRequests::prepare(own);
        QCOMPARE(own.transferTimeout(), 5000);
    }

    void aSearchSentWaitsHalfAMinute()
    {
        // The server holds its answer back, so that the reply is still running when looked at.
        LoopbackHttpServer::Response silent = LoopbackHttpServer::Response::withBody("application/json", "[]");
        silent.delayMs = 600000;
        m_server.route(QStringLiteral("/search"), silent);
        GlobalSettings::getInstance()->set_nominatimServerAddress(m_server.url(QString()).toString());
        NominatimSearchProvider provider;
        QSignalSpy canceled(&provider, &AbstractSearchProvider::processingCanceled);
        provider.search(QStringLiteral("Berlin"), QStringLiteral("de"), 5, QGeoCoordinate(), QGeoRectangle(), false);
        QVERIFY(m_server.waitForRequests(1));

        const QList<QNetworkReply *> running =
            m_server.runningReplies(MainThreadNetworkManager::getInstance(), QStringLiteral("/search"));
        QCOMPARE(running.size(), 1);
        QCOMPARE(running.first()->request().transferTimeout(), HalfAMinute);
        provider.cancelRequest();
        QTRY_COMPARE(canceled.size(), 1);
    }

private:
    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
};

QTEST_GUILESS_MAIN(TestRequestTimeout)
#include "tst_requesttimeout.moc"
