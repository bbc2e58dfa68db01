/*
 * Collects lines and subpaths in a QPainterPath for the canvas to draw.
 */
#include "QMFPath.h"

#include <QtDebug>

void QMFPath::clear()
{
    // The fill rule is reset as well, so setFillRule() has to follow clear().
    path = QPainterPath();
}

void QMFPath::close()
{
    path.closeSubpath();
}

bool QMFPath::isEmpty() const
{
    // QPainterPath::isEmpty() would also be true after a lone moveTo(), which counts as content
    // here.
    return path.elementCount() == 0;
}

void QMFPath::lineTo(float x, float y)
{
    path.lineTo(qreal(x), qreal(y));
}

void QMFPath::moveTo(float x, float y)
{
    path.moveTo(qreal(x), qreal(y));
}

void QMFPath::setFillRule(MFFillRule::FillRule fillRule)
{
    switch (fillRule) {
    case MFFillRule::EVEN_ODD:
        path.setFillRule(Qt::OddEvenFill);
        return;
    case MFFillRule::NON_ZERO:
        path.setFillRule(Qt::WindingFill);
        return;
    }
    qWarning().nospace() << "setFillRule(): unkown fillRule " << int(fillRule);
}
