/*
 * Turns GPX documents into a GpsTrack and writes a GpsTrack back out as GPX. On loading, the
 * handler given to loadDocument passes elements by name to block parsers, which all pull tokens
 * from the same stream reader; a parser therefore begins on its element's start tag and leaves the
 * reader further on. Tracks and routes both become segments of the one GpsTrack, while waypoints
 * go into its raw list. A waypoint or point that is cut off or has an unreadable position,
 * elevation or time is freed, not kept half filled. Saving takes waypoints from the model instead,
 * so raw ones must have been moved there with finializeTrack() first.
 */
#include "GpxTrackReader.h"

#include "GpsTrack.h"
#include "GroundSpeakCachePoint.h"
#include "HtmlPlainText.h"
#include "IsoDateTime.h"
#include "TrackFileXml.h"
#include "TrackPoint.h"
#include "TrackSegment.h"
#include "TrackWaypoint.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <memory>
#include <optional>

using TrackFileXml::readNext;
using TrackFileXml::readText;
using TrackFileXml::isPlaceOnEarth;
using TrackFileXml::readWithin;
using TrackFileXml::writeOptionalText;

namespace {

// Used for writing only: the parsers below match elements by local name, or by prefixed name for
// the geocache block, and do not compare namespaces.
const QString gpxNamespace = QStringLiteral("http://www.topografix.com/GPX/1/1");
const QString creator = QStringLiteral("Ombrelin");

// Reading more waypoints than this only when the caller asks for all of them.
constexpr int WaypointLimit = 5000;

// Compares the local name, so a prefixed element such as groundspeak:name also matches "name".
bool isStart(const QXmlStreamReader &reader, QLatin1String name)
{
    return reader.isStartElement() && reader.name() == name;
}

bool isEnd(const QXmlStreamReader &reader, QLatin1String name)
{
    return reader.isEndElement() && reader.name() == name;
}

// Must be called while the reader is on the start tag, since the attributes are gone once it moves
// on. An unreadable latitude ends the check before the longitude is looked at.
bool readPosition(QXmlStreamReader &reader, double *latitude, double *longitude)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    return TrackFileXml::readCoordinate(reader, attributes.value(QLatin1String("lat")),
                                        TrackFileXml::Axis::Latitude, latitude)
        && TrackFileXml::readCoordinate(reader, attributes.value(QLatin1String("lon")),
                                        TrackFileXml::Axis::Longitude, longitude);
}

bool readElevation(QXmlStreamReader &reader, float *elevation)
{
    // The text needs a variable of its own because QStringRef only points into the string and does
    // not keep it alive.
    const QString text = readText(reader);
    return TrackFileXml::readElevation(reader, QStringRef(&text), elevation);
}

/// Reads a time; false with the reader's error when it is unreadable. Empty when the element holds none.
bool readTime(QXmlStreamReader &reader, std::optional<qint64> *time)
{
    return TrackFileXml::readTime(reader, readText(reader), time);
}

QString readName(QXmlStreamReader &reader)
{
    return readText(reader, sqlite::maxNameLength);
}

// A missing attribute, or one that is no int, gives 0.
qint32 intAttribute(const QXmlStreamReader &reader, QLatin1String name)
{
    return reader.attributes().value(name).toInt();
}

// A rating of the geocache extension; 0 when it is no number a float can hold.
float readRating(QXmlStreamReader &reader)
{
    const QString text = readText(reader);
    return TrackFileXml::toFloat(QStringRef(&text));
}


// Call it directly after writeStartElement(): the stream writer accepts attributes only until the
// element gets content, so lat and lon must precede ele.
void writePosition(QXmlStreamWriter &writer, double latitude, double longitude, float elevation)
{
    writer.writeAttribute(QStringLiteral("lat"), TrackFileXml::fixedDecimal(latitude, 11));
    writer.writeAttribute(QStringLiteral("lon"), TrackFileXml::fixedDecimal(longitude, 11));
    writer.writeTextElement(QStringLiteral("ele"), TrackFileXml::shortDecimal(elevation, 6));
}

