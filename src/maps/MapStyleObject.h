#pragma once

#include "MapFileObject.h"
#include "MapsforgeStyleSettings.h"

#include <QObject>
#include <QString>

/**
 * The record of one render style: one row of the MAPSTYLES table.
 *
 * A style names the XML render theme a Mapsforge map is drawn with
 * (`filename`, in the stored form of the map-styles path conversion) and keeps
 * the user's style-menu choice as `flags`. Its MapsforgeStyleSettings, made
 * with the record, takes that choice from the flags once, at construction;
 * afterwards whoever edits the choice writes it back with set_flags().
 *
 * A `dbRowId` below 1 means not stored yet. The record takes no lock: it is
 * written on the GUI thread only.
 */
class MapStyleObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qlonglong dbRowId READ dbRowId WRITE set_dbRowId NOTIFY dbRowIdChanged)
    Q_PROPERTY(QString filename READ filename WRITE set_filename NOTIFY filenameChanged)
    Q_PROPERTY(qlonglong timeModified READ timeModified WRITE set_timeModified
                   NOTIFY timeModifiedChanged)
    Q_PROPERTY(MapFileObject::MapType mapType READ mapType WRITE set_mapType NOTIFY mapTypeChanged)
    Q_PROPERTY(QString name READ name WRITE set_name NOTIFY nameChanged)
    Q_PROPERTY(QString flags READ flags WRITE set_flags NOTIFY flagsChanged)
    Q_PROPERTY(MapsforgeStyleSettings *mapsforgeSettings READ mapsforgeSettings
                   NOTIFY mapsforgeSettingsChanged)

public:
    /**
     * A record of the given stored values, also QML's default constructor.
     * Nothing is emitted; the settings object takes its choice from @p flags
     * and reads no theme yet.
     */
    explicit MapStyleObject(qlonglong dbRowId = -1, const QString &filename = QString(),
                            qlonglong timeModified = 0,
                            MapFileObject::MapType mapType = MapFileObject::MapType_Mapsforge,
                            const QString &name = QString(), const QString &flags = QString(),
                            QObject *parent = nullptr);

    /// Row id in MAPSTYLES; below 1 while the style is not stored.
    qlonglong dbRowId() const { return m_dbRowId; }
    /// Stored form of the render-theme file's path.
    QString filename() const { return m_filename; }
    /// Time stamp of the style in milliseconds since the epoch.
    qlonglong timeModified() const { return m_timeModified; }
    /// The map type the style is for.
    MapFileObject::MapType mapType() const { return m_mapType; }
    QString name() const { return m_name; }
    /// The stored style-menu choice, in the flags format of MapsforgeStyleSettings.
    QString flags() const { return m_flags; }
    /// The style-menu state of this style, owned by the record.
    MapsforgeStyleSettings *mapsforgeSettings() const { return m_mapsforgeSettings; }

    /// The display name of the style's map type.
    Q_INVOKABLE QString getMapTypeString() const;
    /**
     * A new record without parent holding this one's stored values, with
     * `dbRowId` -1 unless @p keepDbRowId; its settings object is a new one.
     * The caller owns it.
     */
    Q_INVOKABLE MapStyleObject *clone(bool keepDbRowId = false) const;

    /**
     * A new, unstored record of the built-in render theme, made now, with no
     * style-menu choice. The caller owns it.
     */
    static MapStyleObject *getDefaultMapsforgeStyle();

public Q_SLOTS:
    bool set_dbRowId(qlonglong dbRowId);
    bool set_filename(const QString &filename);
    bool set_timeModified(qlonglong timeModified);
    bool set_mapType(MapFileObject::MapType mapType);
    bool set_name(const QString &name);
    /// Stores the text only; the settings object keeps its choice.
    bool set_flags(const QString &flags);

Q_SIGNALS:
    void dbRowIdChanged(qlonglong dbRowId);
    void filenameChanged(const QString &filename);
    void timeModifiedChanged(qlonglong timeModified);
    void mapTypeChanged(MapFileObject::MapType mapType);
    void nameChanged(const QString &name);
    void flagsChanged(const QString &flags);
    void mapsforgeSettingsChanged(MapsforgeStyleSettings *mapsforgeSettings);

private:
    qlonglong m_dbRowId;
    QString m_filename;
    qlonglong m_timeModified;
    MapFileObject::MapType m_mapType;
    QString m_name;
    QString m_flags;
    MapsforgeStyleSettings *const m_mapsforgeSettings;
};
