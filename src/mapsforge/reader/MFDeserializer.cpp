/*
 * Builds integers from big-endian bytes through one bounds-checked helper, whose unsigned result
 * the public decoders narrow or reinterpret.
 */
#include "MFDeserializer.h"

quint64 MFDeserializer::getUnsigned(const QByteArray &buffer, int offset, int width)
{
    // Subtracting the width avoids overflow for large offsets; a buffer shorter than the width
    // gives a negative limit.
    if (offset < 0 || offset > buffer.size() - width)
        return 0;
    const auto *bytes = reinterpret_cast<const uchar *>(buffer.constData()) + offset;
    quint64 value = 0;
    for (int index = 0; index < width; ++index)
        value = value << 8 | bytes[index];
    return value;
}

int MFDeserializer::getShort(const QByteArray &buffer, int offset)
{
    // The narrowing restores the sign: FF FE reads as 65534 and becomes -2.
    return qint16(quint16(getUnsigned(buffer, offset, 2)));
}

int MFDeserializer::getInt(const QByteArray &buffer, int offset)
{
    return qint32(quint32(getUnsigned(buffer, offset, 4)));
}

qint64 MFDeserializer::getFiveBytesLong(const QByteArray &buffer, int offset)
{
    return qint64(getUnsigned(buffer, offset, 5));
}

qint64 MFDeserializer::getLong(const QByteArray &buffer, int offset)
{
    return qint64(getUnsigned(buffer, offset, 8));
}
