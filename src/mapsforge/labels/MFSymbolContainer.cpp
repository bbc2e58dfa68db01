/*
 * Places a bitmap at an anchor point and draws it, rotated if asked, on any tile it reaches. The
 * constructor derives the relative boundary from the bitmap size, and that boundary then serves
 * the clash tests, the drawing position and the centre of rotation.
 */
#include "MFSymbolContainer.h"

#include "MFBitmap.h"
#include "MFCanvas.h"
#include "MFMatrix.h"
#include "MFUtils.h"

#include <cmath>

MFSymbolContainer::MFSymbolContainer(const MFPoint &xy, MFDisplay::Display display, int priority,
                                     const QSharedPointer<MFBitmap> &symbol, float theta, bool alignCenter)
    : MFMapElementContainer(xy, display, priority)
    , alignCenter(alignCenter)
    , symbol(symbol)
    , theta(theta)
{
    const double width = symbol ? symbol->getWidth() : 0;
    const double height = symbol ? symbol->getHeight() : 0;
    // A 32 by 20 bitmap gives (-16, -10, 16, 10) when centred, else (0, 0, 32, 20). Rotation is
    // not taken into account, so clash tests use the upright box.
    if (alignCenter)
        boundary = MFRectangle(-width / 2, -height / 2, width / 2, height / 2);
    else
        boundary = MFRectangle(0, 0, width, height);
    if (symbol)
        symbol->incrementRefCount();
}

void MFSymbolContainer::draw(const QSharedPointer<MFCanvas> &canvas, const MFPoint &origin,
                             const QSharedPointer<MFMatrix> &matrix, MFFilter::Filter filter)
{
    if (!symbol)
        return;
    // The caller's matrix may still hold another label's transform, which would otherwise add to
    // this one.
    matrix->reset();
    // Whole pixels rounded down, so that a symbol across a tile border lines up on both tiles.
    matrix->translate(float(std::floor(xy.x - origin.x + boundary.left)),
                      float(std::floor(xy.y - origin.y + boundary.top)));
    // The negated corner is half the bitmap's size, for 32 by 20 the point (16, 10), so a centred
    // symbol turns about its middle and stays on its anchor.
    if (theta != 0 && alignCenter)
        matrix->rotate(theta, float(-boundary.left), float(-boundary.top));
    else
        matrix->rotate(theta);
    canvas->drawBitmap(symbol, matrix, filter);
}

bool MFSymbolContainer::equals(const MFMapElementContainer *other) const
{
    if (!MFMapElementContainer::equals(other))
        return false;
    const auto *symbolContainer = dynamic_cast<const MFSymbolContainer *>(other);
    // Compares pointers, not pixels, and ignores the angle: the same bitmap at the same anchor and
    // priority is equal even if turned differently.
    return symbolContainer && symbolContainer->symbol == symbol;
}

int MFSymbolContainer::hashCode() const
{
    return MFUtils::hashStep(MFMapElementContainer::hashCode(), symbol ? symbol->hashCode() : 0);
}
