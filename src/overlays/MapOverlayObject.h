#pragma once

#include "MapOverlayShapeGeometry.h"

#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QObject>
#include <QString>

/**
 * One feature of an overlay as QML sees it: a marker, line, rectangle,
 * circle or polygon with its box, texts, colours and zoom range.
 *
 * A loading pass builds it without parent on a pool thread and moves it to
 * the thread of its source before anyone else sees it; from then on its
 * source owns it, unloads it and hands it to deferred deletion. The map item
 * made for it leaves the map when `loaded` turns false. Its data never change
 * after construction, except `iconName`, which its creator sets once before
 * it publishes the feature.
 */
class MapOverlayObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 dbRowId READ dbRowId NOTIFY dbRowIdChanged)
    Q_PROPERTY(double minLatitude READ minLatitude NOTIFY minLatitudeChanged)
    Q_PROPERTY(double minLongitude READ minLongitude NOTIFY minLongitudeChanged)
    Q_PROPERTY(double maxLatitude READ maxLatitude NOTIFY maxLatitudeChanged)
    Q_PROPERTY(double maxLongitude READ maxLongitude NOTIFY maxLongitudeChanged)
    Q_PROPERTY(MapOverlayObject::MapOverlayShapeType shapeType READ shapeType NOTIFY shapeTypeChanged)
    Q_PROPERTY(MapOverlayShapeGeometry shape READ shape NOTIFY shapeChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY iconNameChanged)
    Q_PROPERTY(QString colorStroke READ colorStroke NOTIFY colorStrokeChanged)
    Q_PROPERTY(QString colorFill READ colorFill NOTIFY colorFillChanged)
    Q_PROPERTY(int minZoom READ minZoom NOTIFY minZoomChanged)
    Q_PROPERTY(int maxZoom READ maxZoom NOTIFY maxZoomChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    /// The kinds of feature, as overlay databases store them (overlay_type).
    enum MapOverlayShapeType : int {
        Shape_Marker = 0,
        Shape_Line = 1,
        Shape_Rectangle = 2,
        Shape_Circle = 3,
        Shape_Polygon = 4,
    };
    Q_ENUM(MapOverlayShapeType)

    /// A loaded feature; the defaults are those of an object that QML creates.
    explicit MapOverlayObject(qint64 dbRowId = -1, double minLatitude = -1, double minLongitude = -1,
                              double maxLatitude = -1, double maxLongitude = -1,
                              MapOverlayShapeType shapeType = Shape_Marker,
                              const MapOverlayShapeGeometry &shape = MapOverlayShapeGeometry(),
                              const QString &name = QString(), const QString &description = QString(),
                              const QString &url = QString(), const QString &iconName = QString(),
                              const QString &colorStroke = QString(), const QString &colorFill = QString(),
                              int minZoom = 0, int maxZoom = 20, QObject *parent = nullptr);
    /// Unloads first, so that a feature deleted without unload() still leaves the map.
    ~MapOverlayObject() override;

    /// Row id (overlay_id) in the overlay database; the key in its source.
    qint64 dbRowId() const { return m_dbRowId; }
    double minLatitude() const { return m_minLatitude; }
    double minLongitude() const { return m_minLongitude; }
    double maxLatitude() const { return m_maxLatitude; }
    double maxLongitude() const { return m_maxLongitude; }
    MapOverlayShapeType shapeType() const { return m_shapeType; }
    MapOverlayShapeGeometry shape() const { return m_shape; }
    QString name() const { return m_name; }
    QString description() const { return m_description; }
    /// The web address of the details, as stored; see hasWebsite().
    QString url() const { return m_url; }
    /// Image address of a marker: "image://buffered/…", "qrc:…" or a web address.
    QString iconName() const { return m_iconName; }
    QString colorStroke() const { return m_colorStroke; }
    QString colorFill() const { return m_colorFill; }
    int minZoom() const { return m_minZoom; }
    int maxZoom() const { return m_maxZoom; }
    /// True from construction until unload().
    bool loaded() const { return m_loaded; }

    /// The box: north-west (maxLatitude, minLongitude), south-east (minLatitude, maxLongitude).
    const QGeoRectangle &boundingBox() const { return m_boundingBox; }

    /// Sets `loaded` to false and emits loadedChanged(false), every time.
    void unload();
    /// The low 32 bits of dbRowId when it is above 0, else 0.
    unsigned int hash() const;
    /// The coordinate of `shape` at @p index, in 0 .. getShapeCoordinateCount() - 1.
    Q_INVOKABLE QGeoCoordinate getShapeCoordinateAt(int index) const;
    Q_INVOKABLE int getShapeCoordinateCount() const;
    /**
     * Whether `url` is an http or https address with a host, the only kind
     * the details offer as a website: the address comes from a file from
     * outside, and another scheme would reach whatever program the desktop
     * keeps for it.
     */
    Q_INVOKABLE bool hasWebsite() const;

    /// Sets `iconName` once, before the feature is published.
    bool update_iconName(const QString &iconName);

Q_SIGNALS:
    void dbRowIdChanged(qint64 dbRowId);
    void minLatitudeChanged(double minLatitude);
    void minLongitudeChanged(double minLongitude);
    void maxLatitudeChanged(double maxLatitude);
    void maxLongitudeChanged(double maxLongitude);
    void shapeTypeChanged(MapOverlayObject::MapOverlayShapeType shapeType);
    void shapeChanged(const MapOverlayShapeGeometry &shape);
    void nameChanged(const QString &name);
    void descriptionChanged(const QString &description);
    void urlChanged(const QString &url);
    void iconNameChanged(const QString &iconName);
    void colorStrokeChanged(const QString &colorStroke);
    void colorFillChanged(const QString &colorFill);
    void minZoomChanged(int minZoom);
    void maxZoomChanged(int maxZoom);
    void loadedChanged(bool loaded);

private:
    qint64 m_dbRowId;
    double m_minLatitude;
    double m_minLongitude;
    double m_maxLatitude;
    double m_maxLongitude;
    MapOverlayShapeType m_shapeType;
    MapOverlayShapeGeometry m_shape;
    QString m_name;
    QString m_description;
    QString m_url;
    QString m_iconName;
    QString m_colorStroke;
    QString m_colorFill;
    int m_minZoom;
    int m_maxZoom;
    bool m_loaded = true;
    QGeoRectangle m_boundingBox;
};
