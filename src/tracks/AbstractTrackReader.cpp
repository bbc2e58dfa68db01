/*
 * Picks a reader for a track format and holds the parts of loading and saving that the GPX and KML
 * readers share. A load runs through loadDocument(), which drives the XML reader, hands the start
 * tags to the format's own callback and completes the track at the end. A save is framed by
 * startSaving() before the first write and finishSaving() after the last. Both paths report
 * through the one error text, cleared at their start.
 */
#include "AbstractTrackReader.h"

#include "GpsTrack.h"
#include "GpxTrackReader.h"
#include "KMLTrackReader.h"
#include "TrackFileXml.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QXmlStreamReader>

namespace {

const QString gpxFormat = QStringLiteral("gpx");
const QString kmlFormat = QStringLiteral("kml");

} // namespace

AbstractTrackReader::AbstractTrackReader(QObject *parent)
    : QObject(parent)
{
}

AbstractTrackReader::~AbstractTrackReader() = default;

QString AbstractTrackReader::getValidImportFormats()
{
    return tr("GPX (*.gpx);;KML (*.kml);;All files (*.*)");
}

QString AbstractTrackReader::getValidExportFormats()
{
    return getValidImportFormats();
}

QStringList AbstractTrackReader::getSupportedTrackFileTypes(bool withWildcard)
{
    if (withWildcard)
        return {QStringLiteral("*.gpx"), QStringLiteral("*.kml")};
    return {gpxFormat, kmlFormat};
}

AbstractTrackReader *AbstractTrackReader::getReaderForFormat(const QString &format,
                                                            bool checkSuffix, bool fallbackToGpx)
{
    if (format == gpxFormat)
        return new GpxTrackReader();
    if (format == kmlFormat)
        return new KMLTrackReader();
    // No dot is required here: "tour.GPX" and plain "GPX" both give a GPX reader, though neither
    // equals the lower-case format name tested above.
    if (checkSuffix) {
        // The last three letters alone, so that a whole file name or path can
        // be passed.
        if (format.endsWith(gpxFormat, Qt::CaseInsensitive))
            return new GpxTrackReader();
        if (format.endsWith(kmlFormat, Qt::CaseInsensitive))
            return new KMLTrackReader();
    }
    return fallbackToGpx ? new GpxTrackReader() : nullptr;
}

QString AbstractTrackReader::getMimeTypeForFile(const QString &fileName)
{
    // Unlike the reader lookup this needs the dot: "tour.KML" gives the KML type, a bare "kml" the
    // GPX one.
    if (fileName.endsWith(QLatin1String(".kml"), Qt::CaseInsensitive))
        return QStringLiteral("application/kml+xml");
    return QStringLiteral("application/gpx+xml");
}

GpsTrack *AbstractTrackReader::loadDocument(
    QIODevice *device, const QString &rootElement,
    const std::function<void(QXmlStreamReader &, GpsTrack *)> &readElement)
{
    m_errorString.clear();
    if (!device || !device->isReadable()) {
        m_errorString = tr("The file is not open for reading.");
        return nullptr;
    }

    QXmlStreamReader reader(device);
    // Owns the half-read track, so that each early return below frees it; release() at the end
    // passes it to the caller.
    std::unique_ptr<GpsTrack> track;
    while (!reader.atEnd()) {
        if (TrackFileXml::readNext(reader) != QXmlStreamReader::StartElement)
            continue;
        if (track)
            readElement(reader, track.get());
        else if (reader.name() == rootElement)
            track = std::make_unique<GpsTrack>();
    }

    // atEnd() is also true once the reader has failed, so the loop ends on faults too. This test
    // comes before the one for a missing root, so that malformed XML is reported as such.
    if (reader.hasError()) {
        m_errorString = TrackFileXml::errorText(reader);
        return nullptr;
    }
    if (!track) {
        m_errorString = tr("The file holds no <%1> element.").arg(rootElement);
        return nullptr;
    }
    track->fixTrackDistance();
    track->updateTrackStats(true);
    if (track->name().isEmpty()) {
        // The track's time counts milliseconds since 1970; a time of 0 or less gives the moment of
        // loading as the name.
        const QDateTime time = track->time() > 0 ? QDateTime::fromMSecsSinceEpoch(track->time())
                                                 : QDateTime::currentDateTime();
        track->set_name(QLocale::system().toString(time, QLocale::ShortFormat));
    }
    return track.release();
}

bool AbstractTrackReader::startSaving(QIODevice *device, const GpsTrack *track)
{
    m_errorString.clear();
    if (!device || !device->isWritable()) {
        m_errorString = tr("The file is not open for writing.");
        return false;
    }
    if (!track) {
        m_errorString = tr("There is no track to write.");
        return false;
    }
    return true;
}

bool AbstractTrackReader::finishSaving(QXmlStreamWriter &writer, QIODevice *device)
{
    return TrackFileXml::finishWriting(writer, device, &m_errorString);
}
