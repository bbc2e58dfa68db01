// Loading and saving GlobalSettings: defaults, repairs, the data folders, the
// list-valued keys and the written store, read back independently by Python.

#include "GlobalSettings.h"
#include "GlobalSettingsCodecs.h"
#include "SettingsTestSupport.h"
#include "StoredSettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Gives the sorted names of all keys the program stores, worked out from its property macro, for
// comparison with the key table and with a written store.
QStringList storedKeys()
{
    using namespace GlobalSettingsCodecs;
    // These three are plain members of the settings object and not entries of the property macro,
    // so they are added by hand.
    QStringList keys{QStringLiteral("loadedTrackIds"), QStringLiteral("loadedOverlayHashes"),
                     QStringLiteral("tripComputerValues")};
// The property macro calls this once per property with all five arguments. Only the name and the
// codec matter here; a codec whose stored flag is false adds no key.
#define OMBRELIN_TEST_STORED_KEY(access, type, name, defaultValue, codec)                           \
    if ((codec).stored)                                                                            \
        keys << QStringLiteral(#name);
    OMBRELIN_GLOBAL_SETTINGS_PROPERTIES(OMBRELIN_TEST_STORED_KEY)
#undef OMBRELIN_TEST_STORED_KEY
    keys.sort();
    return keys;
}

// Derived values are set by the settings object itself, not from a default.
bool isDerived(const GlobalSettingsCodecs::Derived &)
{
    return true;
}

// Overload resolution prefers the plain function above for Derived, so this template takes the
// other codecs.
template<typename Codec>
bool isDerived(const Codec &)
{
    return false;
}

// What a member holds after loading an empty store, by codec.
template<typename Codec, typename T>
T expectedDefault(const Codec &, const T &defaultValue)
{
    return defaultValue;
}

// A folder's default is completed on loading, so the expected path goes through the same
// validateDocumentPath(). The call changes its argument in place and also creates the folder if it
// is not there.
QString expectedDefault(const GlobalSettingsCodecs::Folder &folder, const QString &defaultValue)
{
    QString path = defaultValue;
    GlobalSettings::validateDocumentPath(path, folder.subfolder);
    return path;
}

// Both arguments must have the same type for T to be deduced, which is why callers cast the
// default to the property's type.
template<typename T>
bool sameValue(const T &actual, const T &expected)
{
    return actual == expected;
}

// "Now" is taken at load; it must be close, not equal.
bool sameValue(const QDateTime &actual, const QDateTime &expected)
{
    // The difference is in milliseconds, so anything under one minute either way passes.
    return std::abs(actual.msecsTo(expected)) < 60 * 1000;
}

// A default-constructed QSettings finds its file by the application's identity and the user's
// folders, so the path is right only after isolateUserFolders().
QString settingsFile()
{
    return QSettings().fileName();
}

// A file that cannot be opened gives the same empty result as an empty one; callers that compare
// contents must rule that out themselves.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The raw text of a key in the store file, or a null string when absent.
QString storedText(const QString &key)
{
    const QStringList lines = QString::fromUtf8(readFile(settingsFile())).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The equals sign is part of the match, so that a key is not confused with a longer one
        // that starts alike. For tileSize and the line "tileSize=512", the text from position 9 is
        // "512".
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return QString();
}

// Edits the store file by hand: sets the given keys to raw texts and removes others.
bool editStore(const QMap<QString, QString> &values, const QStringList &removed)
{
    // Works on the file itself, without QSettings, so that texts the program would never write can
    // be put there. Returns false when the file cannot be read or written, or has no [General]
    // section; a store must therefore have been saved before.
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // Old lines of the keys to be set go as well, or a key would stand in the file twice. A
    // section header has no equals sign, so its whole text is compared and it stays.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const QString &line) {
                                   const QString key = line.section(QLatin1Char('='), 0, 0);
                                   return values.contains(key) || removed.contains(key);
                               }),
                lines.end());
    // Looked up after the removal, which may have shifted the lines. QSettings keeps keys without
    // a group in this section.
    const int general = lines.indexOf(QStringLiteral("[General]"));
    if (general < 0)
        return false;
    // Each line goes directly below the header, so the keys end up in reverse order, which has no
    // meaning in the store.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        lines.insert(general + 1, it.key() + QLatin1Char('=') + it.value());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    return true;
}

