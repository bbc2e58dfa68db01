#pragma once

#include "TrackWaypointItemListModel.h"

#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QJSValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

class TrackPoint;
class TrackSegment;
class TrackWaypoint;

/**
 * One track or route: the record of one TRACKS row, the run-time state that
 * the map and the track list need, and the owner of the track's segments,
 * waypoints and waypoint list model.
 *
 * Most tracks in the track list hold only their header values; segments,
 * points and waypoints are in memory while the track is loaded or while a
 * page needs them. Waypoints arrive in the raw list `waypoints` (from the
 * file readers and the database) and move into the waypoint model with
 * finializeTrack(); the interface sees only the model.
 *
 * No setter touches another property; none of them sets `unsafedChanges`.
 */
class GpsTrack : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE set_name NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE set_description NOTIFY descriptionChanged)
    Q_PROPERTY(qlonglong time READ time WRITE set_time NOTIFY timeChanged)
    Q_PROPERTY(bool hasRecordedTimes READ hasRecordedTimes NOTIFY hasRecordedTimesChanged)
    Q_PROPERTY(qlonglong duration READ duration WRITE set_duration NOTIFY durationChanged)
    Q_PROPERTY(float distance READ distance WRITE set_distance NOTIFY distanceChanged)
    Q_PROPERTY(qlonglong cat_activity_id READ cat_activity_id WRITE set_cat_activity_id
                   NOTIFY cat_activity_idChanged)
    Q_PROPERTY(qlonglong color READ color WRITE set_color NOTIFY colorChanged)
    Q_PROPERTY(int line_width READ line_width WRITE set_line_width NOTIFY line_widthChanged)
    Q_PROPERTY(float opacity READ opacity WRITE set_opacity NOTIFY opacityChanged)
    Q_PROPERTY(QString texture READ texture WRITE set_texture NOTIFY textureChanged)
    Q_PROPERTY(qlonglong dbRowId READ dbRowId WRITE set_dbRowId NOTIFY dbRowIdChanged)
    Q_PROPERTY(bool loaded READ loaded WRITE set_loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool isRoute READ isRoute WRITE set_isRoute NOTIFY isRouteChanged)
    Q_PROPERTY(bool checked READ checked WRITE set_checked NOTIFY checkedChanged)
    Q_PROPERTY(bool visible READ visible WRITE set_visible NOTIFY visibleChanged)
    Q_PROPERTY(bool unsafedChanges READ unsafedChanges WRITE set_unsafedChanges
                   NOTIFY unsafedChangesChanged)
    Q_PROPERTY(bool requiresUnload READ requiresUnload NOTIFY requiresUnloadChanged)
    Q_PROPERTY(bool isTransient READ isTransient WRITE set_isTransient NOTIFY isTransientChanged)
    Q_PROPERTY(bool startRecording READ startRecording WRITE set_startRecording
                   NOTIFY startRecordingChanged)
    Q_PROPERTY(int selectedTrackPointIndex READ selectedTrackPointIndex
                   WRITE set_selectedTrackPointIndex NOTIFY selectedTrackPointIndexChanged)
    Q_PROPERTY(TrackWaypointItemListModel *qmlWaypoints READ qmlWaypoints
                   NOTIFY qmlWaypointsChanged)

