#pragma once

#include <ReadOnlyProperty.h>

#include <QObject>
#include <QString>

/**
 * One row of a track's section table: the header row with the column titles,
 * or the figures of one section of 1000 metres. QML reads the row; only the
 * statistics that compute it write it.
 */
class TrackSection : public QObject
{
    Q_OBJECT
    /// The row of column titles rather than a section.
    OMBRELIN_READONLY_PROPERTY(bool, isHeader)
    /// Distance at the end of the section.
    OMBRELIN_READONLY_PROPERTY(QString, col1)
    /// Moving time at the end of the section.
    OMBRELIN_READONLY_PROPERTY(QString, col2)
    /// Average speed over the section.
    OMBRELIN_READONLY_PROPERTY(QString, col3)
    /// Fastest point speed of the section.
    OMBRELIN_READONLY_PROPERTY(QString, col4)
    /// Metres climbed in the section.
    OMBRELIN_READONLY_PROPERTY(QString, col5)
    /// Metres descended in the section.
    OMBRELIN_READONLY_PROPERTY(QString, col6)

public:
    explicit TrackSection(QObject *parent = nullptr);

private:
    friend class TrackStatsObject;
};