// Only builds the path; it does not create the folder, so tests can use it to check whether the
// program did.
QString applicationFolder()
{
    return GlobalSettings::documentsFolder() + QStringLiteral("/Ombrelin");
}

/** A default text of the key table with its folders filled in. */
QString resolvedText(const char *defaultText)
{
    // Texts without one of these marks pass unchanged. That includes "{now}", which has no fixed
    // text and is left to the callers.
    return QString::fromUtf8(defaultText)
        .replace(QStringLiteral("{app}"), applicationFolder())
        .replace(QStringLiteral("{documents}"), GlobalSettings::documentsFolder())
        .replace(QStringLiteral("{pictures}"), GlobalSettings::picturesFolder());
}

/** Whether a property holds the default that @p row gives, read as its type. */
bool holdsDefault(const QVariant &value, const StoredSettingsKey &row)
{
    const QByteArray type(row.type);
    const QString text = resolvedText(row.defaultText);
    // The row's text is not used here: the time of loading is compared with the clock, with a
    // minute to spare.
    if (type == "QDateTime")
        return std::abs(value.toDateTime().msecsTo(QDateTime::currentDateTime())) < 60 * 1000;
    if (type == "bool")
        return value.toBool() == (text == QLatin1String("true"));
    if (type == "double")
        return value.toDouble() == text.toDouble();
    if (type == "QString")
        return value.toString() == text;
    // QSettings writes an empty string list as @Invalid(), so this is the only list default that
    // can match.
    if (type == "QStringList")
        return value.toStringList().isEmpty() && text == QLatin1String("@Invalid()");
    // The point is put into the text form QSettings uses, since the row holds that form and not
    // two numbers.
    if (type == "QPoint")
        return QStringLiteral("@Point(%1 %2)").arg(value.toPoint().x()).arg(value.toPoint().y()) == text;
    if (type == "QSize")
        return QStringLiteral("@Size(%1 %2)").arg(value.toSize().width()).arg(value.toSize().height()) == text;
    // Integers of every width, and the unit enumerations held as their numbers.
    bool ok = false;
    // A text that is no number converts to 0 and would match a property of 0, which ok prevents.
    // The comparison stands to the left of && so that ok is set before it is read.
    return value.toLongLong() == text.toLongLong(&ok) && ok;
}

} // namespace

// Each test starts from nothing: init() clears the disk, and the first getInstance() then loads an
// empty store and creates the folders. Tests that need a stored state save it, edit the file where
// necessary and call reload(), which is the only way to have the file read again. cleanup()
// deletes the settings object, so that no values in memory reach the next test. Both also run for
// each row of a data-driven test.
class TestGlobalSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartCreatesFoldersAndTakesDefaults();
    void keyTableMatchesTheProgram();
    void firstSaveWritesTheKeyTable();
    void saveWritesEveryKeyOnce();
    void reloadRepairsHandEditedValues_data();
    void reloadRepairsHandEditedValues();
    void listsSurviveSaveAndLoad_data();
    void listsSurviveSaveAndLoad();
    void savingTwiceLeavesTheSameStore();
    void aChangeReachesTheStoreUnasked();
    void storedFoldersAreKeptAndCreated();
    void setDeviceScalingFactor_data();
    void setDeviceScalingFactor();
    void singletonLifecycle();
    void removeTrackFromLoadedTracksList();
    void defaultExportDirectory();
    void saveWarnsWhenTheStoreCannotBeWritten();
    void folderCheckWarnsWhenCreationFails();

private:
    GlobalSettings *reload();

    // Holds the user folders of all tests and removes them when the test object is destroyed.
    QTemporaryDir m_home;
};

void TestGlobalSettingsStore::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
}

