#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringRef>
#include <QXmlStreamReader>

#include <sqlite/StoredText.h>

#include <optional>

class QIODevice;
class QXmlStreamWriter;

/*
 * The XML rules shared by the track file readers and writers.
 *
 * Reading: a track file comes from anywhere, so every token goes through
 * readNext(), which refuses what GPX and KML never need and Qt would handle
 * silently: a DTD that declares entities (Qt expands internal ones and drops
 * external ones without a word) and a reference to an entity nobody declared.
 * A refusal is an error of the reader, so the caller's loop ends and the
 * caller reports errorText(). Numbers are read in the C locale whatever the
 * process locale; coordinates and elevations that cannot be a place on earth
 * are errors of the file, never a point at 0,0 or a NaN in the database.
 *
 * Writing: texts lose the characters XML 1.0 cannot carry, numbers are
 * written in plain decimal notation (xsd:decimal, no exponent).
 */
namespace TrackFileXml {

/// The next token, after the checks above; Invalid once the reader has an error.
QXmlStreamReader::TokenType readNext(QXmlStreamReader &reader);

/**
 * Reads the next token inside the element @p name; false at its end tag, at
 * the end of the document and after an error. Loops over an element's
 * children: `while (readWithin(reader, "trk")) { ... }`.
 */
bool readWithin(QXmlStreamReader &reader, QLatin1String name);

/**
 * The character data of the element whose start tag the reader stands on
 * (entities resolved, CDATA included), cut with sqlite::cutText() at
 * @p maxLength (a name takes sqlite::maxNameLength);
 * the rest is read and dropped, so that a file cannot make the database and
 * the pages carry megabytes of one text. The reader then stands on the
 * element's end tag. A child element is an error of the reader.
 */
QString readText(QXmlStreamReader &reader, int maxLength = sqlite::maxTextLength);

/// "Line L, column C: reason" for the reader's error.
QString errorText(const QXmlStreamReader &reader);

/// Latitude or longitude, with the magnitude each may reach.
enum class Axis { Latitude, Longitude };

/**
 * Reads a coordinate: a missing (null) text, one that is not a number, not
 * finite or beyond ±90° (latitude) or ±180° (longitude) raises an error of
 * the reader and returns false.
 */
bool readCoordinate(QXmlStreamReader &reader, const QStringRef &text, Axis axis, double *value);

/**
 * Reads an elevation: a text that is not a number gives 0; a number that is
 * not finite as a float (NaN, inf, 1e308) raises an error of the reader and
 * returns false.
 */
bool readElevation(QXmlStreamReader &reader, const QStringRef &text, float *value);

/**
 * Reads a time (IsoDateTime) into milliseconds since the epoch: a text of
 * white space alone is no time (empty @p msecs); any other text that is no
 * date and time from year 1 to 9999 raises an error of the reader and
 * returns false, as a coordinate that is no place on earth does.
 */
bool readTime(QXmlStreamReader &reader, const QString &text, std::optional<qint64> *msecs);

/// A decimal number; 0 for a text that is not one or a number that is not finite.
double toNumber(const QStringRef &text);

/// A decimal number as a float; 0 for a text that is not one or a number
/// that is not finite as a float.
float toFloat(const QStringRef &text);

/// @p text without the characters XML 1.0 cannot carry: C0 controls other
/// than tab, line feed and carriage return, lone surrogates, U+FFFE and U+FFFF.
QString cleanText(const QString &text);

/// Sets the writer up (one element per line, four spaces of indentation) and
/// writes the XML declaration (version 1.0, UTF-8).
void startDocument(QXmlStreamWriter &writer);

/// Writes the element @p name with cleanText() of @p text, unless @p text is empty.
void writeOptionalText(QXmlStreamWriter &writer, const QString &name, const QString &text);

/// Whether the position is a place on earth: within ±90° and ±180°, not NaN.
bool isPlaceOnEarth(double latitude, double longitude);

/// @p value with @p decimals decimals, fixed-point; a non-finite value as 0.
QString fixedDecimal(double value, int decimals);

/**
 * @p value rounded to @p significantDigits significant digits and written
 * without exponent and without trailing zeros (1234.567 → "1234.57",
 * 1e6 → "1000000"); a non-finite value as "0".
 */
QString shortDecimal(double value, int significantDigits);

/**
 * Ends the document and flushes a file device. Returns false, with
 * @p error set, when the writer or the device failed.
 */
bool finishWriting(QXmlStreamWriter &writer, QIODevice *device, QString *error);

} // namespace TrackFileXml
