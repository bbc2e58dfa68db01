#pragma once

#include <QGeoCoordinate>
#include <QGeoRectangle>
#include <QObject>
#include <QString>

/**
 * One place found by a search: shown as a marker on the map and as an entry
 * of the list "addressSearchResults".
 *
 * The properties are read-only for QML; the providers set the icon and the
 * bounding box after construction. A result going away first sets `loaded`
 * to false, so that items bound to it let go of it.
 */
class SearchResult : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QGeoCoordinate position READ position NOTIFY positionChanged)
    /// The extent of the place; invalid when the service gave none.
    Q_PROPERTY(QGeoRectangle boundingBox READ boundingBox NOTIFY boundingBoxChanged)
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY iconUrlChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    explicit SearchResult(const QString &name = QString(), const QGeoCoordinate &position = QGeoCoordinate(),
                          const QGeoRectangle &boundingBox = QGeoRectangle(), QObject *parent = nullptr);
    /// Sets `loaded` to false (with its signal) before the object goes.
    ~SearchResult() override;

    QString name() const { return m_name; }
    QGeoCoordinate position() const { return m_position; }
    QGeoRectangle boundingBox() const { return m_boundingBox; }
    QString iconUrl() const { return m_iconUrl; }
    bool loaded() const { return m_loaded; }

    /// @name Setters of the providers; each emits its signal only on a change
    ///@{
    bool update_iconUrl(const QString &iconUrl);
    bool update_boundingBox(const QGeoRectangle &boundingBox);
    ///@}

Q_SIGNALS:
    void nameChanged(const QString &name);
    void positionChanged(const QGeoCoordinate &position);
    void boundingBoxChanged(const QGeoRectangle &boundingBox);
    void iconUrlChanged(const QString &iconUrl);
    void loadedChanged(bool loaded);

private:
    QString m_name;
    QGeoCoordinate m_position;
    QGeoRectangle m_boundingBox;
    QString m_iconUrl;
    bool m_loaded = true;
};
