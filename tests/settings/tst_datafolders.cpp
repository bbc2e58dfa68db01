// Path conversions and membership tests of the data folders, hostile names
// included, and their use through GlobalSettings.

#include "DataFolders.h"
#include "GlobalSettings.h"
#include "SettingsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

// Checks how full paths become the short forms kept in the settings and back, and which paths
// count as inside a folder. initTestCase() builds one temporary tree and sets its folders in
// m_folders, which the table-driven cases only read. The tables write paths with a placeholder,
// since the name of the tree is known only at run time, and resolve() fills it in. The last two
// cases go through the GlobalSettings singleton instead, which cleanupTestCase() deletes. Kind is
// declared as a meta-type so that the tables can hold it.
Q_DECLARE_METATYPE(DataFolders::Kind)

class TestDataFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void toFullPath_data();
    void toFullPath();
    void toStoredPath_data();
    void toStoredPath();
    void contains_data();
    void contains();
    void storedFormsRoundTrip_data();
    void storedFormsRoundTrip();
    void foldersGivenWithBackslashesOrLinks();
    void oneArgumentCallsOfGlobalSettings_data();
    void oneArgumentCallsOfGlobalSettings();
    void snapshotIsIndependentOfLaterChanges();

private:
    // Replaces "{root}" by the test folder; "url:" asks for the file URL form.
    QString resolve(const QString &text) const;
    // Creates an empty file together with the folders above it; false if either step fails.
    bool makeFile(const QString &relativePath) const;

    QTemporaryDir m_home;
    QTemporaryDir m_root;
    DataFolders m_folders;
};

QString TestDataFolders::resolve(const QString &text) const
{
    QString resolved = text;
    resolved.replace(QLatin1String("{root}"), m_root.path());
    // Builds the URL with QUrl, so characters that need encoding are treated by Qt's rules and the
    // tables can stay readable. The 4 is the length of "url:".
    if (resolved.startsWith(QLatin1String("url:")))
        return QUrl::fromLocalFile(resolved.mid(4)).toString();
    return resolved;
}

bool TestDataFolders::makeFile(const QString &relativePath) const
{
    const QString path = m_root.filePath(relativePath);
    QFile file(path);
    // The folders have to come first, because opening a file for writing does not create them.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly);
}

void TestDataFolders::initTestCase()
{
    QVERIFY(isolateUserFolders(m_home));
    QVERIFY(m_root.isValid());
    // The folder "styles-evil" begins with the whole name of "styles", so a comparison of text
    // prefixes alone would take it for a part of that folder.
    for (const char *file : {"styles/top.xml", "styles/sub/theme.xml", "styles-evil/theme.xml", "maps/alps.map",
                             "maps/sub/alps2.map", "media/a.jpg", "outside/secret.txt", "icons/marker.png"})
        QVERIFY(makeFile(QLatin1String(file)));
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("cache"))));
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("overlays"))));
    // By its path the link lies in the media folder, but its target does not.
    QVERIFY(QFile::link(m_root.filePath(QStringLiteral("outside/secret.txt")), m_root.filePath(QStringLiteral("media/link.jpg"))));

    m_folders.setFolder(DataFolders::Icons, m_root.filePath(QStringLiteral("icons")));
    m_folders.setFolder(DataFolders::MapStyles, m_root.filePath(QStringLiteral("styles")));
    m_folders.setFolder(DataFolders::MediaCache, m_root.filePath(QStringLiteral("media")));
    m_folders.setFolder(DataFolders::DatabaseCache, m_root.filePath(QStringLiteral("cache")));
    m_folders.setFolder(DataFolders::OfflineMaps, m_root.filePath(QStringLiteral("maps")));
    m_folders.setFolder(DataFolders::OfflineOverlays, m_root.filePath(QStringLiteral("overlays")));
}

