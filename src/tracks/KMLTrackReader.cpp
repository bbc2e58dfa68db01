/*
 * Streams KML placemarks into waypoints and segments and writes them out again. While loading, the
 * callback given to loadDocument passes one LoadState to parsePlacemark, so the waypoint count and
 * the clock run on across placemarks. Coordinate text is cut into tuples by TupleCutter, then at
 * the commas by Tuple, whose read() converts the parts. A tuple with fewer than two parts is
 * passed over, while one that fails to convert ends the placemark. Saving writes the waypoints
 * before the segments and leaves out positions that isPlaceOnEarth refuses.
 */
#include "KMLTrackReader.h"

#include "GpsTrack.h"
#include "TrackFileXml.h"
#include "TrackPoint.h"
#include "TrackSegment.h"
#include "TrackWaypoint.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

using TrackFileXml::readText;
using TrackFileXml::isPlaceOnEarth;
using TrackFileXml::readWithin;
using TrackFileXml::writeOptionalText;

namespace {

const QString kmlNamespace = QStringLiteral("http://earth.google.com/kml/2.2");
const QString creatorComment = QStringLiteral("Created with Ombrelin. https://ombrelin.eu");

// Applies to point placemarks of a load that asks for the limit; line strings are neither counted
// nor cut short.
constexpr int WaypointLimit = 5000;
constexpr qint64 ClockStep = 1000;

// The four characters XML itself counts as white space. QChar::isSpace() would also cut at others,
// such as the no-break space.
bool isXmlSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}

/// The tuples of a `coordinates` text, cut at any run of white space.
class TupleCutter
{
public:
    // Keeps a pointer to the text, and the pieces it hands out refer into that text, so the string
    // must outlive both.
    explicit TupleCutter(const QString &text)
        : m_text(&text)
    {
    }

    /// The next non-empty piece; false when there is none.
    bool next(QStringRef *piece)
    {
        const int length = m_text->size();
        const QChar *characters = m_text->constData();
        while (m_pos < length && isXmlSpace(characters[m_pos]))
            ++m_pos;
        // Tested after the white space is skipped, so that trailing blanks or an empty text yield
        // no empty piece.
        if (m_pos == length)
            return false;
        const int start = m_pos;
        while (m_pos < length && !isXmlSpace(characters[m_pos]))
            ++m_pos;
        *piece = m_text->midRef(start, m_pos - start);
        return true;
    }

private:
    const QString *m_text;
    int m_pos = 0;
};

/// A tuple "longitude,latitude[,altitude]" cut at its commas.
struct Tuple
{
    explicit Tuple(const QStringRef &piece)
    {
        int start = 0;
        // Runs one step past the last character, so that the end closes the last part as a comma
        // would: "8.5,47.3" gives two parts. An empty piece still counts as one part.
        for (int i = 0; i <= piece.size(); ++i) {
            if (i < piece.size() && piece.at(i) != QLatin1Char(','))
                continue;
            // Parts beyond the third are counted but not stored, as the array holds three:
            // "1,2,3,4" has a partCount of 4 and its last part is ignored.
            if (partCount < 3)
                parts[partCount] = piece.mid(start, i - start);
            ++partCount;
            start = i + 1;
        }
    }

    /// Two parts at least: a longitude and a latitude.
    bool isUsable() const { return partCount >= 2; }

    /// Reads the position; false with an error of the reader when it is no
    /// place on earth or the altitude is out of range.
    bool read(QXmlStreamReader &reader, double *longitude, double *latitude, float *altitude) const
    {
        *altitude = 0;
        // KML puts the longitude first. The chain stops at the first part that fails, and a tuple
        // without a third part keeps altitude 0. Call it after isUsable(), since it reads two
        // parts without checking that they exist.
        return TrackFileXml::readCoordinate(reader, parts[0], TrackFileXml::Axis::Longitude,
                                            longitude)
            && TrackFileXml::readCoordinate(reader, parts[1], TrackFileXml::Axis::Latitude,
                                            latitude)
            && (partCount < 3 || TrackFileXml::readElevation(reader, parts[2], altitude));
    }

