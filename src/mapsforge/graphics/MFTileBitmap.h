#ifndef MFTILEBITMAP_H
#define MFTILEBITMAP_H

#include "MFBitmap.h"

#include <QtGlobal>

/** The square bitmap one map tile is rendered into, with its age. */
class MFTileBitmap : public MFBitmap
{
public:
    /** Creation time in milliseconds since the Unix epoch. */
    virtual qint64 getTimestamp() const = 0;
    /** True once the expiration time has passed; never when the expiration is 0. */
    virtual bool isExpired() const = 0;
    /** Expiration time in milliseconds since the epoch; 0 means never. */
    virtual void setExpiration(qint64 expiration) = 0;
    virtual void setTimestamp(qint64 timestamp) = 0;
};

#endif // MFTILEBITMAP_H
