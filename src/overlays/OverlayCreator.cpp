/*
 * Builds an overlay database from the waypoints of a track file, one step feeding the next. The
 * track is read first, so that an unreadable one ends the work before any file exists, and the
 * icon is turned into PNG bytes. A hidden-until-whole file is then filled through SQLite and gets
 * its final name only after the database object is gone. Failures of the track, the file or the
 * database end in an empty path, while a failed icon only leaves the image empty.
 */
#include "OverlayCreator.h"

#include <AbstractTrackReader.h>
#include <GlobalUtils.h>
#include <GpsTrack.h>
#include <MFRegularFile.h>
#include <TrackWaypoint.h>
#include <WholeFile.h>
#include <sqlite/SqliteDatabase.h>
#include <sqlite/SqliteException.h>
#include <sqlite/SqliteStatement.h>
#include <sqlite/StoredText.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtDebug>

#include <memory>

using sqlite::quoteQuotes;

namespace {

// The overlay database format, as its reader expects it.
const char *const schema[] = {
    "CREATE TABLE overlays (overlay_id INTEGER PRIMARY KEY AUTOINCREMENT, overlay_max_lat NUMERIC, "
    "overlay_min_lon NUMERIC, overlay_min_lat NUMERIC, overlay_max_lon NUMERIC, overlay_name TEXT, "
    "overlay_description TEXT, overlay_url TEXT, image_name TEXT, overlay_color_stroke TEXT, "
    "overlay_color_fill TEXT, overlay_type INTEGER, overlay_shape TEXT, overlay_min_zoom INTEGER, "
    "overlay_max_zoom INTEGER)",
    "CREATE TABLE info (info_key TEXT, info_value TEXT)",
    "CREATE TABLE images (image_name TEXT, image_format TEXT, image_data BLOB)",
    "CREATE INDEX index_overlaylocation ON overlays(overlay_min_zoom,overlay_max_zoom,overlay_max_lat,"
    "overlay_min_lon,overlay_min_lat,overlay_max_lon)",
    "CREATE INDEX index_images ON images(image_name)",
    "CREATE UNIQUE INDEX index_info ON info(info_key)",
};

/// The track of @p trackFile read by the reader of its suffix; null when it does not read.
std::unique_ptr<GpsTrack> readTrack(const QString &trackFile)
{
    // Only the text after the last dot counts, in lower case: "Tour.GPX" asks for the reader of
    // "gpx".
    const std::unique_ptr<AbstractTrackReader> reader(
        AbstractTrackReader::getReaderForFormat(QFileInfo(trackFile).suffix().toLower(), false, false));
    QFile file(trackFile);
    // The reader is tested first, so a file of an unknown suffix is not even opened.
    if (!reader || !MFRegularFile::open(file))
        return nullptr;
    // Takes ownership of the track the reader returns; a null result stays null and create()
    // treats it like a file that did not open.
    return std::unique_ptr<GpsTrack>(reader->loadTrack(&file, false));
}

/// The icon at @p iconUrl as PNG bytes; empty, after a warning, when it does not encode.
QByteArray iconAsPng(const QUrl &iconUrl)
{
    const QString address = iconUrl.toString();
    // Qt opens resources by a colon path, not by a URL: "qrc:/icons/a.png" loses its first four
    // characters and becomes ":/icons/a.png". A URL that is neither qrc nor a local file gives an
    // empty path and so ends as an empty icon.
    const QString path = address.startsWith(QLatin1String("qrc:"))
        ? QLatin1Char(':') + address.mid(4)
        : iconUrl.toLocalFile();
    // A FIFO or a device named as an icon would be read for ever.
    const QImage image = MFRegularFile::check(path) ? QImage(path) : QImage();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Saving a null image fails, so an icon that did not load and one that did not encode both
    // take this branch. For PNG, quality 100 means little or no compression; the pixels are
    // lossless at any setting.
    if (!image.save(&buffer, "PNG", 100)) {
        qWarning() << "Error compressing overlay image " << image;
        return QByteArray();
    }
    return png;
}

void insertInfo(sqlite::SqliteDatabase &database, const QString &key, const QString &value)
{
    // The unique index on info_key makes a second row with the same key fail, so each key may be
    // inserted once per database.
    sqlite::SqliteStatement insert(database,
                                   QStringLiteral("INSERT INTO info(info_key,info_value) VALUES(?, ?)"));
    insert.bindText(1, key);
    insert.bindText(2, quoteQuotes(value));
    insert.execute();
}

void writeOverlay(const QString &path, const GpsTrack &track, const QByteArray &iconPng,
                  const QString &overlayName)
{
    // Declared before the statements, so that they are destroyed first, also when an exception
    // leaves the function; SQLite wants its statements finalized before their connection closes.
    sqlite::SqliteDatabase database;
    database.open(path);
    for (const char *statement : schema)
        database.execute(QLatin1String(statement));

    // The one image row of the database. Its name 'icon' must match the image_name in the marker
    // insert below, which is how every marker finds its picture.
    sqlite::SqliteStatement image(
        database,
        QStringLiteral("INSERT INTO images (image_name, image_format, image_data) VALUES('icon', 'png', ?)"));
    // Bound as a blob even when the icon gave no bytes.
    image.bindBlob(1, iconPng.isNull() ? QByteArray("") : iconPng);
    image.execute();

    insertInfo(database, QStringLiteral("name"), overlayName);
    insertInfo(database, QStringLiteral("id"), GlobalUtils::getRandomString());
    database.execute(QStringLiteral("INSERT INTO info(info_key,info_value) VALUES('version','1.0')"));
    // Stored in whole seconds, as the integer division drops the rest: 1700000000999 becomes
    // 1700000000.
    insertInfo(database, QStringLiteral("time"),
               QString::number(QDateTime::currentMSecsSinceEpoch() / 1000));

    // One transaction for all markers spares a separate commit, with its disk sync, for each
    // waypoint.
    database.beginTransaction();
    // ?1 and ?2 each fill two columns, so the box of a marker shrinks to its point: latitude 48.1
    // is both maximum and minimum. Type 0 is Shape_Marker, which needs no shape text, and the zoom
    // range is 10 to 20.
    sqlite::SqliteStatement feature(
        database,
        QStringLiteral("INSERT INTO overlays (overlay_max_lat, overlay_min_lon, overlay_min_lat, "
                       "overlay_max_lon, overlay_name, overlay_description, overlay_url, image_name, "
                       "overlay_color_stroke, overlay_color_fill, overlay_type, overlay_shape, "
                       "overlay_min_zoom, overlay_max_zoom) "
                       "VALUES(?1, ?2, ?1, ?2, ?3, ?4, ?5, 'icon', '', '', 0, '', 10, 20)"));
    for (const TrackWaypoint *waypoint : track.waypoints) {
        feature.bindDouble(1, waypoint->latitude());
        feature.bindDouble(2, waypoint->longitude());
        feature.bindText(3, quoteQuotes(waypoint->name()));
        feature.bindText(4, quoteQuotes(waypoint->description()));
        feature.bindText(5, quoteQuotes(waypoint->url()));
        feature.execute();
        // SQLite refuses new bindings on a statement that has run until it is reset. The old
        // values survive the reset, but each pass binds all five again.
        feature.reset();
    }
    database.commitTransaction();
}

} // namespace