/**
 * Writes @p time unless it is no recorded time: the stand-in times that the
 * readers give points of a file without times (and the 0 of a waypoint
 * without one) would read elsewhere as real times in January 1970. Read
 * back, such points get the same stand-in times again.
 */
void writeTime(QXmlStreamWriter &writer, qint64 time)
{
    if (TrackSegment::isRecordedTime(time))
        writer.writeTextElement(QStringLiteral("time"), IsoDateTime::toUtcString(time));
}

} // namespace

GpxTrackReader::GpxTrackReader(QObject *parent)
    : AbstractTrackReader(parent)
{
}

GpsTrack *GpxTrackReader::loadTrack(QIODevice *device, bool limitWaypoints)
{
    // Counts over the whole document. The handler captures it by reference, so it is valid only
    // while loadDocument runs.
    int waypointCount = 0;
    // A later gpx start tag, like any other, changes nothing.
    return loadDocument(device, QStringLiteral("gpx"), [&](QXmlStreamReader &reader,
                                                           GpsTrack *track) {
        // The name refers to the reader's own storage, so it is compared before a branch reads on
        // and is not used afterwards. The same holds in the parsers below.
        const QStringRef name = reader.name();
        if (name == QLatin1String("metadata")) {
            parseMetadataBlock(reader, track);
        } else if (name == QLatin1String("wpt")) {
            // With the limit on, waypoint 5000 is still parsed (the count is 4999 before it) and
            // number 5001 is skipped. The count rises before parsing, so a rejected waypoint uses
            // up a place too.
            if (limitWaypoints && waypointCount >= WaypointLimit)
                return;
            ++waypointCount;
            if (TrackWaypoint *waypoint = parseWaypointBlock(reader))
                track->waypoints.append(waypoint);
        } else if (name == QLatin1String("trk")) {
            parseTrackBlock(reader, track);
        } else if (name == QLatin1String("rte")) {
            parseRouteBlock(reader, track);
        }
    });
}

// The name is taken only while the track has none, but each further description replaces the one
// before.
void GpxTrackReader::parseMetadataBlock(QXmlStreamReader &reader, GpsTrack *track)
{
    while (readWithin(reader, QLatin1String("metadata"))) {
        if (isStart(reader, QLatin1String("name")) && track->name().isEmpty())
            track->set_name(readName(reader));
        else if (isStart(reader, QLatin1String("desc")))
            track->set_description(readText(reader));
    }
}

// Returns a waypoint that the caller owns, or null when it was not read completely. The unique_ptr
// frees it on the early returns.
TrackWaypoint *GpxTrackReader::parseWaypointBlock(QXmlStreamReader &reader)
{
    double latitude = 0;
    double longitude = 0;
    if (!readPosition(reader, &latitude, &longitude))
        return nullptr;

    auto waypoint = std::make_unique<TrackWaypoint>(latitude, longitude);
    while (readWithin(reader, QLatin1String("wpt"))) {
        if (!reader.isStartElement())
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("name")) {
            waypoint->set_name(readName(reader));
        } else if (name == QLatin1String("desc")) {
            waypoint->set_description(readText(reader));
        } else if (name == QLatin1String("ele")) {
            float elevation = 0;
            if (!readElevation(reader, &elevation))
                return nullptr;
            waypoint->set_altitude(elevation);
        } else if (name == QLatin1String("type")) {
            // Categories are row ids; a geocache type word gives 0.
            waypoint->set_wp_cat_id(readText(reader).toLongLong());
        } else if (name == QLatin1String("url")) {
            waypoint->set_url(readText(reader));
        } else if (name == QLatin1String("time")) {
            std::optional<qint64> time;
            if (!readTime(reader, &time))
                return nullptr;
            waypoint->set_time(time.value_or(0));
        } else if (reader.qualifiedName() == QLatin1String("groundspeak:cache")) {
            // Given attributes, this reads up to the block's end tag. The cache's own name and
            // type are thereby used up there and do not reach the branches above, where their
            // local names would overwrite the waypoint's name and category.
            parseGroundSpeakCacheBlock(reader, waypoint.get());
        }
    }
    // The loop also ends when the input does. Only standing on the wpt end tag proves that the
    // waypoint is complete.
    return isEnd(reader, QLatin1String("wpt")) ? waypoint.release() : nullptr;
}

