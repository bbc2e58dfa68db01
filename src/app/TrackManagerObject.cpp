#include "TrackManagerObject.h"

#include "GlobalMapHandler.h"

#include <GlobalSettings.h>
#include <PropertyAssign.h>

#include <algorithm>

namespace {

using Comparator = bool (*)(const GpsTrack *, const GpsTrack *);

Comparator trackComparator(int criteria, bool ascending)
{
    switch (criteria) {
    case GpsTrack::SortName:
        return ascending ? &GpsTrack::compare_name_asc : &GpsTrack::compare_name_dsc;
    case GpsTrack::SortDuration:
        return ascending ? &GpsTrack::compare_duration_asc : &GpsTrack::compare_duration_dsc;
    case GpsTrack::SortDistance:
        return ascending ? &GpsTrack::compare_distance_asc : &GpsTrack::compare_distance_dsc;
    default:
        return ascending ? &GpsTrack::compare_date_asc : &GpsTrack::compare_date_dsc;
    }
}

} // namespace

TrackManagerObject::TrackManagerObject(GlobalMapHandler *handler, QObject *parent)
    : QQmlObjectListModel<GpsTrack>(parent)
    , m_settings(handler->getSettings())
{
}

bool TrackManagerObject::set_selectedIndex(int selectedIndex)
{
    return PropertyAssign::assign(this, m_selectedIndex, selectedIndex,
                                  &TrackManagerObject::selectedIndexChanged);
}

int TrackManagerObject::getIndexForTrack(GpsTrack *track, bool ignoreVisibility) const
{
    int index = 0;
    for (const GpsTrack *entry : toList()) {
        if (entry == track)
            return index;
        if (ignoreVisibility || entry->visible())
            ++index;
    }
    return -1;
}

GpsTrack *TrackManagerObject::selectedTrack() const
{
    return at(m_selectedIndex);
}

void TrackManagerObject::reselect(GpsTrack *track)
{
    if (track)
        set_selectedIndex(getIndexForTrack(track, true));
}

void TrackManagerObject::sortTracks()
{
    GpsTrack *selected = selectedTrack();
    QList<GpsTrack *> sorted = toList();
    std::sort(sorted.begin(), sorted.end(),
              trackComparator(m_settings->trackSortCriteria(), m_settings->trackSortAscending() != 0));
    // One row move per track keeps the views' rows (and their state) alive.
    for (int i = 0; i < sorted.size(); ++i)
        move(toList().indexOf(sorted.at(i)), i);
    reselect(selected);
}
