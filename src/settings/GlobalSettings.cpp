/*
 * Reads the user's settings from the store, writes them back, switches the interface language and
 * answers path questions about the data folders. The constructor remembers the machine's locale,
 * loads, and only then starts watching for changes. Loading, watching and saving each expand the
 * same property table with their own macro, and a row's codec decides how its value travels; three
 * plain containers are handled by hand beside the table. A change of a stored property starts a
 * short timer that ends in saveSettings. selectLanguage replaces translators and a default locale
 * that the whole application shares. Path conversions go through a DataFolders object built from
 * the current folder members.
 */
#include "GlobalSettings.h"

#include "GlobalAppStyle.h"
#include "GlobalLanguageHandler.h"
#include "GlobalSettingsCodecs.h"
#include "SettingsFileCheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantList>

namespace {

const QString applicationFolderName = QStringLiteral("Ombrelin");

// Gives an empty string when the platform names no such location, which documentsFolder and
// picturesFolder take as the sign to fall back.
QString firstLocation(QStandardPaths::StandardLocation location)
{
    const QStringList locations = QStandardPaths::standardLocations(location);
    return locations.isEmpty() ? QString() : locations.first();
}

// A list-valued key. The store may give back a list, or a single value when
// the list had one element.
QVariantList storedList(const QSettings &store, const QString &key)
{
    const QVariant value = store.value(key);
    if (!value.isValid())
        return {};
    // A string is kept out of the list conversion so that a lone value is handled below: "17"
    // becomes a list of one, and an empty string becomes an empty list instead of an element that
    // would later read as id 0.
    if (value.canConvert<QVariantList>() && value.userType() != QMetaType::QString)
        return value.toList();
    const QString text = value.toString();
    return text.isEmpty() ? QVariantList() : QVariantList{text};
}

} // namespace

// Compiled translation catalogues; the library is static, so its resources are
// registered explicitly.
static void initTranslationResources()
{
    // The macro declares a function of the global namespace, so this helper has to stay outside
    // the anonymous namespace above.
    Q_INIT_RESOURCE(ombrelin_translations);
}

GlobalSettings *GlobalSettings::m_settings = nullptr;

GlobalSettings *GlobalSettings::getInstance()
{
    // m_settings is set only when the constructor has returned. Nothing the constructor runs, the
    // language handler included, may call getInstance(), since it would find null and begin a
    // second object.
    if (!m_settings)
        m_settings = new GlobalSettings();
    return m_settings;
}

GlobalSettings::GlobalSettings(QObject *parent)
    : QObject(parent)
{
    // Must precede loadSettings, whose language selection reads the catalogues under
    // ":/translations".
    initTranslationResources();
    qRegisterMetaType<MapUnitTypes::Type>("MapUnitTypes::Type");
    qRegisterMetaType<TemperatureUnitTypes::Type>("TemperatureUnitTypes::Type");
    qRegisterMetaType<Notation>();
    m_appRootPath = documentsFolder();
    // The default locale is the machine's until the language is selected.
    m_machineLocale = QLocale();
    loadSettings();
    // Comes after loading so that a change signal emitted by selectLanguage while the store is
    // read does not schedule a write.
    watchStoredSettings();
}

