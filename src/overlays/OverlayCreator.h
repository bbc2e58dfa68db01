#pragma once

#include <QString>
#include <QUrl>

/**
 * Turns the waypoints of a track file (GPX or KML) into a new overlay
 * database: every waypoint becomes a marker with its name, description and
 * web address and the one icon the user picked.
 *
 * The work blocks; its caller runs it off the GUI thread, as a job whose
 * result the caller takes in (and the end of the program names while it runs).
 */
class OverlayCreator
{
public:
    /// A creator that writes new overlay databases into @p folder (a full path).
    explicit OverlayCreator(const QString &folder);

    /**
     * Reads @p trackFile by its suffix ("gpx", "kml", any case) and writes a
     * new "<40 hex digits>.overlaydb" named @p overlayName into the folder,
     * whole or not at all (WholeFile) and pending until its library row is
     * stored (PendingFiles), with the icon at @p iconUrl ("qrc:…" or a local
     * file). Returns the full path of the new database; empty on failure. A
     * file that does not read writes nothing; a database failure leaves
     * nothing behind. An icon that does not load gives an empty icon.
     */
    QString create(const QString &trackFile, const QUrl &iconUrl, const QString &overlayName) const;

private:
    QString m_folder;
};