// Several trk blocks in one document add their segments to the same track. With a block "Day 1" of
// two segments and a block "Day 2" of one, the track gets three segments named "Day 1", "Day 1"
// and "Day 2", and is itself called "Day 1" unless it already had a name. A name or description
// applies only to segments that follow it in the block.
void GpxTrackReader::parseTrackBlock(QXmlStreamReader &reader, GpsTrack *track)
{
    QString blockName;
    QString blockDescription;
    while (readWithin(reader, QLatin1String("trk"))) {
        if (!reader.isStartElement())
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("name")) {
            blockName = readName(reader);
            if (track->name().isEmpty())
                track->set_name(blockName);
        } else if (name == QLatin1String("desc")) {
            blockDescription = readText(reader);
        } else if (name == QLatin1String("trkseg")) {
            auto *segment = new TrackSegment();
            segment->name = blockName;
            segment->description = blockDescription;
            // Appended before its points are read, so the track owns the segment and frees it even
            // if reading stops halfway.
            track->segments.append(segment);
            parseTrackPointBlock(reader, segment, true);
            if (track->time() == 0 && segment->time != 0)
                track->set_time(segment->time);
        }
    }
}

// The whole route becomes one segment, which stays in the track even if it has no points. The
// route's name goes to the segment alone, not to the track.
void GpxTrackReader::parseRouteBlock(QXmlStreamReader &reader, GpsTrack *track)
{
    auto *segment = new TrackSegment();
    track->segments.append(segment);
    while (readWithin(reader, QLatin1String("rte"))) {
        if (!reader.isStartElement())
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("name")) {
            segment->name = readName(reader);
        } else if (name == QLatin1String("desc")) {
            segment->description = readText(reader);
        } else {
            // Any child other than name and desc starts the reading of points, which continues to
            // the route's end tag, so a name or description after it is not picked up. The reader
            // may already stand on the first rtept, hence no advance: moving on would lose that
            // point.
            parseTrackPointBlock(reader, segment, false);
            // The end tag of the route has been consumed by now; another readWithin() would run on
            // into the elements after it.
            break;
        }
    }
    if (track->time() == 0 && segment->time != 0)
        track->set_time(segment->time);
}

// Appends points until the trkseg or rte end tag, the end of the input or a point that could not
// be read. Points appended before such a stop stay in the segment.
void GpxTrackReader::parseTrackPointBlock(QXmlStreamReader &reader, TrackSegment *segment,
                                          bool advanceFirst)
{
    qint64 previousTime = 0;
    if (advanceFirst)
        readNext(reader);
    for (; !reader.atEnd(); readNext(reader)) {
        if (isEnd(reader, QLatin1String("trkseg")) || isEnd(reader, QLatin1String("rte")))
            return;
        if (!isStart(reader, QLatin1String("trkpt")) && !isStart(reader, QLatin1String("rtept")))
            continue;
        TrackPoint *point = parseTrackPoint(reader, segment, &previousTime);
        if (!point)
            return;
        segment->points.append(point);
    }
}

// Returns a point that the caller owns, or null. previousTime carries the last time given out from
// point to point and is updated here.
TrackPoint *GpxTrackReader::parseTrackPoint(QXmlStreamReader &reader, TrackSegment *segment,
                                            qint64 *previousTime)
{
    double latitude = 0;
    double longitude = 0;
    if (!readPosition(reader, &latitude, &longitude))
        return nullptr;

    auto point = std::make_unique<TrackPoint>(latitude, longitude, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, -1);
    // Written out instead of using readWithin(), because either of two end tags closes a point.
    for (;;) {
        readNext(reader);
        if (reader.atEnd())
            return nullptr;
        if (isEnd(reader, QLatin1String("trkpt")) || isEnd(reader, QLatin1String("rtept")))
            break;
        if (!reader.isStartElement())
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("ele")) {
            if (!readElevation(reader, &point->altitude))
                return nullptr;
        } else if (name == QLatin1String("time")) {
            std::optional<qint64> read;
            if (!readTime(reader, &read))
                return nullptr;
            // A point without a time gets one at its end tag.
            if (!read)
                continue;
            qint64 time = *read;
            // Keeps times from running backwards. After a previous time of 5000, a read 4000
            // becomes 5000, 5000 becomes 5001 and 6000 stays.
            if (time < *previousTime)
                time = *previousTime;
            else if (time == *previousTime)
                time = *previousTime + 1;
            point->time = time;
            if (segment->time == 0)
                segment->time = time;
            *previousTime = time;
        }
    }
    // Zero means that no usable time was read. The point is placed one second after the previous
    // one: a segment without times gets 1000, 2000, 3000, and a point following one at 5000 gets
    // 6000. A first time before 1970 is raised to 0 above and so ends up as 1000 here.
    if (point->time == 0) {
        *previousTime += 1000;
        point->time = *previousTime;
    }
    return point.release();
}