void GlobalSettings::watchStoredSettings()
{
    m_saveSoon.setSingleShot(true);
    m_saveSoon.setInterval(200);
    connect(&m_saveSoon, &QTimer::timeout, this, &GlobalSettings::saveSettings);
    using namespace GlobalSettingsCodecs;
    // A process without an organization name (a tool, a test of one part)
    // has no store that QSettings could write.
    const auto saveSoon = [this] {
        // Tested at each change, so an organization name set after construction still counts.
        // Starting a running timer restarts it: changes at 0, 100 and 150 ms lead to one write at
        // about 350 ms.
        if (!QCoreApplication::organizationName().isEmpty())
            m_saveSoon.start();
    };
// Rows whose codec is Fixed or Derived get no connection. The lambda takes no arguments, so it
// fits the change signal of every property type.
#define OMBRELIN_SETTING_WATCH(access, type, name, defaultValue, codec)                            \
    if (codec.stored)                                                                              \
        connect(this, &GlobalSettings::name##Changed, this, saveSoon);
    OMBRELIN_GLOBAL_SETTINGS_PROPERTIES(OMBRELIN_SETTING_WATCH)
#undef OMBRELIN_SETTING_WATCH
}

GlobalSettings::~GlobalSettings()
{
    QLocale::setDefault(m_machineLocale);
    // The application holds only pointers to these two members, so they are taken out before they
    // are destroyed. Removing one that is not installed does nothing.
    QCoreApplication::removeTranslator(&m_translator);
    QCoreApplication::removeTranslator(&m_qtTranslator);
    // Lets a later getInstance() create a fresh object instead of returning a dangling pointer.
    if (m_settings == this)
        m_settings = nullptr;
}

QString GlobalSettings::documentsFolder()
{
    const QString documents = firstLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString GlobalSettings::picturesFolder()
{
    const QString pictures = firstLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? documentsFolder() : pictures;
}

void GlobalSettings::loadSettings()
{
    using namespace GlobalSettingsCodecs;
    // Before QSettings reads them: a crafted list there would end the program at every start.
    for (const QString &file : SettingsFileCheck::userFiles())
        SettingsFileCheck::dropUnreadableValues(file);
    const QSettings store;

    // An absent key reads as an empty code, which selects the machine's language. The Language
    // codec loads nothing itself, so this call is where the code is read.
    selectLanguage(store.value(QStringLiteral("userSelectedLanguage")).toString());

// The codecs assign the members directly, so loading emits no change signals for them. The cast
// gives the default the exact property type; the codec templates deduce one type from both member
// and default and would not compile if the two differed.
#define OMBRELIN_SETTING_LOAD(access, type, name, defaultValue, codec)                             \
    codec.load(store, QStringLiteral(#name), m_##name, static_cast<type>(defaultValue));
    OMBRELIN_GLOBAL_SETTINGS_PROPERTIES(OMBRELIN_SETTING_LOAD)
#undef OMBRELIN_SETTING_LOAD

    for (const QVariant &id : storedList(store, QStringLiteral("loadedTrackIds")))
        loadedTrackIds.insert(id.toLongLong());
    for (const QVariant &hash : storedList(store, QStringLiteral("loadedOverlayHashes")))
        loadedOverlayHashes.insert(hash.toUInt());
    // Position and duplicates carry meaning here, one value per field, so this list goes into a
    // vector where the two above fill sets.
    for (const QVariant &value : storedList(store, QStringLiteral("tripComputerValues")))
        tripComputerValues.append(value.toInt());

    if (m_globalAppStyle) {
        m_globalAppStyle->changeAppStyle(m_appStyle);
    } else {
        m_globalAppStyle = new GlobalAppStyle(static_cast<GlobalAppStyle::AppStyle>(m_appStyle), this);
        // The signatures are matched as text at run time: if the type of appStyle changed from
        // int, this would still compile and fail with only a warning.
        connect(this, SIGNAL(appStyleChanged(int)), m_globalAppStyle, SLOT(changeAppStyle(int)));
    }
}

void GlobalSettings::saveSettings()
{
    using namespace GlobalSettingsCodecs;
    // This write covers any change still waiting for the timer, so a second one is not needed.
    m_saveSoon.stop();
    QSettings store;
    // Drops keys that are no longer in the table. Whatever is to survive in this store must
    // therefore be written again below.
    store.clear();

#define OMBRELIN_SETTING_SAVE(access, type, name, defaultValue, codec)                             \
    codec.save(store, QStringLiteral(#name), m_##name);
    OMBRELIN_GLOBAL_SETTINGS_PROPERTIES(OMBRELIN_SETTING_SAVE)
#undef OMBRELIN_SETTING_SAVE

    QVariantList trackIds;
    for (qint64 id : qAsConst(loadedTrackIds))
        trackIds.append(id);
    store.setValue(QStringLiteral("loadedTrackIds"), trackIds);

    QVariantList overlayHashes;
    for (uint hash : qAsConst(loadedOverlayHashes))
        overlayHashes.append(qint64(hash));
    store.setValue(QStringLiteral("loadedOverlayHashes"), overlayHashes);

    QVariantList tripComputer;
    for (int value : qAsConst(tripComputerValues))
        tripComputer.append(value);
    store.setValue(QStringLiteral("tripComputerValues"), tripComputer);

    // Forces the write now, so that status() reports its outcome. On failure the members keep
    // their values.
    store.sync();
    if (store.status() != QSettings::NoError)
        qWarning().noquote() << "Error writing the settings store:" << store.fileName();
}

void GlobalSettings::selectLanguage(const QString &language)
{
    set_userSelectedLanguage(language);
    // The remembered locale is used because QLocale() would give the one set by the previous
    // selection.
    const QLocale locale = m_userSelectedLanguage.isEmpty() ? m_machineLocale : QLocale(m_userSelectedLanguage);

    // A translator must not be loaded while it is installed, nor installed twice.
    QCoreApplication::removeTranslator(&m_translator);
    QCoreApplication::removeTranslator(&m_qtTranslator);
    // The load tries the longer name first: for de_AT, ombrelin_de_AT and then ombrelin_de. One
    // catalogue thus serves several regions, while m_interfaceLocale keeps the region's number and
    // date notation.
    if (m_translator.load(locale, QStringLiteral("ombrelin"), QStringLiteral("_"), QStringLiteral(":/translations"))) {
        QCoreApplication::installTranslator(&m_translator);
        // Messages that come from Qt itself, such as a failed connection's
        // reason, are shown inside our own texts and must not stay English.
        if (m_qtTranslator.load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                                QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&m_qtTranslator);
        // Names the machine's language even when another is chosen: German selected on a French
        // machine gives "fr".
        m_preferedLanguage = m_machineLocale.bcp47Name();
        m_interfaceLocale = locale;
    } else {
        // A language without a catalogue (a "C" system, French) is shown in
        // English. The source texts alone are not English where they count:
        // "Export %Ln track(s)" needs the English catalogue's plural forms.
        if (m_translator.load(QStringLiteral("ombrelin_en"), QStringLiteral(":/translations")))
            QCoreApplication::installTranslator(&m_translator);
        // m_qtTranslator stays removed in this branch, as Qt's own source texts are already
        // English.
        m_preferedLanguage = QStringLiteral("en");
        m_interfaceLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    // A translation fills in its counts (%Ln) in the default locale's
    // notation, and so does QML: "1,011" among English texts, "1.011" among
    // German ones, whatever the machine's locale.
    QLocale::setDefault(m_interfaceLocale);

    // Needs the new translators and default locale in place, and comes before the signal so that
    // receivers find the titles already translated.
    GlobalLanguageHandler::getInstance()->reloadTranslations();
    Q_EMIT languageChanged();
}

QStringList GlobalSettings::getSupportedLanguages(bool shortCode) const
{
    // Both lists must keep the same order, since an index links a code to its name: 0 is the empty
    // code and "Automatic", 2 is "de" and "German".
    if (shortCode)
        return {QString(), QStringLiteral("en"), QStringLiteral("de")};
    return {tr("Automatic"), tr("English"), tr("German")};
}

void GlobalSettings::setDeviceScalingFactor(double factor)
{
    if (!m_firstStart)
        return;
    // Exactly 1.0 changes only the text scale. A factor of 1.05 sets only the user scale, while
    // 2.0 also raises both tile sizes to 512.
    if (factor == 1.0) {
        set_mapsforgeTextScaleFactor(1.5);
    } else {
        set_mapsforgeUserScaleFactor(factor);
        if (factor > 1.1) {
            set_mapsforgeTileSize(512);
            set_tileSize(512);
        }
    }
    // Cleared before the save, which writes the members as they stand at that moment; later calls
    // then return at the top.
    m_firstStart = false;
    saveSettings();
}

void GlobalSettings::removeTrackFromLoadedTracksList(qlonglong dbRowId)
{
    // An unknown id is ignored. The set has no change signal, so the removal reaches the store
    // with the next saveSettings.
    loadedTrackIds.remove(dbRowId);
}

QObject *GlobalSettings::getPtrGlobalAppStyle() const
{
    return m_globalAppStyle;
}

void GlobalSettings::validateDocumentPath(QString &path, const QString &subfolder)
{
    // Only an empty path is replaced, and subfolder counts only then: "Exported tracks" gives
    // Ombrelin/Exported tracks in the documents folder. A path that is set keeps its text and is
    // merely created.
    if (path.isEmpty()) {
        path = documentsFolder() + QDir::separator() + applicationFolderName;
        if (!subfolder.isEmpty())
            path += QDir::separator() + subfolder;
    }
    if (!QDir(path).exists() && !QDir().mkpath(path))
        qWarning().noquote() << "Error creating path:" << path;
}

QString GlobalSettings::getDefaultExportDirectory() const
{
    QString path;
    validateDocumentPath(path, QStringLiteral("Exported tracks"));
    return path;
}

DataFolders GlobalSettings::dataFolders() const
{
    // Built anew on each call, so a conversion follows a changed folder at once, whereas a copy
    // taken earlier keeps the old folders.
    DataFolders folders;
    folders.setFolder(DataFolders::Icons, m_defaultIconPath);
    folders.setFolder(DataFolders::MapStyles, m_defaultMapStylesPath);
    folders.setFolder(DataFolders::MediaCache, m_mediaCachePath);
    folders.setFolder(DataFolders::DatabaseCache, m_cacheDatabasePath);
    folders.setFolder(DataFolders::OfflineMaps, m_offlineMapsPath);
    folders.setFolder(DataFolders::OfflineOverlays, m_offlineOverlaysPath);
    folders.setFolder(DataFolders::ElevationData, m_elevationDataCachePath);
    return folders;
}

QString GlobalSettings::convertIconPathToFullPath(const QString &path, bool qmlFormat) const
{
    return dataFolders().toFullPath(DataFolders::Icons, path, qmlFormat);
}

QString GlobalSettings::convertFullPathToIconPath(const QString &path) const
{
    return dataFolders().toStoredPath(DataFolders::Icons, path);
}

QString GlobalSettings::convertMapStylesPathToFullPath(const QString &path, bool qmlFormat) const
{
    return dataFolders().toFullPath(DataFolders::MapStyles, path, qmlFormat);
}

QString GlobalSettings::convertFullPathToMapStylesPath(const QString &path) const
{
    return dataFolders().toStoredPath(DataFolders::MapStyles, path);
}

bool GlobalSettings::isFileInMapsStylesPath(const QString &fullFilePath) const
{
    return dataFolders().contains(DataFolders::MapStyles, fullFilePath);
}

QString GlobalSettings::convertMediaCachePathToFullPath(const QString &path, bool qmlFormat) const
{
    return dataFolders().toFullPath(DataFolders::MediaCache, path, qmlFormat);
}

QString GlobalSettings::convertFullPathToMediaCachePath(const QString &path) const
{
    return dataFolders().toStoredPath(DataFolders::MediaCache, path);
}

bool GlobalSettings::isFileInMediaCache(const QString &fullFilePath) const
{
    return dataFolders().contains(DataFolders::MediaCache, fullFilePath);
}

QString GlobalSettings::convertDatabaseCachePathToFullPath(const QString &path, bool qmlFormat) const
{
    return dataFolders().toFullPath(DataFolders::DatabaseCache, path, qmlFormat);
}

QString GlobalSettings::convertFullPathToDatabaseCachePath(const QString &path) const
{
    return dataFolders().toStoredPath(DataFolders::DatabaseCache, path);
}

bool GlobalSettings::isFileInDatabaseCachePath(const QString &fullFilePath) const
{
    return dataFolders().contains(DataFolders::DatabaseCache, fullFilePath);
}

QString GlobalSettings::convertOfflineMapsPathToFullPath(const QString &path, bool qmlFormat) const
{
    return dataFolders().toFullPath(DataFolders::OfflineMaps, path, qmlFormat);
}

QString GlobalSettings::convertFullPathToOfflineMapsPath(const QString &path) const
{
    return dataFolders().toStoredPath(DataFolders::OfflineMaps, path);
}

bool GlobalSettings::isFileInOfflineMapsPath(const QString &fullFilePath) const
{
    return dataFolders().contains(DataFolders::OfflineMaps, fullFilePath);
}

// As with map styles, qmlFormat is false by default here; the other four conversions to full paths
// default to true.
QString GlobalSettings::convertOfflineOverlaysPathToFullPath(const QString &path, bool qmlFormat) const
{
    return dataFolders().toFullPath(DataFolders::OfflineOverlays, path, qmlFormat);
}

QString GlobalSettings::convertFullPathToOfflineOverlaysPath(const QString &path) const
{
    return dataFolders().toStoredPath(DataFolders::OfflineOverlays, path);
}

// Elevation data has no conversions or test of this kind here; callers reach that folder through
// dataFolders().
bool GlobalSettings::isFileInOfflineOverlaysPath(const QString &fullFilePath) const
{
    return dataFolders().contains(DataFolders::OfflineOverlays, fullFilePath);
}
