/*
 * Checks that a GpsTrack saved through GpxTrackReader comes out as schema-conforming GPX 1.1,
 * survives reading back, and that a save which cannot succeed is reported. Two helpers carry much
 * of this: richTrack builds a sample with awkward values, and gpx11Violations walks the written
 * bytes and returns one text per fault, so an empty list means a pass. Round trips go from a track
 * through save to bytes, then through loadGpx to a second track that is compared with the first.
 * The failure test also drives KMLTrackReader, which is held to the same rule.
 */
#include "TrackFileTestSupport.h"
#include "TrackFileXml.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <QtTest>

#include <cfloat>

using namespace TrackFileTestSupport;

// The GPX writer: a GPX 1.1 document others accept, with every value kept
// that the format carries, and an honest answer when writing fails.
class TestGpxTrackWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these private slots as test functions. A slot ending in _data is not a test
    // itself: it fills the table for the slot of the same name without the suffix, which then runs
    // once per row, so the two names must change together.
    void followsTheGpx11Schema();
    void decimalForms_data();
    void decimalForms();
    void coordinatesHaveElevenDecimals();
    void textsXmlCannotCarryAreCleaned();
    void writeAndReadBack();
    void standInTimesAreNotWritten_data();
    void standInTimesAreNotWritten();
    void failuresAreReported_data();
    void failuresAreReported();
};

namespace {

const QString gpxNamespace = QStringLiteral("http://www.topografix.com/GPX/1/1");

// The children each element of the GPX 1.1 schema allows, in schema order;
// a name ending in "*" may repeat.
const QHash<QString, QStringList> &childOrder()
{
    static const QStringList point = QString::fromLatin1(
        "ele time magvar geoidheight name cmt desc src link* sym type fix sat hdop vdop pdop "
        "ageofdgpsdata dgpsid extensions").split(QLatin1Char(' '));
    // gpx11Violations skips the child check for a parent that has no entry here, such as rte or
    // author. If the writer starts to put children into such an element, add a row for it, or
    // their order goes unchecked.
    static const QHash<QString, QStringList> order = {
        {QStringLiteral("gpx"),
         QString::fromLatin1("metadata wpt* rte* trk* extensions").split(QLatin1Char(' '))},
        {QStringLiteral("metadata"),
         QString::fromLatin1("name desc author copyright link* time keywords bounds extensions")
             .split(QLatin1Char(' '))},
        {QStringLiteral("trk"),
         QString::fromLatin1("name cmt desc src link* number type extensions trkseg*")
             .split(QLatin1Char(' '))},
        {QStringLiteral("trkseg"), {QStringLiteral("trkpt*"), QStringLiteral("extensions")}},
        {QStringLiteral("wpt"), point},
        {QStringLiteral("trkpt"), point},
    };
    return order;
}

bool isDecimal(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return decimal.match(text).hasMatch();
}

bool isDateTime(const QString &text)
{
    // The fraction of a second and the zone are optional, while the "T" and the seconds are
    // required. Only the shape is tested, so a month of 13 would pass.
    static const QRegularExpression dateTime(QStringLiteral(
        "^-?\\d{4,}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?(Z|[+-]\\d\\d:\\d\\d)?$"));
    return dateTime.match(text).hasMatch();
}

/**
 * What keeps @p document from being a GPX 1.1 document as the schema has it,
 * for the elements the writer uses: namespace, version and creator; children
 * in schema order and not repeated unless allowed; positions in range;
 * decimals and times in their XML Schema forms. Empty when there is nothing.
 */
QStringList gpx11Violations(const QByteArray &document)
{
    QStringList violations;
    QXmlStreamReader reader(document);
    struct Open
    {
        QString name;
        int position = -1; // index in the parent's child order reached so far
    };
    // Holds one entry per element that is still open, so at a start tag the last entry is the
    // parent and an empty stack means the root. Every path that consumes an end tag must remove
    // exactly one entry, or later children are checked against the wrong parent.
    QVector<Open> open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            open.removeLast();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        const QString where = QStringLiteral("line %1: <%2> ").arg(reader.lineNumber()).arg(name);
        if (reader.namespaceUri() != gpxNamespace)
            violations += where + QStringLiteral("outside the GPX 1.1 namespace");
        if (open.isEmpty()) {
            if (name != QLatin1String("gpx"))
                violations += where + QStringLiteral("is not gpx");
            if (reader.attributes().value(QLatin1String("version")) != QLatin1String("1.1"))
                violations += where + QStringLiteral("has no version 1.1");
            if (reader.attributes().value(QLatin1String("creator")).isEmpty())
                violations += where + QStringLiteral("has no creator");
        } else if (childOrder().contains(open.last().name)) {
            const QStringList order = childOrder().value(open.last().name);
            // The plain name is looked up first and the starred one only if that fails, so index
            // is the place in the order either way and repeats tells which form matched.
            int index = order.indexOf(name);
            const bool repeats = index < 0 && order.contains(name + QLatin1Char('*'));
            if (repeats)
                index = order.indexOf(name + QLatin1Char('*'));
            // An equal index means the same element again, which is a fault unless it may repeat.
            // For a wpt holding name and then ele, name sets the position to 4 and ele has index
            // 0, so ele is reported.
            if (index < 0)
                violations += where + QStringLiteral("not allowed in <%1>").arg(open.last().name);
            else if (index < open.last().position || (index == open.last().position && !repeats))
                violations += where + QStringLiteral("out of schema order");
            // The maximum keeps a misplaced or unknown child, whose index is lower or -1, from
            // moving the position back; otherwise one fault could hide the next.
            open.last().position = qMax(open.last().position, index);
        }
        if (name == QLatin1String("wpt") || name == QLatin1String("trkpt")) {
            const QString lat = reader.attributes().value(QLatin1String("lat")).toString();
            const QString lon = reader.attributes().value(QLatin1String("lon")).toString();
            if (!isDecimal(lat) || qAbs(lat.toDouble()) > 90 || !isDecimal(lon)
                || qAbs(lon.toDouble()) > 180)
                violations += where + QStringLiteral("position %1, %2").arg(lat, lon);
        }
        // The element is pushed with position -1, so that its first child passes whatever index it
        // has, including 0.
        open.append({name, -1});
        if (name == QLatin1String("ele")) {
            const QString text = reader.readElementText();
            // readElementText has already read past the end tag, so the loop will not see it and
            // the entry must be removed here. The same holds for time below.
            open.removeLast();
            if (!isDecimal(text))
                violations += where + QStringLiteral("not a decimal: ") + text;
        } else if (name == QLatin1String("time")) {
            const QString text = reader.readElementText();
            open.removeLast();
            if (!isDateTime(text))
                violations += where + QStringLiteral("not a dateTime: ") + text;
        }
    }
    // A parse error also ends the loop, so without this a truncated or malformed document could
    // return an empty list and count as valid.
    if (reader.hasError())
        violations += reader.errorString();
    return violations;
}

