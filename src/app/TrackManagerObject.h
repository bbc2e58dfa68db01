#pragma once

#include <GpsTrack.h>
#include <QQmlObjectListModel.h>

#include <QObject>

class GlobalMapHandler;
class GlobalSettings;

/**
 * The list of all stored tracks and routes, published as "gpsTracks": an
 * object list model over GpsTrack whose items hold their stored header
 * values until a track is opened.
 *
 * The map handler fills it from the database; sortTracks() orders it by the
 * settings trackSortCriteria and trackSortAscending. `selectedIndex` is the
 * highlighted row of the full list, hidden tracks included; operations that
 * reorder the list keep the selected track selected.
 */
class TrackManagerObject : public QQmlObjectListModel<GpsTrack>
{
    Q_OBJECT
    /// Row of the selected track in the full list; -1 for none. Not range-checked.
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE set_selectedIndex NOTIFY selectedIndexChanged)

public:
    /// An empty list; @p handler, which is not owned, gives the settings.
    explicit TrackManagerObject(GlobalMapHandler *handler, QObject *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }

    /**
     * The number of tracks before @p track: all of them when
     * @p ignoreVisibility (so its row), else only the visible ones; -1 when
     * the track is not in the list. (A pointer to const could not be
     * passed from QML.)
     */
    Q_INVOKABLE int getIndexForTrack(GpsTrack *track, bool ignoreVisibility = false) const;

public Q_SLOTS:
    bool set_selectedIndex(int selectedIndex);
    /**
     * Orders the list by trackSortCriteria (0 date, 1 name, 2 duration,
     * 3 distance, any other value date), ascending when trackSortAscending
     * is non-zero. Tracks that compare equal keep no particular order.
     */
    void sortTracks();

Q_SIGNALS:
    void selectedIndexChanged(int selectedIndex);

private:
    /// The track at selectedIndex, or null.
    GpsTrack *selectedTrack() const;
    /// Selects @p track again by its current row; nothing when it is null.
    void reselect(GpsTrack *track);

    GlobalSettings *m_settings;
    int m_selectedIndex = -1;
};
