#ifndef MFSHAPECONTAINER_H
#define MFSHAPECONTAINER_H

/** Scope of the kinds of shape that a drawing order holds. */
class MFShapeType
{
public:
    MFShapeType() = default;

    enum ShapeType : int { CIRCLE = 0, POLYLINE = 1 };
};

/** A shape to be drawn on a tile: a circle or a polyline. */
class MFShapeContainer
{
public:
    virtual ~MFShapeContainer() = default;

    virtual MFShapeType::ShapeType getShapeType() const = 0;
};

#endif // MFSHAPECONTAINER_H