// The caller takes ownership of the returned track; the tests put it straight into a unique_ptr.
// Its values are chosen for the edges: markup characters in the texts, elevations that a general
// number format would print with an exponent, and positions on the limits of their ranges.
GpsTrack *richTrack()
{
    auto *track = new GpsTrack(0, QStringLiteral("Ride & <Co>"), QStringLiteral("Sunday \"best\""));
    track->qmlWaypoints()->append(new TrackWaypoint(47.5, 8.25, -1, QStringLiteral("Summit"),
                                                    QStringLiteral("high"), QString(), 1e6f,
                                                    1714550400123, 3,
                                                    QStringLiteral("https://example.org")));
    track->qmlWaypoints()->append(new TrackWaypoint(-90, -180, -1, QString(), QString(), QString(),
                                                    0.0000123f));
    // This position is outside both ranges. The tests expect the waypoint to be left out, so two
    // of the three come back.
    track->qmlWaypoints()->append(new TrackWaypoint(-200, -200, -1, QStringLiteral("unplaced")));
    auto *first = new TrackSegment();
    first->name = QStringLiteral("not written");
    // The last point has time 0, which stands for no recorded time, and the segment after this one
    // is empty. Both must survive the round trip: writeAndReadBack expects three points and two
    // segments.
    first->points = {point(90, 180, -12.5f, 1714550400000), point(47.1, 8.1, 1234.567f, 1714550400250),
                     point(47.2, 8.2, 0, 0)};
    track->segments = {first, new TrackSegment()};
    return track;
}

} // namespace