public:
    /// Keys by which the track list can be sorted.
    enum GpsTrackSort : int {
        SortTime = 0,
        SortName = 1,
        SortDuration = 2,
        SortDistance = 3,
        SortCatActivity = 4,
        Sort_LASTENTRY = 5,
    };
    Q_ENUM(GpsTrackSort)

    /// Only `visible` of the state flags starts true; no point is selected.
    explicit GpsTrack(qlonglong time = 0, const QString &name = QString(),
                      const QString &description = QString(), qlonglong duration = 0,
                      float distance = 0, qlonglong cat_activity_id = 0, qlonglong color = -1,
                      int line_width = -1, float opacity = 1.0f,
                      const QString &texture = QString(), qlonglong dbRowId = -1,
                      QObject *parent = nullptr);
    /// Frees the deleted points, the segments and the raw waypoints, and
    /// hands the model's waypoints to deferred deletion.
    ~GpsTrack() override;

    QString name() const { return m_name; }
    QString description() const { return m_description; }
    /// Date of the track, milliseconds since the epoch.
    qlonglong time() const { return m_time; }
    /**
     * Whether the track's times were recorded, told by its date: a file
     * without times gives the track none (0), and its points stand-in
     * times whose duration means nothing. Such a track has neither a date
     * nor a duration to show, and no filter range by date or duration holds it.
     */
    bool hasRecordedTimes() const;
    /// Milliseconds; the sum of the segments' durations.
    qlonglong duration() const { return m_duration; }
    /// Metres; the sum of the segments' distances.
    float distance() const { return m_distance; }
    /// Row id of the track's category.
    qlonglong cat_activity_id() const { return m_cat_activity_id; }
    /// Line colour 0xAARRGGBB; negative for the default colour.
    qlonglong color() const { return m_color; }
    /// Line width before screen scaling; below 1 for the default width.
    int line_width() const { return m_line_width; }
    /// Opacity of the drawn line, 0 to 1.
    float opacity() const { return m_opacity; }
    /// Stored and copied with the track; not used for drawing.
    QString texture() const { return m_texture; }
    /// Row id in TRACKS; below 1 while not stored.
    qlonglong dbRowId() const { return m_dbRowId; }
    /// Opened in the map with its segments and waypoints in memory.
    bool loaded() const { return m_loaded; }
    /// Shown as the route.
    bool isRoute() const { return m_isRoute; }
    /// Ticked in the track list.
    bool checked() const { return m_checked; }
    /// Passes the track list's current filter.
    bool visible() const { return m_visible; }
    /// Has changes not yet written to the database.
    bool unsafedChanges() const { return m_unsafedChanges; }
    /// Filled only for a statistics, chart or elevation job; to be unloaded
    /// when that job ends.
    bool requiresUnload() const { return m_requiresUnload; }
    /// A temporary route track that is never stored.
    bool isTransient() const { return m_isTransient; }
    /// Recording into the track starts as soon as the map shows it.
    bool startRecording() const { return m_startRecording; }
    /// Point selected while the track is drawn, counted over all segments; -1 none.
    int selectedTrackPointIndex() const { return m_selectedTrackPointIndex; }
    /// The waypoint model, a child of the track.
    TrackWaypointItemListModel *qmlWaypoints() const { return m_waypointModel; }

    /// Sets `requiresUnload` (for the application core; QML cannot write it).
    bool update_requiresUnload(bool requiresUnload);

    /**
     * Sets duration and distance to the sums over the segments, after
     * recomputing each segment's statistics when @p updateSegments is true.
     * Emits distanceChanged and durationChanged, always.
     */
    Q_INVOKABLE void updateTrackStats(bool updateSegments);
    /**
     * Returns the track to its header values: frees the segments and the raw
     * waypoints, unloads and clears the waypoint model, and clears `loaded`,
     * `isRoute` and `requiresUnload`, notifying those that change.
     */
    Q_INVOKABLE void unload();
    /// The waypoint model. With @p checkConsistency, warns when waypoints are
    /// still in the raw list (finializeTrack() not called).
    Q_INVOKABLE TrackWaypointItemListModel *getWaypoints(bool checkConsistency = true);
    /// The model's waypoints in model order; warns like getWaypoints().
    Q_INVOKABLE QList<QObject *> getWaypointsAsObjectList(bool checkConsistency = true);
    /// Moves the raw waypoints into the waypoint model in one insertion.
    Q_INVOKABLE void finializeTrack();
    /// First point of the first segment with points, with altitude; invalid for none.
    Q_INVOKABLE QGeoCoordinate getTrackStart() const;
    /// Last point of the last segment with points, with altitude; invalid for none.
    Q_INVOKABLE QGeoCoordinate getTrackEnd() const;
    /// The box around every point and every positioned waypoint of the model,
    /// without margin.
    Q_INVOKABLE QGeoRectangle getTrackViewport() const;
    /// Appends a new, empty segment: recording begins a new leg with it.
    Q_INVOKABLE void appendNewSegment();

    /// A deep copy without parent, owned by the caller: segments, points and
    /// waypoints cloned with @p keepIds; the state flags take their defaults.
    GpsTrack *clone(bool keepIds) const;
    /// Writes the track's, then every segment's and model waypoint's debug line.
    void printStats() const;

    /// The track lock, held while a newly recorded point is announced.
    void lockTrack();
    void unlockTrack();

    /// Sets every point's distance to the great-circle distance from the
    /// previous point of its segment; the first point of a segment gets 0.
    void fixTrackDistance();

    /**
     * The segment holding the point at @p index counted over the whole track,
     * with @p indexInSegment set to its index within that segment (an index
     * just past a segment's last point yields that segment). Beyond the last
     * point: the last segment and 0. Without segments: null, and
     * @p indexInSegment is not written.
     */
    TrackSegment *findSegmentForTrackPointIndex(int index, int &indexInSegment) const;

    /// Grows the box @p topLeft / @p bottomRight (invalid corners for an empty
    /// box) by one position. Longitudes compare as plain numbers.
    static void getTopLeftBottomRightGeoPoints(QGeoCoordinate &topLeft,
                                               QGeoCoordinate &bottomRight, double latitude,
                                               double longitude);

    /// Sort predicates: whether @p left belongs before @p right. Names compare
    /// case-insensitively; there is no second key. A track without recorded
    /// times counts as the oldest and as the shortest of all.
    static bool compare_name_asc(const GpsTrack *left, const GpsTrack *right);
    static bool compare_name_dsc(const GpsTrack *left, const GpsTrack *right);
    static bool compare_date_asc(const GpsTrack *left, const GpsTrack *right);
    static bool compare_date_dsc(const GpsTrack *left, const GpsTrack *right);
    static bool compare_distance_asc(const GpsTrack *left, const GpsTrack *right);
    static bool compare_distance_dsc(const GpsTrack *left, const GpsTrack *right);
    static bool compare_duration_asc(const GpsTrack *left, const GpsTrack *right);
    static bool compare_duration_dsc(const GpsTrack *left, const GpsTrack *right);

    /// The segments in order, owned by the track.
    QVector<TrackSegment *> segments;
    /// The raw waypoint list, owned by the track until finializeTrack().
    QList<TrackWaypoint *> waypoints;
    /// Points removed while the track is drawn, owned by the track until the
    /// drawing is finished and their rows are deleted.
    QVector<TrackPoint *> deletedTrackPoints;