void TestGlobalSettingsStore::init()
{
    const QString store = settingsFile();
    // saveWarnsWhenTheStoreCannotBeWritten() leaves a folder at the store's path, which
    // QFile::remove() cannot delete. For an ordinary file this line does nothing and the next one
    // removes it.
    QDir(store).removeRecursively();
    QFile::remove(store);
    // Without this, folders left by an earlier test would hide that the program failed to create
    // them.
    QDir(GlobalSettings::documentsFolder()).removeRecursively();
    QDir(GlobalSettings::picturesFolder()).removeRecursively();
}

void TestGlobalSettingsStore::cleanup()
{
    // If a test has already deleted the object, this creates one just to delete it; init() then
    // clears any folders that made.
    delete GlobalSettings::getInstance();
}

// Replaces the settings object by one loaded afresh from the store. Pointers to the former object
// are invalid afterwards, so callers must go on with the returned one.
GlobalSettings *TestGlobalSettingsStore::reload()
{
    delete GlobalSettings::getInstance();
    return GlobalSettings::getInstance();
}

void TestGlobalSettingsStore::firstStartCreatesFoldersAndTakesDefaults()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    QVERIFY2(!QFileInfo::exists(settingsFile()), "loading wrote the store");
    QVERIFY(settings->firstStart());

    // The empty name stands for the application folder itself. This check has to come before the
    // comparison of defaults, because expectedDefault() creates missing folders and would conceal
    // a failure.
    for (const char *subfolder : {"", "cached_maps", "Offline maps", "Offline overlays", "cached_media", "cached_dem",
                                  "cached_icons", "cached_styles", "Exported tracks"}) {
        const QString folder = applicationFolder() + (*subfolder ? QStringLiteral("/") + QLatin1String(subfolder) : QString());
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder + " was not created"));
    }
    // The macro below skips derived values and obtains folders from validateDocumentPath() itself,
    // so these paths are compared with texts put together independently.
    QCOMPARE(settings->offlineMapsPath(), applicationFolder() + QStringLiteral("/Offline maps"));
    QCOMPARE(settings->defaultIconPath(), applicationFolder() + QStringLiteral("/cached_icons"));
    QCOMPARE(settings->defaultMapStylesPath(), applicationFolder() + QStringLiteral("/cached_styles"));
    QCOMPARE(settings->lastImageImportPath(), GlobalSettings::picturesFolder());
    QVERIFY(QFileInfo(settings->lastImageImportPath()).isDir());
    QCOMPARE(settings->lastMapStyleImportPath(), GlobalSettings::documentsFolder());
    QCOMPARE(settings->getAppRootPath(), GlobalSettings::documentsFolder());

    // Every other property holds the default of its row.
    using namespace GlobalSettingsCodecs;
    // Names are collected so that one run reports every wrong default, not just the first.
    QStringList wrong;
// The cast gives the default the exact type of its property; a plain literal such as 1 would
// otherwise not go with a 16-bit property in sameValue().
#define OMBRELIN_TEST_DEFAULT(access, type, name, defaultValue, codec)                              \
    if (!isDerived(codec)                                                                          \
        && !sameValue(settings->name(), expectedDefault(codec, static_cast<type>(defaultValue))))  \
        wrong << QStringLiteral(#name);
    OMBRELIN_GLOBAL_SETTINGS_PROPERTIES(OMBRELIN_TEST_DEFAULT)
#undef OMBRELIN_TEST_DEFAULT
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(", "))));
    // Larger than 2147483647, so the value would not survive being held in a signed 32-bit int.
    QCOMPARE(settings->defaultTrackColor(), Q_INT64_C(4278190335));
    QVERIFY(settings->loadedTrackIds.isEmpty());
    QVERIFY(settings->loadedOverlayHashes.isEmpty());
    QVERIFY(settings->tripComputerValues.isEmpty());
}

