/*
 * Two records follow a refused edit: m_pending makes the retries and decides whether it still
 * waits, while m_waiting holds its name, write and kept flag. A row in m_waiting can outlive its
 * edit, so waiting() and storeAtEnd() check the item and isPending() first.
 */
#include "RefusedEdits.h"

#include "LastWrites.h"

#include <DatabaseManager.h>

#include <algorithm>
#include <utility>

RefusedEdits::RefusedEdits(QObject *parent)
    : QObject(parent)
    , m_pending(this)
{
}

RefusedEdits::Outcome RefusedEdits::store(QObject *item, const NamedWork &what, const std::function<bool()> &write,
                                          const std::function<bool()> &keep)
{
    // Taken before the write: a count that goes from 2 to 3 marks this refusal as a busy one.
    const int busyBefore = DatabaseManager::busyRefusalsOfThisThread();
    if (write()) {
        m_pending.forget(item);
        return Outcome::Stored;
    }
    // A failure of another kind would fail again: the user learns that nothing was stored.
    if (DatabaseManager::busyRefusalsOfThisThread() == busyBefore)
        return Outcome::Refused;
    const bool kept = keep();
    m_pending.keep(item, what.text(), write);
    // Rows of deleted items go too, leaving at most one row per living item.
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [item](const Waiting &waiting) { return !waiting.item || waiting.item == item; }),
                    m_waiting.end());
    m_waiting.append({item, what, write, kept});
    return kept ? Outcome::Kept : Outcome::HeldInMemory;
}

QVector<NamedWork> RefusedEdits::waiting() const
{
    QVector<NamedWork> waiting;
    for (const Waiting &edit : m_waiting) {
        if (edit.item && m_pending.isPending(edit.item))
            waiting << edit.what;
    }
    return waiting;
}

void RefusedEdits::storeAtEnd(LastWrites &lastWrites)
{
    const QVector<Waiting> edits = std::exchange(m_waiting, {});
    for (const Waiting &edit : edits) {
        if (!edit.item || !m_pending.isPending(edit.item))
            continue;
        // Must follow the isPending() check, which reads the entry dropped here.
        m_pending.forget(edit.item);
        if (!lastWrites.write(edit.write))
            lastWrites.notStored(edit.what, edit.kept);
    }
}
