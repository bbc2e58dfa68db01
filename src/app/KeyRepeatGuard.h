#pragma once

#include <QObject>

class QKeyEvent;
class QQuickWindow;

/**
 * Keeps the repetitions of a held key from passing for new presses.
 *
 * X sends a key held down as a release and a press of the same moment, one
 * pair each repeat interval, and Qt marks them as repetitions only when it
 * finds the press already waiting behind the release. On a busy machine the
 * program often reads the release before the press has arrived, and each
 * repetition comes as a new press: Return held over a message answers every
 * message waiting behind it, unseen, and Escape held over the last one
 * closes the page beneath too.
 *
 * Installed for a window, the guard takes a press of the key released last
 * that comes within ImmediateMs of that release, on the clock of the events
 * themselves, for the repetition it is: no finger lifts and comes down again
 * so fast. In its place the window gets the same press marked as a
 * repetition, as a quiet machine delivers it, so that whatever takes a
 * press once (a message's answer, the Back key) lets it pass, and what takes
 * repetitions (a text field, a list's arrow keys) still does. It watches the
 * window's keys from the application, ahead of the application's own event
 * filters: the Back key is taken there, before the window sees it.
 */
class KeyRepeatGuard : public QObject
{
    Q_OBJECT

public:
    /// The longest time between a key's release and its next press that is one moment, in milliseconds.
    static constexpr unsigned long ImmediateMs = 5;

    /// Guards @p window, by which it is owned. Construct it after the application's other event filters.
    explicit KeyRepeatGuard(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Whether @p press is a repetition of the key released last that came as a new press.
    bool isUnmarkedRepetition(const QKeyEvent *press) const;

    QQuickWindow *const m_window;
    // The key released last in the window, and when.
    int m_releasedKey = 0;
    unsigned long m_releasedAt = 0;
};
