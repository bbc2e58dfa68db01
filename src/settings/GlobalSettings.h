#pragma once

#include "DataFolders.h"
#include "GlobalSettingsProperties.h"
#include "Notation.h"
#include "UnitTypes.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QVector>

class GlobalAppStyle;

// Declares one property of the table in GlobalSettingsProperties.h: the
// Q_PROPERTY line, the getter, the setter slot of a writable property, the
// change signal and the member.
#define OMBRELIN_SETTING_ACCESS_Writable(type, name)                                               \
    Q_PROPERTY(type name READ name WRITE set_##name NOTIFY name##Changed)                          \
public Q_SLOTS:                                                                                    \
    bool set_##name(const type &name)                                                              \
    {                                                                                              \
        if (m_##name == name)                                                                      \
            return false;                                                                          \
        m_##name = name;                                                                           \
        Q_EMIT name##Changed(m_##name);                                                            \
        return true;                                                                               \
    }

#define OMBRELIN_SETTING_ACCESS_ReadOnly(type, name) Q_PROPERTY(type name READ name NOTIFY name##Changed)

#define OMBRELIN_SETTING_DECLARE(access, type, name, defaultValue, codec)                          \
    OMBRELIN_SETTING_ACCESS_##access(type, name)                                                   \
public:                                                                                            \
    type name() const { return m_##name; }                                                         \
Q_SIGNALS:                                                                                         \
    void name##Changed(type name);                                                                 \
                                                                                                   \
private:                                                                                           \
    type m_##name{};

/**
 * The process-wide settings object.
 *
 * Holds every user setting as a property that QML and the rest of the program
 * read and write (listed in GlobalSettingsProperties.h), the run-time values
 * that are never stored, the interface translator, the colour style and the
 * data folders. The stored settings live in the platform's settings store of
 * the application (an INI file under the XDG config folder on Linux), one flat
 * key per property; loadSettings reads them once at construction and
 * saveSettings rewrites the whole store, which also happens by itself
 * shortly after a stored setting has changed.
 *
 * Every writable property `name` has a slot `set_name` that assigns only a
 * different value, then emits `nameChanged(newValue)` and returns true.
 *
 * The object lives on the GUI thread and takes no lock. Jobs on other threads
 * copy what they need (for example dataFolders()) when they start.
 */
class GlobalSettings : public QObject
{
    Q_OBJECT
    /// Always empty; QML appends it to translated texts so that they are
    /// evaluated anew when the language changes.
    Q_PROPERTY(QString emptyString READ emptyString NOTIFY languageChanged)
    /// interfaceNotation(), for QML: GlobalSettings.interfaceNotation.number(2.5, 2); the
    /// fields that read typed numbers and dates take its locale.
    Q_PROPERTY(Notation interfaceNotation READ interfaceNotation NOTIFY languageChanged)

    OMBRELIN_GLOBAL_SETTINGS_PROPERTIES(OMBRELIN_SETTING_DECLARE)

public:
    /// The settings object, created and loaded on the first call.
    static GlobalSettings *getInstance();
    ~GlobalSettings() override;

    QString emptyString() const { return QString(); }

    /**
     * The locale of the language the window is shown in: the chosen one, the
     * system's when none is chosen, English when that has no catalogue.
     * Numbers and dates shown to the user take it, so that they read as the
     * texts around them do; what the program names after the user's system
     * (default track and waypoint names) takes QLocale::system() instead.
     * It is the default locale too, in which every translated text writes
     * the counts it fills in (%Ln, %L1) with the language's group
     * separators: "1,011" in English, "1.011" in German.
     */
    QLocale interfaceLocale() const { return m_interfaceLocale; }
    /// How the window writes numbers, positions, sizes and dates: in interfaceLocale()'s notation.
    Notation interfaceNotation() const { return Notation(m_interfaceLocale); }

    /// Database row ids of the tracks open in the map, reopened at the next start.
    QSet<qint64> loadedTrackIds;
    /// Hashes of the overlays open in the map, reopened at the next start.
    QSet<uint> loadedOverlayHashes;
    /// The value type shown in each trip-computer field, in field order.
    QVector<int> tripComputerValues;

    /// The colour style, a child of this object, published to QML as "GlobalAppStyle".
    QObject *getPtrGlobalAppStyle() const;

    /// The user's documents folder (not the application folder below it).
    QString getAppRootPath() const { return m_appRootPath; }

    /// A copy of the current data folders, for path conversions on any thread.
    /// Take it on the GUI thread, for example when a background job starts.
    DataFolders dataFolders() const;

    /// Stored paths are kept as full paths: both conversions return @p path unchanged.
    static QString removeAppPathFromPath(const QString &path) { return path; }
    static QString addAppPathToPath(const QString &path) { return path; }

    /**
     * The folder check applied to stored folders: an empty @p path becomes the
     * application folder ("Ombrelin" in the documents folder), followed by
     * @p subfolder when that is not empty; the folder is then created with
     * its parents when missing, with a warning when that fails.
     */
    static void validateDocumentPath(QString &path, const QString &subfolder);

    /// The first documents location of the platform, or the home folder when there is none.
    static QString documentsFolder();
    /// The first pictures location of the platform, or the documents folder when there is none.
    static QString picturesFolder();

Q_SIGNALS:
    /// Emitted at the end of every language selection.
    void languageChanged();

public Q_SLOTS:
    /**
     * Selects the interface language by its code ("" follows the system,
     * "en", "de"): stores the code, loads and installs the translation
     * (the English one for a language without a catalogue), sets
     * preferedLanguage, lets the language handler translate its texts
     * anew and emits languageChanged().
     */
    void selectLanguage(const QString &language);

public:
    /// Rewrites the settings store from the current values.
    Q_INVOKABLE void saveSettings();
    /// The supported languages: codes when @p shortCode, else translated names.
    Q_INVOKABLE QStringList getSupportedLanguages(bool shortCode = false) const;
    /// First-start tuning of the map rendering sizes to the interface scale factor.
    Q_INVOKABLE void setDeviceScalingFactor(double factor);
    /// Forgets that the track with this row id is open in the map.
    Q_INVOKABLE void removeTrackFromLoadedTracksList(qlonglong dbRowId);
    /// The folder "Exported tracks" of the application folder, created when missing.
    Q_INVOKABLE QString getDefaultExportDirectory() const;

    /**
     * Path conversions and membership tests of the data folders; see
     * DataFolders. They read the folder properties, so they belong to the GUI
     * thread: a job on another thread converts with a dataFolders() copy taken
     * when it starts.
     */
    Q_INVOKABLE QString convertIconPathToFullPath(const QString &path, bool qmlFormat = true) const;
    Q_INVOKABLE QString convertFullPathToIconPath(const QString &path) const;
    Q_INVOKABLE QString convertMapStylesPathToFullPath(const QString &path, bool qmlFormat = false) const;
    Q_INVOKABLE QString convertFullPathToMapStylesPath(const QString &path) const;
    Q_INVOKABLE bool isFileInMapsStylesPath(const QString &fullFilePath) const;
    Q_INVOKABLE QString convertMediaCachePathToFullPath(const QString &path, bool qmlFormat = true) const;
    Q_INVOKABLE QString convertFullPathToMediaCachePath(const QString &path) const;
    Q_INVOKABLE bool isFileInMediaCache(const QString &fullFilePath) const;
    Q_INVOKABLE QString convertDatabaseCachePathToFullPath(const QString &path, bool qmlFormat = true) const;
    Q_INVOKABLE QString convertFullPathToDatabaseCachePath(const QString &path) const;
    Q_INVOKABLE bool isFileInDatabaseCachePath(const QString &fullFilePath) const;
    Q_INVOKABLE QString convertOfflineMapsPathToFullPath(const QString &path, bool qmlFormat = true) const;
    Q_INVOKABLE QString convertFullPathToOfflineMapsPath(const QString &path) const;
    Q_INVOKABLE bool isFileInOfflineMapsPath(const QString &fullFilePath) const;
    Q_INVOKABLE QString convertOfflineOverlaysPathToFullPath(const QString &path, bool qmlFormat = false) const;
    Q_INVOKABLE QString convertFullPathToOfflineOverlaysPath(const QString &path) const;
    Q_INVOKABLE bool isFileInOfflineOverlaysPath(const QString &fullFilePath) const;

private:
    explicit GlobalSettings(QObject *parent = nullptr);
    void loadSettings();
    /// Has every change of a stored setting write the store soon after (m_saveSoon).
    void watchStoredSettings();

    static GlobalSettings *m_settings;

    QString m_appRootPath;
    QTranslator m_translator;
    /// Qt's own texts (network errors, standard dialogs) in the same language.
    QTranslator m_qtTranslator;
    QLocale m_interfaceLocale;
    /**
     * The machine's locale, which "Automatic" follows and preferedLanguage
     * names: the default locale as the settings found it when they were
     * made, which they set back when they go.
     */
    QLocale m_machineLocale;
    GlobalAppStyle *m_globalAppStyle = nullptr;
    /// A program killed after a choice starts with it: changes are written
    /// once they settle, a burst of them (a slider dragged) in one write.
    QTimer m_saveSoon;
};