void TestGlobalSettingsStore::keyTableMatchesTheProgram()
{
    QStringList keys;
    // The table and the property macro are two separate lists of the same keys. A key added to one
    // alone makes this test fail, so both have to change together.
    for (const StoredSettingsKey &row : storedSettingsKeys())
        keys << QString::fromLatin1(row.key);
    // 131 of the program, the addresses and the default key of the search and routing services, and the
    // address of the GPSies live tracking.
    QCOMPARE(keys.size(), 136);
    keys.sort();
    // Both sides are sorted, so their order is free, but a key listed twice on one side still
    // shows.
    QCOMPARE(storedKeys(), keys);

    // Each key is held by the property of its name and type, which takes the key's default from an empty store.
    GlobalSettings *settings = GlobalSettings::getInstance();
    const QMetaObject *meta = settings->metaObject();
    for (const StoredSettingsKey &row : storedSettingsKeys()) {
        // Lists are plain members without a meta-property; listsSurviveSaveAndLoad() covers them.
        if (QByteArray(row.type) == "list")
            continue;
        // An unknown name gives index -1 and with it an invalid property, which the next check
        // reports by key.
        const QMetaProperty property = meta->property(meta->indexOfProperty(row.key));
        QVERIFY2(property.isValid(), row.key);
        // The type is compared as text, so the table must spell it just as the property
        // declaration does.
        QVERIFY2(QByteArray(property.typeName()) == row.type, row.key);
        QVERIFY2(holdsDefault(property.read(settings), row), row.key);
    }
}

void TestGlobalSettingsStore::firstSaveWritesTheKeyTable()
{
    GlobalSettings::getInstance()->saveSettings();
    bool ok = false;
    const QJsonObject stored = readIniWithPython(settingsFile(), &ok);
    // Python is required here: without it the test fails, while saveWritesEveryKeyOnce() is
    // skipped.
    QVERIFY2(ok, "python3 cannot read the store");

    QStringList expectedKeys;
    for (const StoredSettingsKey &row : storedSettingsKeys()) {
        const QString key = QString::fromLatin1(row.key);
        expectedKeys << key;
        QVERIFY2(stored.contains(key), row.key);
        const QString text = stored.value(key).toString();
        // The time of the first start cannot be known beforehand, so only the marker of a
        // serialized date is looked for.
        if (QByteArray(row.defaultText) == "{now}")
            QVERIFY2(text.contains(QLatin1String("@DateTime(")), row.key); // quoted when its bytes need it
        else
            QVERIFY2(text == resolvedText(row.defaultText), qPrintable(key + QStringLiteral(" holds ") + text));
    }
    QStringList keys = stored.keys();
    keys.sort();
    expectedKeys.sort();
    // The loop proves that no expected key is absent; this also proves that there are no others.
    QCOMPARE(keys, expectedKeys);
}

void TestGlobalSettingsStore::saveWritesEveryKeyOnce()
{
    // A key the program does not know is gone after the next save.
    GlobalSettings::getInstance()->saveSettings();
    // Goes directly into the file, so the settings object learns of it only through the reload
    // that follows.
    QVERIFY(editStore({{QStringLiteral("notASetting"), QStringLiteral("42")}}, {}));
    reload()->saveSettings();

    bool ok = false;
    const QJsonObject stored = readIniWithPython(settingsFile(), &ok);
    if (!ok)
        QSKIP("python3 with configparser is not available");
    QStringList keys = stored.keys();
    keys.sort();
    QCOMPARE(keys.size(), 136);
    QCOMPARE(keys, storedKeys());

    // Colours must be written as positive numbers. Cut to a signed 32-bit int, this one would read
    // -16776961.
    QCOMPARE(stored.value(QLatin1String("defaultTrackColor")).toString(), QStringLiteral("4278190335"));
    QCOMPARE(stored.value(QLatin1String("defaultRouteColor")).toString(), QStringLiteral("4278255360"));
    QCOMPARE(stored.value(QLatin1String("firstStart")).toString(), QStringLiteral("true"));
    QCOMPARE(stored.value(QLatin1String("trackSortAscending")).toString(), QStringLiteral("0"));
    QCOMPARE(stored.value(QLatin1String("gpsSource")).toString(), QStringLiteral("default"));
    QCOMPARE(stored.value(QLatin1String("gpsWebserverAllowRemote")).toString(), QStringLiteral("false"));
    QCOMPARE(stored.value(QLatin1String("offlineMapsPath")).toString(), applicationFolder() + QStringLiteral("/Offline maps"));
}

