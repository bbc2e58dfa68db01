#pragma once

#include <DatabaseParameterInterface.h>

#include <QGeoRectangle>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

class GlobalImageProvider;
class GlobalSettings;
class MapOverlayObject;

/**
 * One overlay source: an entry of the overlay library ("overlayProviders")
 * that the user can load onto the map, with its library record (one row of
 * the OVERLAYS table) and its options, stored under hash().
 *
 * The base keeps the record, the features loaded for the current view and
 * the keys of the icons the source put into the image provider, and decides
 * which features leave the map when the view changes (removeInvisibleObjects());
 * the subclass opens the source's data and loads new features, possibly on a
 * pool thread, through publishObject() and insertImage().
 *
 * The GUI thread calls every operation. One mutex guards the features and
 * the icon keys against the loading threads; removeInvisibleObjects() and
 * cleanup() hold it for their whole run.
 */
class AbstractOverlayProvider : public QObject, public DatabaseParameterInterface
{
    Q_OBJECT
    Q_INTERFACES(DatabaseParameterInterface)
    Q_PROPERTY(qlonglong dbRowId READ dbRowId NOTIFY dbRowIdChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString providerId READ providerId NOTIFY providerIdChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(qlonglong time READ time NOTIFY timeChanged)
    Q_PROPERTY(AbstractOverlayProvider::OverlayType overlayType READ overlayType
                   NOTIFY overlayTypeChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    Q_PROPERTY(bool loaded READ loaded WRITE set_loaded NOTIFY loadedChanged)

public:
    /// The kinds of source, as OVERLAYS.overlay_type stores them.
    enum OverlayType : int {
        OverlayType_OmbrelinDatabase = 0,
        OverlayType_Unkown = 10000,
    };
    Q_ENUM(OverlayType)

    /**
     * An unloaded, unstored source of the given name and identifier. Neither
     * @p settings nor @p imageProvider is owned; the image provider belongs
     * to the QML engine and is forgotten before the engine goes
     * (removeGlobalImageProvider()).
     */
    AbstractOverlayProvider(GlobalSettings *settings, GlobalImageProvider *imageProvider,
                            const QString &name, const QString &providerId, bool isOnline,
                            QObject *parent = nullptr);
    /// Runs this class's cleanup(): every feature leaves the map.
    ~AbstractOverlayProvider() override;

    /// Row id in OVERLAYS; below 1 while the source is not stored.
    qlonglong dbRowId() const { return m_dbRowId; }
    /// Display name.
    QString name() const { return m_name; }
    /// Identifier of the overlay, the base of hash().
    QString providerId() const { return m_providerId; }
    /// Whether the source needs the network.
    bool isOnline() const { return m_isOnline; }
    QString version() const { return m_version; }
    /// Time of the overlay's data, milliseconds since the epoch.
    qlonglong time() const { return m_time; }
    OverlayType overlayType() const { return m_overlayType; }
    QString description() const { return m_description; }
    /// Whether the source is shown on the map.
    bool loaded() const { return m_loaded; }

    /// @name Setters of the read-only properties, for the database and the subclasses
    ///@{
    bool update_dbRowId(qlonglong dbRowId);
    bool update_name(const QString &name);
    bool update_providerId(const QString &providerId);
    bool update_version(const QString &version);
    bool update_time(qlonglong time);
    bool update_overlayType(AbstractOverlayProvider::OverlayType overlayType);
    bool update_description(const QString &description);
    ///@}

    /// Starts loading the features of @p view at @p zoom, which may arrive later.
    virtual void loadNewObjects(const QGeoRectangle &view, int zoom) = 0;
    /// Opens the source's data so that it can load features.
    virtual void startLoading() = 0;
    /// Releases everything loaded and the data.
    virtual void stopLoading() = 0;

    /// @name Options: a source has none unless its subclass says otherwise
    ///@{
    Q_INVOKABLE bool hasOptions() override;
    void setOptions(const QHash<QString, QString> &options) override;
    QHash<QString, QString> getOptions() override;
    Q_INVOKABLE QString getQmlOptionsPageUrl() override;
    /// The low 32 bits of the string hash of "overlay_" and providerId.
    unsigned int hash() const override;
    ///@}

    /**
     * Drops the features that the view @p view at zoom level @p zoom no
     * longer needs: every feature outside its zoom range and, while more than
     * 200 are loaded, every feature whose box has no point in common with
     * the view. Each is unloaded, which takes its map item away, and deleted
     * later.
     */
    Q_INVOKABLE void removeInvisibleObjects(const QGeoRectangle &view, int zoom);
    /// Unloads and deletes every feature and takes the source's icons out of the image provider.
    virtual void cleanup();
    /// The number of features loaded now.
    int loadedObjectCount() const;

    /// "Overlay database" (translated) for an overlay database, else empty.
    Q_INVOKABLE QString getStringForOverlayType() const;
    /// Forgets the image provider; from now on the source puts no image there.
    void removeGlobalImageProvider();

    /// Whether @p left's name sorts before @p right's, ignoring case.
    static bool compare_name_asc(const AbstractOverlayProvider *left,
                                 const AbstractOverlayProvider *right);

public Q_SLOTS:
    bool set_loaded(bool loaded);

Q_SIGNALS:
    void dbRowIdChanged(qlonglong dbRowId);
    void nameChanged(const QString &name);
    void providerIdChanged(const QString &providerId);
    void isOnlineChanged(bool isOnline);
    void versionChanged(const QString &version);
    void timeChanged(qlonglong time);
    void overlayTypeChanged(AbstractOverlayProvider::OverlayType overlayType);
    void descriptionChanged(const QString &description);
    void loadedChanged(bool loaded);
    /**
     * A new feature belongs to the GUI thread now and may get its map item.
     * Always emitted on the source's thread, from its event loop; the
     * receiver must not delete the feature, and skips one whose `loaded` is
     * false by then.
     */
    void newOverlayObjectReady(MapOverlayObject *object);

protected:
    /// Whether the feature with row id @p dbRowId is loaded; any thread.
    bool isObjectLoaded(qint64 dbRowId) const;
    /**
     * Takes over @p object, which the caller has already moved to the
     * source's thread: it enters the loaded features and
     * newOverlayObjectReady() is queued for it, both under the mutex, so
     * that removeInvisibleObjects() sees it either not at all or published.
     * A feature already loaded under its row id is deleted instead. Any thread.
     */
    void publishObject(MapOverlayObject *object);
    /**
     * Puts @p image into the image provider under @p key and remembers the
     * key for cleanup(); nothing while the source knows no image provider.
     * Any thread.
     */
    void insertImage(const QString &key, const QImage &image);

    GlobalSettings *m_settings;

private:
    /// Drops every feature and icon; the caller holds m_objectsMutex.
    void cleanupLocked();

    mutable QMutex m_objectsMutex;
    GlobalImageProvider *m_imageProvider;
    QHash<qint64, MapOverlayObject *> m_loadedObjects;
    QSet<QString> m_imageKeys;

    qlonglong m_dbRowId = -1;
    QString m_name;
    QString m_providerId;
    bool m_isOnline;
    QString m_version;
    qlonglong m_time = 0;
    OverlayType m_overlayType = OverlayType_Unkown;
    QString m_description;
    bool m_loaded = false;
};
