#include "NmeaEpochMerger.h"

#include <QDateTime>
#include <QtNumeric>

#include <cstring>
#include <utility>

NmeaEpochMerger::NmeaEpochMerger(SentenceParser parser)
    : m_parse(std::move(parser))
{
}

bool NmeaEpochMerger::takeLine(const char *data, int size, QGeoPositionInfo *position, bool *hasFix)
{
    const bool endsLine = size > 0 && data[size - 1] == '\n';
    if (m_inLongLine || !endsLine) {
        // No sentence is that long: the whole line is noise, its pieces too.
        m_inLongLine = !endsLine;
        return false;
    }

    const char *start = nullptr;
    for (const char *c = data + size; c != data; --c) {
        if (c[-1] == '$') {
            start = c - 1;
            break;
        }
    }
    if (!start)
        return false;
    const int length = int(data + size - start);

    QGeoPositionInfo sentence;
    bool sentenceFix = false;
    if (!m_parse(start, length, &sentence, &sentenceFix))
        return false;
    const SentenceKind kind = kindOf(start, length);
    const QTime time = sentence.timestamp().time();
    const bool epochOpen = m_epoch.info.timestamp().time().isValid();

    bool handedOut = false;
    if (time.isValid() && epochOpen && time != m_epoch.info.timestamp().time()) {
        // A new epoch begins: the one before holds all it will get.
        if (m_epoch.kinds != NoPositionSentence) {
            m_knowsReceiver = true;
            if (!m_epoch.handedOut)
                handedOut = handOut(m_epoch, position, hasFix);
        }
        m_epoch = Epoch();
    } else if (!time.isValid() && !epochOpen) {
        // Nothing to add a sentence without a time to.
        return false;
    }

    merge(m_epoch.info, sentence);
    if (kind != NoPositionSentence) {
        m_epoch.kinds |= kind;
        m_epoch.hasFix = m_epoch.hasFix && sentenceFix;
        m_receiverKinds |= kind;
    }
    if (!handedOut && !m_epoch.handedOut && isComplete(m_epoch))
        handedOut = handOut(m_epoch, position, hasFix);
    return handedOut;
}

void NmeaEpochMerger::reset()
{
    m_epoch = Epoch();
    m_inLongLine = false;
}

NmeaEpochMerger::SentenceKind NmeaEpochMerger::kindOf(const char *sentence, int size)
{
    // "$" and a two-letter talker ("GP", "GN", ...) come first.
    if (size < 6)
        return NoPositionSentence;
    const char *type = sentence + 3;
    if (std::memcmp(type, "RMC", 3) == 0)
        return RmcSentence;
    if (std::memcmp(type, "GGA", 3) == 0)
        return GgaSentence;
    if (std::memcmp(type, "GLL", 3) == 0)
        return GllSentence;
    return NoPositionSentence;
}

void NmeaEpochMerger::merge(QGeoPositionInfo &into, const QGeoPositionInfo &sentence)
{
    // The first sentence to give a value keeps it: a sentence without time
    // may belong to an epoch whose own sentences were lost on the line.
    QGeoCoordinate coordinate = into.coordinate();
    const QGeoCoordinate &from = sentence.coordinate();
    if (!coordinate.isValid() && from.isValid()) {
        coordinate.setLatitude(from.latitude());
        coordinate.setLongitude(from.longitude());
    }
    if (qIsNaN(coordinate.altitude()) && qIsFinite(from.altitude()))
        coordinate.setAltitude(from.altitude());
    into.setCoordinate(coordinate);

    // RMC and ZDA carry the date; GGA and GLL only the time of day.
    const QDateTime &time = sentence.timestamp();
    if (time.time().isValid() && (!into.timestamp().time().isValid()
                                  || (!into.timestamp().date().isValid() && time.date().isValid())))
        into.setTimestamp(time);

    for (const QGeoPositionInfo::Attribute attribute :
         {QGeoPositionInfo::Direction, QGeoPositionInfo::GroundSpeed, QGeoPositionInfo::VerticalSpeed,
          QGeoPositionInfo::MagneticVariation, QGeoPositionInfo::HorizontalAccuracy,
          QGeoPositionInfo::VerticalAccuracy}) {
        if (sentence.hasAttribute(attribute) && !into.hasAttribute(attribute))
            into.setAttribute(attribute, sentence.attribute(attribute));
    }
}

bool NmeaEpochMerger::isComplete(const Epoch &epoch) const
{
    return m_knowsReceiver && epoch.kinds != NoPositionSentence
        && (epoch.kinds & m_receiverKinds) == m_receiverKinds;
}

bool NmeaEpochMerger::handOut(Epoch &epoch, QGeoPositionInfo *position, bool *hasFix)
{
    epoch.handedOut = true;
    *position = epoch.info;
    *hasFix = epoch.hasFix;
    return true;
}
