/*
 * Compares geocache records, gives them a binary form for QDataStream and registers them with Qt's
 * meta-type system. A cache is written as a version number and its fields, with attributes and
 * logs nested as lists of QVariants that hold records of their own. Those QVariants find their
 * stream and comparison operators through the registration, so registerMetaTypes() has to run
 * before such lists are streamed or compared. Each reading operator mirrors its writing one, and
 * the two have to change together.
 */
#include "GroundSpeakCachePoint.h"

#include "VariantStream.h"

namespace {

// Every record of the stored format begins with this version number. Reading
// takes it without a check: the fields of version 1 follow whatever it says.
constexpr qint32 RecordVersion = 1;

// These names are part of the stored data: a QVariant is streamed with the name of its user type,
// and reading accepts only list entries naming the expected one. A renamed type would make lists
// already stored unreadable.
constexpr char cacheTypeName[] = "GroundSpeakCachePoint";
constexpr char attributeTypeName[] = "GroundSpeakCachePointAttribute";
constexpr char logTypeName[] = "GroundSpeakCachePointLog";

} // namespace

const QString GroundSpeakCachePoint::specialFieldsKey = QStringLiteral("GroundSpeakCachePoint");

bool GroundSpeakCachePointAttribute::operator==(const GroundSpeakCachePointAttribute &other) const
{
    return id == other.id && inc == other.inc && text == other.text;
}

bool GroundSpeakCachePointLog::operator==(const GroundSpeakCachePointLog &other) const
{
    return id == other.id && date == other.date && type == other.type
        && finder_id == other.finder_id && finder == other.finder && text == other.text;
}

// Ratings are compared exactly, without a tolerance. The lists compare entry by entry, so the same
// logs in another order make two caches differ.
bool GroundSpeakCachePoint::operator==(const GroundSpeakCachePoint &other) const
{
    return id == other.id && available == other.available && archived == other.archived
        && name == other.name && placed_by == other.placed_by && owner == other.owner
        && owner_id == other.owner_id && type == other.type && container == other.container
        && attributes == other.attributes && difficulty == other.difficulty
        && terrain == other.terrain && country == other.country && state == other.state
        && short_description == other.short_description
        && long_description == other.long_description && encoded_hints == other.encoded_hints
        && logs == other.logs;
}

bool GroundSpeakCachePoint::getBoolFromString(const QStringRef &text)
{
    // Nothing is trimmed and no other spelling counts: "TRUE" gives true, while "1", "yes", "
    // true" and empty text give false.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void GroundSpeakCachePoint::registerMetaTypes()
{
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // later calls cost only a check.
    static const bool registered = [] {
        qRegisterMetaType<GroundSpeakCachePoint>(cacheTypeName);
        qRegisterMetaType<GroundSpeakCachePointAttribute>(attributeTypeName);
        qRegisterMetaType<GroundSpeakCachePointLog>(logTypeName);
        qRegisterMetaTypeStreamOperators<GroundSpeakCachePoint>(cacheTypeName);
        qRegisterMetaTypeStreamOperators<GroundSpeakCachePointAttribute>(attributeTypeName);
        qRegisterMetaTypeStreamOperators<GroundSpeakCachePointLog>(logTypeName);
        // QVariant compares user types through registered comparators only.
        QMetaType::registerEqualsComparator<GroundSpeakCachePoint>();
        QMetaType::registerEqualsComparator<GroundSpeakCachePointAttribute>();
        QMetaType::registerEqualsComparator<GroundSpeakCachePointLog>();
        return true;
    }();
    Q_UNUSED(registered)
}

QDataStream &operator<<(QDataStream &out, const GroundSpeakCachePoint &cache)
{
    out << RecordVersion << cache.id << cache.available << cache.archived << cache.name
        << cache.placed_by << cache.owner << cache.owner_id << cache.type << cache.container;
    VariantStream::writeRecordList<GroundSpeakCachePointAttribute>(out, cache.attributes,
                                                                   attributeTypeName);
    // Under QDataStream's default double precision the two float ratings take eight bytes each, so
    // a reader needs the same stream version and precision as the writer.
    out << cache.difficulty << cache.terrain << cache.country << cache.state
        << cache.short_description << cache.long_description << cache.encoded_hints;
    VariantStream::writeRecordList<GroundSpeakCachePointLog>(out, cache.logs, logTypeName);
    return out;
}

QDataStream &operator>>(QDataStream &in, GroundSpeakCachePoint &cache)
{
    // The version must be consumed although nothing depends on it: without this read, a record
    // stored as 1, 7 would give id 1 and shift the fields after it. Callers have to check the
    // stream's status before they use the cache.
    qint32 version = 0;
    in >> version >> cache.id >> cache.available >> cache.archived >> cache.name
        >> cache.placed_by >> cache.owner >> cache.owner_id >> cache.type >> cache.container;
    VariantStream::readRecordList<GroundSpeakCachePointAttribute>(in, cache.attributes,
                                                                  attributeTypeName);
    in >> cache.difficulty >> cache.terrain >> cache.country >> cache.state
        >> cache.short_description >> cache.long_description >> cache.encoded_hints;
    VariantStream::readRecordList<GroundSpeakCachePointLog>(in, cache.logs, logTypeName);
    return in;
}

QDataStream &operator<<(QDataStream &out, const GroundSpeakCachePointAttribute &attribute)
{
    return out << RecordVersion << attribute.id << attribute.inc << attribute.text;
}

QDataStream &operator>>(QDataStream &in, GroundSpeakCachePointAttribute &attribute)
{
    qint32 version = 0;
    return in >> version >> attribute.id >> attribute.inc >> attribute.text;
}

QDataStream &operator<<(QDataStream &out, const GroundSpeakCachePointLog &log)
{
    return out << RecordVersion << log.id << log.date << log.type << log.finder_id << log.finder
               << log.text;
}

QDataStream &operator>>(QDataStream &in, GroundSpeakCachePointLog &log)
{
    qint32 version = 0;
    return in >> version >> log.id >> log.date >> log.type >> log.finder_id >> log.finder
              >> log.text;
}
