#pragma once

#include <QPointer>
#include <QPointF>
#include <QVector>

class QQuickItem;

/// What a press at a point of a Qt Quick window reaches.
namespace PressTargets {

using Items = QVector<QPointer<QQuickItem>>;

/**
 * The items of the tree of @p root that take presses at @p scenePoint, in
 * the order in which Qt Quick offers a press to them: the topmost first,
 * children before their parent; at most @p limit of them (-1: all). Hidden
 * and disabled items take none, nor do the children of a clipping item
 * outside it; the tree of @p leftOut, when given, is passed over.
 */
Items under(QQuickItem *root, const QPointF &scenePoint, int limit = -1, const QQuickItem *leftOut = nullptr);

} // namespace PressTargets