    // References into the coordinates text, valid as long as that text.
    QStringRef parts[3];
    int partCount = 0;
};


/// The text of a `coordinates` element: a line's points, as long as the file makes them.
QString readCoordinates(QXmlStreamReader &reader)
{
    return readText(reader, std::numeric_limits<int>::max());
}

// Takes the latitude first but writes the longitude first, as KML wants it. The tuple must contain
// no blank, because white space separates tuples.
QString coordinatesText(double latitude, double longitude, float altitude)
{
    return QStringLiteral("%1,%2,%3")
        .arg(TrackFileXml::fixedDecimal(longitude, 11), TrackFileXml::fixedDecimal(latitude, 11),
             TrackFileXml::fixedDecimal(altitude, 2));
}

} // namespace

KMLTrackReader::KMLTrackReader(QObject *parent)
    : AbstractTrackReader(parent)
{
}

GpsTrack *KMLTrackReader::loadTrack(QIODevice *device, bool limitWaypoints)
{
    // Made anew for each load, so the clock starts at 0 and no waypoint is counted yet.
    LoadState state;
    state.limitWaypoints = limitWaypoints;
    return loadDocument(device, QStringLiteral("kml"), [&](QXmlStreamReader &reader,
                                                           GpsTrack *track) {
        state.track = track;
        const QStringRef name = reader.name();
        if (name == QLatin1String("name")) {
            // The first name that is not empty stands. Names inside a placemark do not get here,
            // because parsePlacemark() consumes them.
            if (track->name().isEmpty())
                track->set_name(readText(reader, sqlite::maxNameLength));
        } else if (name == QLatin1String("description")) {
            if (track->description().isEmpty())
                track->set_description(readText(reader));
        } else if (name == QLatin1String("Placemark")) {
            parsePlacemark(reader, state);
        }
    });
}

// Walks the placemark's elements as a flat run: the last Point or LineString seen decides what the
// next coordinates mean, and coordinates before either are passed over. A placemark with several
// such geometries gives one waypoint or segment for each. Name and description are used as read so
// far, which fits KML's order of features before geometry.
void KMLTrackReader::parsePlacemark(QXmlStreamReader &reader, LoadState &state)
{
    enum class Geometry { None, Point, Line };
    QString name;
    QString description;
    Geometry geometry = Geometry::None;
    while (readWithin(reader, QLatin1String("Placemark"))) {
        if (!reader.isStartElement())
            continue;
        const QStringRef element = reader.name();
        if (element == QLatin1String("name")) {
            name = readText(reader, sqlite::maxNameLength);
        } else if (element == QLatin1String("description")) {
            description = readText(reader);
        } else if (element == QLatin1String("Point")) {
            geometry = Geometry::Point;
        } else if (element == QLatin1String("LineString")) {
            geometry = Geometry::Line;
        } else if (element == QLatin1String("coordinates") && geometry == Geometry::Line) {
            // The segment joins the track before its points are read, so an error halfway leaves
            // it there with the points read until then instead of without a holder. A line without
            // usable tuples leaves a segment with no points.
            auto *segment = new TrackSegment();
            segment->name = name;
            segment->description = description;
            state.track->segments.append(segment);
            if (!readLine(reader, readCoordinates(reader), segment, state))
                return;
        } else if (element == QLatin1String("coordinates") && geometry == Geometry::Point) {
            // Checked before the text is read, so that a point over the limit costs no parsing.
            // The loop goes on, since lines may still follow.
            if (state.limitWaypoints && state.waypointCount >= WaypointLimit)
                continue;
            const QString coordinates = readCoordinates(reader);
            QStringRef piece;
            // A point takes the first tuple alone; further ones are ignored.
            if (!TupleCutter(coordinates).next(&piece) || !Tuple(piece).isUsable())
                continue;
            double longitude = 0;
            double latitude = 0;
            float altitude = 0;
            if (!Tuple(piece).read(reader, &longitude, &latitude, &altitude))
                return;
            state.track->waypoints.append(
                new TrackWaypoint(latitude, longitude, -1, name, description, QString(), altitude));
            // Counted after the waypoint is added, so points without a usable tuple do not use up
            // the limit.
            ++state.waypointCount;
        }
    }
}

