#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <QVariantMap>

/**
 * One waypoint: a named position with a category, a time, an optional link,
 * optional media attachments and a map of extra fields.
 *
 * The in-memory form of one POI row. A waypoint belongs to the track whose
 * row id is its `track_id` (-1 for none); `dbRowId` below 1 means not stored.
 * The default position (-200, -200) marks a waypoint that has no position yet.
 *
 * `specialFields` holds values without a column of their own; the one key the
 * application uses is "GroundSpeakCachePoint" (a GroundSpeakCachePoint).
 * Readers insert into it directly, without notification.
 */
class TrackWaypoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double latitude READ latitude WRITE set_latitude NOTIFY latitudeChanged)
    Q_PROPERTY(double longitude READ longitude WRITE set_longitude NOTIFY longitudeChanged)
    Q_PROPERTY(qlonglong track_id READ track_id WRITE set_track_id NOTIFY track_idChanged)
    Q_PROPERTY(QString name READ name WRITE set_name NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE set_description NOTIFY descriptionChanged)
    Q_PROPERTY(QString icon READ icon WRITE set_icon NOTIFY iconChanged)
    Q_PROPERTY(float altitude READ altitude WRITE set_altitude NOTIFY altitudeChanged)
    Q_PROPERTY(qlonglong time READ time WRITE set_time NOTIFY timeChanged)
    Q_PROPERTY(bool hasRecordedTime READ hasRecordedTime NOTIFY hasRecordedTimeChanged)
    Q_PROPERTY(qlonglong wp_cat_id READ wp_cat_id WRITE set_wp_cat_id NOTIFY wp_cat_idChanged)
    Q_PROPERTY(QString url READ url WRITE set_url NOTIFY urlChanged)
    Q_PROPERTY(bool visible READ visible WRITE set_visible NOTIFY visibleChanged)
    Q_PROPERTY(QString attachment READ attachment WRITE set_attachment NOTIFY attachmentChanged)
    Q_PROPERTY(QString attachment2 READ attachment2 WRITE set_attachment2 NOTIFY attachment2Changed)
    Q_PROPERTY(TrackWaypoint::WaypointAttachment attachment_type READ attachment_type
                   WRITE set_attachment_type NOTIFY attachment_typeChanged)
    Q_PROPERTY(float distance READ distance WRITE set_distance NOTIFY distanceChanged)
    Q_PROPERTY(qlonglong dbRowId READ dbRowId WRITE set_dbRowId NOTIFY dbRowIdChanged)
    Q_PROPERTY(QVariantMap specialFields READ specialFields WRITE set_specialFields
                   NOTIFY specialFieldsChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool checked READ checked WRITE set_checked NOTIFY checkedChanged)
    Q_PROPERTY(bool qml_visible READ qml_visible WRITE set_qml_visible NOTIFY qml_visibleChanged)

