#ifndef MFMATRIX_H
#define MFMATRIX_H

/**
 * An affine transformation used to place symbol bitmaps.
 *
 * Each call composes onto the current transformation so that the operation
 * called last is the first one applied to a point. Angles are in radians.
 */
class MFMatrix
{
public:
    virtual ~MFMatrix() = default;

    /** Back to the identity. */
    virtual void reset() = 0;
    /** Rotation by @p theta radians about the origin. */
    virtual void rotate(float theta) = 0;
    /** Rotation by @p theta radians about (@p pivotX, @p pivotY). */
    virtual void rotate(float theta, float pivotX, float pivotY) = 0;
    virtual void scale(float scaleX, float scaleY) = 0;
    /** Scaling about (@p pivotX, @p pivotY). */
    virtual void scale(float scaleX, float scaleY, float pivotX, float pivotY) = 0;
    virtual void translate(float translateX, float translateY) = 0;
};

#endif // MFMATRIX_H