void TestGpxTrackWriter::followsTheGpx11Schema()
{
    std::unique_ptr<GpsTrack> track(richTrack());
    // The reader class does the writing as well: save and loadGpx exercise the two directions of
    // the same format.
    GpxTrackReader writer;
    const QByteArray written = save(writer, track.get());
    // The expected text stops at the opening quote of creator, so its value is left free here;
    // gpx11Violations requires only that it is not empty.
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\""
                               "http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\""));
    const QStringList violations = gpx11Violations(written);
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    QVERIFY(written.contains("<ele>1000000</ele>"));
    QVERIFY(written.contains("<ele>0.0000123</ele>"));
    QVERIFY(written.contains("<ele>1234.57</ele>"));
    QVERIFY(!written.contains("unplaced"));
    // The schema gives trkseg no name child, so the segment's name has nowhere to go and must not
    // turn up elsewhere.
    QVERIFY(!written.contains("not written"));

    // The checker itself catches each kind of fault.
    QCOMPARE(gpx11Violations(gpx("<wpt lat=\"1\" lon=\"2\"><name>n</name><ele>1</ele></wpt>")).size(),
             1);
    QCOMPARE(gpx11Violations(gpx("<wpt lat=\"1\" lon=\"2\"><ele>1e+06</ele></wpt>")).size(), 1);
    QCOMPARE(gpx11Violations(gpx("<wpt lat=\"91\" lon=\"2\"/>")).size(), 1);
    // Under gpx, trk has index 3 and wpt index 1, so a waypoint after a track is out of order even
    // though both may repeat.
    QCOMPARE(gpx11Violations(gpx("<trk/><wpt lat=\"1\" lon=\"2\"/>")).size(), 1);
    QCOMPARE(gpx11Violations(gpx("<wpt lat=\"1\" lon=\"2\"><time>2024-05-01 10:00</time></wpt>"))
                 .size(),
             1);
}

void TestGpxTrackWriter::decimalForms_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("six digits") << 1234.567 << "1234.57";
    QTest::newRow("a million") << 1e6 << "1000000";
    // The 6 passed to shortDecimal counts significant digits, not decimals: 1234567 is rounded to
    // 1234570, while 0.0000123456 keeps all six digits after its leading zeros.
    QTest::newRow("seven digits") << 1234567.0 << "1234570";
    QTest::newRow("small") << 0.0000123456 << "0.0000123456";
    QTest::newRow("very small") << 1e-7 << "0.0000001";
    QTest::newRow("negative") << -0.5 << "-0.5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("hundred") << 100.0 << "100";
    QTest::newRow("largest float") << double(FLT_MAX) << "340282000000000000000000000000000000000";
    QTest::newRow("negative small") << -1.5e-5 << "-0.000015";
    // A schema decimal has no form for NaN, so 0 is the expected replacement.
    QTest::newRow("NaN") << qQNaN() << "0";
}

void TestGpxTrackWriter::decimalForms()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TrackFileXml::shortDecimal(value, 6), text);
}

void TestGpxTrackWriter::coordinatesHaveElevenDecimals()
{
    GpsTrack track;
    track.qmlWaypoints()->append(new TrackWaypoint(47.5, -8.0));
    GpxTrackReader writer;
    // Unlike elevations, coordinates keep their trailing zeros: the number of decimals is fixed at
    // eleven whatever the value.
    QVERIFY(save(writer, &track).contains("<wpt lat=\"47.50000000000\" lon=\"-8.00000000000\">"));
}

void TestGpxTrackWriter::textsXmlCannotCarryAreCleaned()
{
    const QString kept = QStringLiteral("A & B <c> \"d\" 'e' 😀 tab\there\nline");
    const QChar loneHigh(0xD83D);
    const QChar loneLow(0xDE00);
    // The noncharacters stand between the two surrogates on purpose. Side by side, 0xD83D and
    // 0xDE00 would form a valid emoji, the one in kept, and nothing would need removing.
    const QString dirty = kept + QChar(0x01) + QChar(0x1F) + loneHigh + QChar(0xFFFE)
        + QChar(0xFFFF) + loneLow + QStringLiteral(" end");

    GpsTrack track(0, dirty, dirty);
    track.qmlWaypoints()->append(new TrackWaypoint(1, 2, -1, dirty, dirty));
    GpxTrackReader writer;
    const QByteArray written = save(writer, &track);
    QVERIFY(!written.isEmpty());
    QVERIFY(written.endsWith("</gpx>\n"));

    const Loaded back = loadGpx(written);
    QVERIFY2(back.track, qPrintable(back.error));
    const QString clean = kept + QStringLiteral(" end");
    QCOMPARE(back.track->name(), clean);
    QCOMPARE(back.track->description(), clean);
    QCOMPARE(back.track->waypoints.at(0)->name(), clean);
    QCOMPARE(back.track->waypoints.at(0)->description(), clean);
    // Text that XML can carry must pass unchanged, including the tab, the line break and the
    // properly paired surrogates of the emoji.
    QCOMPARE(TrackFileXml::cleanText(kept), kept);
}

