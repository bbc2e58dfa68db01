#pragma once

#include <QGeoCoordinate>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class TrackPoint;

/**
 * One user whose positions a live polling service receives: how the map
 * shows the user (name, marker shape, colour, image, whether the line is
 * drawn) and every point received since the service started.
 *
 * QML only reads the properties; the service sets them through the set_
 * operations, each of which assigns only a different value, emits the change
 * signal with it and returns whether it changed. The map element of the user
 * removes itself when `loaded` turns false (unload(), or destruction).
 */
class LivePollingServiceUser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(ShapeType shapeType READ shapeType NOTIFY shapeTypeChanged)
    /// The colour of the marker circle and of the line, in any form QML reads as a colour.
    Q_PROPERTY(QString color READ color NOTIFY colorChanged)
    /// The marker image while shapeType is ShapeType_Image: an http or https address.
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY imageUrlChanged)
    /// The latest point received; invalid before the first.
    Q_PROPERTY(QGeoCoordinate lastPosition READ lastPosition NOTIFY lastPositionChanged)
    /// Whether the user is on the map; turns false once, when the user goes.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool drawTrack READ drawTrack NOTIFY drawTrackChanged)

public:
    enum ShapeType { ShapeType_Circle = 0, ShapeType_Image = 1 };
    Q_ENUM(ShapeType)

    explicit LivePollingServiceUser(QObject *parent = nullptr);
    /// Unloads the user first, so that its map element goes with it.
    ~LivePollingServiceUser() override;

    int userId() const { return m_userId; }
    QString name() const { return m_name; }
    ShapeType shapeType() const { return m_shapeType; }
    QString color() const { return m_color; }
    QString imageUrl() const { return m_imageUrl; }
    QGeoCoordinate lastPosition() const { return m_lastPosition; }
    bool loaded() const { return m_loaded; }
    bool drawTrack() const { return m_drawTrack; }
    /// Every point received, in the order received.
    const QList<QSharedPointer<TrackPoint>> &trackPoints() const { return m_trackPoints; }

    bool set_userId(int userId);
    bool set_name(const QString &name);
    bool set_shapeType(ShapeType shapeType);
    bool set_color(const QString &color);
    bool set_imageUrl(const QString &imageUrl);
    bool set_drawTrack(bool drawTrack);

    /// Takes @p point over, appends it and announces its position (trackPointAdded()).
    void addTrackPoint(TrackPoint *point);
    /// Takes the user off the map: `loaded` becomes false and loadedChanged(false) is emitted.
    void unload();

Q_SIGNALS:
    void userIdChanged(int userId);
    void nameChanged(const QString &name);
    void shapeTypeChanged(LivePollingServiceUser::ShapeType shapeType);
    void colorChanged(const QString &color);
    void imageUrlChanged(const QString &imageUrl);
    void lastPositionChanged(const QGeoCoordinate &lastPosition);
    void loadedChanged(bool loaded);
    void drawTrackChanged(bool drawTrack);
    /// A point was appended; @p position holds its latitude and longitude.
    void trackPointAdded(const QGeoCoordinate &position);
    /// A whole new path (a list of coordinates) for the user's line.
    void trackSetPath(const QJSValue &points);

private:
    int m_userId = -1;
    QString m_name;
    ShapeType m_shapeType = ShapeType_Circle;
    QString m_color = QStringLiteral("#ff0000");
    QString m_imageUrl;
    QGeoCoordinate m_lastPosition;
    bool m_loaded = true;
    bool m_drawTrack = true;
    QList<QSharedPointer<TrackPoint>> m_trackPoints;
};
