// The small conversions that QML pages call on the map handler.

#include "GlobalMapHandler.h"

#include "ValueConversions.h"
#include "ViewBox.h"

#include <GlobalSettings.h>
#include <MapUnitsHandler.h>
#include <PendingFiles.h>

#include <QFile>
#include <QLocale>

// The notation is fetched from the settings on each call, so no copy kept here can go stale.
QString GlobalMapHandler::getFilesizeStringFromBytes(qlonglong size) const
{
    return m_settings->interfaceNotation().fileSize(size);
}

QString GlobalMapHandler::convertLocalFileToUrlString(const QString &localFilename) const
{
    return ValueConversions::localFileToUrlString(localFilename);
}

// Returns false when QFile::remove fails, which includes a path that does not exist; the pending
// entry is then left untouched.
bool GlobalMapHandler::deleteFile(const QString &fullPath) const
{
    // Removal comes first: settling earlier would drop the pending entry of a file that is still
    // on disk.
    if (!QFile::remove(fullPath))
        return false;
    // A file that waited for a row (a sound note, a picture) waits no more.
    PendingFiles::settle(fullPath);
    return true;
}

QString GlobalMapHandler::getDateStringFromTime(qlonglong time, bool includeTime) const
{
    return ValueConversions::dateStringFromTime(time, includeTime, QLocale::system());
}

// Parses by the system locale, the same one getDateStringFromTime formats with, so the two must
// change together.
qlonglong GlobalMapHandler::getTimeFromDateString(const QString &dateString) const
{
    return ValueConversions::timeFromDateString(dateString, QLocale::system());
}

QString GlobalMapHandler::getDurationAsString(qlonglong duration) const
{
    return m_unitsHandler->getDurationAsString(duration);
}

QColor GlobalMapHandler::getColorFromInt(qlonglong color) const
{
    return ValueConversions::colorFromInt(color);
}

qlonglong GlobalMapHandler::getIntFromColor(const QColor &color) const
{
    return ValueConversions::intFromColor(color);
}

qlonglong GlobalMapHandler::getIntFromColorString(const QString &color) const
{
    return ValueConversions::intFromColorString(color);
}

// The visible region of a QML map is a general shape, not necessarily a rectangle, hence the
// conversion.
QGeoRectangle GlobalMapHandler::viewBox(const QGeoShape &visibleRegion) const
{
    return ViewBox::ofVisibleRegion(visibleRegion);
}
