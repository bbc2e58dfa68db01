/*
 * Turns field values into 32-bit hashes that callers fold one after another, so the order of the
 * fields affects the result.
 */
#include "MFUtils.h"

#include <QHash>
#include <QString>

#include <cstring>

qint64 MFUtils::doubleToLongBits(double value)
{
    qint64 bits;
    // Copying the bytes avoids the undefined behaviour of reading a double through an integer
    // pointer.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

qint32 MFUtils::floatToIntBits(float value)
{
    qint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

int MFUtils::hashStep(int result, int fieldHash)
{
    // Unsigned arithmetic wraps around, while signed overflow would be undefined.
    return int(31u * quint32(result) + quint32(fieldHash));
}

int MFUtils::hashInt64(qint64 value)
{
    const quint64 bits = quint64(value);
    return int(quint32(bits ^ (bits >> 32)));
}

int MFUtils::hashDouble(double value)
{
    return hashInt64(doubleToLongBits(value));
}

int MFUtils::hashFloat(float value)
{
    return floatToIntBits(value);
}

int MFUtils::hashString(const QString &value)
{
    return value.isEmpty() ? 0 : int(qHash(value, 0));
}

int MFUtils::hashPointer(const void *pointer)
{
    const quint64 p = quint64(quintptr(pointer));
    return int(quint32(p ^ (p >> 31)));
}
