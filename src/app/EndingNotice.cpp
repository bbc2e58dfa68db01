#include "EndingNotice.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

constexpr int margin = 20;
/// The widest the text runs before it wraps.
constexpr int textWidth = 440;

} // namespace

QString EndingNotice::listed(const QString &heading, const QStringList &lines)
{
    QString text = heading;
    for (QString line : lines) {
        // Work under way is named by the text of its operation, without the dots that say it goes on.
        while (line.endsWith(QLatin1Char('.')) || line.endsWith(QChar(0x2026)))
            line.chop(1);
        text += QStringLiteral("\n\u2022 ") + line;
    }
    return text;
}

EndingNotice::EndingNotice(const QPalette &palette)
    : m_palette(palette)
{
    setObjectName(QStringLiteral("endingNotice"));
    setTitle(QStringLiteral("Ombrelin"));
    setFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, [this] {
        updateText();
        update();
    });
}

void EndingNotice::showWaiting(const QStringList &stored, std::chrono::steady_clock::time_point deadline)
{
    m_stored = stored;
    m_deadline = deadline;
    updateText();
    // Sized for the most seconds it will count, so that it keeps its size while it counts down.
    showText(m_text);
    m_countdown.start();
}

void EndingNotice::showResult(const QStringList &kept, const QStringList &notDone, const QStringList &unfinished,
                              const QString &whyNotKept)
{
    m_countdown.stop();
    QStringList parts;
    if (!kept.isEmpty())
        parts << listed(tr("Another program held the database to the end. Kept beside the database and stored at "
                           "the next start:"),
                        kept);
    if (!notDone.isEmpty()) {
        parts << listed(tr("Not done, the database refused it:"), notDone);
        // The first work that could not be kept may be the end's: the user learns here why it is lost.
        if (!whyNotKept.isEmpty())
            parts.last() += QLatin1Char('\n') + tr("It could not be kept for the next start: %1").arg(whyNotKept);
    }
    if (!unfinished.isEmpty())
        parts << listed(tr("Not done, it was still running when Ombrelin ended:"), unfinished);
    const QString text = parts.join(QStringLiteral("\n\n"));
    if (text != m_text) {
        m_text = text;
        Q_EMIT textChanged(m_text);
    }
    showText(m_text);
}

void EndingNotice::showText(const QString &sizedFor)
{
    const QRect bounds =
        QFontMetrics(QGuiApplication::font()).boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, sizedFor);
    resize(bounds.width() + 2 * margin, bounds.height() + 2 * margin);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setPosition(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    show();
    update();
}

bool EndingNotice::event(QEvent *event)
{
    // The end goes on however the window is asked to close; so does the notice.
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Hide)
        m_countdown.stop();
    return QRasterWindow::event(event);
}

void EndingNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(), size()), m_palette.color(QPalette::Window));
    painter.setPen(m_palette.color(QPalette::WindowText));
    painter.drawText(QRect(margin, margin, width() - 2 * margin, height() - 2 * margin), Qt::TextWordWrap, m_text);
}

void EndingNotice::updateText()
{
    const auto left = std::chrono::duration<double>(m_deadline - std::chrono::steady_clock::now()).count();
    const int seconds = std::max(0, int(std::ceil(left)));
    QString text = listed(tr("Ombrelin is storing:"), m_stored);
    text += QStringLiteral("\n\n")
        + tr("Another program holds the database. Ombrelin waits for it, at most %Ln more second(s).", "", seconds);
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}
