// Hostile replies of the search service in the real main window under Xvfb,
// against the loopback server: a name of a megabyte, twenty thousand results
// where twenty were asked for, a gzip body that inflates to 256 MiB, and a
// reverse-lookup description of a megabyte. None holds the GUI thread from
// its events and frames for long, the process's memory stays within a bound, and
// the reverse-lookup message box stays within the window with its button in
// reach. Screenshots of each stage are kept in the test output folder.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "PeakMemory.h"
#include "WindowHoldWatch.h"

#include <QQmlObjectListModel.h>
#include <SearchResult.h>
#include <ShownText.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtPlugin>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// The longest a step of the window may take: a reply of megabytes that takes
/// 200 ms on a quiet machine takes over 5 s under a load of eight per core.
constexpr int StepTimeout = BusyMachine::TimeoutMs;
/// The most the process's memory may rise while a hostile reply is read and shown.
constexpr qint64 MemoryBound = 96 * 1024 * 1024;
/// The longest the GUI thread may stay away from its events and frames at one go, working or waiting,
/// with a core to spare; on a busy machine the bound stretches with the slowdown the watch saw.
constexpr qint64 HoldBound = 500;

/**
 * Fails the test when @p holds saw the GUI thread held longer than HoldBound
 * at one go, times the machine's slowdown: what the watch cannot tell apart
 * from a hold on a busy machine (the helpers' work drawn through a display
 * server that waits for a processor as well) grows with it.
 */
bool heldBriefly(HoldWatch &holds)
{
    const qint64 longest = holds.longestHold();
    const qreal slowdown = holds.slowdown();
    const qint64 bound = qint64(HoldBound * slowdown);
    qInfo("longest hold of the GUI thread: %lld ms, at a slowdown of %.2f", longest, slowdown);
    return QTest::qVerify(longest < bound, "longest < bound",
                          qPrintable(QStringLiteral("the GUI thread was held for %1 ms, more than %2 ms at a slowdown of %3")
                                         .arg(longest).arg(bound).arg(slowdown, 0, 'f', 2)),
                          __FILE__, __LINE__);
}

