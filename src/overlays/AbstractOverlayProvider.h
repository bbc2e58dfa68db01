#pragma once

#include <DatabaseParameterInterface.h>

#include <QGeoRectangle>
#include <QObject>
#include <QString>

class GlobalImageProvider;
class GlobalSettings;

/**
 * One overlay source: an entry of the overlay library ("overlayProviders")
 * that the user can load onto the map, with its library record (one row of
 * the OVERLAYS table) and its options, stored under hash().
 *
 * The subclass opens the source's data and loads its features for the
 * current view; the base keeps the record. The source is used on the GUI
 * thread.
 */
class AbstractOverlayProvider : public QObject, public DatabaseParameterInterface
{
    Q_OBJECT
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

protected:
    GlobalSettings *m_settings;
    GlobalImageProvider *m_imageProvider;

private:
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
