#ifndef MFLAZYBITMAP_H
#define MFLAZYBITMAP_H

#include "MFBitmap.h"

#include <QSharedPointer>

/**
 * The one bitmap of a drawing instruction, loaded when first needed. A load is
 * tried once: a load that gives no bitmap is remembered and never repeated.
 */
class MFLazyBitmap
{
public:
    /** The bitmap, made by @p load on the first call only; null when that load failed. */
    template<typename Load>
    const QSharedPointer<MFBitmap> &get(Load load)
    {
        if (!requested) {
            requested = true;
            bitmap = load();
        }
        return bitmap;
    }

    /** Whether a load has been tried. */
    bool isRequested() const { return requested; }

    /** Gives the bitmap's reference back, when one was loaded. */
    void release()
    {
        if (bitmap)
            bitmap->decrementRefCount();
    }

private:
    QSharedPointer<MFBitmap> bitmap;
    bool requested = false;
};

#endif // MFLAZYBITMAP_H
