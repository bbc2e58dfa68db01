#ifndef MFSUBFILEPARAMETERBUILDER_H
#define MFSUBFILEPARAMETERBUILDER_H

#include "MFBoundingBox.h"

#include <QSharedPointer>

class MFSubFileParameter;

/** Collects the fields of one sub-file while the header is read. */
class MFSubFileParameterBuilder
{
public:
    /** A new sub-file description with the block grid derived from the fields. */
    QSharedPointer<MFSubFileParameter> build() const;

    int baseZoomLevel = 0;
    /** The map's bounding box. */
    MFBoundingBox boundingBox;
    qint64 indexStartAddress = 0;
    qint64 startAddress = 0;
    qint64 subFileSize = 0;
    int zoomLevelMax = 0;
    int zoomLevelMin = 0;
};

#endif // MFSUBFILEPARAMETERBUILDER_H
