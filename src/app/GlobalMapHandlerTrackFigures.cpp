// The figures of a track for the statistics and chart pages.

#include "GlobalMapHandler.h"

#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <TrackChartObject.h>
#include <TrackStatsObject.h>

void GlobalMapHandler::loadTrackForFigures(GpsTrack *track)
{
    // The figure object unloads it again when it is done with it.
    if (!track->loaded() && m_database->fillTrack(track, true))
        track->update_requiresUnload(true);
}

TrackStatsObject *GlobalMapHandler::createTrackStats(GpsTrack *track)
{
    if (!track) {
        qWarning("GlobalMapHandler::createTrackStats: no track given");
        return nullptr;
    }
    const LongOperationRunner::Operation computing = m_longOperations.begin(NamedWork());
    loadTrackForFigures(track);
    auto *stats = new TrackStatsObject(m_unitsHandler, track);
    stats->updateStats();
    m_longOperations.end(computing);
    return stats;
}

TrackChartObject *GlobalMapHandler::createTrackChartObject(GpsTrack *track)
{
    if (!track) {
        qWarning("GlobalMapHandler::createTrackChartObject: no track given");
        return nullptr;
    }
    loadTrackForFigures(track);
    return new TrackChartObject(m_settings, m_engine, m_unitsHandler, track);
}
