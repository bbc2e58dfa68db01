/*
 * Holds a circle's position and radius and reports its shape type.
 */
#include "MFCircleContainer.h"

MFCircleContainer::MFCircleContainer(const MFPoint &point, float radius)
    : point(point)
    , radius(radius)
{
}

MFShapeType::ShapeType MFCircleContainer::getShapeType() const
{
    return MFShapeType::CIRCLE;
}
