/*
 * Only passes the parent to QObject; TrackStatsObject, a friend, can fill the row.
 */
#include "TrackSection.h"

TrackSection::TrackSection(QObject *parent)
    : QObject(parent)
{
}