void TestGlobalSettingsStore::aChangeReachesTheStoreUnasked()
{
    // A burst of changes, as a dragged slider makes them, with no page closed
    // and no end: a program killed afterwards finds the last on disk.
    GlobalSettings *settings = GlobalSettings::getInstance();
    // Nothing in this test calls saveSettings(); the setters alone must lead to the write.
    for (int id = 1; id <= 50; ++id)
        settings->set_lastMapStyleId(id);
    // Waits with the event loop running, so that a delayed save can take place. The line breaks on
    // both sides make sure the whole line is matched, so 5 or 500 would not pass.
    QTRY_VERIFY(readFile(settingsFile()).contains("\nlastMapStyleId=50\n"));
    QCOMPARE(reload()->lastMapStyleId(), 50);
}

void TestGlobalSettingsStore::reloadRepairsHandEditedValues_data()
{
    // "stored" is the raw text put into the file, and a null string means that the key is removed.
    // "loaded" is what the property then holds, "written" the text after the next save.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("loaded");
    QTest::addColumn<QString>("written");

    // The limit itself is allowed: 0.005 falls back to the default, while 0.01 in the next row is
    // kept.
    QTest::newRow("scale factor below 0.01") << "mapScaleFactor" << "0.005" << QVariant(1.0) << "1";
    QTest::newRow("scale factor of exactly 0.01") << "mapScaleFactor" << "0.01" << QVariant(0.01) << "0.01";
    QTest::newRow("scale factor that is no number") << "waypointScaleFactor" << "abc" << QVariant(1.0) << "1";
    QTest::newRow("NaN scale factor") << "mapsforgeUserScaleFactor" << "nan" << QVariant(1.0) << "1";
    // A repair takes the default of the key concerned, here 4 and not the 1 of the other factors.
    QTest::newRow("infinite scale factor") << "map3dLookSpeedFactor" << "inf" << QVariant(4.0) << "4";
    QTest::newRow("negative opacity") << "overlayMapOpacity" << "-2" << QVariant(1.0) << "1";
    QTest::newRow("waypoint size below 1") << "waypointSize" << "0.9" << QVariant(60) << "60";
    // Fractions are cut off, not rounded: 45.9 becomes 45. In the row above, 0.9 is below 1 and
    // gives the default of 60 instead.
    QTest::newRow("waypoint size truncated") << "waypointSize" << "45.9" << QVariant(45) << "45";
    // Too large for an int, so the range has to be checked before the number is converted.
    QTest::newRow("waypoint size beyond int") << "waypointSize" << "1e300" << QVariant(60) << "60";
    QTest::newRow("negative mapsforge tile size") << "mapsforgeTileSize" << "-3" << QVariant(256) << "256";
    QTest::newRow("NaN mapsforge tile size") << "mapsforgeTileSize" << "nan" << QVariant(256) << "256";
    QTest::newRow("zero tile size") << "tileSize" << "0" << QVariant(256) << "256";
    QTest::newRow("tile size that is no number") << "tileSize" << "big" << QVariant(256) << "256";
    QTest::newRow("valid tile size") << "tileSize" << "512" << QVariant(512) << "512";
    // Any value other than 0 counts as set, so 5 is loaded and written back as 1.
    QTest::newRow("sort flag held as 0 or 1") << "trackSortAscending" << "5" << QVariant(1) << "1";
    // Only the low 16 bits remain: 70000 - 65536 = 4464. The expected value must be a short for
    // the types to agree.
    QTest::newRow("chart axis kept in 16 bits") << "chartXAxisType" << "70000" << QVariant::fromValue(short(4464)) << "4464";
    // An unknown unit is not repaired: the number 7 is kept and written back as it is.
    QTest::newRow("unit outside the enumeration")
        << "mapUnit" << "7" << QVariant::fromValue(MapUnitTypes::Type(7)) << "7";
    // Above the signed 32-bit limit of 2147483647 but within the unsigned range, so it must come
    // back unchanged.
    QTest::newRow("unsigned provider id") << "lastSearchProviderId" << "3000000000" << QVariant(3000000000u)
                                          << "3000000000";
    QTest::newRow("absent colour") << "defaultTrackColor" << QString() << QVariant(Q_INT64_C(4278190335))
                                   << "4278190335";
}

