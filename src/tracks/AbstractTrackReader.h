#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class GpsTrack;
class QIODevice;
class QXmlStreamReader;
class QXmlStreamWriter;

/**
 * A track file format (GPX or KML) read into and written from a GpsTrack, and
 * the registry that picks the format for a file.
 *
 * A reader is made for one file, used for one loadTrack() or saveTrack()
 * call and deleted; the registry hands out new readers that the caller owns.
 *
 * A file either reads whole or not at all: any fault of the XML after the
 * root element (a truncated file, a missing end tag, markup inside a text
 * element, an undeclared entity, a DTD that declares entities) and any
 * coordinate or elevation that cannot be a place on earth makes loadTrack()
 * return null, with errorString() naming line, column and reason, so that
 * callers show the error and store nothing.
 */
class AbstractTrackReader : public QObject
{
    Q_OBJECT

public:
    explicit AbstractTrackReader(QObject *parent = nullptr);
    ~AbstractTrackReader() override;

    /**
     * Reads the document on the opened @p device into a new track (no parent,
     * not stored) with the file's segments and, in its raw waypoint list, its
     * waypoints; the caller owns it. With @p limitWaypoints only the first
     * 5000 waypoints are kept. Null when the device holds no document of the
     * format or the document is faulty; errorString() tells why.
     */
    virtual GpsTrack *loadTrack(QIODevice *device, bool limitWaypoints) = 0;
    /**
     * Writes @p track (name, description, the waypoints of its waypoint model,
     * its segments) to the opened @p device. False, with errorString() set,
     * when the writer or the device failed.
     */
    virtual bool saveTrack(QIODevice *device, GpsTrack *track) = 0;

    /// The error of the last loadTrack() or saveTrack() call; empty after success.
    QString errorString() const { return m_errorString; }

    /// The file dialog filter "GPX (*.gpx);;KML (*.kml);;All files (*.*)".
    static QString getValidImportFormats();
    /// The same filter as getValidImportFormats().
    static QString getValidExportFormats();
    /// "*.gpx" and "*.kml" with @p withWildcard, else "gpx" and "kml".
    static QStringList getSupportedTrackFileTypes(bool withWildcard);
    /**
     * A new reader for @p format: "gpx" or "kml" exactly; with @p checkSuffix
     * also any text (a file name or path) ending in gpx or kml in any case;
     * else a GPX reader when @p fallbackToGpx, null otherwise.
     */
    static AbstractTrackReader *getReaderForFormat(const QString &format, bool checkSuffix,
                                                   bool fallbackToGpx);
    /// "application/kml+xml" for a name ending in ".kml" in any case,
    /// "application/gpx+xml" for any other.
    static QString getMimeTypeForFile(const QString &fileName);

protected:
    /**
     * Reads the document on @p device: the track comes into being at the
     * first start tag @p rootElement; every later start tag goes to
     * @p readElement, with the reader standing on it (nothing before the root
     * is read). Ends as every load does: null with the error set when the
     * reader failed or never met the root; otherwise the track with its
     * distances and statistics computed and, when it has no name, named after
     * its time.
     */
    GpsTrack *loadDocument(QIODevice *device, const QString &rootElement,
                           const std::function<void(QXmlStreamReader &, GpsTrack *)> &readElement);
    /// Clears the error and checks the device and the track.
    bool startSaving(QIODevice *device, const GpsTrack *track);
    /// Ends the document; false with the error set when writing failed.
    bool finishSaving(QXmlStreamWriter &writer, QIODevice *device);

private:
    QString m_errorString;
};
