#pragma once

#include "TrackSection.h"

#include <QQmlObjectListModel.h>

/**
 * The section table of a track's statistics: one TrackSection per row, its
 * properties as roles. It parents the rows appended to it.
 */
class TrackSectionStatsModel : public QQmlObjectListModel<TrackSection>
{
    Q_OBJECT

public:
    explicit TrackSectionStatsModel(QObject *parent = nullptr);
};
