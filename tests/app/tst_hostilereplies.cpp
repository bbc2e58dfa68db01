// Hostile replies of the search service in the real main window under Xvfb,
// against the loopback server: a name of a megabyte, twenty thousand results
// where twenty were asked for, a gzip body that inflates to 256 MiB, and a
// reverse-lookup description of a megabyte. The window keeps drawing frames
// while each is processed, the process's memory stays within a bound, and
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
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtPlugin>

#include <atomic>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// The most the process's memory may rise while a hostile reply is read and shown.
constexpr qint64 MemoryBound = 96 * 1024 * 1024;
/// The longest the window may go without a frame it was asked for: a few of its frames on a busy machine.
constexpr qint64 FrameBound = 500;

/**
 * Asks the window for a frame every 50 ms and keeps the longest time it went
 * without one: a GUI thread held by a hostile reply draws no frame, and the
 * watch notices as soon as that thread runs again.
 */
class FrameWatch
{
public:
    explicit FrameWatch(QQuickWindow *window)
        : m_window(window)
    {
        m_clock.start();
        m_lastFrame = 0;
        // The render thread may swap the frame.
        m_connection = QObject::connect(window, &QQuickWindow::frameSwapped, window,
                                        [this] { m_lastFrame = m_clock.elapsed(); }, Qt::DirectConnection);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            m_longestWait = qMax(m_longestWait, m_clock.elapsed() - m_lastFrame);
            m_window->update();
        });
        m_ticks.start(50);
    }
    ~FrameWatch() { QObject::disconnect(m_connection); }

    /// The longest time without a frame so far, in milliseconds.
    qint64 longestWait() const { return qMax(m_longestWait, m_clock.elapsed() - m_lastFrame); }
    /// Fails the test when the window went longer than FrameBound without a frame.
    bool verify() const
    {
        qInfo("longest time without a frame: %lld ms", longestWait());
        return QTest::qVerify(longestWait() < FrameBound, "longestWait() < FrameBound",
                              qPrintable(QStringLiteral("no frame for %1 ms").arg(longestWait())), __FILE__,
                              __LINE__);
    }

private:
    QQuickWindow *m_window;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_lastFrame;
    qint64 m_longestWait = 0;
    QTimer m_ticks;
    QMetaObject::Connection m_connection;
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
            QTRY_VERIFY(item("pageStack")->property("depth").toInt() == 2
                        && !item("pageStack")->property("busy").toBool() && !shown("searchField").isEmpty());
        }
        QQuickItem *field = shown("searchField").first();
        field->setProperty("text", QString::fromLatin1(text));
        click(item("searchButton"));
    }

    /// The message box's text once it shows; it is accepted.
    QString acceptMessage()
    {
        QQuickItem *dialog = item("messageDialog");
        if (!QTest::qWaitFor([&] { return dialog->isVisible(); }, 20000))
            return QStringLiteral("no message");
        const QString text = dialog->property("text").toString();
        click(item("messageAcceptButton"));
        return QTest::qWaitFor([&] { return !dialog->isVisible(); }) ? text : QStringLiteral("not closed");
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
        QTRY_COMPARE(m_window->size(), QSize(1000, 700));
        m_handler = handlerOf(m_window);
    }

    void cleanupTestCase() { m_app.reset(); }

    void aLongNameKeepsTheWindowDrawing()
    {
        const QString name = QStringLiteral("Marienplatz %1 ") + QStringLiteral("München ").repeated(120000);
        serve(QStringLiteral("/search"), LoopbackHttpServer::Response::withBody("application/json", places(1, name)));
        FrameWatch frames(m_window);
        search("Marienplatz");
        QTRY_VERIFY(m_server.waitForRequests(1, 0));
        QTRY_COMPARE(shown("searchResultRow").size(), 1);
        // A few frames of the shown row.
        QTest::qWait(300);
        if (!frames.verify())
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
        FrameWatch frames(m_window);
        search("Place");
        const QString message = acceptMessage();
        QCOMPARE(message, QStringLiteral("The Nominatim server sent more than the 20 results asked for."));
        verifyMemory(before);
        if (!frames.verify())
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
        FrameWatch frames(m_window);
        m_handler->whatIsHere(QGeoCoordinate(48.137, 11.575), 16);
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 20000);
        QTest::qWait(300);
        if (!frames.verify())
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
        QTRY_VERIFY(!dialog->isVisible());
    }
};

QTEST_MAIN(TestHostileReplies)
#include "tst_hostilereplies.moc"
