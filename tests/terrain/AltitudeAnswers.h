#pragma once

#include "BusyMachine.h"

#include <AbstractAltitudeDataProvider.h>

#include <QObject>
#include <QStringList>
#include <QTest>

/**
 * Records what an elevation provider reports, in order, on the test's
 * thread: the signals may come from pool threads, so they arrive queued.
 */
class AltitudeAnswers : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        QVector<float> heights;
        QList<QGeoCoordinate> coordinates;
        QString error;
    };

    explicit AltitudeAnswers(AbstractAltitudeDataProvider *provider)
    {
        connect(provider, &AbstractAltitudeDataProvider::altitudeReady, this,
                [this](const QVector<float> &heights, const QList<QGeoCoordinate> &coordinates, const QString &error) {
                    answers.append({heights, coordinates, error});
                    events.append(QStringLiteral("answer"));
                },
                Qt::QueuedConnection);
        connect(provider, &AbstractAltitudeDataProvider::progressMessage, this,
                [this](const QString &message) { events.append(message); }, Qt::QueuedConnection);
        connect(provider, &AbstractAltitudeDataProvider::processingCanceled, this,
                [this]() { events.append(QStringLiteral("canceled")); }, Qt::QueuedConnection);
    }

    /// Waits until an answer or a cancel has arrived (and a little more, for strays); false on timeout.
    bool waitForEnd(int timeoutMs = BusyMachine::TimeoutMs)
    {
        if (!QTest::qWaitFor([this] { return !answers.isEmpty() || events.contains(QStringLiteral("canceled")); },
                             timeoutMs))
            return false;
        // Time for strays, which must not come.
        QTest::qWait(100);
        return true;
    }

    int cancels() const { return int(events.count(QStringLiteral("canceled"))); }
    void clear()
    {
        answers.clear();
        events.clear();
    }

    QList<Answer> answers;
    /// Progress texts, "answer" and "canceled" in the order they came.
    QStringList events;
};
