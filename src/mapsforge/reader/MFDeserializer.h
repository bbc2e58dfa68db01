#ifndef MFDESERIALIZER_H
#define MFDESERIALIZER_H

#include <QByteArray>

/**
 * Stateless decoding of big-endian integers at an offset of a byte array.
 *
 * Each decoder yields 0 when the bytes it needs do not all lie inside the array.
 */
class MFDeserializer
{
public:
    MFDeserializer() = default;

    /** The signed 16-bit integer at @p offset. */
    static int getShort(const QByteArray &buffer, int offset);
    /** The signed 32-bit integer at @p offset. */
    static int getInt(const QByteArray &buffer, int offset);
    /** The unsigned 40-bit integer at @p offset (the width of a block index entry). */
    static qint64 getFiveBytesLong(const QByteArray &buffer, int offset);
    /** The signed 64-bit integer at @p offset. */
    static qint64 getLong(const QByteArray &buffer, int offset);

private:
    /** The unsigned big-endian value of @p width bytes at @p offset, or 0 when they are not all there. */
    static quint64 getUnsigned(const QByteArray &buffer, int offset, int width);
};

#endif // MFDESERIALIZER_H