void TestGpxTrackWriter::writeAndReadBack()
{
    std::unique_ptr<GpsTrack> track(richTrack());
    GpxTrackReader writer;
    const Loaded back = loadGpx(save(writer, track.get()));
    QVERIFY2(back.track, qPrintable(back.error));
    QCOMPARE(back.track->name(), track->name());
    QCOMPARE(back.track->description(), track->description());

    QCOMPARE(back.track->waypoints.size(), 2);
    const TrackWaypoint *summit = back.track->waypoints.at(0);
    QCOMPARE(summit->latitude(), 47.5);
    QCOMPARE(summit->longitude(), 8.25);
    QCOMPARE(summit->altitude(), 1e6f);
    QCOMPARE(summit->time(), qlonglong(1714550400123));
    QCOMPARE(summit->name(), QStringLiteral("Summit"));
    QCOMPARE(summit->description(), QStringLiteral("high"));
    QCOMPARE(back.track->waypoints.at(1)->altitude(), 0.0000123f);

    QCOMPARE(back.track->segments.size(), 2);
    const QList<const TrackPoint *> points = allPoints(*back.track);
    QCOMPARE(points.size(), 3);
    QCOMPARE(points.at(0)->latitude, 90.0);
    QCOMPARE(points.at(0)->longitude, 180.0);
    QCOMPARE(points.at(0)->altitude, -12.5f);
    QCOMPARE(points.at(0)->time, qint64(1714550400000));
    // The original 1234.567 was written with six significant digits, so the value read back is
    // 1234.57 and not the one in richTrack.
    QCOMPARE(points.at(1)->altitude, 1234.57f);
    QCOMPARE(points.at(1)->time, qint64(1714550400250));
    // The untimed point comes a second after its predecessor.
    QCOMPARE(points.at(2)->time, qint64(1714550401250));
    // The track's time matches its first point, not the Summit waypoint, whose time is 123 ms
    // later.
    QCOMPARE(back.track->time(), qlonglong(1714550400000));
}

void TestGpxTrackWriter::standInTimesAreNotWritten_data()
{
    QTest::addColumn<QByteArray>("document"); // GPX unless it starts with a KML root
    QTest::addColumn<int>("writtenTimes");
    QTest::addColumn<bool>("readsBackTheSame");

    const QByteArray untimed = "<trkpt lat=\"46.1\" lon=\"7.1\"><ele>500</ele></trkpt>"
                               "<trkpt lat=\"46.2\" lon=\"7.2\"/><trkpt lat=\"46.3\" lon=\"7.3\"/>";
    QTest::newRow("a track without times") << gpx("<trk><trkseg>" + untimed + "</trkseg></trk>") << 0 << true;
    QTest::newRow("two segments without times")
        << gpx("<trk><trkseg>" + untimed + "</trkseg><trkseg>" + untimed + "</trkseg></trk>") << 0 << true;
    // The copy is needed because replace changes the byte array in place and untimed is const; it
    // renames opening and closing tags alike.
    QTest::newRow("a route without times") << gpx("<rte>" + QByteArray(untimed).replace("trkpt", "rtept") + "</rte>")
                                           << 0 << true;
    // Only the two recorded times may be written, although the segment has five points.
    QTest::newRow("untimed points before timed ones")
        << gpx("<trk><trkseg>" + untimed
               + "<trkpt lat=\"46.4\" lon=\"7.4\"><time>2024-05-01T10:00:00Z</time></trkpt>"
                 "<trkpt lat=\"46.5\" lon=\"7.5\"><time>2024-05-01T10:00:05Z</time></trkpt></trkseg></trk>")
        << 2 << true;
    QTest::newRow("a waypoint without time")
        << gpx("<wpt lat=\"46.1\" lon=\"7.1\"><name>Hut</name></wpt><trk><trkseg>" + untimed + "</trkseg></trk>")
        << 0 << true;
    // KML carries no times: its reader numbers the points from 0 s, the GPX reader from 1 s.
    QTest::newRow("a KML line string")
        << kml("<Placemark><LineString><coordinates>7.1,46.1,500 7.2,46.2 7.3,46.3</coordinates></LineString>"
               "</Placemark>")
        << 0 << false;
}

