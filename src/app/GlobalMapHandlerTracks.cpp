// The tracks of the last session, reopened when the interface is ready.

#include "GlobalMapHandler.h"

#include "TrackManagerObject.h"

#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <UnstoredWork.h>

// Walks the track list from back to front and rebuilds loadedTrackIds on the way. With stored ids
// {3, 7, 9} and only tracks 3 and 9 left, the set becomes {3, 9}.
void GlobalMapHandler::reopenTracksOfLastSession()
{
    // Only ids that still name a track go back into the set.
    const QSet<qint64> wereOpen = m_settings->loadedTrackIds;
    // Cleared only after the copy above, which the loop tests against while it refills the set.
    m_settings->loadedTrackIds.clear();

    QList<GpsTrack *> toOpen;
    qlonglong routeId = -1;
    const QList<GpsTrack *> &tracks = m_trackManager->toList();
    for (auto it = tracks.crbegin(); it != tracks.crend(); ++it) {
        GpsTrack *track = *it;
        if (wereOpen.contains(track->dbRowId())) {
            toOpen << track;
            // A track in the set takes this branch even if it is also the stored route, so routeId
            // stays as it was.
            m_settings->loadedTrackIds.insert(track->dbRowId());
        } else if (track->dbRowId() > 0 && track->dbRowId() == m_settings->loadedRouteId()) {
            // The route is opened without joining loadedTrackIds. The test for a positive id keeps
            // a track without a row from matching.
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

// Writes the whole track through storeTracks, as a list of one paired with the description of its
// changes.
bool GlobalMapHandler::storeChangesOf(GpsTrack *track)
{
    if (!track) {
        qWarning("storeChangesOf: no track given");
        return false;
    }
    return storeTracks({track}, {changesOf(track)}, [this, track] { return m_database->fullAddTrack(track); });
}

// A track without a row is written at once and is either stored or refused. One with a row goes
// through m_refusedEdits, so true can also mean that the change is waiting.
bool GlobalMapHandler::storeTrackFields(GpsTrack *track)
{
    if (!track) {
        qWarning("storeTrackFields: no track given");
        return false;
    }
    if (track->dbRowId() < 1) {
        if (m_database->addTrack(track))
            return true;
        showRefusedWrite(tr("The track \"%1\" was not saved.").arg(track->name()));
        return false;
    }
    const NamedWork what = changesOf(track);
    const RefusedEdits::Outcome outcome = m_refusedEdits.store(
        track, what,
        // A track deleted since has nothing left to change.
        [database = m_database, edited = QPointer<GpsTrack>(track)] {
            // The QPointer turns null when the track object is destroyed. A track that is gone or
            // has lost its row gives true, like a successful write.
            return !edited || edited->dbRowId() < 1 || database->addTrack(edited);
        },
        [this, track, what] { return m_database->unstoredWork().keepChanges(*track, what); });
    // Told here because tellRefusedEdit shows no message for Refused and just returns false.
    if (outcome == RefusedEdits::Outcome::Refused)
        showRefusedWrite(tr("The track \"%1\" was not saved.").arg(track->name()));
    return tellRefusedEdit(outcome, what);
}

// Turns an outcome into the caller's result. Kept and HeldInMemory show a message yet return true,
// since the edit still waits to be stored.
bool GlobalMapHandler::tellRefusedEdit(RefusedEdits::Outcome outcome, const NamedWork &what)
{
    switch (outcome) {
    case RefusedEdits::Outcome::Stored:
        return true;
    case RefusedEdits::Outcome::Kept:
        showRefusedWrite(tr("Not stored yet: %1. Kept beside the database, they are stored as soon as it is free.")
                             .arg(what.text()));
        return true;
    case RefusedEdits::Outcome::HeldInMemory:
        showRefusedWrite(tr("Not stored yet: %1. They are stored as soon as the database is free, while Ombrelin "
                            "runs.")
                             .arg(what.text()));
        return true;
    case RefusedEdits::Outcome::Refused:
        break;
    }
    return false;
}