void TestDataFolders::cleanupTestCase()
{
    // Runs while the temporary home still exists, since m_home removes its folder only when the
    // test object is destroyed.
    delete GlobalSettings::getInstance();
}

void TestDataFolders::toFullPath_data()
{
    QTest::addColumn<DataFolders::Kind>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("qmlFormat");
    QTest::addColumn<QString>("expected");

    using D = DataFolders;
    QTest::newRow("icon resource") << D::Icons << "qrc:/caticons/marker_red.png" << true << "qrc:/caticons/marker_red.png";
    QTest::newRow("icon name as URL") << D::Icons << "marker.png" << true << "url:{root}/icons/marker.png";
    QTest::newRow("icon name as path") << D::Icons << "marker.png" << false << "{root}/icons/marker.png";
    // An empty name is not refused: the result is the folder itself with a slash at the end.
    QTest::newRow("empty icon name") << D::Icons << "" << false << "{root}/icons/";
    QTest::newRow("icon name climbing out") << D::Icons << "../x.png" << false << "";
    // Icons are plain file names, so even a sub-folder that would stay inside is refused; the
    // styles further down do allow one.
    QTest::newRow("icon name with a folder") << D::Icons << "sub/x.png" << true << "";
    QTest::newRow("icon name '..'") << D::Icons << ".." << false << "";
    // A backslash counts as a separator here too, although it is an ordinary character in file
    // names on Linux.
    QTest::newRow("icon name with a backslash") << D::Icons << "..\\x.png" << false << "";
    // Refused for media, while styles and offline maps accept an absolute path and return it
    // unchanged.
    QTest::newRow("absolute media path") << D::MediaCache << "/abs/photo.jpg" << false << "";
    QTest::newRow("media name as URL") << D::MediaCache << "a.jpg" << true << "url:{root}/media/a.jpg";
    QTest::newRow("cache database name") << D::DatabaseCache << "tiles.sqlite" << false << "{root}/cache/tiles.sqlite";
    // Qt's file classes open ":/" paths and QML needs "qrc:/" URLs, so the flag decides which form
    // comes back.
    QTest::newRow("style resource as URL")
        << D::MapStyles << ":/osmarender/osmarender.xml" << true << "qrc:/osmarender/osmarender.xml";
    QTest::newRow("style resource as path")
        << D::MapStyles << ":/osmarender/osmarender.xml" << false << ":/osmarender/osmarender.xml";
    QTest::newRow("style in a sub-folder") << D::MapStyles << "sub/theme.xml" << false << "{root}/styles/sub/theme.xml";
    QTest::newRow("style in a sub-folder as URL") << D::MapStyles << "sub/theme.xml" << true << "url:{root}/styles/sub/theme.xml";
    // An absolute path is not turned into a URL, even when the QML form is asked for.
    QTest::newRow("absolute style stays plain") << D::MapStyles << "/elsewhere/t.xml" << true << "/elsewhere/t.xml";
    QTest::newRow("style into a sibling folder") << D::MapStyles << "../styles-evil/theme.xml" << false << "";
    // The path starts harmlessly, but the second ".." climbs above the folder: cleaned, it reads
    // "../b". A check of the first part alone would let it through.
    QTest::newRow("style climbing out after a folder") << D::MapStyles << "a/../../b" << false << "";
    // Cleaning serves only the decision. The returned path keeps the "a/.." as it was given.
    QTest::newRow("style staying inside after cleaning") << D::MapStyles << "a/../b.xml" << false << "{root}/styles/a/../b.xml";
    QTest::newRow("offline map as path") << D::OfflineMaps << "alps.map" << false << "{root}/maps/alps.map";
    QTest::newRow("offline map as URL") << D::OfflineMaps << "alps.map" << true << "url:{root}/maps/alps.map";
    QTest::newRow("absolute offline map") << D::OfflineMaps << "/abs/alps.map" << true << "/abs/alps.map";
    QTest::newRow("offline map in a sub-folder") << D::OfflineMaps << "sub/alps2.map" << false << "{root}/maps/sub/alps2.map";
    QTest::newRow("offline map climbing out") << D::OfflineMaps << "../x" << false << "";
    // A bare '#' would begin the fragment of a URL and cut the name short, so it has to be
    // encoded.
    QTest::newRow("offline map named with '#' and spaces")
        << D::OfflineMaps << "my #1 map.map" << true << "url:{root}/maps/my #1 map.map";
    QTest::newRow("overlay as path") << D::OfflineOverlays << "o.sqlite" << false << "{root}/overlays/o.sqlite";
    QTest::newRow("overlay resource") << D::OfflineOverlays << "qrc:/o.sqlite" << true << "qrc:/o.sqlite";
}