public:
    /// Kind of the file named by `attachment`.
    enum WaypointAttachment : int {
        AttachmentDefault = 0,  ///< no attachment
        AttachmentImage = 1,
        AttachmentVideo = 2,
        AttachmentAudio = 3,
    };
    Q_ENUM(WaypointAttachment)

    /// Keys by which the waypoint list can be sorted.
    enum WaypointSort : int {
        SortTime = 0,
        SortName = 1,
        SortDistance = 2,
        SortAltitude = 3,
        SortCategory = 4,
        Sort_LASTENTRY = 5,
    };
    Q_ENUM(WaypointSort)

    /// The waypoint starts loaded, unticked and passing the list's filter.
    explicit TrackWaypoint(double latitude = -200, double longitude = -200, qlonglong track_id = -1,
                           const QString &name = QString(), const QString &description = QString(),
                           const QString &icon = QString(), float altitude = 0, qlonglong time = 0,
                           qlonglong wp_cat_id = -1, const QString &url = QString(),
                           bool visible = true, const QString &attachment = QString(),
                           const QString &attachment2 = QString(),
                           WaypointAttachment attachment_type = AttachmentDefault,
                           float distance = 0, qlonglong dbRowId = -1,
                           const QVariantMap &specialFields = QVariantMap(),
                           QObject *parent = nullptr);

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    qlonglong track_id() const { return m_track_id; }
    QString name() const { return m_name; }
    QString description() const { return m_description; }
    /// Icon path kept with the waypoint; the map marker shows its category's icon.
    QString icon() const { return m_icon; }
    float altitude() const { return m_altitude; }
    /// Milliseconds since the epoch.
    qlonglong time() const { return m_time; }
    /**
     * Whether the waypoint's time was recorded: a file without times gives
     * it none (0). Such a waypoint has no time to show, sorts as the oldest
     * and lies in no date range; its stored time stays as it is.
     */
    bool hasRecordedTime() const;
    /// Row id of the waypoint's category; -1 for none.
    qlonglong wp_cat_id() const { return m_wp_cat_id; }
    QString url() const { return m_url; }
    /// Stored visibility: the map marker is shown only while it is true.
    bool visible() const { return m_visible; }
    /// Full path of the attached media file; empty for none.
    QString attachment() const { return m_attachment; }
    /// Path, relative to the icon folder, of a picture attachment's small copy.
    QString attachment2() const { return m_attachment2; }
    WaypointAttachment attachment_type() const { return m_attachment_type; }
    /// A distance the user enters for the waypoint, metres.
    float distance() const { return m_distance; }
    qlonglong dbRowId() const { return m_dbRowId; }
    QVariantMap specialFields() const { return m_specialFields; }
    /// The map of extra fields, for readers that fill it without notification.
    QVariantMap &specialFieldsRef() { return m_specialFields; }
    /// True from construction until unload().
    bool loaded() const { return m_loaded; }
    /// Ticked in the waypoint list.
    bool checked() const { return m_checked; }
    /// Passes the waypoint list's current filter; not stored.
    bool qml_visible() const { return m_qml_visible; }

    /// Sets `loaded` false and emits loadedChanged(false), every time.
    Q_INVOKABLE void unload();
    /// The position with its altitude; invalid while the position is the default.
    Q_INVOKABLE QGeoCoordinate getPositionAsGeoCoordinate() const;
    /// Takes latitude, then longitude of @p coordinate through their setters;
    /// the altitude stays. An invalid coordinate changes nothing.
    Q_INVOKABLE void setPositionFromGeoCoordinate(const QGeoCoordinate &coordinate);

    /// A new waypoint without parent, owned by the caller, with the
    /// constructor values copied; `dbRowId` only when @p keepIds is true, else
    /// -1. Attachment files are shared, not copied.
    TrackWaypoint *clone(bool keepIds) const;

    /// Writes the waypoint's values (not its special fields) as one debug line.
    void printStats() const;

    /// Sort predicates: whether @p left belongs before @p right. Names compare
    /// case-insensitively; there is no second key. A waypoint without a
    /// recorded time counts as the oldest of all.
    static bool compare_name_asc(const TrackWaypoint *left, const TrackWaypoint *right);
    static bool compare_name_dsc(const TrackWaypoint *left, const TrackWaypoint *right);
    static bool compare_date_asc(const TrackWaypoint *left, const TrackWaypoint *right);
    static bool compare_date_dsc(const TrackWaypoint *left, const TrackWaypoint *right);
    static bool compare_distance_asc(const TrackWaypoint *left, const TrackWaypoint *right);
    static bool compare_distance_dsc(const TrackWaypoint *left, const TrackWaypoint *right);
    static bool compare_altitude_asc(const TrackWaypoint *left, const TrackWaypoint *right);
    static bool compare_altitude_dsc(const TrackWaypoint *left, const TrackWaypoint *right);

public Q_SLOTS:
    bool set_latitude(double latitude);
    bool set_longitude(double longitude);
    bool set_track_id(qlonglong track_id);
    bool set_name(const QString &name);
    bool set_description(const QString &description);
    bool set_icon(const QString &icon);
    bool set_altitude(float altitude);
    bool set_time(qlonglong time);
    bool set_wp_cat_id(qlonglong wp_cat_id);
    bool set_url(const QString &url);
    bool set_visible(bool visible);
    bool set_attachment(const QString &attachment);
    bool set_attachment2(const QString &attachment2);
    bool set_attachment_type(TrackWaypoint::WaypointAttachment attachment_type);
    bool set_distance(float distance);
    bool set_dbRowId(qlonglong dbRowId);
    bool set_specialFields(const QVariantMap &specialFields);
    bool set_checked(bool checked);
    bool set_qml_visible(bool qml_visible);

Q_SIGNALS:
    void latitudeChanged(double latitude);
    void longitudeChanged(double longitude);
    void track_idChanged(qlonglong track_id);
    void nameChanged(const QString &name);
    void descriptionChanged(const QString &description);
    void iconChanged(const QString &icon);
    void altitudeChanged(float altitude);
    void timeChanged(qlonglong time);
    void hasRecordedTimeChanged(bool hasRecordedTime);
    void wp_cat_idChanged(qlonglong wp_cat_id);
    void urlChanged(const QString &url);
    void visibleChanged(bool visible);
    void attachmentChanged(const QString &attachment);
    void attachment2Changed(const QString &attachment2);
    void attachment_typeChanged(TrackWaypoint::WaypointAttachment attachment_type);
    void distanceChanged(float distance);
    void dbRowIdChanged(qlonglong dbRowId);
    void specialFieldsChanged(const QVariantMap &specialFields);
    void loadedChanged(bool loaded);
    void checkedChanged(bool checked);
    void qml_visibleChanged(bool qml_visible);

private:
    double m_latitude;
    double m_longitude;
    qlonglong m_track_id;
    QString m_name;
    QString m_description;
    QString m_icon;
    float m_altitude;
    qlonglong m_time;
    qlonglong m_wp_cat_id;
    QString m_url;
    bool m_visible;
    QString m_attachment;
    QString m_attachment2;
    WaypointAttachment m_attachment_type;
    float m_distance;
    qlonglong m_dbRowId;
    QVariantMap m_specialFields;
    bool m_loaded = true;
    bool m_checked = false;
    bool m_qml_visible = true;
};
