#ifndef QMFPATH_H
#define QMFPATH_H

#include "MFPath.h"

#include <QPainterPath>

/** The Qt path, over a QPainterPath; a new or cleared path fills by the even-odd rule. */
class QMFPath : public MFPath
{
public:
    QMFPath() = default;

    void clear() override;
    void close() override;
    /** True when the path has no elements at all. */
    bool isEmpty() const override;
    void lineTo(float x, float y) override;
    void moveTo(float x, float y) override;
    void setFillRule(MFFillRule::FillRule fillRule) override;

    /** The path the canvas draws. */
    const QPainterPath *getPtrRawPath() const { return &path; }

private:
    QPainterPath path;
};

#endif // QMFPATH_H
