#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

#include <type_traits>

/**
 * Checked reading of counts, lists and texts from a QDataStream, for the
 * files the program writes and reads back (the unstored work, kept tracks)
 * and the requests a second start hands over.
 *
 * Qt's own operator>> of a container reserves room for as many entries as
 * the stream says before it reads the first: a count of 0x10000000 in a
 * record of a few bytes asks for gigabytes and ends the program with
 * std::bad_alloc. Here every count and length is held against the bytes
 * that are left to read, before anything is allocated; a count that they
 * cannot hold is corrupt data (ReadCorruptData in the stream's status; a
 * text longer than the rest ends early, ReadPastEnd, as Qt tells it), and
 * nothing more is read. The walk tst_cppstreamreads keeps every container read of
 * the sources on these functions.
 */
namespace CheckedStream {

/// The bytes left to read from @p in; -1 when its device cannot tell (none, or a sequential one).
inline qint64 remaining(const QDataStream &in)
{
    const QIODevice *device = in.device();
    if (!device || device->isSequential())
        return -1;
    return device->bytesAvailable();
}

/**
 * Reads a count of entries, each at least @p bytesEach bytes long in the
 * stream; false (the stream's status set) when the count cannot be read or
 * the bytes left cannot hold that many entries.
 */
inline bool readCount(QDataStream &in, quint32 &count, qint64 bytesEach)
{
    count = 0;
    quint32 read = 0;
    in >> read;
    if (in.status() != QDataStream::Ok)
        return false;
    const qint64 left = remaining(in);
    if (left < 0 || qint64(read) * qMax<qint64>(bytesEach, 1) > left) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    count = read;
    return true;
}

/**
 * Reads a QVector of numbers of a fixed size, as Qt writes it (its count,
 * then each value); false, with @p values empty, for anything malformed.
 */
template <class T>
bool readVector(QDataStream &in, QVector<T> &values)
{
    static_assert(std::is_arithmetic<T>::value, "only values of a fixed size are counted against the bytes left");
    values.clear();
    quint32 count = 0;
    if (!readCount(in, count, qint64(sizeof(T))))
        return false;
    values.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        T value{};
        in >> value;
        if (in.status() != QDataStream::Ok) {
            values.clear();
            return false;
        }
        values.append(value);
    }
    return true;
}

/**
 * Reads a QString as Qt writes it (its length in bytes, 0xffffffff for a
 * null text, then UTF-16); false, with @p text empty, for anything
 * malformed.
 */
inline bool readString(QDataStream &in, QString &text)
{
    text.clear();
    quint32 bytes = 0;
    in >> bytes;
    if (in.status() != QDataStream::Ok)
        return false;
    if (bytes == 0xffffffff) {
        text = QString();
        return true;
    }
    const qint64 left = remaining(in);
    if (bytes % 2 != 0) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    if (left < 0 || qint64(bytes) > left) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    QString read(int(bytes / 2), Qt::Uninitialized);
    if (in.readRawData(reinterpret_cast<char *>(read.data()), int(bytes)) != int(bytes)) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    if (in.byteOrder() == QDataStream::BigEndian ? QSysInfo::ByteOrder != QSysInfo::BigEndian
                                                 : QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        ushort *unit = reinterpret_cast<ushort *>(read.data());
        for (int i = 0; i < read.size(); ++i)
            unit[i] = ushort((unit[i] >> 8) | (unit[i] << 8));
    }
    text = read;
    return true;
}

/**
 * Reads a QStringList as Qt writes it (its count, then each text); false,
 * with @p texts empty, for anything malformed.
 */
inline bool readStringList(QDataStream &in, QStringList &texts)
{
    texts.clear();
    quint32 count = 0;
    // Every text takes at least its four-byte length.
    if (!readCount(in, count, 4))
        return false;
    texts.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        QString text;
        if (!readString(in, text)) {
            texts.clear();
            return false;
        }
        texts.append(text);
    }
    return true;
}

} // namespace CheckedStream
