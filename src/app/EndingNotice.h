#pragma once

#include <QPalette>
#include <QRasterWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

/**
 * The small window that shows while the end of the program waits for
 * another program to let go of the database: what is being stored, one line
 * each (names are the user's own text and show as plain text), that another
 * program holds the database, and how many seconds the end waits for it at
 * most: until the program has gone. It counts those seconds down.
 *
 * Once the end has stored what it could, it says what it could not
 * (showResult()): what is kept for the next start, what was not done
 * because the database refused it, and what was still running.
 *
 * It is a window of its own, not a part of the main window, which has gone
 * or closed by then. It takes no input and does not close before its owner
 * hides it: the end goes on however it is asked to close (a close button, a
 * termination signal), and the window says so for as long as it does.
 */
class EndingNotice : public QRasterWindow
{
    Q_OBJECT
    /// The text shown, as the window draws it.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    /// A hidden notice in the colours of @p palette (window and window text).
    explicit EndingNotice(const QPalette &palette);

    /**
     * Shows @p stored, what is being stored, and the seconds left until
     * @p deadline, counting down; centred on the screen.
     */
    void showWaiting(const QStringList &stored, std::chrono::steady_clock::time_point deadline);
    /**
     * Shows that the end could not store @p kept, which waits for the next
     * start, could not do @p notDone, which the database refused, and that
     * @p unfinished was still running; no countdown. @p whyNotKept, when
     * there is something not done, says why it was not kept for the next
     * start either.
     */
    void showResult(const QStringList &kept, const QStringList &notDone, const QStringList &unfinished,
                    const QString &whyNotKept = QString());

    QString text() const { return m_text; }

    /**
     * @p heading, then @p lines, one bullet each: how the end and the next
     * start list what they name. A line that ends in dots, the text of an
     * operation as the progress overlay shows it, is listed without them.
     */
    static QString listed(const QString &heading, const QStringList &lines);

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    /// Composes the text anew for the seconds left.
    void updateText();
    /// Shows m_text, the window sized for @p sizedFor, centred on the screen.
    void showText(const QString &sizedFor);

    QPalette m_palette;
    QStringList m_stored;
    std::chrono::steady_clock::time_point m_deadline;
    QString m_text;
    QTimer m_countdown;
};
