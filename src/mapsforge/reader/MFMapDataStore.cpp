/*
 * Supplies the default behaviour of a map data store: rectangle reads composed of single-tile
 * reads, and the choice of one language from a multilingual name. The rectangle overloads hand a
 * member pointer to a shared loop, which calls it for each tile and merges what comes back.
 */
#include "MFMapDataStore.h"

#include "MFTile.h"

#include <QDebug>
#include <QStringList>

namespace {
const QChar ENTRY_SEPARATOR(0x0d);
const QChar LANGUAGE_SEPARATOR(0x08);
}

MFMapDataStore::MFMapDataStore(const QString &preferredLanguage)
    : preferredLanguage(preferredLanguage)
{
}

MFMapDataStore::~MFMapDataStore() = default;

QSharedPointer<MFMapReadResult> MFMapDataStore::readLabels(const MFTile &tile)
{
    return readMapData(tile);
}

QSharedPointer<MFMapReadResult> MFMapDataStore::readLabels(const MFTile &upperLeft, const MFTile &lowerRight)
{
    // The cast selects the single-tile overload; calling through the member pointer still
    // dispatches virtually, so a subclass's override is used.
    return readTileByTile(static_cast<TileRead>(&MFMapDataStore::readLabels), upperLeft, lowerRight);
}

QSharedPointer<MFMapReadResult> MFMapDataStore::readMapData(const MFTile &upperLeft, const MFTile &lowerRight)
{
    return readTileByTile(static_cast<TileRead>(&MFMapDataStore::readMapData), upperLeft, lowerRight);
}

QSharedPointer<MFMapReadResult> MFMapDataStore::readPoiData(const MFTile &upperLeft, const MFTile &lowerRight)
{
    return readTileByTile(static_cast<TileRead>(&MFMapDataStore::readPoiData), upperLeft, lowerRight);
}

bool MFMapDataStore::wayAsLabelTagFilter(const QList<MFTag> &)
{
    return false;
}

QString MFMapDataStore::extractLocalized(const QString &name) const
{
    return extract(name, preferredLanguage);
}

QString MFMapDataStore::extract(const QString &name, const QString &language)
{
    if (name.trimmed().isEmpty())
        return QString();

    const QStringList entries = name.split(ENTRY_SEPARATOR);
    if (language.trimmed().isEmpty())
        return entries.first();

    const QString lowerLanguage = language.toLower();
    const bool regionalLanguage = language.contains(QLatin1Char('-')) || language.contains(QLatin1Char('_'));
    QString fallback;
    bool hasFallback = false;
    // Entry 0 is the default name and carries no language code, so the search starts at 1.
    for (int index = 1; index < entries.size(); ++index) {
        const QStringList pair = entries.at(index).split(LANGUAGE_SEPARATOR);
        // An entry without exactly one separator is not a code and name pair.
        if (pair.size() != 2)
            continue;
        const QString &code = pair.at(0);
        if (code.compare(language, Qt::CaseInsensitive) == 0)
            return pair.at(1);
        // For "de_CH" an entry coded "de" is remembered, but the loop runs on because an exact
        // "de_CH" may still follow; the first such fallback is kept.
        if (!hasFallback && regionalLanguage && !code.contains(QLatin1Char('-'))
            && lowerLanguage.startsWith(code.toLower())) {
            fallback = pair.at(1);
            hasFallback = true;
        }
    }
    return hasFallback ? fallback : entries.first();
}

QSharedPointer<MFMapReadResult> MFMapDataStore::readTileByTile(TileRead read, const MFTile &upperLeft,
                                                               const MFTile &lowerRight)
{
    if (lowerRight.tileX < upperLeft.tileX || lowerRight.tileY < upperLeft.tileY) {
        qWarning() << "upperLeft tile must be above and left of lowerRight tile";
        return {};
    }
    QSharedPointer<MFMapReadResult> result(new MFMapReadResult);
    // The 64-bit counters let the loop end even when the last tile number is the largest int.
    for (qint64 tileX = upperLeft.tileX; tileX <= lowerRight.tileX; ++tileX) {
        for (qint64 tileY = upperLeft.tileY; tileY <= lowerRight.tileY; ++tileY) {
            const MFTile tile(int(tileX), int(tileY), upperLeft.zoomLevel, upperLeft.tileSize);
            // A tile that gives null is skipped, so the result is not null even if every tile
            // failed.
            if (const QSharedPointer<MFMapReadResult> tileResult = (this->*read)(tile))
                result->merge(tileResult, false);
        }
    }
    return result;
}
