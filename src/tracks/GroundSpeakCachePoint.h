#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QStringRef>
#include <QVariantList>

/**
 * One attribute of a geocache (GroundSpeak GPX extension).
 */
struct GroundSpeakCachePointAttribute
{
    qint32 id = 0;
    qint32 inc = 0;
    QString text;

    bool operator==(const GroundSpeakCachePointAttribute &other) const;
    bool operator!=(const GroundSpeakCachePointAttribute &other) const { return !(*this == other); }
};

/**
 * One visitor log of a geocache (GroundSpeak GPX extension).
 */
struct GroundSpeakCachePointLog
{
    qint32 id = 0;
    qint64 date = 0;       ///< milliseconds since the epoch
    QString type;
    qint32 finder_id = 0;
    QString finder;
    QString text;

    bool operator==(const GroundSpeakCachePointLog &other) const;
    bool operator!=(const GroundSpeakCachePointLog &other) const { return !(*this == other); }
};

/**
 * The geocache data of a waypoint, read from the GroundSpeak extension of a
 * GPX file and kept in the waypoint's special fields under the key
 * "GroundSpeakCachePoint".
 *
 * `attributes` and `logs` hold QVariants of GroundSpeakCachePointAttribute and
 * GroundSpeakCachePointLog. The stream operators below are a stored format
 * (the waypoint blob of the database): every record begins with its version
 * number 1, and the fields follow in declaration order.
 */
class GroundSpeakCachePoint
{
public:
    /// The key of the record in a waypoint's special fields.
    static const QString specialFieldsKey;

    GroundSpeakCachePoint() = default;
    GroundSpeakCachePoint(const GroundSpeakCachePoint &) = default;
    GroundSpeakCachePoint &operator=(const GroundSpeakCachePoint &) = default;
    virtual ~GroundSpeakCachePoint() = default;

    bool operator==(const GroundSpeakCachePoint &other) const;
    bool operator!=(const GroundSpeakCachePoint &other) const { return !(*this == other); }

    /// True exactly when @p text is "true" ignoring case.
    static bool getBoolFromString(const QStringRef &text);

    /**
     * Registers the three record types with the meta-type system under their
     * class names, with their stream and equality operators, so that QVariants
     * holding them can be streamed and compared. Safe to call more than once.
     */
    static void registerMetaTypes();

    qint32 id = 0;
    bool available = true;
    bool archived = false;
    QString name;
    QString placed_by;
    QString owner;
    qint32 owner_id = 0;
    QString type;
    QString container;
    QVariantList attributes;
    float difficulty = 0;
    float terrain = 0;
    QString country;
    QString state;
    QString short_description;
    QString long_description;
    QString encoded_hints;
    QVariantList logs;
};

Q_DECLARE_METATYPE(GroundSpeakCachePoint)
Q_DECLARE_METATYPE(GroundSpeakCachePointAttribute)
Q_DECLARE_METATYPE(GroundSpeakCachePointLog)

/*
 * Stream operators of the stored format. Writing takes list entries of the
 * expected record type only. Reading accepts only QVariants naming the
 * expected record type inside the lists and stops at the first fault, which
 * it leaves in the stream's status (ReadPastEnd or ReadCorruptData).
 */
QDataStream &operator<<(QDataStream &out, const GroundSpeakCachePoint &cache);
QDataStream &operator>>(QDataStream &in, GroundSpeakCachePoint &cache);
QDataStream &operator<<(QDataStream &out, const GroundSpeakCachePointAttribute &attribute);
QDataStream &operator>>(QDataStream &in, GroundSpeakCachePointAttribute &attribute);
QDataStream &operator<<(QDataStream &out, const GroundSpeakCachePointLog &log);
QDataStream &operator>>(QDataStream &in, GroundSpeakCachePointLog &log);