void TestGpxTrackWriter::standInTimesAreNotWritten()
{
    QFETCH(QByteArray, document);
    QFETCH(int, writtenTimes);
    QFETCH(bool, readsBackTheSame);

    const Loaded read = document.contains("<kml") ? loadKml(document) : loadGpx(document);
    QVERIFY2(read.track, qPrintable(read.error));
    read.track->finializeTrack();
    GpxTrackReader writer;
    const QByteArray written = save(writer, read.track.get());
    // Stand-in times would read elsewhere as real times on the first day of 1970.
    QCOMPARE(written.count("<time>"), writtenTimes);
    QVERIFY(!written.contains("1970-"));
    const QStringList violations = gpx11Violations(written);
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));

    const Loaded back = loadGpx(written);
    QVERIFY2(back.track, qPrintable(back.error));
    const QList<const TrackPoint *> before = allPoints(*read.track);
    const QList<const TrackPoint *> after = allPoints(*back.track);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(back.track->segments.size(), read.track->segments.size());
    for (int i = 0; i < before.size(); ++i) {
        QCOMPARE(after.at(i)->latitude, before.at(i)->latitude);
        QCOMPARE(after.at(i)->longitude, before.at(i)->longitude);
        QCOMPARE(after.at(i)->altitude, before.at(i)->altitude);
        // The KML row skips this since its numbering shifts by a second on the way back. The next
        // check still applies to it: whether a time counts as recorded must not change, even when
        // its number does.
        if (readsBackTheSame)
            QCOMPARE(after.at(i)->time, before.at(i)->time);
        QCOMPARE(TrackSegment::isRecordedTime(after.at(i)->time), TrackSegment::isRecordedTime(before.at(i)->time));
    }
    QCOMPARE(back.track->time(), read.track->time());
    QCOMPARE(back.track->hasRecordedTimes(), read.track->hasRecordedTimes());
    QCOMPARE(back.track->duration(), readsBackTheSame ? read.track->duration() : back.track->duration());
}

void TestGpxTrackWriter::failuresAreReported_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("read-only buffer") << "buffer";
    QTest::newRow("full disk") << "/dev/full";
    QTest::newRow("closed device") << "closed";
    QTest::newRow("no track") << "null";
}

void TestGpxTrackWriter::failuresAreReported()
{
    QFETCH(QString, device);
    // The device column is both a case name and, for this row, a real path. Opening /dev/full
    // succeeds and only the writing fails, so the error has to be noticed during or after output.
    if (device == QLatin1String("/dev/full") && !QFile::exists(device))
        QSKIP("no /dev/full here");

    std::unique_ptr<GpsTrack> track(richTrack());
    // Enough text that a file buffer must be written out.
    track->set_description(QString(100000, QLatin1Char('x')));
    QBuffer buffer;
    QFile file(device);
    QIODevice *target = &buffer;
    // For "closed" neither this nor the next condition holds, so the buffer reaches saveTrack
    // unopened. For "null" it is opened writable, which leaves the missing track as the only
    // reason to fail.
    if (device == QLatin1String("buffer") || device == QLatin1String("null"))
        buffer.open(device == QLatin1String("buffer") ? QIODevice::ReadOnly : QIODevice::WriteOnly);
    if (device == QLatin1String("/dev/full")) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        target = &file;
    }

    for (AbstractTrackReader *writer :
         std::initializer_list<AbstractTrackReader *>{new GpxTrackReader, new KMLTrackReader}) {
        // Deletes the writer at the end of its pass, so each format starts with a fresh object and
        // an error text cannot carry over from the other.
        std::unique_ptr<AbstractTrackReader> owner(writer);
        QVERIFY(!writer->saveTrack(target, device == QLatin1String("null") ? nullptr : track.get()));
        QVERIFY(!writer->errorString().isEmpty());
    }
}

// The guiless form creates a QCoreApplication, so the tests need no display. The moc include after
// it is required because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestGpxTrackWriter)
#include "tst_gpxtrackwriter.moc"
