/*
 * Gathers the POIs and ways of blocks or of other results into one result, sharing the elements
 * rather than cloning them. Deduplication looks up each candidate by hash and confirms it with
 * equals().
 */
#include "MFMapReadResult.h"

#include "MFPoiWayBundle.h"

#include <QMultiHash>

namespace {
/** Appends each element of @p from to @p into unless an equal element is there already. */
template<typename T>
void appendMissing(QList<QSharedPointer<T>> &into, const QList<QSharedPointer<T>> &from)
{
    // The raw pointers stay valid because the list holds a shared pointer to each element entered
    // here.
    QMultiHash<uint, const T *> present;
    present.reserve(into.size() + from.size());
    for (const QSharedPointer<T> &element : qAsConst(into))
        present.insert(qHash(*element), element.data());

    for (const QSharedPointer<T> &element : from) {
        const uint hash = qHash(*element);
        bool found = false;
        // Unequal elements can share a hash, so equals() has the last word.
        for (auto it = present.constFind(hash); it != present.cend() && it.key() == hash && !found; ++it)
            found = it.value()->equals(*element);
        if (!found) {
            into.append(element);
            present.insert(hash, element.data());
        }
    }
}
}

void MFMapReadResult::add(const QSharedPointer<MFPoiWayBundle> &bundle)
{
    pois.append(bundle->pois);
    ways.append(bundle->ways);
}

void MFMapReadResult::add(const QSharedPointer<MFMapReadResult> &other, bool deduplicate)
{
    if (deduplicate) {
        appendMissing(pois, other->pois);
        appendMissing(ways, other->ways);
    } else {
        pois.append(other->pois);
        ways.append(other->ways);
    }
}

void MFMapReadResult::merge(const QSharedPointer<MFMapReadResult> &other, bool deduplicate)
{
    // The first merge takes the flag over as it is: isWater starts false, so a plain AND could
    // never become true.
    isWater = mergedResults == 0 ? other->isWater : isWater && other->isWater;
    ++mergedResults;
    add(other, deduplicate);
}
