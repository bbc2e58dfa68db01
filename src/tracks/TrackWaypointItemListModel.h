#pragma once

#include "TrackWaypoint.h"

#include <QQmlObjectListModel.h>

/**
 * The waypoints of one track as QML sees them, with the row selected in the
 * waypoint list.
 *
 * `selectedIndex` is a row of the full list, hidden waypoints included, -1
 * for none. Around a change of the list, take getSelectedIndexOfWaypoint()
 * before and hand it to setSelectedIndexFromWaypoint() after, so that the same
 * waypoint stays selected.
 *
 * `filterInForce` tells whether the waypoint filter decides which rows show;
 * a list emptied, as when its waypoints are read anew, shows them all again
 * and has none in force.
 */
class TrackWaypointItemListModel : public QQmlObjectListModel<TrackWaypoint>
{
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE set_selectedIndex
                   NOTIFY selectedIndexChanged)

public:
    explicit TrackWaypointItemListModel(QObject *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }

    /**
     * The number of waypoints before @p waypoint: all of them when
     * @p ignoreVisibility is true (so its row), else only those whose
     * `visible` is set. -1 when the waypoint is not in the list.
     */
    Q_INVOKABLE int getIndexForWaypoint(const TrackWaypoint *waypoint,
                                        bool ignoreVisibility = false) const;
    /// The waypoint at the selected row, or null when no row is selected.
    Q_INVOKABLE TrackWaypoint *getSelectedIndexOfWaypoint() const;
    /// Selects the row of @p waypoint; -1 when it is not in the list.
    Q_INVOKABLE void setSelectedIndexFromWaypoint(TrackWaypoint *waypoint);

    bool filterInForce() const { return m_filterInForce; }
    void set_filterInForce(bool filterInForce) { m_filterInForce = filterInForce; }
    void clear() override;

public Q_SLOTS:
    /// Stores @p selectedIndex without a range check.
    bool set_selectedIndex(int selectedIndex);

Q_SIGNALS:
    void selectedIndexChanged(int selectedIndex);

private:
    int m_selectedIndex = -1;
    bool m_filterInForce = false;
};
