// Hostile replies of the search service in the real main window under Xvfb,
// against the loopback server: a name of a megabyte, twenty thousand results
// where twenty were asked for, a gzip body that inflates to 256 MiB, and a
// reverse-lookup description of a megabyte. None holds the GUI thread from
// its events and frames for long, the process's memory stays within a bound, and
// the reverse-lookup message box stays within the window with its button in
// reach. Screenshots of each stage are kept in the test output folder.

#include "AppTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "PeakMemory.h"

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

#include <pthread.h>
#include <time.h>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// The longest a step of the window may take: a reply of megabytes that takes
/// 200 ms on a quiet machine takes over 5 s under a load of eight per core.
constexpr int StepTimeout = 20000;
/// The most the process's memory may rise while a hostile reply is read and shown.
constexpr qint64 MemoryBound = 96 * 1024 * 1024;
/// The most work the GUI thread may do at one go, without turning to its events and frames.
constexpr qint64 HoldBound = 500;

/**
 * Turns the GUI thread's event loop every 50 ms, asking the window for a
 * frame each time, and keeps the most work the thread did between two turns:
 * a GUI thread held by a hostile reply draws no frame of its own and takes no
 * input. (Frames alone would not tell: the render thread goes on drawing
 * running animations while the GUI thread is held.)
 *
 * The work is counted in the GUI thread's own CPU time, not on the wall
 * clock: on a loaded machine the GUI thread waits for a core, and turns ten
 * times as far apart without the program holding anything.
 */
class HoldWatch
{
public:
    explicit HoldWatch(QQuickWindow *window)
    {
        QVERIFY(pthread_getcpuclockid(pthread_self(), &m_guiThreadClock) == 0);
        m_lastTurn = guiThreadTime();
        QObject::connect(&m_ticks, &QTimer::timeout, [this, window] {
            turned();
            window->update();
        });
        m_ticks.start(50);
    }

    /// Fails the test when the GUI thread worked longer than HoldBound at one go.
    bool verify()
    {
        turned();
        qInfo("longest hold of the GUI thread: %lld ms of work", m_longestHold);
        return QTest::qVerify(m_longestHold < HoldBound, "m_longestHold < HoldBound",
                              qPrintable(QStringLiteral("the GUI thread was held for %1 ms of work").arg(m_longestHold)),
                              __FILE__, __LINE__);
    }

private:
    /// The CPU time the GUI thread has used, in milliseconds.
    qint64 guiThreadTime() const
    {
        timespec now{};
        clock_gettime(m_guiThreadClock, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    void turned()
    {
        const qint64 now = guiThreadTime();
        m_longestHold = qMax(m_longestHold, now - m_lastTurn);
        m_lastTurn = now;
    }

    clockid_t m_guiThreadClock{};
    qint64 m_lastTurn = 0;
    qint64 m_longestHold = 0;
    QTimer m_ticks;
};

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

    /// Searches for @p text on the search page, opening it first when it is not open.
    void search(const QByteArray &text)
    {
        if (shown("searchField").isEmpty()) {
            click(item("toolbarSearch"));
            // Clicks reach the page once it has slid in.
            QTRY_VERIFY_WITH_TIMEOUT(item("pageStack")->property("depth").toInt() == 2
                                         && !item("pageStack")->property("busy").toBool()
                                         && !shown("searchField").isEmpty(),
                                     StepTimeout);
        }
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
        click(item("messageAcceptButton"));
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

    void aLongNameKeepsTheWindowDrawing()
    {
        const QString name = QStringLiteral("Marienplatz %1 ") + QStringLiteral("München ").repeated(120000);
        serve(QStringLiteral("/search"), LoopbackHttpServer::Response::withBody("application/json", places(1, name)));
        HoldWatch holds(m_window);
        search("Marienplatz");
        QTRY_VERIFY_WITH_TIMEOUT(m_server.waitForRequests(1, 0), StepTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(shown("searchResultRow").size(), 1, StepTimeout);
        // A few frames of the shown row.
        QTest::qWait(300);
        if (!holds.verify())
            return;
        const QString shownName = m_handler->getAddressSearchResults()->at(0)->name();
        QCOMPARE(shownName.size(), ShownText::DescriptionLength);
        QVERIFY(shownName.endsWith(QChar(0x2026)));
        screenshot(QStringLiteral("hostile-long-name"));
    }

    void moreResultsThanAskedForEndWithAnError()
    {
        serve(QStringLiteral("/search"),
              LoopbackHttpServer::Response::withBody("application/json",
                                                     places(20000, QStringLiteral("Place %1"))));
        const qint64 before = PeakMemory::current();
        HoldWatch holds(m_window);
        search("Place");
        const QString message = acceptMessage();
        QCOMPARE(message, QStringLiteral("The Nominatim server sent more than the 20 results asked for."));
        verifyMemory(before);
        if (!holds.verify())
            return;
        QCOMPARE(m_handler->getAddressSearchResults()->count(), 0);
    }

    void aGzipBombEndsWithAnError()
    {
        serve(QStringLiteral("/search"),
              LoopbackHttpServer::Response::gzipped("application/json", places(1, QStringLiteral("Bomb %1")),
                                                    256 * 1024 * 1024));
        const qint64 before = PeakMemory::current();
        search("Bomb");
        const QString message = acceptMessage();
        QVERIFY2(message.startsWith(QLatin1String("Error")), qPrintable(message));
        QCOMPARE(m_server.requests(QStringLiteral("/search")).value(0).header("Accept-Encoding"),
                 QByteArray("identity"));
        verifyMemory(before);
        QCOMPARE(m_handler->getAddressSearchResults()->count(), 0);
    }

    void aLongDescriptionFitsTheWindow()
    {
        const QString description = QStringLiteral("Rindermarkt 10, München, ").repeated(40000);
        serve(QStringLiteral("/reverse"), LoopbackHttpServer::Response::withBody(
                                               "application/json",
                                               QJsonDocument(QJsonObject{{QStringLiteral("display_name"), description}})
                                                   .toJson(QJsonDocument::Compact)));
        HoldWatch holds(m_window);
        m_handler->whatIsHere(QGeoCoordinate(48.137, 11.575), 16);
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), StepTimeout);
        QTest::qWait(300);
        if (!holds.verify())
            return;
        screenshot(QStringLiteral("hostile-long-description"));

        // The box with its button lies inside the window; the text scrolls.
        QQuickItem *button = item("messageAcceptButton");
        const QRectF buttonArea = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        QVERIFY2(QRectF(0, 0, m_window->width(), m_window->height()).contains(buttonArea),
                 qPrintable(QStringLiteral("the button lies at %1,%2").arg(buttonArea.x()).arg(buttonArea.y())));
        QQuickItem *view = item("messageView");
        QVERIFY(view->property("contentHeight").toReal() > view->height());
        QCOMPARE(dialog->property("text").toString().size(), ShownText::DescriptionLength);
        click(button);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), StepTimeout);
    }
};

QTEST_MAIN(TestHostileReplies)
#include "tst_hostilereplies.moc"