OverlayCreator::OverlayCreator(const QString &folder)
    : m_folder(folder)
{
}

QString OverlayCreator::create(const QString &trackFile, const QUrl &iconUrl, const QString &overlayName) const
{
    const std::unique_ptr<GpsTrack> track = readTrack(trackFile);
    if (!track)
        return QString();
    const QByteArray iconPng = iconAsPng(iconUrl);
    // The database appears in the overlays folder only once it is whole, and
    // waits there for the library's row, which its import stores.
    WholeFile file(m_folder);
    file.setArrival(WholeFile::Arrival::AwaitingRow);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Cannot create an overlay in " + m_folder + ": " + file.errorString();
        return QString();
    }
    // Opening only created the file and settled its name. SQLite now opens it by path and accepts
    // the empty file as a new database.
    file.close();
    try {
        writeOverlay(file.fileName(), *track, iconPng, overlayName);
    } catch (const sqlite::SqliteException &exception) {
        exception.warn("Exception Occured:", "overlays/overlaycreator", __LINE__);
        // Leaves without a commit, so the partly filled file is discarded with its WholeFile.
        return QString();
    }
    const QString path = file.commitToFreeName(GlobalUtils::getRandomString(), QStringLiteral("overlaydb"));
    if (path.isEmpty())
        qWarning().noquote() << "Cannot create an overlay in " + m_folder + ": " + file.errorString();
    return path;
}
