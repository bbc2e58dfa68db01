/*
 * Gathers map transformations in one QTransform. QTransform puts each new operation in front of
 * the earlier ones, so the last call made is the first applied to a point.
 */
#include "QMFMatrix.h"

void QMFMatrix::reset()
{
    transform.reset();
}

void QMFMatrix::rotate(float theta)
{
    transform.rotateRadians(qreal(theta));
}

void QMFMatrix::rotate(float theta, float pivotX, float pivotY)
{
    transform.translate(qreal(pivotX), qreal(pivotY));
    transform.rotateRadians(qreal(theta));
    transform.translate(-qreal(pivotX), -qreal(pivotY));
}

void QMFMatrix::scale(float scaleX, float scaleY)
{
    transform.scale(qreal(scaleX), qreal(scaleY));
}

void QMFMatrix::scale(float scaleX, float scaleY, float pivotX, float pivotY)
{
    // For a point these run from the bottom up: with pivot 10 and scale 2, x = 12 becomes 2, then
    // 4, then 14.
    transform.translate(qreal(pivotX), qreal(pivotY));
    transform.scale(qreal(scaleX), qreal(scaleY));
    transform.translate(-qreal(pivotX), -qreal(pivotY));
}

void QMFMatrix::translate(float translateX, float translateY)
{
    transform.translate(qreal(translateX), qreal(translateY));
}
