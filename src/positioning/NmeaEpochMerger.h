#pragma once

#include <QGeoPositionInfo>

#include <functional>

/**
 * Joins the NMEA sentences a receiver sends for one moment into one position.
 *
 * A receiver reports each fix (an epoch) in several sentences carrying the
 * same time of day: RMC holds date, position, speed and course; GGA holds the
 * altitude; GSA and VTG add accuracy, course and speed without a time. Their
 * order within an epoch differs between receivers. Of values that several
 * sentences give, the first one counts. The merger hands out one
 * position per epoch, with everything its sentences hold, as soon as the
 * epoch has every kind of position sentence (RMC, GGA, GLL) the receiver has
 * sent so far, or else when the next epoch begins. The receiver's set of
 * sentences is unknown until its first epoch has ended, so the first epoch
 * is handed out when the second begins.
 *
 * Lines come as a serial device delivers them, at most one position per
 * line: a sentence is read from its last '$', so bytes before it are
 * dropped; a line that arrives in pieces (longer than the reader's buffer)
 * is dropped whole; sentences that Qt does not take (a bad or missing
 * checksum, an unknown kind) are skipped.
 */
class NmeaEpochMerger
{
public:
    /// Qt's reading of one sentence: whether it is one, into @p info and @p hasFix.
    using SentenceParser = std::function<bool(const char *data, int size, QGeoPositionInfo *info, bool *hasFix)>;

    explicit NmeaEpochMerger(SentenceParser parser);

    /**
     * Takes one line of @p size bytes, ending with its line feed unless it is
     * a piece of a longer line. Returns true when an epoch is complete, with
     * its position in @p position and in @p hasFix whether every position
     * sentence of the epoch reported a fix.
     */
    bool takeLine(const char *data, int size, QGeoPositionInfo *position, bool *hasFix);

    /// Forgets the epoch being joined and the rest of a long line, not what the receiver sends.
    void reset();

private:
    enum SentenceKind : unsigned {
        NoPositionSentence = 0,
        RmcSentence = 1,
        GgaSentence = 2,
        GllSentence = 4,
    };

    struct Epoch
    {
        QGeoPositionInfo info;
        /// The kinds of position sentence joined so far.
        unsigned kinds = NoPositionSentence;
        bool hasFix = true;
        bool handedOut = false;
    };

    static SentenceKind kindOf(const char *sentence, int size);
    static void merge(QGeoPositionInfo &into, const QGeoPositionInfo &sentence);
    bool isComplete(const Epoch &epoch) const;
    /// Hands out @p epoch (once) through @p position and @p hasFix.
    static bool handOut(Epoch &epoch, QGeoPositionInfo *position, bool *hasFix);

    SentenceParser m_parse;
    Epoch m_epoch;
    /// Every kind of position sentence the receiver has sent.
    unsigned m_receiverKinds = NoPositionSentence;
    /// Whether one epoch has ended, so that m_receiverKinds is known.
    bool m_knowsReceiver = false;
    /// Within a line that arrives in pieces.
    bool m_inLongLine = false;
};
