/*
 * Bundles the shared shape and paint with the offset exactly as passed; a null pointer stays null.
 */
#include "MFShapePaintContainer.h"

#include "MFPaint.h"
#include "MFShapeContainer.h"

MFShapePaintContainer::MFShapePaintContainer(const QSharedPointer<MFShapeContainer> &shapeContainer,
                                             const QSharedPointer<MFPaint> &paint, float dy)
    : dy(dy)
    , paint(paint)
    , shapeContainer(shapeContainer)
{
}
