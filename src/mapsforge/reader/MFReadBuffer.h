#ifndef MFREADBUFFER_H
#define MFREADBUFFER_H

#include <QByteArray>
#include <QString>

class QIODevice;

/**
 * A reusable byte buffer over a map file with the primitive decoders of the
 * format: big-endian integers, variable-length integers and length-prefixed
 * UTF-8 strings.
 *
 * readFromFile() loads the next piece of the file (the header or one block);
 * the decoders then read it from the current position. The buffer never reads
 * beyond the bytes loaded last: a decoder that would do so yields zero for the
 * missing bytes and marks the buffer corrupt, so that the caller can drop the
 * piece instead of taking zeros for data. Loading the next piece clears the mark.
 */
class MFReadBuffer
{
public:
    /** An empty buffer over @p inputChannel, which it does not own. */
    explicit MFReadBuffer(QIODevice *inputChannel);

    /**
     * Loads the next @p length bytes of the device from its current position and
     * moves the read position to 0. Returns false, warning "invalid read length: ",
     * when the length is negative or above getMaximumBufferSize() (the buffer is
     * then untouched), and false when fewer bytes arrived; the bytes that did
     * arrive are loaded either way.
     */
    bool readFromFile(int length);

    /** An unsigned byte, 0..255. */
    int readByte();
    /** A big-endian signed 16-bit integer. */
    int readShort();
    /** A big-endian signed 32-bit integer. */
    int readInt();
    /** A big-endian signed 64-bit integer. */
    qint64 readLong();
    /**
     * An unsigned variable-length integer (7 value bits per byte, least significant
     * group first). Values above 31 bits wrap into the negative range of the int;
     * more than five bytes mark the buffer corrupt.
     */
    int readUnsignedInt();
    /**
     * A signed variable-length integer: like readUnsignedInt(), but the last byte
     * carries 6 value bits and the sign in bit 0x40.
     */
    int readSignedInt();
    /** A string whose length in bytes comes first as an unsigned variable-length integer. */
    QString readUTF8EncodedString();
    /**
     * The next @p length bytes decoded as UTF-8, ending at the first NUL byte if any.
     * A length below 1, or one that runs past the loaded bytes, warns
     * "invalid string length: " and gives a null string without moving the position;
     * running past the loaded bytes also marks the buffer corrupt.
     */
    QString readUTF8EncodedString(int length);

    int getBufferPosition() const { return bufferPosition; }
    /** Moves the read position; a position outside the loaded bytes marks the buffer corrupt. */
    void setBufferPosition(int position);
    /** Advances the read position by @p bytes, with the checks of setBufferPosition(). */
    void skipBytes(int bytes);
    /** The number of bytes loaded by the last readFromFile(). */
    int getBufferSize() const { return bufferLength; }
    /** The loaded bytes after the read position. */
    int getRemainingBytes() const { return bufferLength - bufferPosition; }

    /** True when a read ran past the loaded bytes, or a caller found the data inconsistent. */
    bool isCorrupt() const { return corrupt; }
    /** Marks the loaded data as unusable, for a caller that found it inconsistent. */
    void markCorrupt() { corrupt = true; }

    static int getMaximumBufferSize();
    static void setMaximumBufferSize(int size);

private:
    /**
     * Advances over @p count loaded bytes and returns their offset; returns −1 and
     * marks the buffer corrupt when they run past the loaded bytes.
     */
    int take(int count);

    QByteArray bufferData;
    int bufferLength = 0;
    int bufferPosition = 0;
    QIODevice *inputChannel;
    bool corrupt = false;

    static int maximumBufferSize;
};

#endif // MFREADBUFFER_H