public Q_SLOTS:
    bool set_name(const QString &name);
    bool set_description(const QString &description);
    bool set_time(qlonglong time);
    bool set_duration(qlonglong duration);
    bool set_distance(float distance);
    bool set_cat_activity_id(qlonglong cat_activity_id);
    bool set_color(qlonglong color);
    bool set_line_width(int line_width);
    bool set_opacity(float opacity);
    bool set_texture(const QString &texture);
    bool set_dbRowId(qlonglong dbRowId);
    bool set_loaded(bool loaded);
    bool set_isRoute(bool isRoute);
    bool set_checked(bool checked);
    bool set_visible(bool visible);
    bool set_unsafedChanges(bool unsafedChanges);
    bool set_isTransient(bool isTransient);
    bool set_startRecording(bool startRecording);
    bool set_selectedTrackPointIndex(int selectedTrackPointIndex);

Q_SIGNALS:
    void nameChanged(const QString &name);
    void descriptionChanged(const QString &description);
    void timeChanged(qlonglong time);
    void hasRecordedTimesChanged(bool hasRecordedTimes);
    void durationChanged(qlonglong duration);
    void distanceChanged(float distance);
    void cat_activity_idChanged(qlonglong cat_activity_id);
    void colorChanged(qlonglong color);
    void line_widthChanged(int line_width);
    void opacityChanged(float opacity);
    void textureChanged(const QString &texture);
    void dbRowIdChanged(qlonglong dbRowId);
    void loadedChanged(bool loaded);
    void isRouteChanged(bool isRoute);
    void checkedChanged(bool checked);
    void visibleChanged(bool visible);
    void unsafedChangesChanged(bool unsafedChanges);
    void requiresUnloadChanged(bool requiresUnload);
    void isTransientChanged(bool isTransient);
    void startRecordingChanged(bool startRecording);
    void selectedTrackPointIndexChanged(int selectedTrackPointIndex);
    void qmlWaypointsChanged(TrackWaypointItemListModel *qmlWaypoints);

    /// A point was added to the drawn line: appended when @p index is below
    /// 0, else inserted at @p index (counted over all segments).
    void trackPointAdded(const QGeoCoordinate &position, int index);
    /// The point at @p index left the drawn line; the drawing marker moves to
    /// @p newposition (an invalid one hides it).
    void trackPointRemoved(const QGeoCoordinate &newposition, int index);
    /// The point at @p index moved to @p position.
    void trackPointUpdated(const QGeoCoordinate &position, int index);
    /// The drawn line is replaced by @p points, a script array of coordinates.
    void trackSetPath(const QJSValue &points);

private:
    QString m_name;
    QString m_description;
    qlonglong m_time;
    qlonglong m_duration;
    float m_distance;
    qlonglong m_cat_activity_id;
    qlonglong m_color;
    int m_line_width;
    float m_opacity;
    QString m_texture;
    qlonglong m_dbRowId;
    bool m_loaded = false;
    bool m_isRoute = false;
    bool m_checked = false;
    bool m_visible = true;
    bool m_unsafedChanges = false;
    bool m_requiresUnload = false;
    bool m_isTransient = false;
    bool m_startRecording = false;
    int m_selectedTrackPointIndex = -1;
    TrackWaypointItemListModel *m_waypointModel;
    QMutex m_trackMutex;
};
