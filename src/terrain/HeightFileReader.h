#pragma once

#include <QByteArray>
#include <QGeoCoordinate>
#include <QList>
#include <QString>

/// Finds and reads whole SRTM height files for the hillshade tiles and the 3D view.
class HeightFileReader
{
public:
    /**
     * One point inside each height file that samples from @p south to
     * @p north and from @p west to @p east (inclusive) read, south to north,
     * west to east. Whole-degree points truncated toward zero would name the
     * wrong files for samples between 0° and -1°. The range is clamped to
     * the tiles there are (see SRTMTile::southEdge()); a bound that is no
     * number gives no point.
     */
    static QList<QGeoCoordinate> pointsPerFile(double south, double north, double west, double east);

    /**
     * The whole file @p name ".hgt" in @p folder. A file of the wrong size is
     * removed first ("Error removing corrupt file" when that fails, and the
     * file is then read all the same); a file that is missing or cannot be
     * opened gives empty bytes and the warning "Error opening".
     */
    static QByteArray read(const QString &folder, const QString &name);

    /// Where the height file @p name lies in @p folder.
    static QString path(const QString &folder, const QString &name);
};