void TestDataFolders::toFullPath()
{
    QFETCH(DataFolders::Kind, kind);
    QFETCH(QString, path);
    QFETCH(bool, qmlFormat);
    QFETCH(QString, expected);

    // An empty expectation stands for a refusal. Qt Test fails a case whose announced message does
    // not come, so each refused row must also log its warning.
    if (expected.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refusing a stored")));
    const QString full = m_folders.toFullPath(kind, path, qmlFormat);
    QCOMPARE(full, resolve(expected));
    // Checks the form independently of resolve(), which uses QUrl itself: three slashes mean a
    // local file without a host.
    if (expected.startsWith(QLatin1String("url:")))
        QVERIFY(full.startsWith(QLatin1String("file:///")));
}

void TestDataFolders::toStoredPath_data()
{
    QTest::addColumn<DataFolders::Kind>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    using D = DataFolders;
    // Two rules hold for each of these kinds: an empty path stays empty, and a resource is stored
    // as it is.
    for (D::Kind kind : {D::Icons, D::MapStyles, D::MediaCache, D::DatabaseCache, D::OfflineMaps, D::OfflineOverlays}) {
        QTest::addRow("empty, kind %d", kind) << kind << "" << "";
        QTest::addRow("resource, kind %d", kind) << kind << "qrc:/caticons/marker_red.png" << "qrc:/caticons/marker_red.png";
    }
    // An icon is reduced to its file name even when it lies outside the icon folder.
    QTest::newRow("icon anywhere") << D::Icons << "{root}/outside/x.png" << "x.png";
    QTest::newRow("icon as URL") << D::Icons << "file:///x/y/z.png" << "z.png";
    QTest::newRow("medium") << D::MediaCache << "{root}/media/a.jpg" << "a.jpg";
    QTest::newRow("cache database") << D::DatabaseCache << "{root}/cache/t.sqlite" << "t.sqlite";
    QTest::newRow("style resource path") << D::MapStyles << ":/osmarender/osmarender.xml" << ":/osmarender/osmarender.xml";
    QTest::newRow("style in the folder") << D::MapStyles << "{root}/styles/top.xml" << "top.xml";
    QTest::newRow("style in a sub-folder") << D::MapStyles << "{root}/styles/sub/theme.xml" << "sub/theme.xml";
    // Outside its folder a style keeps the full path, since a short form would later lead to a
    // different file.
    QTest::newRow("style in a sibling with a common prefix")
        << D::MapStyles << "{root}/styles-evil/theme.xml" << "{root}/styles-evil/theme.xml";
    // The path only looks as if it were inside. It is stored as given, with the ".." left in.
    QTest::newRow("style leaving through '..'")
        << D::MapStyles << "{root}/styles/../styles-evil/theme.xml" << "{root}/styles/../styles-evil/theme.xml";
    // Inside the folder the stored form is the cleaned one: "sub/../top.xml" becomes "top.xml".
    QTest::newRow("style coming back through '..'") << D::MapStyles << "{root}/styles/sub/../top.xml" << "top.xml";
    QTest::newRow("style with backslashes") << D::MapStyles << "{root}\\styles\\sub\\theme.xml" << "sub/theme.xml";
    QTest::newRow("offline map") << D::OfflineMaps << "{root}/maps/alps.map" << "alps.map";
    QTest::newRow("offline map in a sub-folder") << D::OfflineMaps << "{root}/maps/sub/alps2.map" << "sub/alps2.map";
    QTest::newRow("offline map in a missing folder") << D::OfflineMaps << "{root}/gone/alps.map" << "{root}/gone/alps.map";
    QTest::newRow("overlay outside its folder")
        << D::OfflineOverlays << "{root}/outside/secret.txt" << "{root}/outside/secret.txt";
}

void TestDataFolders::toStoredPath()
{
    QFETCH(DataFolders::Kind, kind);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    // Expectations go through resolve() too, because some are full paths below the test folder;
    // the relative ones pass through unchanged.
    QCOMPARE(m_folders.toStoredPath(kind, resolve(path)), resolve(expected));
}

void TestDataFolders::contains_data()
{
    QTest::addColumn<DataFolders::Kind>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");

    using D = DataFolders;
    QTest::newRow("empty") << D::MapStyles << "" << false;
    // The path would lie inside, but a file that does not exist is not contained.
    QTest::newRow("missing file") << D::MapStyles << "{root}/styles/none.xml" << false;
    QTest::newRow("file in the folder") << D::MapStyles << "{root}/styles/top.xml" << true;
    QTest::newRow("the folder itself") << D::MapStyles << "{root}/styles" << true;
    QTest::newRow("sub-folder") << D::MapStyles << "{root}/styles/sub" << true;
    QTest::newRow("sibling with a common prefix") << D::MapStyles << "{root}/styles-evil/theme.xml" << false;
    QTest::newRow("leaving through '..'") << D::MapStyles << "{root}/styles/../styles-evil/theme.xml" << false;
    QTest::newRow("coming back through '..'") << D::MapStyles << "{root}/styles/sub/../top.xml" << true;
    QTest::newRow("medium in the cache") << D::MediaCache << "{root}/media/a.jpg" << true;
    // The target of the link decides, not the place where the link lies.
    QTest::newRow("link leading out of the cache") << D::MediaCache << "{root}/media/link.jpg" << false;
    QTest::newRow("file elsewhere") << D::MediaCache << "{root}/outside/secret.txt" << false;
    QTest::newRow("parent of the folder") << D::OfflineMaps << "{root}" << false;
}

void TestDataFolders::contains()
{
    QFETCH(DataFolders::Kind, kind);
    QFETCH(QString, path);
    QFETCH(bool, expected);

    QCOMPARE(m_folders.contains(kind, resolve(path)), expected);
}

void TestDataFolders::storedFormsRoundTrip_data()
{
    QTest::addColumn<DataFolders::Kind>("kind");
    QTest::addColumn<QString>("stored");

    QTest::newRow("icon") << DataFolders::Icons << "marker.png";
    QTest::newRow("style in a sub-folder") << DataFolders::MapStyles << "sub/theme.xml";
    QTest::newRow("offline map in a sub-folder") << DataFolders::OfflineMaps << "sub/alps2.map";
    QTest::newRow("medium") << DataFolders::MediaCache << "a.jpg";
}

void TestDataFolders::storedFormsRoundTrip()
{
    QFETCH(DataFolders::Kind, kind);
    QFETCH(QString, stored);

    // Storing a path that was just read must give back the same text, or a setting would change
    // each time it is saved.
    QCOMPARE(m_folders.toStoredPath(kind, m_folders.toFullPath(kind, stored, false)), stored);
}

void TestDataFolders::foldersGivenWithBackslashesOrLinks()
{
    DataFolders folders;
    // The folder itself may be given with backslashes, not only the paths that are compared with
    // it.
    folders.setFolder(DataFolders::MapStyles, m_root.path() + QStringLiteral("\\styles"));
    QVERIFY(folders.contains(DataFolders::MapStyles, m_root.filePath(QStringLiteral("styles/top.xml"))));

    const QString link = m_root.filePath(QStringLiteral("styles-link"));
    QVERIFY(QFile::link(m_root.filePath(QStringLiteral("styles")), link));
    folders.setFolder(DataFolders::MapStyles, link);
    // The folder is set through the link and the file named by its real path, so both have to be
    // resolved before they are compared.
    QVERIFY(folders.contains(DataFolders::MapStyles, m_root.filePath(QStringLiteral("styles/top.xml"))));
    // The same folder, now with the path going through the link as well; the link's name must not
    // appear in the stored form.
    QCOMPARE(folders.toStoredPath(DataFolders::MapStyles, link + QStringLiteral("/sub/theme.xml")), QStringLiteral("sub/theme.xml"));
}

void TestDataFolders::oneArgumentCallsOfGlobalSettings_data()
{
    QTest::addColumn<QByteArray>("method");
    // The value expected as the default of the second parameter, which differs between the
    // methods.
    QTest::addColumn<bool>("qmlFormat");

    QTest::newRow("icons") << QByteArray("convertIconPathToFullPath") << true;
    QTest::newRow("render styles") << QByteArray("convertMapStylesPathToFullPath") << false;
    QTest::newRow("waypoint media") << QByteArray("convertMediaCachePathToFullPath") << true;
    QTest::newRow("tile caches") << QByteArray("convertDatabaseCachePathToFullPath") << true;
    QTest::newRow("offline maps") << QByteArray("convertOfflineMapsPathToFullPath") << true;
    QTest::newRow("offline overlays") << QByteArray("convertOfflineOverlaysPathToFullPath") << false;
}

void TestDataFolders::oneArgumentCallsOfGlobalSettings()
{
    QFETCH(QByteArray, method);
    QFETCH(bool, qmlFormat);

    GlobalSettings *settings = GlobalSettings::getInstance();
    // A plain file name, so none of the six kinds refuses it.
    const QString name = QStringLiteral("alps.map");
    QString oneArgument;
    QString twoArguments;
    // Called by name through the meta-object, as QML does. A call with one argument works there
    // only because moc also registers a form without the defaulted parameter.
    QVERIFY(QMetaObject::invokeMethod(settings, method.constData(), Q_RETURN_ARG(QString, oneArgument), Q_ARG(QString, name)));
    QVERIFY(QMetaObject::invokeMethod(settings, method.constData(), Q_RETURN_ARG(QString, twoArguments),
                                      Q_ARG(QString, name), Q_ARG(bool, qmlFormat)));
    QCOMPARE(oneArgument, twoArguments);
    // Equal results alone would also come from a method that ignores the flag; the "file:" prefix
    // shows that it has the expected effect.
    QCOMPARE(oneArgument.startsWith(QLatin1String("file:")), qmlFormat);
}

void TestDataFolders::snapshotIsIndependentOfLaterChanges()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    // Taken before the folder changes, so it has to keep the old value by itself.
    const DataFolders snapshot = settings->dataFolders();
    const QString maps = settings->offlineMapsPath();
    QCOMPARE(snapshot.folder(DataFolders::OfflineMaps), maps);
    QCOMPARE(snapshot.folder(DataFolders::ElevationData), settings->elevationDataCachePath());

    settings->set_offlineMapsPath(m_root.filePath(QStringLiteral("maps")));
    QCOMPARE(snapshot.folder(DataFolders::OfflineMaps), maps);
    // The settings object, unlike the snapshot, works with the new folder at once. "sub/alps2.map"
    // can only come out if the maps folder of the test tree is in use.
    QCOMPARE(settings->convertFullPathToOfflineMapsPath(m_root.filePath(QStringLiteral("maps/sub/alps2.map"))),
             QStringLiteral("sub/alps2.map"));
}

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
