#include "ViewBox.h"

#include <QGeoCoordinate>

namespace {

/// Widths this close to none or to the full circle (degrees) are the whole circle, give or take rounding.
constexpr double sidesMeet = 1e-6;

} // namespace

QGeoRectangle ViewBox::ofVisibleRegion(const QGeoShape &visibleRegion)
{
    if (!visibleRegion.isValid())
        return QGeoRectangle();
    const QGeoRectangle box = visibleRegion.boundingGeoRectangle();
    if (!box.isValid())
        return QGeoRectangle();
    // A visible region is never a line: no width means its sides met.
    if (box.width() > sidesMeet && box.width() < 360.0 - sidesMeet)
        return box;
    return QGeoRectangle(QGeoCoordinate(box.topLeft().latitude(), -180.0),
                         QGeoCoordinate(box.bottomRight().latitude(), 180.0));
}
