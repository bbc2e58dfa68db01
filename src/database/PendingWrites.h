#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

#include <chrono>
#include <functional>

/**
 * The writes that a stream or a timer makes on the window's thread (the
 * points of a recording, the rows of the download queue, the map view): the
 * window never waits for them.
 *
 * Each write is made at once without waiting for the database
 * (DatabaseManager::WithoutWaiting). One that the database refuses because
 * it is busy (another program holds it, or another thread of ours uses it)
 * is kept under its record and made again every RetryInterval until it goes
 * through, so that what it stores reaches the file once the lock has ended,
 * even when nothing new comes. A later write for the same record takes the
 * place of the kept one: a write stores its record as the record is when it
 * runs. A write that fails for another reason is not kept; the record's next
 * write is its next chance. A kept write whose record is destroyed is
 * dropped. The retry's timer lies below the object, which may lie below an
 * owner (its parent).
 */
class PendingWrites : public QObject
{
    Q_OBJECT

public:
    /// How long a refused write waits for its next attempt.
    static constexpr std::chrono::milliseconds RetryInterval{500};

    explicit PendingWrites(QObject *parent = nullptr);

    /**
     * Makes @p write, which stores @p record and returns whether it did,
     * without waiting; when the database is busy it is kept (see the class),
     * with one warning naming @p what. Returns whether it was stored now.
     */
    bool write(QObject *record, const QString &what, const std::function<bool()> &write);
    /**
     * Keeps @p write, which stores @p record and which the database has just
     * refused while busy, for the next attempt, as write() keeps a refused
     * one; without an attempt now.
     */
    void keep(QObject *record, const QString &what, const std::function<bool()> &write);
    /// Drops the kept write of @p record, if there is one: the record goes another way.
    void forget(const QObject *record);
    /// Whether a write of @p record waits for its next attempt.
    bool isPending(const QObject *record) const;

private:
    struct Pending
    {
        QPointer<QObject> record;
        QString what;
        std::function<bool()> write;
    };

    /// Makes @p write without waiting: true when it is done, stored or failed for good.
    static bool attempt(const std::function<bool()> &write, bool *stored);
    /// Makes every kept write again.
    void retry();
    int indexOf(const QObject *record) const;

    /// The kept writes in the order they were first refused.
    QVector<Pending> m_pending;
    QTimer m_retry;
};
