// Recording of tracks: the record button's requests to the position manager.

#include "GlobalMapHandler.h"

#include "TrackManagerObject.h"

#include <DatabaseManager.h>
#include <LocationManager.h>
#include <TrackSegment.h>

void GlobalMapHandler::startRecording(GpsTrack *track, bool inNewSegment)
{
    if (!track) {
        qWarning("GlobalMapHandler::startRecording: no track given");
        Q_EMIT recordingStateChanged(false);
        return;
    }
    const bool isNew = track->dbRowId() < 0;
    TrackSegment *added = nullptr;
    if (inNewSegment || track->segments.isEmpty()) {
        track->appendNewSegment();
        added = track->segments.last();
    }
    // Points stored under a segment without a row would be lost to every reader.
    if (!m_database->fullAddTrack(track)) {
        // Kept, the segment would be stored empty with the track's next store.
        if (added) {
            track->segments.removeOne(added);
            delete added;
        }
        showRefusedWrite(tr("Error while storing the track '%1' in the database. Recording was not started.")
                             .arg(track->name()));
        Q_EMIT recordingStateChanged(false);
        return;
    }
    if (isNew) {
        m_trackManager->append(track);
        m_trackManager->sortTracks();
        m_trackManager->set_selectedIndex(m_trackManager->getIndexForTrack(track, true));
        m_trackManager->openGpsTrackInMap(track, false, false);
    }
    m_trackManager->setTrackAsCurrentTrack(track);
    Q_EMIT recordingStateChanged(true);
    m_locationManager->startRecording(track);
    // Without a source the manager has told why; the record button goes off again.
    if (!m_locationManager->isRecording())
        Q_EMIT recordingStateChanged(false);
}

void GlobalMapHandler::stopRecording()
{
    // Stored here, not by the announcement of the end: without a source, the location manager announces nothing.
    m_recordingNotStopped = false;
    m_locationManager->stopRecording();
    storeEndedRecording();
}

void GlobalMapHandler::storeEndedRecording()
{
    m_recordingNotStopped = false;
    if (GpsTrack *track = m_trackManager->getCurrentTrack()) {
        const NamedWork what = recordedTrack(track);
        if (!storeTracks({track}, {what}, [this, track] { return m_database->fullAddTrack(track); })) {
            track->set_unsafedChanges(true);
            // Tried again until the database takes it, without waiting for it, as the points were while recording.
            if (!m_lastWrites.hasBegun()) {
                m_refusedTrackStores.write(track, what.text(), [database = m_database, stopped = QPointer<GpsTrack>(track)] {
                    return stopped && database->fullAddTrack(stopped);
                });
                showRefusedWrite(tr("Error while storing the track '%1' in the database. It is kept and stored as "
                                    "soon as the database is free.")
                                     .arg(track->name()));
            }
        }
    }
    Q_EMIT recordingStateChanged(false);
}
