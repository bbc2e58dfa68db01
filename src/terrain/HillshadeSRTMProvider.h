#pragma once

#include "SRTMAltitudeProvider.h"

#include <QByteArray>

/**
 * The height-file side of the hillshade tiles and the 3D view: the check
 * for the files an area needs (queuing their download when automatic
 * download is on) without computing or answering heights, and the height
 * lookup in a height file held in memory.
 */
class HillshadeSRTMProvider : public SRTMAltitudeProvider
{
    Q_OBJECT

public:
    explicit HillshadeSRTMProvider(const QString &folder, QObject *parent = nullptr);

    /// False for a box that is not valid; else checkForRequiredFiles() of its whole-degree points.
    bool checkForRequiredFiles(const QGeoRectangle &box);
    /// Whether the height file of every point is there; missing ones are queued (checkRequiredFiles()).
    bool checkForRequiredFiles(const QList<QGeoCoordinate> &points);

    /**
     * The sample of row @p y counted from the south and column @p x from the
     * west of a grid of @p size × @p size samples held in @p data; -32768
     * outside the data.
     */
    static qint16 srtmReadPixel(int y, int x, int size, const QByteArray &data);
    /**
     * The height at (@p latitude, @p longitude) interpolated in the height
     * file held in @p data, which must be the file of the coordinate's tile
     * name. A void sample takes the highest valid one of its four; four void
     * samples give -1000.
     */
    static float getHeightForCoordinate(double latitude, double longitude, const QByteArray &data);

protected:
    /// Computes nothing: the check only makes sure the files are there.
    void proccessCoordinates() override {}
};