void TestGlobalSettingsStore::reloadRepairsHandEditedValues()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QVariant, loaded);
    QFETCH(QString, written);

    // editStore() needs an existing file with its section header, and a mere load does not write
    // one.
    GlobalSettings::getInstance()->saveSettings();
    QMap<QString, QString> edits{{QStringLiteral("notASetting"), QStringLiteral("42")}};
    // Tests for null, not for empty, since an empty text would be a stored value of its own.
    if (!stored.isNull())
        edits.insert(key, stored);
    QVERIFY(editStore(edits, {key}));

    GlobalSettings *settings = reload();
    // The key is known only as a text, so the property is found by name at run time.
    const QMetaProperty property = settings->metaObject()->property(settings->metaObject()->indexOfProperty(key.toUtf8()));
    QCOMPARE(property.read(settings), loaded);

    settings->saveSettings();
    QCOMPARE(storedText(key), written);
    QVERIFY2(storedText(QStringLiteral("notASetting")).isNull(), "an unknown key survived saving");
}

void TestGlobalSettingsStore::listsSurviveSaveAndLoad_data()
{
    QTest::addColumn<QSet<qint64>>("trackIds");
    QTest::addColumn<QSet<uint>>("overlayHashes");
    QTest::addColumn<QVector<int>>("tripValues");

    QTest::newRow("empty") << QSet<qint64>() << QSet<uint>() << QVector<int>();
    // A list of one element looks like a single value in an INI file, so reading it back as a list
    // needs a row of its own.
    QTest::newRow("one element each") << QSet<qint64>{7} << QSet<uint>{3000000000u} << QVector<int>{4};
    // The ids include a negative one and 2^40, which needs more than 32 bits. The hashes reach
    // 2^31 and 2^32 - 1, which would turn negative as signed ints. The trip values are out of
    // order on purpose, because their sequence must be kept.
    QTest::newRow("several") << QSet<qint64>{1, -5, Q_INT64_C(1) << 40} << QSet<uint>{1u, 2147483648u, 4294967295u}
                             << QVector<int>{3, 0, 2, 1, 4, 5};
}

void TestGlobalSettingsStore::listsSurviveSaveAndLoad()
{
    QFETCH(QSet<qint64>, trackIds);
    QFETCH(QSet<uint>, overlayHashes);
    QFETCH(QVector<int>, tripValues);

    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->loadedTrackIds = trackIds;
    settings->loadedOverlayHashes = overlayHashes;
    settings->tripComputerValues = tripValues;
    settings->saveSettings();

    bool ok = false;
    const QJsonObject store = readIniWithPython(settingsFile(), &ok);
    // An additional look at the file: each hash has to appear as an unsigned number. The round
    // trip below is checked with or without Python.
    if (ok && overlayHashes.size() > 1) {
        for (uint hash : overlayHashes)
            QVERIFY(store.value(QLatin1String("loadedOverlayHashes")).toString().contains(QString::number(hash)));
    }

    settings = reload();
    QCOMPARE(settings->loadedTrackIds, trackIds);
    QCOMPARE(settings->loadedOverlayHashes, overlayHashes);
    QCOMPARE(settings->tripComputerValues, tripValues);
}

