#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

/**
 * Turns the waypoints of a track file (GPX or KML) into a new overlay
 * database: every waypoint becomes a marker with its name, description and
 * web address and the one icon the user picked.
 *
 * The work runs on the global thread pool and ends with exactly one
 * overlayCreated(). The creator lives on the GUI thread; its owner deletes it
 * only after that signal.
 */
class OverlayCreator : public QObject
{
    Q_OBJECT

public:
    /// A creator that writes new overlay databases into @p folder (a full path).
    explicit OverlayCreator(const QString &folder, QObject *parent = nullptr);

    /**
     * Starts createOverlayInternal() with @p trackFile, @p iconUrl ("qrc:…"
     * or a local file) and @p overlayName on the global thread pool.
     */
    void createOverlay(const QString &trackFile, const QUrl &iconUrl, const QString &overlayName);
    /**
     * The work: reads the track file by its suffix ("gpx", "kml", any case),
     * writes a new "<40 hex digits>.overlaydb" into the folder, whole or not
     * at all (WholeFile) and pending until its library row is stored
     * (PendingFiles), and emits overlayCreated(). A file that does not
     * read writes nothing; a database failure leaves nothing behind. An icon
     * that does not load gives an empty icon.
     */
    void createOverlayInternal(const QString &trackFile, const QUrl &iconUrl, const QString &overlayName);

Q_SIGNALS:
    /// The full path of the new database and false; on failure an empty path and true.
    void overlayCreated(const QString &overlayPath, bool error);

private:
    QString m_folder;
};
