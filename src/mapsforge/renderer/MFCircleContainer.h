#ifndef MFCIRCLECONTAINER_H
#define MFCIRCLECONTAINER_H

#include "MFPoint.h"
#include "MFShapeContainer.h"

/** A circle to be drawn on a tile, its centre in pixels relative to the tile's origin. */
class MFCircleContainer : public MFShapeContainer
{
public:
    MFCircleContainer(const MFPoint &point, float radius);

    MFShapeType::ShapeType getShapeType() const override;

    MFPoint point;
    float radius;
};

#endif // MFCIRCLECONTAINER_H
