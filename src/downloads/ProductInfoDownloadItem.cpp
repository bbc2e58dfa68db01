/*
 * Orders catalogue items and updates their visibility and queue entry, where both setters signal
 * and return true only on a change.
 */
#include "ProductInfoDownloadItem.h"

ProductInfoDownloadItem::ProductInfoDownloadItem(QObject *parent)
    : QObject(parent)
    , m_sectionPriority(UnrankedSection)
{
}

bool ProductInfoDownloadItem::compare_group_name_asc(const ProductInfoDownloadItem *a,
                                                     const ProductInfoDownloadItem *b)
{
    // Priority 2 "Zoo" precedes priority 10000 "Alps"; names decide only between equal priorities.
    if (a->sectionPriority() != b->sectionPriority())
        return a->sectionPriority() < b->sectionPriority();
    return QString::localeAwareCompare(a->name(), b->name()) < 0;
}

bool ProductInfoDownloadItem::set_visible(bool visible)
{
    if (m_visible == visible)
        return false;
    m_visible = visible;
    Q_EMIT visibleChanged(m_visible);
    return true;
}

bool ProductInfoDownloadItem::update_ptrDownloadItem(BackgroundDownloadItem *item)
{
    // After the entry's deletion the weak pointer is already null, so passing null here emits no
    // second signal.
    if (m_ptrDownloadItem == item)
        return false;
    // Otherwise the former entry's deletion would announce null while a newer entry is held.
    disconnect(m_entryDestroyed);
    m_ptrDownloadItem = item;
    if (item) {
        // The queue deletes entries it no longer needs: the page must then see none.
        m_entryDestroyed = connect(item, &QObject::destroyed, this,
                                   [this] { Q_EMIT ptrDownloadItemChanged(nullptr); });
    }
    Q_EMIT ptrDownloadItemChanged(item);
    return true;
}
