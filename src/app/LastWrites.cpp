#include "LastWrites.h"

#include "EndingNotice.h"
#include "StylePalette.h"

#include <GlobalAppStyle.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace {

/// A write done within this time waited for nothing: it is simply awaited.
constexpr std::chrono::milliseconds quickWrite{50};

} // namespace

LastWrites::LastWrites(QObject *lifetime, GlobalAppStyle *style)
    : m_lifetime(lifetime)
    , m_style(style)
{
    m_noticeDelay.setSingleShot(true);
    connect(&m_noticeDelay, &QTimer::timeout, this, &LastWrites::showNotice);
}

LastWrites::~LastWrites() = default;

std::chrono::milliseconds LastWrites::resultTime(std::chrono::milliseconds ending)
{
    return std::min(longestResult, ending / 4);
}

std::chrono::milliseconds LastWrites::teardownTime(std::chrono::milliseconds ending)
{
    return std::min(longestTeardown, ending / 10);
}

void LastWrites::begin(std::chrono::steady_clock::time_point asked, std::chrono::milliseconds ending)
{
    if (m_deadline)
        return;
    m_over = asked + ending;
    m_end = m_over - teardownTime(ending);
    m_deadline = m_end - resultTime(ending);
}

void LastWrites::setStored(const QStringList &stored)
{
    m_stored = stored;
}

bool LastWrites::write(const std::function<bool()> &write, const std::function<void()> &keep)
{
    if (!m_deadline) {
        const bool stored = write();
        if (!stored && keep)
            keep();
        return stored;
    }
    QElapsedTimer waited;
    waited.start();
    std::atomic<bool> done{false};
    bool result = false;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    std::unique_ptr<QThread> writer(QThread::create([&] {
        result = write();
        done = true;
        // This thread may be waiting for events.
        if (dispatcher)
            dispatcher->wakeUp();
    }));
    writer->start();
    bool kept = false;
    if (!writer->wait(int(quickWrite.count()))) {
        // It waits: what it stores is kept first, so that not even a kill meanwhile loses it.
        if (keep)
            keep();
        kept = true;
        turnEventsUntil(done, std::chrono::milliseconds(waited.elapsed()));
    }
    writer->wait();
    if (!result && !kept && keep)
        keep();
    return result;
}

void LastWrites::turnEventsUntil(const std::atomic<bool> &done, std::chrono::milliseconds waited)
{
    holdLifetimeEvents();
    m_noticeDelay.start(int(std::max(std::chrono::milliseconds(0), noticeDelay - waited).count()));
    // Not an event loop of its own: a quit() meanwhile (a termination signal
    // without a window to close) must not cut the write's wait short.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    m_noticeDelay.stop();
    if (m_notice)
        m_notice->hide();
    releaseLifetimeEvents();
}

void LastWrites::holdLifetimeEvents()
{
    QCoreApplication::instance()->installEventFilter(this);
}

void LastWrites::releaseLifetimeEvents()
{
    QCoreApplication::instance()->removeEventFilter(this);
    for (const QPointer<QSocketNotifier> &notifier : qAsConst(m_pausedNotifiers)) {
        if (notifier)
            notifier->setEnabled(true);
    }
    m_pausedNotifiers.clear();
}

void LastWrites::notStored(const NamedWork &what, bool kept)
{
    QVector<NamedWork> &list = kept ? m_kept : m_notDone;
    if (!list.contains(what))
        list << what;
}

void LastWrites::notFinished(const NamedWork &what)
{
    if (!m_unfinished.contains(what))
        m_unfinished << what;
}

void LastWrites::showResult(const QString &whyNotKept)
{
    if (!m_deadline || (m_kept.isEmpty() && m_notDone.isEmpty() && m_unfinished.isEmpty()))
        return;
    EndingNotice *shown = notice();
    if (!shown)
        return;
    shown->showResult(NamedWork::texts(m_kept), NamedWork::texts(m_notDone), NamedWork::texts(m_unfinished),
                      whyNotKept);
    // Long enough to be seen also when the writes took all the end's time,
    // but not into the time of the teardown that follows.
    const auto seen = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    const auto until = std::max(m_end, std::min(seen, m_end + (m_over - m_end) / 2));
    std::atomic<bool> over{false};
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [&over] { over = true; });
    // Drawn at least once when that time has passed already.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    timer.start(int(std::max(std::chrono::milliseconds(0), left).count()));
    holdLifetimeEvents();
    while (!over)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    shown->hide();
    releaseLifetimeEvents();
}

EndingNotice *LastWrites::notice()
{
    // A program without a screen has no window to show it in.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !m_style)
        return nullptr;
    if (!m_notice)
        m_notice = std::make_unique<EndingNotice>(StylePalette::paletteOf(*m_style));
    return m_notice.get();
}

void LastWrites::showNotice()
{
    if (EndingNotice *shown = notice())
        shown->showWaiting(m_stored, m_over);
}

bool LastWrites::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::SockAct:
    case QEvent::SockClose:
        if (!belongsToLifetime(watched))
            return false;
        // Ready again once resumed: what it announced is not lost.
        if (auto *notifier = qobject_cast<QSocketNotifier *>(watched)) {
            notifier->setEnabled(false);
            m_pausedNotifiers.append(notifier);
        }
        return true;
    case QEvent::MetaCall:
    case QEvent::Timer:
    case QEvent::FutureCallOut:
        return belongsToLifetime(watched);
    default:
        return event->type() >= QEvent::User && belongsToLifetime(watched);
    }
}

bool LastWrites::belongsToLifetime(const QObject *object) const
{
    for (; object; object = object->parent()) {
        if (object == m_lifetime)
            return true;
    }
    return false;
}
