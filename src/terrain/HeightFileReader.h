#pragma once

#include <QByteArray>
#include <QString>

/// Reads whole SRTM height files for the hillshade tiles and the 3D view.
class HeightFileReader
{
public:
    /**
     * The whole file @p name ".hgt" in @p folder. A file of the wrong size is
     * removed first ("Error removing corrupt file" when that fails, and the
     * file is then read all the same); a file that is missing or cannot be
     * opened gives empty bytes and the warning "Error opening".
     */
    static QByteArray read(const QString &folder, const QString &name);
};