void TestGlobalSettingsStore::savingTwiceLeavesTheSameStore()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->loadedOverlayHashes = {5u, 3000000000u};
    settings->saveSettings();
    const QByteArray first = readFile(settingsFile());
    settings->saveSettings();
    // Two unreadable files would compare equal, as readFile() gives an empty result for both.
    QVERIFY(!first.isEmpty());
    QCOMPARE(readFile(settingsFile()), first);
}

void TestGlobalSettingsStore::storedFoldersAreKeptAndCreated()
{
    GlobalSettings::getInstance()->saveSettings();
    // Neither the folder nor its parent exists yet, so loading has to create the whole path, which
    // also contains a space.
    const QString maps = m_home.filePath(QStringLiteral("elsewhere/my maps"));
    // The null string writes "mediaCachePath=" with nothing after it. An empty path counts as not
    // set and gives the default folder.
    QVERIFY(editStore({{QStringLiteral("offlineMapsPath"), maps}, {QStringLiteral("mediaCachePath"), QString()}}, {}));

    GlobalSettings *settings = reload();
    QCOMPARE(settings->offlineMapsPath(), maps);
    QVERIFY(QFileInfo(maps).isDir());
    QCOMPARE(settings->mediaCachePath(), applicationFolder() + QStringLiteral("/cached_media"));
}

void TestGlobalSettingsStore::setDeviceScalingFactor_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("userScaleFactor");
    QTest::addColumn<double>("textScaleFactor");
    QTest::addColumn<int>("tileSize");

    // At 2.0 the tiles grow from 256 to 512, while 1.1 leaves them alone. Only a factor of exactly
    // 1.0 raises the text scale, to 1.5.
    QTest::newRow("2.0") << 2.0 << 2.0 << 1.0 << 512;
    QTest::newRow("1.1") << 1.1 << 1.1 << 1.0 << 256;
    QTest::newRow("1.0") << 1.0 << 1.0 << 1.5 << 256;
    QTest::newRow("NaN") << qQNaN() << qQNaN() << 1.0 << 256;
}

void TestGlobalSettingsStore::setDeviceScalingFactor()
{
    QFETCH(double, factor);
    QFETCH(double, userScaleFactor);
    QFETCH(double, textScaleFactor);
    QFETCH(int, tileSize);

    GlobalSettings *settings = GlobalSettings::getInstance();
    // The factor is applied only while this flag is set, so the checks below would mean nothing
    // without it.
    QVERIFY(settings->firstStart());
    QSignalSpy userScaleSpy(settings, &GlobalSettings::mapsforgeUserScaleFactorChanged);
    QSignalSpy textScaleSpy(settings, &GlobalSettings::mapsforgeTextScaleFactorChanged);
    QSignalSpy mapsforgeTileSpy(settings, &GlobalSettings::mapsforgeTileSizeChanged);
    QSignalSpy tileSpy(settings, &GlobalSettings::tileSizeChanged);
    QSignalSpy firstStartSpy(settings, &GlobalSettings::firstStartChanged);

    settings->setDeviceScalingFactor(factor);
    // NaN does not equal itself, so an ordinary comparison is of no use for that row.
    if (std::isnan(userScaleFactor))
        QVERIFY(std::isnan(settings->mapsforgeUserScaleFactor()));
    else
        QCOMPARE(settings->mapsforgeUserScaleFactor(), userScaleFactor);
    QCOMPARE(settings->mapsforgeTextScaleFactor(), textScaleFactor);
    QCOMPARE(settings->mapsforgeTileSize(), tileSize);
    QCOMPARE(settings->tileSize(), tileSize);
    // A signal is expected only where the value leaves its default. At 1.0 the user scale stays as
    // it was, so just the text scale reports a change; NaN differs from the default and counts as
    // one.
    QCOMPARE(userScaleSpy.count(), factor == 1.0 ? 0 : 1);
    QCOMPARE(textScaleSpy.count(), factor == 1.0 ? 1 : 0);
    QCOMPARE(mapsforgeTileSpy.count(), tileSize == 512 ? 1 : 0);
    QCOMPARE(tileSpy.count(), tileSize == 512 ? 1 : 0);
    QVERIFY(!settings->firstStart());
    // The flag is cleared without its change signal, so nothing can rely on being told of it.
    QCOMPARE(firstStartSpy.count(), 0);
    QCOMPARE(QSettings().value(QStringLiteral("firstStart")).toBool(), false);

    // Only the first start tunes: later calls change and save nothing.
    const int signalCount = userScaleSpy.count() + textScaleSpy.count() + mapsforgeTileSpy.count() + tileSpy.count();
    // Succeeds only if the file exists, so it also shows that the first call saved. With the file
    // gone, any further save would be noticed.
    QVERIFY(QFile::remove(settingsFile()));
    settings->setDeviceScalingFactor(3.0);
    QVERIFY(!QFileInfo::exists(settingsFile()));
    QCOMPARE(settings->mapsforgeTileSize(), tileSize);
    QCOMPARE(userScaleSpy.count() + textScaleSpy.count() + mapsforgeTileSpy.count() + tileSpy.count(), signalCount);
}

