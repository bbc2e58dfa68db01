#ifndef QMFMATRIX_H
#define QMFMATRIX_H

#include "MFMatrix.h"

#include <QTransform>

/** The Qt matrix, over a QTransform; identity when created. */
class QMFMatrix : public MFMatrix
{
public:
    QMFMatrix() = default;

    void reset() override;
    void rotate(float theta) override;
    void rotate(float theta, float pivotX, float pivotY) override;
    void scale(float scaleX, float scaleY) override;
    void scale(float scaleX, float scaleY, float pivotX, float pivotY) override;
    void translate(float translateX, float translateY) override;

    /** The transformation the canvas draws bitmaps with. */
    const QTransform &getRawMatrix() const { return transform; }

private:
    QTransform transform;
};

#endif // QMFMATRIX_H
