/*
 * Passes the parent on to the list model base; nothing else happens.
 */
#include "TrackSectionStatsModel.h"

TrackSectionStatsModel::TrackSectionStatsModel(QObject *parent)
    : QQmlObjectListModel<TrackSection>(parent)
{
}