bool KMLTrackReader::readLine(QXmlStreamReader &reader, const QString &coordinates,
                              TrackSegment *segment, LoadState &state)
{
    TupleCutter cutter(coordinates);
    QStringRef piece;
    while (cutter.next(&piece)) {
        const Tuple tuple(piece);
        // A lone number without a comma is no position; it is dropped and the line goes on.
        if (!tuple.isUsable())
            continue;
        double longitude = 0;
        double latitude = 0;
        float altitude = 0;
        if (!tuple.read(reader, &longitude, &latitude, &altitude))
            return false;
        segment->points.append(new TrackPoint(latitude, longitude, altitude, state.clock, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
        // Advances for added points alone, so dropped tuples leave no gap, and it carries on into
        // the next line: lines of 3 and 2 points get 0, 1000, 2000 and then 3000, 4000.
        state.clock += ClockStep;
    }
    return true;
}

bool KMLTrackReader::saveTrack(QIODevice *device, GpsTrack *track)
{
    // Nothing is written to the device here unless startSaving() agrees.
    if (!startSaving(device, track))
        return false;

    QXmlStreamWriter writer(device);
    TrackFileXml::startDocument(writer);
    writer.writeStartElement(QStringLiteral("kml"));
    writer.writeDefaultNamespace(kmlNamespace);
    writer.writeStartElement(QStringLiteral("Document"));
    writer.writeComment(creatorComment);
    writeOptionalText(writer, QStringLiteral("name"), track->name());
    writeOptionalText(writer, QStringLiteral("description"), track->description());

    // A waypoint that has no place yet has nothing to say to another program.
    for (const TrackWaypoint *waypoint : track->qmlWaypoints()->toList()) {
        // The null test has to come first, as the position is read through the pointer.
        if (!waypoint || !isPlaceOnEarth(waypoint->latitude(), waypoint->longitude()))
            continue;
        writer.writeStartElement(QStringLiteral("Placemark"));
        writeOptionalText(writer, QStringLiteral("name"), waypoint->name());
        writeOptionalText(writer, QStringLiteral("description"), waypoint->description());
        writer.writeStartElement(QStringLiteral("Point"));
        writer.writeTextElement(
            QStringLiteral("coordinates"),
            coordinatesText(waypoint->latitude(), waypoint->longitude(), waypoint->altitude()));
        writer.writeEndElement();
        writer.writeEndElement();
    }

    // A segment gets its placemark even when none of its points can be written; its coordinates
    // element is then empty.
    for (const TrackSegment *segment : qAsConst(track->segments)) {
        writer.writeStartElement(QStringLiteral("Placemark"));
        writeOptionalText(writer, QStringLiteral("name"), segment->name);
        writeOptionalText(writer, QStringLiteral("description"), segment->description);
        writer.writeStartElement(QStringLiteral("LineString"));
        QString coordinates;
        // An estimate of 40 characters per tuple that saves reallocations; a longer text still
        // grows.
        coordinates.reserve(segment->points.size() * 40);
        for (const TrackPoint *point : segment->points) {
            if (!isPlaceOnEarth(point->latitude, point->longitude))
                continue;
            // Looks at the text instead of the point's index, so that a skipped first point leaves
            // no leading blank.
            if (!coordinates.isEmpty())
                coordinates += QLatin1Char(' ');
            coordinates += coordinatesText(point->latitude, point->longitude, point->altitude);
        }
        writer.writeTextElement(QStringLiteral("coordinates"), coordinates);
        writer.writeEndElement();
        writer.writeEndElement();
    }

    // Closes Document, then kml.
    writer.writeEndElement();
    writer.writeEndElement();
    return finishSaving(writer, device);
}
