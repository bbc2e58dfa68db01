// The secret store: an owner-only file from the first secret on, whatever
// the umask, a looser file tightened, and secrets that outlive the saving of
// the settings, which rewrites the settings store whole.

#include "SettingsTestSupport.h"

#include <GlobalSettings.h>
#include <SecretStore.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Most tests work on a store in a temporary folder of their own. Only the last one uses the
// default path, which is why the user's folders are redirected before any test runs.
class TestSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstSecretCreatesOwnerOnlyFile_data();
    void firstSecretCreatesOwnerOnlyFile();
    void looserFileIsTightened();
    void valuesRoundTripAndEmptyRemoves();
    void secretOutlivesSavingTheSettings();

private:
    // A member, because the folder is deleted with the object and must last until the final test
    // is done.
    QTemporaryDir m_home;
};

void TestSecretStore::initTestCase()
{
    // If this fails, QTest runs none of the tests, so they can't reach the user's real files.
    QVERIFY(isolateUserFolders(m_home));
}

void TestSecretStore::firstSecretCreatesOwnerOnlyFile_data()
{
    QTest::addColumn<int>("umask");
    // Octal: a file created with mode 666 would end up as 644 under this umask and as 666 under 0.
    // Both are looser than the 600 expected.
    QTest::newRow("usual umask") << 022;
    QTest::newRow("open umask") << 0;
}

void TestSecretStore::firstSecretCreatesOwnerOnlyFile()
{
    QFETCH(int, umask);
    QTemporaryDir folder;
    // The folder "sub" does not exist yet; storing the first secret has to create it.
    const QString path = folder.filePath(QStringLiteral("sub/secrets.ini"));
    // The local variable hides the function of the same name, hence the leading colons.
    const mode_t previous = ::umask(mode_t(umask));
    SecretStore store(path);
    QVERIFY(store.setValue(QStringLiteral("livetracking/1/pin"), QStringLiteral("1234")));
    // A second write goes to a file that already exists and must keep its mode.
    QVERIFY(store.setValue(QStringLiteral("livetracking/2/pin"), QStringLiteral("5678")));
    ::umask(previous);
    QCOMPARE(fileMode(path), QStringLiteral("600"));
    // An empty secret on a store without file makes no file.
    SecretStore empty(folder.filePath(QStringLiteral("none.ini")));
    QVERIFY(empty.setValue(QStringLiteral("a"), QString()));
    QVERIFY(!QFileInfo::exists(empty.filePath()));
}

void TestSecretStore::looserFileIsTightened()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("secrets.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[livetracking]\nold=1\n");
    file.close();
    // Set explicitly, since the mode the file got on creation depends on the umask.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    SecretStore store(path);
    QVERIFY(store.setValue(QStringLiteral("livetracking/3/pin"), QStringLiteral("x")));
    QCOMPARE(fileMode(path), QStringLiteral("600"));
    // The entry written by hand under [livetracking] is read as "livetracking/old"; tightening the
    // file must not lose it.
    QCOMPARE(store.value(QStringLiteral("livetracking/old")), QStringLiteral("1"));
}

void TestSecretStore::valuesRoundTripAndEmptyRemoves()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("secrets.ini"));
    // Semicolon, equals sign, quote and backslash have a meaning in ini files, and the last letter
    // lies outside ASCII.
    const QString awkward = QStringLiteral("s3cr3t+#&;=\"\\ ü");
    // Each step uses a new store, so the value has to come from the file and not from an object's
    // memory.
    QVERIFY(SecretStore(path).setValue(QStringLiteral("livetracking/4/pin"), awkward));
    QCOMPARE(SecretStore(path).value(QStringLiteral("livetracking/4/pin")), awkward);
    QVERIFY(SecretStore(path).setValue(QStringLiteral("livetracking/4/pin"), QString()));
    QCOMPARE(SecretStore(path).value(QStringLiteral("livetracking/4/pin")), QString());
    QCOMPARE(SecretStore(folder.filePath(QStringLiteral("missing.ini"))).value(QStringLiteral("a")), QString());
}

void TestSecretStore::secretOutlivesSavingTheSettings()
{
    const QString path = SecretStore::defaultFilePath();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QSettings().fileName()).absolutePath());
    QVERIFY(SecretStore().setValue(QStringLiteral("livetracking/1356665678/pin"), QStringLiteral("s3cr3t+#&")));
    GlobalSettings::getInstance()->saveSettings();
    // Shows that saving really wrote a settings file, without which the search below would prove
    // nothing.
    QVERIFY(QFileInfo::exists(QSettings().fileName()));
    QCOMPARE(SecretStore().value(QStringLiteral("livetracking/1356665678/pin")), QStringLiteral("s3cr3t+#&"));
    QCOMPARE(fileMode(path), QStringLiteral("600"));
    // The settings file itself holds no trace of it.
    QFile settingsFile(QSettings().fileName());
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    // Only the letters and digits are searched for, so the match does not depend on how
    // punctuation would be escaped.
    QVERIFY(!settingsFile.readAll().contains("s3cr3t"));
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
