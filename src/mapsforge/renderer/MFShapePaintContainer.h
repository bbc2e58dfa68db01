#ifndef MFSHAPEPAINTCONTAINER_H
#define MFSHAPEPAINTCONTAINER_H

#include <QSharedPointer>

class MFPaint;
class MFShapeContainer;

/** One drawing order of a tile: a shape, the paint to draw it with and the stroke offset. */
class MFShapePaintContainer
{
public:
    MFShapePaintContainer(const QSharedPointer<MFShapeContainer> &shapeContainer,
                          const QSharedPointer<MFPaint> &paint, float dy);

    /** Perpendicular offset of a stroke in pixels; 0 for fills and circles. */
    float dy;
    QSharedPointer<MFPaint> paint;
    QSharedPointer<MFShapeContainer> shapeContainer;
};

#endif // MFSHAPEPAINTCONTAINER_H