// Collects the geocache data in a local object and stores it in the waypoint's special fields at
// the end. It also extends the waypoint's description.
void GpxTrackReader::parseGroundSpeakCacheBlock(QXmlStreamReader &reader, TrackWaypoint *waypoint)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.isEmpty()) {
        qDebug("GSCP: no attribute ID found. Returning.");
        return;
    }
    GroundSpeakCachePoint cache;
    cache.id = attributes.value(QLatin1String("id")).toInt();
    cache.available =
        GroundSpeakCachePoint::getBoolFromString(attributes.value(QLatin1String("available")));
    cache.archived =
        GroundSpeakCachePoint::getBoolFromString(attributes.value(QLatin1String("archived")));

    // Maps local element names to the fields that take their text; two fields can be filled under
    // either of two names. The pointers lead into the local cache object, so the table must not
    // outlive it. An unlisted name yields null and falls through to the branches below.
    const QHash<QString, QString *> texts = {
        {QStringLiteral("name"), &cache.name},
        {QStringLiteral("placed_by"), &cache.placed_by},
        {QStringLiteral("type"), &cache.type},
        {QStringLiteral("container"), &cache.container},
        {QStringLiteral("country"), &cache.country},
        {QStringLiteral("state"), &cache.state},
        {QStringLiteral("short_description"), &cache.short_description},
        {QStringLiteral("summary"), &cache.short_description},
        {QStringLiteral("encoded_hints"), &cache.encoded_hints},
        {QStringLiteral("hints"), &cache.encoded_hints},
    };

    for (;;) {
        readNext(reader);
        if (reader.atEnd()
            || (reader.isEndElement()
                && reader.qualifiedName() == QLatin1String("groundspeak:cache")))
            break;
        if (!reader.isStartElement())
            continue;
        const QStringRef name = reader.name();
        if (QString *text = texts.value(name.toString())) {
            *text = readText(reader);
        } else if (name == QLatin1String("owner")) {
            // The id is taken first, because readText() moves the reader off the start tag that
            // holds the attributes.
            cache.owner_id = intAttribute(reader, QLatin1String("id"));
            cache.owner = readText(reader);
        } else if (name == QLatin1String("difficulty")) {
            cache.difficulty = readRating(reader);
        } else if (name == QLatin1String("terrain")) {
            cache.terrain = readRating(reader);
        } else if (name == QLatin1String("long_description")
                   || name == QLatin1String("description")) {
            cache.long_description = readText(reader);
            // The cache keeps the text as it came, while the waypoint gets it as plain text on a
            // new line after its own description. This relies on the waypoint's desc coming before
            // the cache block, since a later desc would replace the combined text. The length
            // limit applies to the whole.
            waypoint->set_description(sqlite::cutText(
                waypoint->description() + QLatin1Char('\n') + HtmlPlainText::fromHtml(cache.long_description),
                sqlite::maxTextLength));
        } else if (name == QLatin1String("attributes")) {
            while (readWithin(reader, QLatin1String("attributes"))) {
                if (!isStart(reader, QLatin1String("attribute")))
                    continue;
                GroundSpeakCachePointAttribute attribute;
                attribute.id = intAttribute(reader, QLatin1String("id"));
                attribute.inc = intAttribute(reader, QLatin1String("inc"));
                attribute.text = readText(reader);
                cache.attributes.append(QVariant::fromValue(attribute));
            }
        } else if (name == QLatin1String("logs")) {
            // The inner loops consume everything inside the logs, so a log's type does not reach
            // the table above and overwrite the cache's type.
            while (readWithin(reader, QLatin1String("logs"))) {
                if (!isStart(reader, QLatin1String("log")))
                    continue;
                GroundSpeakCachePointLog log;
                log.id = intAttribute(reader, QLatin1String("id"));
                while (readWithin(reader, QLatin1String("log"))) {
                    if (!reader.isStartElement())
                        continue;
                    const QStringRef logName = reader.name();
                    // GroundSpeak's own files and gpsbabel call the log's date
                    // "date"; some writers use "time".
                    if (logName == QLatin1String("date") || logName == QLatin1String("time")) {
                        // An unreadable date ends the reading with the reader's error.
                        std::optional<qint64> date;
                        readTime(reader, &date);
                        log.date = date.value_or(0);
                    } else if (logName == QLatin1String("type")) {
                        log.type = readText(reader);
                    } else if (logName == QLatin1String("finder")) {
                        log.finder_id = intAttribute(reader, QLatin1String("id"));
                        log.finder = readText(reader);
                    } else if (logName == QLatin1String("text")) {
                        log.text = readText(reader);
                    }
                }
                // A log cut off before its end tag is left out.
                if (isEnd(reader, QLatin1String("log")))
                    cache.logs.append(QVariant::fromValue(log));
            }
        }
    }
    // Also reached when the input ends early; parseWaypointBlock() then finds no wpt end tag and
    // frees the waypoint together with this data.
    waypoint->specialFieldsRef().insert(GroundSpeakCachePoint::specialFieldsKey,
                                        QVariant::fromValue(cache));
}

