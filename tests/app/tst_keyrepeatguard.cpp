// The key-repeat guard on a window of its own: key presses and releases
// stamped as X stamps them, the repetitions of a held key arriving as new
// presses, as a busy machine delivers them. What the focused item and an
// application filter installed before the guard (as the Back key's is) are
// told of each press.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "QuickScene.h"

#include <KeyRepeatGuard.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

namespace {

// The focused item counts the presses it is given, and those marked as repetitions.
const char scene[] = R"(
import QtQuick 2.12
import QtQuick.Window 2.12

Window {
    width: 200
    height: 100
    visible: true

    Item {
        objectName: "keys"
        focus: true
        property int presses: 0
        property int repetitions: 0
        Keys.onPressed: {
            ++presses
            if (event.isAutoRepeat)
                ++repetitions
        }
    }
}
)";

/// An application filter that counts the key presses of one window as the program's Back key filter sees them.
class PressesSeen : public QObject
{
public:
    explicit PressesSeen(QObject *window)
        : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PressesSeen() override { QCoreApplication::instance()->removeEventFilter(this); }

    int presses = 0;
    int repetitions = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::KeyPress) {
            ++presses;
            if (static_cast<QKeyEvent *>(event)->isAutoRepeat())
                ++repetitions;
        }
        return false;
    }

private:
    QObject *m_window;
};

/// One key event as the platform hands it over.
struct Stroke
{
    QEvent::Type type;
    Qt::Key key;
    unsigned long at;
    bool marked = false;
};

} // namespace

Q_DECLARE_METATYPE(QList<Stroke>)

class TestKeyRepeatGuard : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<PressesSeen> m_seen;

    int count(const char *property) const
    {
        return m_window->findChild<QQuickItem *>(QStringLiteral("keys"))->property(property).toInt();
    }

private Q_SLOTS:
    void init()
    {
        CHECKED(QuickScene::show(&m_engine, scene, &m_window, [this](QQuickWindow *window) {
            // Before the guard, as the program installs its map handler.
            m_seen = std::make_unique<PressesSeen>(window);
            new KeyRepeatGuard(window);
        }));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), BusyMachine::TimeoutMs));
    }

    void cleanup()
    {
        m_window.reset();
        m_seen.reset();
    }

    void aPressOfTheMomentOfItsReleaseIsARepetition_data()
    {
        QTest::addColumn<QList<Stroke>>("strokes");
        QTest::addColumn<int>("repetitions");
        const auto press = [](Qt::Key key, unsigned long at, bool marked = false) {
            return Stroke{QEvent::KeyPress, key, at, marked};
        };
        const auto release = [](Qt::Key key, unsigned long at, bool marked = false) {
            return Stroke{QEvent::KeyRelease, key, at, marked};
        };
        // Held for the repeat delay, then repeated every 40 ms: X's release and press of one moment.
        QTest::newRow("held, repeated as new presses")
            << QList<Stroke>{press(Qt::Key_Return, 1000), release(Qt::Key_Return, 1660), press(Qt::Key_Return, 1660),
                             release(Qt::Key_Return, 1700), press(Qt::Key_Return, 1700),
                             release(Qt::Key_Return, 1720)}
            << 2;
        QTest::newRow("the press stamped a tick of the clock later")
            << QList<Stroke>{press(Qt::Key_Space, 1000), release(Qt::Key_Space, 1660), press(Qt::Key_Space, 1661),
                             release(Qt::Key_Space, 1700)}
            << 1;
        QTest::newRow("held, repeated as Qt marks repetitions")
            << QList<Stroke>{press(Qt::Key_Escape, 1000), release(Qt::Key_Escape, 1660, true),
                             press(Qt::Key_Escape, 1660, true), release(Qt::Key_Escape, 1700)}
            << 1;
        // A finger lifts and comes down again in no less than tens of milliseconds.
        QTest::newRow("pressed again")
            << QList<Stroke>{press(Qt::Key_Return, 1000), release(Qt::Key_Return, 1080), press(Qt::Key_Return, 1110),
                             release(Qt::Key_Return, 1190)}
            << 0;
        QTest::newRow("pressed again at the guard's limit")
            << QList<Stroke>{press(Qt::Key_Return, 1000), release(Qt::Key_Return, 1080),
                             press(Qt::Key_Return, 1080 + KeyRepeatGuard::ImmediateMs), release(Qt::Key_Return, 1190)}
            << 0;
        QTest::newRow("another key at the moment of a release")
            << QList<Stroke>{press(Qt::Key_A, 1000), release(Qt::Key_A, 1080), press(Qt::Key_B, 1080),
                             release(Qt::Key_B, 1150)}
            << 0;
        QTest::newRow("a clock that went back")
            << QList<Stroke>{press(Qt::Key_Return, 5000), release(Qt::Key_Return, 5080), press(Qt::Key_Return, 100),
                             release(Qt::Key_Return, 180)}
            << 0;
    }

    /**
     * Every press reaches the window once; a repetition that came as a new press reaches it marked as
     * one, for the focused item and for the application's filters alike, and a press after a finger
     * lifted reaches it as it came.
     */
    void aPressOfTheMomentOfItsReleaseIsARepetition()
    {
        QFETCH(QList<Stroke>, strokes);
        QFETCH(int, repetitions);
        int presses = 0;
        for (const Stroke &stroke : strokes) {
            const QString text = stroke.key == Qt::Key_Return ? QStringLiteral("\r")
                : stroke.key == Qt::Key_Space                 ? QStringLiteral(" ")
                                                              : QString();
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                m_window.get(), stroke.at, stroke.type, stroke.key, Qt::NoModifier, text, stroke.marked);
            presses += stroke.type == QEvent::KeyPress;
        }
        QCOMPARE(count("presses"), presses);
        QCOMPARE(count("repetitions"), repetitions);
        QCOMPARE(m_seen->presses, presses);
        QCOMPARE(m_seen->repetitions, repetitions);
    }
};

QTEST_MAIN(TestKeyRepeatGuard)
#include "tst_keyrepeatguard.moc"
