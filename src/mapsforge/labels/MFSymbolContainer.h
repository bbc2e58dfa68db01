#ifndef MFSYMBOLCONTAINER_H
#define MFSYMBOLCONTAINER_H

#include "MFMapElementContainer.h"

class MFBitmap;

/** A symbol bitmap at a point, optionally rotated. */
class MFSymbolContainer : public MFMapElementContainer
{
public:
    /**
     * The symbol centred on @p xy with @p alignCenter, otherwise with its
     * upper-left corner there; @p theta is the rotation in radians. A null
     * @p symbol gives a label of zero size that draws nothing.
     */
    MFSymbolContainer(const MFPoint &xy, MFDisplay::Display display, int priority,
                      const QSharedPointer<MFBitmap> &symbol, float theta, bool alignCenter);

    /** Draws the symbol through @p matrix, which is reset first. */
    void draw(const QSharedPointer<MFCanvas> &canvas, const MFPoint &origin, const QSharedPointer<MFMatrix> &matrix,
              MFFilter::Filter filter) override;
    /** The base equality and the very same bitmap object. */
    bool equals(const MFMapElementContainer *other) const override;
    int hashCode() const override;

    const QSharedPointer<MFBitmap> &getSymbol() const { return symbol; }
    float getTheta() const { return theta; }

private:
    bool alignCenter;
    QSharedPointer<MFBitmap> symbol;
    float theta;
};

#endif // MFSYMBOLCONTAINER_H