void TestGlobalSettingsStore::singletonLifecycle()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    QCOMPARE(GlobalSettings::getInstance(), settings);
    // No QObject parent owns the object, so whoever ends its life must delete it explicitly.
    QCOMPARE(settings->parent(), nullptr);

    // Both values differ from their defaults, "default" and false, so after the new start they can
    // only come from the store.
    settings->set_gpsSource(QStringLiteral("nmea"));
    settings->set_gpsWebserverAllowRemote(true);
    settings->saveSettings();
    delete settings;
    settings = GlobalSettings::getInstance();
    QCOMPARE(settings->gpsSource(), QStringLiteral("nmea"));
    QVERIFY(settings->gpsWebserverAllowRemote());
}

void TestGlobalSettingsStore::removeTrackFromLoadedTracksList()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    settings->loadedTrackIds = {1, 2};
    // An id that is not in the set is ignored and leaves the others alone.
    settings->removeTrackFromLoadedTracksList(3);
    QCOMPARE(settings->loadedTrackIds, (QSet<qint64>{1, 2}));
    settings->removeTrackFromLoadedTracksList(2);
    QCOMPARE(settings->loadedTrackIds, QSet<qint64>{1});
    QVERIFY2(!QFileInfo::exists(settingsFile()), "removing a track saved the store");
}

void TestGlobalSettingsStore::defaultExportDirectory()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    const QString expected = applicationFolder() + QStringLiteral("/Exported tracks");
    // Loading has already created this folder. It is removed so that getDefaultExportDirectory()
    // has to create it again.
    QVERIFY(QDir(expected).removeRecursively());
    // The folder last used for an export must not influence the default one.
    settings->set_lastTrackExportPath(m_home.path());
    QCOMPARE(settings->getDefaultExportDirectory(), expected);
    QVERIFY(QFileInfo(expected).isDir());
}

void TestGlobalSettingsStore::saveWarnsWhenTheStoreCannotBeWritten()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    // A folder at the store's path keeps it from being opened as a file. It is made after loading,
    // so only the save meets it; init() removes it before another test.
    QVERIFY(QDir().mkpath(settingsFile()));
    // Has to be announced before the call. The test also fails if the warning never comes, so this
    // line is the actual check.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error writing the settings store: ")));
    settings->saveSettings();
}

void TestGlobalSettingsStore::folderCheckWarnsWhenCreationFails()
{
    // A file where a parent folder should be makes creation fail whatever rights the user has.
    const QString blocker = m_home.filePath(QStringLiteral("a file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QString path = blocker + QStringLiteral("/maps");
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Error creating path: ") + path));
    // The path is not empty, so the subfolder is not used. A failed creation leaves the path as it
    // was and is reported only by the warning.
    GlobalSettings::validateDocumentPath(path, QStringLiteral("ignored"));
    QCOMPARE(path, blocker + QStringLiteral("/maps"));
}

QTEST_GUILESS_MAIN(TestGlobalSettingsStore)
#include "tst_globalsettings_store.moc"
