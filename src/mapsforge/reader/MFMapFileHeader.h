#ifndef MFMAPFILEHEADER_H
#define MFMAPFILEHEADER_H

#include <QSharedPointer>
#include <QVector>

class MFMapFileInfo;
class MFMapFileInfoBuilder;
class MFReadBuffer;
class MFSubFileParameter;

/**
 * Reads the header of a map file and keeps the table that maps each zoom level
 * to the sub-file serving it.
 */
class MFMapFileHeader
{
public:
    /**
     * Reads the whole header from the start of the file, whose real size is
     * @p fileSize. Most field checks only warn; the result is false when the
     * file is not a map file, its header is cut short or malformed, its version
     * is not one this reader decodes, or it cannot be read whole: it is shorter
     * than its header states, or a sub-file starts or ends outside it. The
     * header summary is kept whenever the header could be loaded, also for a
     * refused file, so that the caller can tell what it got.
     */
    bool readHeader(MFReadBuffer &readBuffer, qint64 fileSize);

    /**
     * Reads the sub-file descriptions. A sub-file whose zoom levels, addresses or
     * block grid cannot be right is reported and left out of the zoom table, so that
     * no read ever uses it. False when a sub-file starts or ends outside the file
     * of @p fileSize bytes: the file is cut off or its header lies about it.
     */
    bool readSubFileParameters(MFReadBuffer &readBuffer, qint64 fileSize, MFMapFileInfoBuilder &builder);

    /** The header summary; null before readHeader() loaded a header. */
    QSharedPointer<MFMapFileInfo> getMapFileInfo() const { return mapFileInfo; }
    /** @p zoomLevel clamped to the zoom range of the usable sub-files. */
    int getQueryZoomLevel(int zoomLevel) const;
    /** The sub-file serving @p queryZoomLevel; null when none does. */
    QSharedPointer<MFSubFileParameter> getSubFileParameter(int queryZoomLevel) const;

private:
    QSharedPointer<MFMapFileInfo> mapFileInfo;
    QVector<QSharedPointer<MFSubFileParameter>> subFileParameters;
    int zoomLevelMaximum = 20;
    int zoomLevelMinimum = 0;
};

#endif // MFMAPFILEHEADER_H
