#pragma once

#include <CheckedStream.h>

#include <QByteArray>
#include <QDataStream>
#include <QVariant>
#include <QVariantList>

/*
 * Checked reading and exact writing of QVariants in Qt's data stream encoding,
 * for the stored formats of the track model. Reading never trusts a length
 * or count beyond the bytes that are actually there and accepts only the
 * types its caller names; a fault is left in the stream's status.
 */
namespace VariantStream {

/// Longest registered type name accepted in a stream.
constexpr quint32 MaxTypeNameLength = 256;

/// The head of one streamed QVariant.
struct Header
{
    quint32 typeId = 0;       ///< QMetaType id; QMetaType::User for registered types
    QByteArray userTypeName;  ///< the registered name, for QMetaType::User only
};

/// Writes the head of a QVariant holding a value of the registered type
/// @p typeName: type id QMetaType::User, null flag 0, then the name.
void writeUserTypeHeader(QDataStream &out, const char *typeName);

/// Reads the head of one QVariant; false with the stream's status set on a fault.
bool readHeader(QDataStream &in, Header &header);

/// Writes @p list as a QVariant list whose entries are all records of type
/// @p Record registered as @p typeName; entries of any other type are left out.
template <class Record>
void writeRecordList(QDataStream &out, const QVariantList &list, const char *typeName)
{
    const int typeId = qMetaTypeId<Record>();
    quint32 count = 0;
    for (const QVariant &entry : list)
        count += entry.userType() == typeId ? 1 : 0;
    out << count;
    for (const QVariant &entry : list) {
        if (entry.userType() != typeId)
            continue;
        writeUserTypeHeader(out, typeName);
        out << *static_cast<const Record *>(entry.constData());
    }
}

/// Reads a QVariant list whose entries must all be records of type @p Record
/// registered as @p typeName. Stops at the first fault, keeping the entries
/// read before it; the stream's status tells the fault.
template <class Record>
void readRecordList(QDataStream &in, QVariantList &list, const char *typeName)
{
    list.clear();
    quint32 count = 0;
    // Each entry takes at least its type id and null flag.
    if (!CheckedStream::readCount(in, count, 5))
        return;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Header header;
        if (!readHeader(in, header))
            return;
        if (header.typeId != QMetaType::User || header.userTypeName != typeName) {
            in.setStatus(QDataStream::ReadCorruptData);
            return;
        }
        Record record;
        in >> record;
        if (in.status() == QDataStream::Ok)
            list.append(QVariant::fromValue(record));
    }
}

} // namespace VariantStream