// Writes the metadata, then the waypoints, then a single trk, the order the GPX schema asks for.
// Routes are written as trk as well. Segment names and a waypoint's category, url and geocache
// data are not written, so they do not survive saving and loading again.
bool GpxTrackReader::saveTrack(QIODevice *device, GpsTrack *track)
{
    if (!startSaving(device, track))
        return false;

    QXmlStreamWriter writer(device);
    TrackFileXml::startDocument(writer);
    writer.writeStartElement(QStringLiteral("gpx"));
    writer.writeDefaultNamespace(gpxNamespace);
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    writer.writeAttribute(QStringLiteral("creator"), creator);

    writer.writeStartElement(QStringLiteral("metadata"));
    // Name and description are written here and not in the trk element; parseMetadataBlock()
    // brings them back on loading.
    writeOptionalText(writer, QStringLiteral("name"), track->name());
    writeOptionalText(writer, QStringLiteral("desc"), track->description());
    writer.writeEndElement();

    // The schema's order: ele, time, name, desc. A waypoint that has no
    // place yet has nothing to say to another program.
    for (const TrackWaypoint *waypoint : track->qmlWaypoints()->toList()) {
        if (!waypoint || !isPlaceOnEarth(waypoint->latitude(), waypoint->longitude()))
            continue;
        writer.writeStartElement(QStringLiteral("wpt"));
        writePosition(writer, waypoint->latitude(), waypoint->longitude(), waypoint->altitude());
        writeTime(writer, waypoint->time());
        writeOptionalText(writer, QStringLiteral("name"), waypoint->name());
        writeOptionalText(writer, QStringLiteral("desc"), waypoint->description());
        writer.writeEndElement();
    }

    writer.writeStartElement(QStringLiteral("trk"));
    for (const TrackSegment *segment : qAsConst(track->segments)) {
        // Written even when no point in it can be placed, so the number of segments is the same
        // after loading.
        writer.writeStartElement(QStringLiteral("trkseg"));
        for (const TrackPoint *point : segment->points) {
            if (!isPlaceOnEarth(point->latitude, point->longitude))
                continue;
            writer.writeStartElement(QStringLiteral("trkpt"));
            writePosition(writer, point->latitude, point->longitude, point->altitude);
            writeTime(writer, point->time);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return finishSaving(writer, device);
}
