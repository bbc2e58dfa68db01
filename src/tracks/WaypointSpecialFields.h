#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

/**
 * The stored form of a waypoint's special fields: the column
 * POI.poi_special_fields holds the map as Qt 5.6's data stream writes a
 * QVariantMap (big-endian, floating-point values as doubles, no header of
 * its own). An empty map is the four bytes 00 00 00 00.
 *
 * Values may be GroundSpeakCachePoint records (and their attribute and log
 * records) or plain values: bool, int, unsigned int, 64-bit integers, double,
 * float and QString. The blob comes from a file that may have been imported
 * from anywhere, so reading checks it throughout: every length and count
 * against the bytes that are there, only the value types above, the size of
 * the whole blob, and the stream's status at the end. A blob with a fault
 * gives no fields at all.
 */
namespace WaypointSpecialFields {

/// Largest blob written or read.
constexpr int MaxBlobSize = 64 * 1024 * 1024;

/**
 * Encodes @p fields into @p blob. Entries whose value has a type that the
 * format does not carry are left out with a warning. Returns false, with
 * @p error set, when the result would exceed MaxBlobSize.
 */
bool toBlob(const QVariantMap &fields, QByteArray *blob, QString *error = nullptr);

/**
 * Decodes @p blob into @p fields, which is replaced. A null or empty blob
 * gives an empty map. Returns false, with @p fields empty and @p error
 * describing the fault, when the blob is not a well-formed map of the
 * accepted types.
 */
bool fromBlob(const QByteArray &blob, QVariantMap *fields, QString *error = nullptr);

} // namespace WaypointSpecialFields
