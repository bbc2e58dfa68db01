/*
 * Keeps the selected row and the filter flag of a waypoint list, and turns waypoints into rows and
 * back so that a selection can follow its waypoint.
 */
#include "TrackWaypointItemListModel.h"

#include "PropertyAssign.h"

TrackWaypointItemListModel::TrackWaypointItemListModel(QObject *parent)
    : QQmlObjectListModel<TrackWaypoint>(parent)
{
}

bool TrackWaypointItemListModel::set_selectedIndex(int selectedIndex)
{
    return PropertyAssign::assign(this, m_selectedIndex, selectedIndex,
                                  &TrackWaypointItemListModel::selectedIndexChanged);
}

int TrackWaypointItemListModel::getIndexForWaypoint(const TrackWaypoint *waypoint,
                                                    bool ignoreVisibility) const
{
    if (!waypoint)
        return -1;
    int before = 0;
    for (const TrackWaypoint *entry : toList()) {
        // The match is tested before the visibility, so a hidden waypoint is found too. With one
        // hidden and one visible waypoint ahead of it, the result is 1, or 2 with
        // ignoreVisibility.
        if (entry == waypoint)
            return before;
        if (ignoreVisibility || (entry && entry->visible()))
            ++before;
    }
    return -1;
}

TrackWaypoint *TrackWaypointItemListModel::getSelectedIndexOfWaypoint() const
{
    return at(m_selectedIndex);
}

void TrackWaypointItemListModel::setSelectedIndexFromWaypoint(TrackWaypoint *waypoint)
{
    set_selectedIndex(getIndexForWaypoint(waypoint, true));
}

void TrackWaypointItemListModel::clear()
{
    QQmlObjectListModel<TrackWaypoint>::clear();
    m_filterInForce = false;
}
