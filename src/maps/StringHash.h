#pragma once

#include <QByteArray>
#include <QtGlobal>

/// The 64-bit string hash behind the storage keys of provider options.
///
/// A variant of CityHash64 1.0 without seed whose 4-to-8-byte case shifts its
/// first word in 32 bits. Stored option rows and stored settings are found by
/// its value, so it must give the same result for the same bytes on every
/// platform and in every run.
quint64 stringHash64(const char *data, size_t length);

/// stringHash64() of the bytes of @p data.
inline quint64 stringHash64(const QByteArray &data)
{
    return stringHash64(data.constData(), static_cast<size_t>(data.size()));
}
