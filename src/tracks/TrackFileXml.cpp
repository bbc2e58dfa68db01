/*
 * Reads and writes the XML of track files under one set of rules. On the reading side tokens pass
 * through readNext(), and the value readers build on parseNumber(); a refusal is raised as an
 * error on the QXmlStreamReader itself, so loops over readWithin() end and the caller can report
 * errorText(). On the writing side startDocument() comes first, the text and number helpers
 * prepare the content, and finishWriting() comes last, because only then is it known whether the
 * data reached the device.
 */
#include "TrackFileXml.h"

#include "IsoDateTime.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The readers' messages below share the translation context of their base
// class, AbstractTrackReader, and name it in each call so that lupdate finds them.

// Longer number texts than this are no number any file writes.
constexpr int MaxNumberLength = 128;

/**
 * A decimal number in the C locale, with optional sign and exponent, white
 * space around it ignored; "nan" and "inf" give themselves and a number too
 * large for a double gives an infinity. Empty when the text is no number.
 */
std::optional<double> parseNumber(const QStringRef &text)
{
    // The test for "+-" below keeps "+-5" from losing its plus and passing as -5; from_chars then
    // refuses it.
    QStringRef number = text.trimmed();
    // from_chars takes a minus sign but no plus sign.
    if (number.startsWith(QLatin1Char('+')) && !number.startsWith(QLatin1String("+-")))
        number = number.mid(1);
    const int length = number.size();
    // The bound also protects the buffer below, which holds exactly this many characters;
    // from_chars takes an end pointer, so no terminator is needed.
    if (length == 0 || length > MaxNumberLength)
        return std::nullopt;

    char buffer[MaxNumberLength];
    const QChar *characters = number.constData();
    for (int i = 0; i < length; ++i) {
        const ushort c = characters[i].unicode();
        // Checked before the cast, which keeps only the low byte: U+0131 would turn into 0x31, the
        // digit 1.
        if (c > 127)
            return std::nullopt;
        buffer[i] = char(c);
    }
    double value = 0;
    const auto result = std::from_chars(buffer, buffer + length, value);
    // The whole text has to be consumed: "12abc" stops at the a and is no number. A range error
    // also moves ptr past the number, so this test can come before the one for range.
    if (result.ptr != buffer + length)
        return std::nullopt;
    // from_chars leaves value unchanged on a range error, so the result is taken from the text:
    // "1e-400" has a minus after the e and gives 0, "-1e400" gives negative infinity.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small gives 0, too large an infinity of the number's sign.
        const char *exponent = std::find_if(buffer, buffer + length,
                                            [](char c) { return c == 'e' || c == 'E'; });
        if (exponent + 1 < buffer + length && exponent[1] == '-')
            return 0.0;
        return buffer[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

// Judges a single UTF-16 unit. Surrogates pass here, so cleanText() tests them separately before
// it asks.
bool isXmlCharacter(ushort c)
{
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == 0x9 || c == 0xA || c == 0xD;
}

} // namespace

namespace TrackFileXml {

QXmlStreamReader::TokenType readNext(QXmlStreamReader &reader)
{
    switch (reader.readNext()) {
    case QXmlStreamReader::DTD:
        // A document type without entity declarations passes.
        if (!reader.entityDeclarations().isEmpty())
            reader.raiseError(QCoreApplication::translate(
                "AbstractTrackReader", "The document type declares entities; track files need none."));
        break;
    case QXmlStreamReader::EntityReference:
        // Qt hands over references it could not resolve instead of failing
        // when the document names an external DTD.
        reader.raiseError(
            QCoreApplication::translate("AbstractTrackReader", "Entity '%1' not declared.").arg(reader.name()));
        break;
    default:
        break;
    }
    // Asked again instead of returning the token from the switch, because raiseError() turns the
    // current token into Invalid.
    return reader.tokenType();
}

// Compares the name, not the depth: a nested element of the same name ends the loop at its own end
// tag unless the caller has read it to its end.
bool readWithin(QXmlStreamReader &reader, QLatin1String name)
{
    if (readNext(reader) == QXmlStreamReader::EndElement && reader.name() == name)
        return false;
    return !reader.atEnd();
}

// Text can arrive in several Characters tokens, split by comments or CDATA, so they are joined
// until another token comes. The extra character is left out at the largest int, where adding one
// would overflow. On an error the text read so far is still returned, so the caller has to check
// the reader.
QString readText(QXmlStreamReader &reader, int maxLength)
{
    // One character more than kept, so that cutText() sees a pair it would split.
    const int keep = maxLength < std::numeric_limits<int>::max() ? maxLength + 1 : maxLength;
    QString text;
    for (;;) {
        switch (readNext(reader)) {
        case QXmlStreamReader::Characters:
            // With maxLength 5 at most 6 characters are collected; later tokens are still read, so
            // the reader reaches the end tag.
            if (text.size() < keep)
                text += reader.text().left(keep - text.size());
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::StartElement:
            reader.raiseError(QCoreApplication::translate("AbstractTrackReader", "Expected character data."));
            return sqlite::cutText(text, maxLength);
        default:
            return sqlite::cutText(text, maxLength);
        }
    }
}

QString errorText(const QXmlStreamReader &reader)
{
    // The error string is inserted last, so a percent sequence inside it is not taken for a
    // placeholder.
    return QCoreApplication::translate("AbstractTrackReader", "Line %1, column %2: %3")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reader.errorString());
}

bool readCoordinate(QXmlStreamReader &reader, const QStringRef &text, Axis axis, double *value)
{
    const bool latitude = axis == Axis::Latitude;
    // Null means the attribute or text is absent; an empty but non-null text goes on and is
    // reported as not a number.
    if (text.isNull()) {
        reader.raiseError(latitude ? QCoreApplication::translate("AbstractTrackReader", "Latitude missing.")
                                   : QCoreApplication::translate("AbstractTrackReader", "Longitude missing."));
        return false;
    }
    const std::optional<double> number = parseNumber(text);
    const double limit = latitude ? 90 : 180;
    // NaN compares false with the limit, so it needs the separate isfinite() test. The output
    // value stays untouched on failure.
    if (!number || !std::isfinite(*number) || std::fabs(*number) > limit) {
        reader.raiseError(
            (latitude ? QCoreApplication::translate("AbstractTrackReader",
                                                    "Latitude \"%1\" is not a number from -90 to 90.")
                      : QCoreApplication::translate("AbstractTrackReader",
                                                    "Longitude \"%1\" is not a number from -180 to 180."))
                .arg(text.left(MaxNumberLength)));
        return false;
    }
    *value = *number;
    return true;
}

bool readElevation(QXmlStreamReader &reader, const QStringRef &text, float *value)
{
    const std::optional<double> number = parseNumber(text);
    if (!number) {
        *value = 0;
        return true;
    }
    // A double such as 1e308 is finite but does not fit a float, and converting it would be
    // undefined. "nan" also ends here, while a text like "abc" has already given 0 above.
    if (!std::isfinite(*number) || std::fabs(*number) > FLT_MAX) {
        reader.raiseError(
            QCoreApplication::translate("AbstractTrackReader", "Elevation \"%1\" is out of range.")
                .arg(text.trimmed()));
        return false;
    }
    *value = float(*number);
    return true;
}

bool readTime(QXmlStreamReader &reader, const QString &text, std::optional<qint64> *msecs)
{
    // Cleared first, so a blank text and a failure both leave it empty; only the return value
    // tells them apart.
    msecs->reset();
    if (text.trimmed().isEmpty())
        return true;
    bool ok = false;
    const qint64 time = IsoDateTime::toMSecsSinceEpoch(text, &ok);
    if (!ok) {
        reader.raiseError(
            QCoreApplication::translate("AbstractTrackReader", "Time \"%1\" is not a date and time from the year 1 to 9999.")
                .arg(text.trimmed().left(MaxNumberLength)));
        return false;
    }
    *msecs = time;
    return true;
}

double toNumber(const QStringRef &text)
{
    const std::optional<double> number = parseNumber(text);
    return number && std::isfinite(*number) ? *number : 0.0;
}

float toFloat(const QStringRef &text)
{
    const double number = toNumber(text);
    // Compared as a double, before the conversion, since a value beyond FLT_MAX has no defined
    // float result.
    return std::fabs(number) <= FLT_MAX ? float(number) : 0.0f;
}

QString cleanText(const QString &text)
{
    const int length = text.size();
    const QChar *characters = text.constData();
    const auto isSurrogatePair = [&](int i) {
        return QChar::isHighSurrogate(characters[i].unicode()) && i + 1 < length
            && QChar::isLowSurrogate(characters[i + 1].unicode());
    };
    const auto keeps = [&](int i) {
        const ushort c = characters[i].unicode();
        return QChar::isSurrogate(c) ? isSurrogatePair(i) : isXmlCharacter(c);
    };

    // Looks for the first character to drop. A text without one is returned as it is, with no new
    // string built. Pairs advance by 2, so i never lands on the second half of a valid pair.
    int i = 0;
    while (i < length && keeps(i))
        i += isSurrogatePair(i) ? 2 : 1;
    if (i == length)
        return text;

    QString clean;
    clean.reserve(length);
    clean.append(characters, i);
    // For "a", U+0001, "b" the scan stopped at 1 with "a" copied; the control character is skipped
    // and "b" appended, giving "ab". Surrogates outside a pair fail keeps() and are dropped.
    while (i < length) {
        if (isSurrogatePair(i)) {
            clean.append(characters + i, 2);
            i += 2;
            continue;
        }
        if (keeps(i))
            clean.append(characters[i]);
        ++i;
    }
    return clean;
}

void startDocument(QXmlStreamWriter &writer)
{
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
}

void writeOptionalText(QXmlStreamWriter &writer, const QString &name, const QString &text)
{
    if (!text.isEmpty())
        writer.writeTextElement(name, cleanText(text));
}

bool isPlaceOnEarth(double latitude, double longitude)
{
    // NaN makes both comparisons false, so it needs no test of its own.
    return std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

QString fixedDecimal(double value, int decimals)
{
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', decimals);
}

QString shortDecimal(double value, int significantDigits)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const QString general = QString::number(value, 'g', significantDigits);
    // The 'g' format uses an exponent for large and very small values only; everything else is
    // already plain decimal.
    const int e = general.indexOf(QLatin1Char('e'));
    if (e < 0)
        return general;

    // Move the decimal point of the rounded digits by the exponent, so that
    // the text holds exactly the digits the exponent form had.
    const bool negative = general.startsWith(QLatin1Char('-'));
    QString digits = general.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.remove(QLatin1Char('.'));
    // The position of the decimal point counted from the first digit. "1e+06" gives 7, so the
    // digit 1 gets six zeros: 1000000. "1.5e-05" gives -4, so "0." is followed by four zeros and
    // 15: 0.000015.
    const int point = 1 + general.midRef(e + 1).toInt();
    QString fixed;
    if (point <= 0)
        fixed = QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        fixed = digits + QString(point - digits.size(), QLatin1Char('0'));
    else
        fixed = digits.left(point) + QLatin1Char('.') + digits.mid(point);
    return negative ? QLatin1Char('-') + fixed : fixed;
}

bool finishWriting(QXmlStreamWriter &writer, QIODevice *device, QString *error)
{
    writer.writeEndDocument();
    bool written = !writer.hasError();
    // A file device buffers: a full disk shows only when the buffer goes out.
    if (written) {
        // For any other kind of device the writer's own error state decides alone.
        if (auto *file = qobject_cast<QFileDevice *>(device))
            written = file->flush();
    }
    if (!written)
        *error = QCoreApplication::translate("AbstractTrackReader", "Writing the file failed: %1")
                     .arg(device->errorString());
    return written;
}

} // namespace TrackFileXml
