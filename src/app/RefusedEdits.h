#pragma once

#include <NamedWork.h>
#include <PendingWrites.h>

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class LastWrites;

/**
 * The changes of stored tracks and waypoints (the fields their editors
 * change) that the database refused while another program held it. They
 * stay in the item as the user made them: each is kept for the next start
 * (UnstoredWork::keepChanges()), made again until the database takes it
 * (PendingWrites), and made once more at the end as one of its last writes,
 * whose notice names what even that could not store (LastWrites). So a
 * change the user saved is never dropped without a word.
 */
class RefusedEdits : public QObject
{
    Q_OBJECT

public:
    /// How a store of changes went.
    enum class Outcome {
        Stored,
        /// The database is held by another program: kept for the next start, stored as soon as it is free.
        Kept,
        /// As Kept, but held in memory only: the file of unstored work could not keep it.
        HeldInMemory,
        /// Refused for another reason: nothing waits.
        Refused,
    };

    explicit RefusedEdits(QObject *parent = nullptr);

    /**
     * Stores the changes of @p item, named @p what, with @p write, which
     * returns whether the database took them. Refused while another program
     * holds the database, @p keep keeps them for the next start and returns
     * whether it could, and they wait (see the class); a later store of the
     * same item takes the place of the one that waits.
     */
    Outcome store(QObject *item, const NamedWork &what, const std::function<bool()> &write,
                  const std::function<bool()> &keep);
    /// What waits for the database.
    QVector<NamedWork> waiting() const;
    /// Whether changes of @p item wait for the database.
    bool isWaiting(const QObject *item) const { return m_pending.isPending(item); }
    /**
     * At the end: each change that waits as a last write of @p lastWrites,
     * which names those that the database still refuses, kept or not done.
     */
    void storeAtEnd(LastWrites &lastWrites);

private:
    struct Waiting
    {
        QPointer<QObject> item;
        NamedWork what;
        std::function<bool()> write;
        bool kept = false;
    };

    PendingWrites m_pending;
    /// The changes refused so far, those the retries stored among them.
    QVector<Waiting> m_waiting;
};
