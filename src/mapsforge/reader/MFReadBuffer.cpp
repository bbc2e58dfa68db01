/*
 * Loads a stretch of the input device into memory and decodes numbers and strings from it one
 * after another. readFromFile() must come first; it fills the buffer and resets the position. The
 * fixed-size and variable-length readers advance through take(), which checks the bounds. Reading
 * past the end returns a fallback value and sets the corrupt flag, which stays set until the next
 * accepted load, so a caller can decode several values and check once.
 */
#include "MFReadBuffer.h"

#include "MFDeserializer.h"

#include <QDebug>
#include <QIODevice>


// This limit is shared by every buffer.
int MFReadBuffer::maximumBufferSize = 2500000;

namespace {
// A 32-bit value takes at most five groups of seven bits.
const int maximumVariableLengthBytes = 5;
}

MFReadBuffer::MFReadBuffer(QIODevice *inputChannel)
    : inputChannel(inputChannel)
{
}

bool MFReadBuffer::readFromFile(int length)
{
    // A refused length leaves the earlier content, position and corrupt flag as they were.
    if (length < 0 || length > maximumBufferSize) {
        qWarning().nospace() << "invalid read length: " << length;
        return false;
    }
    // The array only grows, so it can hold old bytes beyond the latest load; bufferLength marks
    // where the valid ones end.
    if (bufferData.size() < length)
        bufferData.resize(length);

    bufferPosition = 0;
    corrupt = false;
    const qint64 received = inputChannel ? inputChannel->read(bufferData.data(), length) : -1;
    // After a short read the result is false, but the bytes received can still be decoded.
    bufferLength = int(qMax<qint64>(received, 0));
    return received == length;
}

int MFReadBuffer::take(int count)
{
    // Moving to the end makes later reads fail too, instead of resuming in the middle of a value.
    if (count > bufferLength - bufferPosition) {
        corrupt = true;
        bufferPosition = bufferLength;
        return -1;
    }
    const int offset = bufferPosition;
    bufferPosition += count;
    return offset;
}

int MFReadBuffer::readByte()
{
    const int offset = take(1);
    return offset < 0 ? 0 : uchar(bufferData.at(offset));
}

int MFReadBuffer::readShort()
{
    const int offset = take(2);
    return offset < 0 ? 0 : MFDeserializer::getShort(bufferData, offset);
}

int MFReadBuffer::readInt()
{
    const int offset = take(4);
    return offset < 0 ? 0 : MFDeserializer::getInt(bufferData, offset);
}

qint64 MFReadBuffer::readLong()
{
    const int offset = take(8);
    return offset < 0 ? 0 : MFDeserializer::getLong(bufferData, offset);
}

int MFReadBuffer::readUnsignedInt()
{
    quint32 value = 0;
    for (int index = 0; index < maximumVariableLengthBytes; ++index) {
        const int offset = take(1);
        if (offset < 0)
            return int(value);
        const uchar byte = uchar(bufferData.at(offset));
        // Low groups come first: 0x96 0x01 gives 22 + (1 << 7) = 150.
        value |= quint32(byte & 0x7f) << (7 * index);
        if ((byte & 0x80) == 0)
            return int(value);
    }
    corrupt = true;
    return int(value);
}

int MFReadBuffer::readSignedInt()
{
    quint32 value = 0;
    for (int index = 0; index < maximumVariableLengthBytes; ++index) {
        const int offset = take(1);
        if (offset < 0)
            return int(value);
        const uchar byte = uchar(bufferData.at(offset));
        if ((byte & 0x80) == 0) {
            // The last byte holds six value bits and the sign in 0x40, so a single 0x45 decodes to
            // -5.
            value |= quint32(byte & 0x3f) << (7 * index);
            // Negate in unsigned arithmetic: the magnitude may exceed the int range.
            return int((byte & 0x40) ? 0u - value : value);
        }
        value |= quint32(byte & 0x7f) << (7 * index);
    }
    corrupt = true;
    return int(value);
}

QString MFReadBuffer::readUTF8EncodedString()
{
    return readUTF8EncodedString(readUnsignedInt());
}

QString MFReadBuffer::readUTF8EncodedString(int length)
{
    if (length < 1 || length > bufferLength - bufferPosition) {
        qWarning().nospace() << "invalid string length: " << length;
        // An empty string also warns and yields a null string, but does not mark the data corrupt.
        if (length != 0)
            corrupt = true;
        return QString();
    }
    const char *text = bufferData.constData() + bufferPosition;
    bufferPosition += length;
    // The text ends at the first zero byte, if there is one, while the position has already moved
    // past the full length.
    return QString::fromUtf8(text, int(qstrnlen(text, uint(length))));
}

void MFReadBuffer::setBufferPosition(int position)
{
    if (position < 0 || position > bufferLength) {
        corrupt = true;
        position = bufferLength;
    }
    bufferPosition = position;
}

void MFReadBuffer::skipBytes(int bytes)
{
    // Comparing with the bytes left avoids overflow in the sum; -1 makes setBufferPosition() flag
    // corruption and stop at the end.
    setBufferPosition(bytes > bufferLength - bufferPosition ? -1 : bufferPosition + bytes);
}

int MFReadBuffer::getMaximumBufferSize()
{
    return maximumBufferSize;
}

void MFReadBuffer::setMaximumBufferSize(int size)
{
    maximumBufferSize = size;
}
