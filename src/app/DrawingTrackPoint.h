#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QString>

class TrackPoint;
class TrackSegment;

/**
 * One editable point of the track being drawn: an entry of the list
 * "drawingTrackPoints", which shows the drawn track's points in track order.
 *
 * The entry stands for a point of a segment of that track; it refers to both
 * and owns neither. `coordinate` starts as the point's position; writing it
 * moves this entry only (the map handler moves the point). `checked` marks the
 * entry for "Delete selected".
 */
class DrawingTrackPoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE set_coordinate NOTIFY coordinateChanged)
    Q_PROPERTY(bool checked READ checked WRITE set_checked NOTIFY checkedChanged)

public:
    /// An entry for @p point, which lies in @p segment; neither is owned.
    explicit DrawingTrackPoint(TrackPoint *point = nullptr, TrackSegment *segment = nullptr,
                               QObject *parent = nullptr);

    QGeoCoordinate coordinate() const { return m_coordinate; }
    bool checked() const { return m_checked; }

    /// The track point this entry stands for.
    TrackPoint *trackPoint() const { return m_point; }
    /// The segment whose point list holds trackPoint().
    TrackSegment *segment() const { return m_segment; }

    /// "latitude,longitude", each with six significant digits.
    Q_INVOKABLE QString toString() const;

public Q_SLOTS:
    bool set_coordinate(const QGeoCoordinate &coordinate);
    bool set_checked(bool checked);

Q_SIGNALS:
    void coordinateChanged(const QGeoCoordinate &coordinate);
    void checkedChanged(bool checked);

private:
    QGeoCoordinate m_coordinate;
    bool m_checked = false;
    TrackPoint *m_point;
    TrackSegment *m_segment;
};
