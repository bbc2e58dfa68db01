/*
 * Turns a map of named values into one block of bytes and back, with the same stream settings in
 * both directions. Writing first picks the keys whose values can be carried, then writes their
 * count, then each key followed by its value. Reading takes the same path, and the head of each
 * value decides which reader gets the bytes after it. Faults travel in the stream's status, and
 * the caller's map is filled only after the whole block has been read without one.
 */
#include "WaypointSpecialFields.h"

#include "GroundSpeakCachePoint.h"
#include "VariantStream.h"

#include <QDataStream>
#include <QIODevice>
#include <QtDebug>

namespace {

// These names are written into the blob and compared on reading, so after changing one, records
// stored under the old name fail as an unknown type.
constexpr char cacheTypeName[] = "GroundSpeakCachePoint";
constexpr char attributeTypeName[] = "GroundSpeakCachePointAttribute";
constexpr char logTypeName[] = "GroundSpeakCachePointLog";

// The stream settings of the stored format (Qt 5.7's defaults, which equal
// those of Qt 5.6).
void setUp(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_5_6);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// Plain values the format carries, written and read by Qt's own encoding.
bool isPlainType(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

template <class Record>
QVariant readRecord(QDataStream &in)
{
    Record record;
    in >> record;
    // A failed read is wrapped as well; fromBlob looks at the stream's status before it keeps the
    // value.
    return QVariant::fromValue(record);
}

template <class Record>
void writeRecord(QDataStream &out, const QVariant &value, const char *typeName)
{
    VariantStream::writeUserTypeHeader(out, typeName);
    // The cast relies on writeValue having matched the value's type to Record.
    out << *static_cast<const Record *>(value.constData());
}

// Writes one value as QVariant::save() would; false for a type the format
// does not carry.
bool writeValue(QDataStream &out, const QVariant &value)
{
    const int typeId = value.userType();
    // QVariant's own operator writes the type id, a null flag and the value: true becomes 00 00 00
    // 01 00 01.
    if (isPlainType(typeId))
        out << value;
    else if (typeId == qMetaTypeId<GroundSpeakCachePoint>())
        writeRecord<GroundSpeakCachePoint>(out, value, cacheTypeName);
    else if (typeId == qMetaTypeId<GroundSpeakCachePointAttribute>())
        writeRecord<GroundSpeakCachePointAttribute>(out, value, attributeTypeName);
    else if (typeId == qMetaTypeId<GroundSpeakCachePointLog>())
        writeRecord<GroundSpeakCachePointLog>(out, value, logTypeName);
    else
        return false;
    return true;
}

// Must accept the same types as writeValue: toBlob counts the fields by this test, and a key
// written without its value would shift everything read after it.
bool canWrite(const QVariant &value)
{
    const int typeId = value.userType();
    return isPlainType(typeId) || typeId == qMetaTypeId<GroundSpeakCachePoint>()
        || typeId == qMetaTypeId<GroundSpeakCachePointAttribute>()
        || typeId == qMetaTypeId<GroundSpeakCachePointLog>();
}

// Reads one value of an accepted type; an invalid QVariant with the stream's
// status set on a fault, and @p error naming a type that is not accepted.
QVariant readValue(QDataStream &in, QString *error)
{
    VariantStream::Header header;
    if (!VariantStream::readHeader(in, header))
        return QVariant();

    if (header.typeId == QMetaType::User) {
        if (header.userTypeName == cacheTypeName)
            return readRecord<GroundSpeakCachePoint>(in);
        if (header.userTypeName == attributeTypeName)
            return readRecord<GroundSpeakCachePointAttribute>(in);
        if (header.userTypeName == logTypeName)
            return readRecord<GroundSpeakCachePointLog>(in);
        *error = QStringLiteral("value of the unknown type \"%1\"")
                     .arg(QString::fromLatin1(header.userTypeName.left(64)));
    } else if (isPlainType(int(header.typeId))) {
        // Without a value to copy, this holds a default value of the type, which load() then fills
        // in place.
        QVariant value(int(header.typeId), nullptr);
        if (QMetaType::load(in, int(header.typeId), value.data()))
            return value;
        *error = QStringLiteral("unreadable value");
    } else {
        *error = QStringLiteral("value of the type id %1, which is not carried").arg(header.typeId);
    }
    // A type that is not accepted leaves the stream Ok, so without this status fromBlob would keep
    // an invalid value and read on from the wrong place.
    in.setStatus(QDataStream::ReadCorruptData);
    return QVariant();
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

namespace WaypointSpecialFields {

bool toBlob(const QVariantMap &fields, QByteArray *blob, QString *error)
{
    // Qt writes a map from its greatest key to its smallest.
    QList<QString> keys;
    for (auto it = fields.constEnd(); it != fields.constBegin();) {
        --it;
        if (canWrite(it.value()))
            keys.append(it.key());
        else
            qWarning().noquote() << "WaypointSpecialFields: the field" << it.key()
                                 << "holds a value of type" << it.value().typeName()
                                 << "that cannot be stored; it is left out";
    }

    blob->clear();
    QDataStream out(blob, QIODevice::WriteOnly);
    setUp(out);
    // Counts only the kept keys; counting a field that was left out would make the reader look for
    // an entry too many.
    out << quint32(keys.size());
    for (const QString &key : qAsConst(keys)) {
        out << key;
        writeValue(out, fields.value(key));
    }
    if (blob->size() > MaxBlobSize) {
        blob->clear();
        return fail(error, QStringLiteral("the special fields take %1 bytes, more than the %2 "
                                          "allowed")
                               .arg(blob->size())
                               .arg(MaxBlobSize));
    }
    return true;
}

bool fromBlob(const QByteArray &blob, QVariantMap *fields, QString *error)
{
    // Cleared before the first check, so that each failing return leaves the map empty; the fields
    // gather in a map of their own until the end.
    fields->clear();
    if (blob.isEmpty())
        return true;
    if (blob.size() > MaxBlobSize)
        return fail(error, QStringLiteral("the blob of %1 bytes is larger than the %2 allowed")
                               .arg(blob.size())
                               .arg(MaxBlobSize));

    QDataStream in(blob);
    setUp(in);
    quint32 count = 0;
    // Nothing is allocated by the count: the fields are read one by one, as long as the bytes go.
    in >> count;
    QVariantMap read;
    QString reason;
    // With a count of 2 but bytes for one field, the second key runs past the end, the loop stops,
    // and the field already read is dropped with the rest.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString key;
        in >> key;
        if (in.status() != QDataStream::Ok)
            break;
        const QVariant value = readValue(in, &reason);
        // A key that occurs twice keeps its later value.
        if (in.status() == QDataStream::Ok)
            read.insert(key, value);
    }

    switch (in.status()) {
    case QDataStream::Ok:
        break;
    case QDataStream::ReadPastEnd:
        return fail(error, QStringLiteral("the blob ends early"));
    default:
        // The reason is empty when the fault arose in a value's head or inside a record, as
        // readValue names only the types and values it rejects itself.
        return fail(error, reason.isEmpty() ? QStringLiteral("the blob is corrupt") : reason);
    }
    // Bytes left over mean that the count and the content disagree: a count of 0 followed by one
    // more byte is refused.
    if (!in.atEnd())
        return fail(error, QStringLiteral("%1 unexpected bytes follow the fields")
                               .arg(in.device()->bytesAvailable()));
    *fields = read;
    return true;
}

} // namespace WaypointSpecialFields
