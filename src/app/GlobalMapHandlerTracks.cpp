// The tracks of the last session, reopened when the interface is ready.

#include "GlobalMapHandler.h"

#include "TrackManagerObject.h"

#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>

void GlobalMapHandler::reopenTracksOfLastSession()
{
    // Only ids that still name a track go back into the set.
    const QSet<qint64> wereOpen = m_settings->loadedTrackIds;
    m_settings->loadedTrackIds.clear();

    QList<GpsTrack *> toOpen;
    qlonglong routeId = -1;
    const QList<GpsTrack *> &tracks = m_trackManager->toList();
    for (auto it = tracks.crbegin(); it != tracks.crend(); ++it) {
        GpsTrack *track = *it;
        if (wereOpen.contains(track->dbRowId())) {
            toOpen << track;
            m_settings->loadedTrackIds.insert(track->dbRowId());
        } else if (track->dbRowId() > 0 && track->dbRowId() == m_settings->loadedRouteId()) {
            toOpen << track;
            routeId = track->dbRowId();
        }
    }
    m_trackManager->openGpsTracksInMap(toOpen, routeId, false);
}

void GlobalMapHandler::showError(const QString &message)
{
    showMessagebox(message, GlobalLanguageHandler::getInstance()->errorTitle());
}

void GlobalMapHandler::showRefusedWrite(const QString &notDone)
{
    showError(GlobalLanguageHandler::refusedWriteMessage(notDone));
}

bool GlobalMapHandler::storeChangesOf(GpsTrack *track)
{
    if (!track) {
        qWarning("storeChangesOf: no track given");
        return false;
    }
    return storeTracks({track}, {changesOf(track)}, [this, track] { return m_database->fullAddTrack(track); });
}
