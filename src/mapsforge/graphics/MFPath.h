#ifndef MFPATH_H
#define MFPATH_H

#include "MFGraphicEnums.h"

/** An outline of straight segments, built by the canvas rasterer for ways and areas. */
class MFPath
{
public:
    virtual ~MFPath() = default;

    /** Removes all points. */
    virtual void clear() = 0;
    /** Closes the current sub-path. */
    virtual void close() = 0;
    virtual bool isEmpty() const = 0;
    /** A straight segment from the current point to (@p x, @p y). */
    virtual void lineTo(float x, float y) = 0;
    /** Starts a new sub-path at (@p x, @p y). */
    virtual void moveTo(float x, float y) = 0;
    virtual void setFillRule(MFFillRule::FillRule fillRule) = 0;
};

#endif // MFPATH_H
