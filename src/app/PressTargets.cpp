#include "PressTargets.h"

#include <QQuickItem>

#include <algorithm>

namespace PressTargets {

namespace {

struct Walk
{
    QPointF scenePoint;
    int limit;
    const QQuickItem *leftOut;
    Items found;

    bool full() const { return limit >= 0 && found.size() >= limit; }

    void collect(QQuickItem *item)
    {
        // Most items neither clip nor take presses: they need no place of the point of their own.
        const bool takesPresses = item->acceptedMouseButtons() != Qt::NoButton;
        const QPointF local = takesPresses || item->clip() ? item->mapFromScene(scenePoint) : QPointF();
        if (item->clip() && !item->contains(local))
            return;
        QList<QQuickItem *> children = item->childItems();
        // Siblings are stacked by z, those of one z in their order; most share one.
        const auto below = [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); };
        if (!std::is_sorted(children.cbegin(), children.cend(), below))
            std::stable_sort(children.begin(), children.end(), below);
        for (auto child = children.crbegin(); child != children.crend() && !full(); ++child) {
            if ((*child)->isVisible() && (*child)->isEnabled() && *child != leftOut)
                collect(*child);
        }
        // A mouse area has an "enabled" of its own: switched off, it stays an
        // enabled item that lets every press through.
        if (!full() && takesPresses && item->contains(local) && item->property("enabled").toBool())
            found.append(item);
    }
};

} // namespace

Items under(QQuickItem *root, const QPointF &scenePoint, int limit, const QQuickItem *leftOut)
{
    Walk walk{scenePoint, limit, leftOut, {}};
    if (root && limit != 0)
        walk.collect(root);
    return walk.found;
}

} // namespace PressTargets