QByteArray places(int count, const QString &name)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(QJsonObject{{QStringLiteral("display_name"), name.arg(i)},
                                 {QStringLiteral("lat"), QStringLiteral("48.137")},
                                 {QStringLiteral("lon"), QStringLiteral("11.575")}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

class TestHostileReplies : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
    std::unique_ptr<MainAppObject> m_app;
    QQuickWindow *m_window = nullptr;
    GlobalMapHandler *m_handler = nullptr;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }

    /// The visible items named @p name.
    QList<QQuickItem *> shown(const char *name) const
    {
        QList<QQuickItem *> visible;
        QList<QQuickItem *> pending = {m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *candidate = pending.takeFirst();
            if (candidate->objectName() == QLatin1String(name) && candidate->isVisible())
                visible.append(candidate);
            pending += candidate->childItems();
        }
        return visible;
    }

    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(m_window->grabWindow().save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name)));
    }

    /// Opens the search page and lets it come to rest: its first frames are no part of a reply.
    void openSearchPage()
    {
        CHECKED(click(item("toolbarSearch")));
        // Clicks reach the page once it has slid in.
        QTRY_VERIFY_WITH_TIMEOUT(item("pageStack")->property("depth").toInt() == 2
                                     && !item("pageStack")->property("busy").toBool()
                                     && !shown("searchField").isEmpty(),
                                 StepTimeout);
        QVERIFY(waitUntilSettled(shown("searchField").first(), StepTimeout));
    }

    /// Searches for @p text on the open search page.
    void search(const QByteArray &text)
    {
        QQuickItem *field = shown("searchField").first();
        field->setProperty("text", QString::fromLatin1(text));
        click(item("searchButton"));
    }

    /// The message box's text once it shows; it is accepted.
    QString acceptMessage()
    {
        QQuickItem *dialog = item("messageDialog");
        if (!QTest::qWaitFor([&] { return dialog->isVisible(); }, StepTimeout))
            return QStringLiteral("no message");
        const QString text = dialog->property("text").toString();
        CHECKED_OR_RETURN({}, click(item("messageAcceptButton")));
        return QTest::qWaitFor([&] { return !dialog->isVisible(); }, StepTimeout) ? text : QStringLiteral("not closed");
    }

    /// Serves @p response at @p path and resets the memory peak.
    void serve(const QString &path, const LoopbackHttpServer::Response &response)
    {
        m_server.route(path, response);
        m_server.clearRequests();
        QVERIFY(PeakMemory::reset());
    }

    void verifyMemory(qint64 before)
    {
        const qint64 rise = PeakMemory::peak() - before;
        QVERIFY2(rise < MemoryBound, qPrintable(QStringLiteral("peak memory rose by %1 MiB").arg(rise >> 20)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        qApp->setQuitOnLastWindowClosed(false);
        QVERIFY(m_server.start());
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_lastMapId(-1);
        settings->set_nominatimServerAddress(m_server.url().toString());
        settings->set_nrSearchResults(20);
        m_window = start(m_app);
        QVERIFY(m_window);
        m_window->resize(1000, 700);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(1000, 700), StepTimeout);
        m_handler = handlerOf(m_window);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void aLongNameKeepsTheWindowDrawing()
    {
        const QString name = QStringLiteral("Marienplatz %1 ") + QStringLiteral("München ").repeated(120000);
        CHECKED(serve(QStringLiteral("/search"), LoopbackHttpServer::Response::withBody("application/json", places(1, name))));
        CHECKED(openSearchPage());
        WindowHoldWatch holds(m_window);
        CHECKED(search("Marienplatz"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.waitForRequests(1, 0), StepTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(shown("searchResultRow").size(), 1, StepTimeout);
        // A few frames of the shown row.
        QTest::qWait(300);
        CHECKED(heldBriefly(holds));
        const QString shownName = m_handler->getAddressSearchResults()->at(0)->name();
        QCOMPARE(shownName.size(), ShownText::DescriptionLength);
        QVERIFY(shownName.endsWith(QChar(0x2026)));
        screenshot(QStringLiteral("hostile-long-name"));
    }

    void moreResultsThanAskedForEndWithAnError()
    {
        CHECKED(serve(QStringLiteral("/search"),
                      LoopbackHttpServer::Response::withBody("application/json",
                                                             places(20000, QStringLiteral("Place %1")))));
        const qint64 before = PeakMemory::current();
        CHECKED(openSearchPage());
        WindowHoldWatch holds(m_window);
        CHECKED(search("Place"));
        CHECKED_INIT(const QString message, acceptMessage());
        QCOMPARE(message, QStringLiteral("The Nominatim server sent more than the 20 results asked for."));
        CHECKED(verifyMemory(before));
        CHECKED(heldBriefly(holds));
        QCOMPARE(m_handler->getAddressSearchResults()->count(), 0);
    }

    void aGzipBombEndsWithAnError()
    {
        CHECKED(serve(QStringLiteral("/search"),
                      LoopbackHttpServer::Response::gzipped("application/json", places(1, QStringLiteral("Bomb %1")),
                                                            256 * 1024 * 1024)));
        const qint64 before = PeakMemory::current();
        CHECKED(openSearchPage());
        CHECKED(search("Bomb"));
        CHECKED_INIT(const QString message, acceptMessage());
        QVERIFY2(message.startsWith(QLatin1String("Error")), qPrintable(message));
        QCOMPARE(m_server.requests(QStringLiteral("/search")).value(0).header("Accept-Encoding"),
                 QByteArray("identity"));
        CHECKED(verifyMemory(before));
        QCOMPARE(m_handler->getAddressSearchResults()->count(), 0);
    }

    void aLongDescriptionFitsTheWindow()
    {
        const QString description = QStringLiteral("Rindermarkt 10, München, ").repeated(40000);
        CHECKED(serve(QStringLiteral("/reverse"), LoopbackHttpServer::Response::withBody(
                                                       "application/json",
                                                       QJsonDocument(QJsonObject{{QStringLiteral("display_name"), description}})
                                                           .toJson(QJsonDocument::Compact))));
        WindowHoldWatch holds(m_window);
        m_handler->whatIsHere(QGeoCoordinate(48.137, 11.575), 16);
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), StepTimeout);
        QTest::qWait(300);
        CHECKED(heldBriefly(holds));
        CHECKED(screenshot(QStringLiteral("hostile-long-description")));

        // The box with its button lies inside the window; the text scrolls.
        QQuickItem *button = item("messageAcceptButton");
        const QRectF buttonArea = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        QVERIFY2(QRectF(0, 0, m_window->width(), m_window->height()).contains(buttonArea),
                 qPrintable(QStringLiteral("the button lies at %1,%2").arg(buttonArea.x()).arg(buttonArea.y())));
        QQuickItem *view = item("messageView");
        QVERIFY(view->property("contentHeight").toReal() > view->height());
        QCOMPARE(dialog->property("text").toString().size(), ShownText::DescriptionLength);
        CHECKED(click(button));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), StepTimeout);
    }
};

QTEST_MAIN(TestHostileReplies)
#include "tst_hostilereplies.moc"
