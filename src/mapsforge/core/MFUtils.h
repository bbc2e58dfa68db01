#ifndef MFUTILS_H
#define MFUTILS_H

#include <QtGlobal>

class QString;

/**
 * Raw bit casts and the hash building blocks shared by the engine's value types.
 *
 * Every value type hashes its fields with a 31-multiplier fold:
 * result = 31 × result + h(field), in 32-bit wrap-around arithmetic.
 * The helpers below give h for each kind of field and one fold step.
 */
class MFUtils
{
public:
    MFUtils() = default;

    /** The raw IEEE-754 bits of @p value; NaNs are kept as they are. */
    static qint64 doubleToLongBits(double value);
    /** The raw IEEE-754 bits of @p value. */
    static qint32 floatToIntBits(float value);

    /** One fold step: 31 × @p result + @p fieldHash, wrapping around in 32 bits. */
    static int hashStep(int result, int fieldHash);
    /** Hash of a 64-bit integer: the low 32 bits of (bits XOR (bits >> 32)). */
    static int hashInt64(qint64 value);
    /** Hash of a double: hashInt64() of its raw bits. */
    static int hashDouble(double value);
    /** Hash of a float: its raw bits. */
    static int hashFloat(float value);
    /** Hash of a string: qHash(string, 0), or 0 for an empty string. */
    static int hashString(const QString &value);
    /** Hash of a shared object by identity: the low 32 bits of (p XOR (p >>> 31)). */
    static int hashPointer(const void *pointer);
};

#endif // MFUTILS_H
