#ifndef MFMAPFILEINFOBUILDER_H
#define MFMAPFILEINFOBUILDER_H

#include "MFBoundingBox.h"
#include "MFTag.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

class MFMapFileInfo;
class MFOptionalFields;

/** Collects the header fields while the header is read, then builds the MFMapFileInfo. */
class MFMapFileInfoBuilder
{
public:
    /** A new summary of the collected fields. */
    QSharedPointer<MFMapFileInfo> build() const;

    MFBoundingBox boundingBox;
    qint64 fileSize = 0;
    int fileVersion = 0;
    qint64 mapDate = 0;
    int numberOfSubFiles = 0;
    QSharedPointer<MFOptionalFields> optionalFields;
    QVector<MFTag> poiTags;
    QString projectionName;
    int tilePixelSize = 0;
    QVector<MFTag> wayTags;
    int zoomLevelMin = 0;
    int zoomLevelMax = 0;
};

#endif // MFMAPFILEINFOBUILDER_H
