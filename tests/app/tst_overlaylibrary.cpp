// The overlay library through the map handler, on real files: imports of
// plain and zipped overlay databases, duplicates, loading, the view, unloading,
// deleting (a file goes with the last row that uses it), the next start,
// imports refused while another program holds the database, and overlays
// created from gpsbabel's GPX.

#include "BusyMachine.h"
#include "AppTestSupport.h"
#include "DatabaseTestSupport.h"
#include "FifoFile.h"
#include "HeldDatabase.h"
#include "LibraryTestSupport.h"
#include "MapOverlayManagerObject.h"
#include "OverlayFixtures.h"
#include "WarningRecorder.h"

#include <DBOverlayProvider.h>
#include <DataFolders.h>
#include <DatabaseManager.h>
#include <GlobalImageProvider.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <MapOverlayObject.h>
#include <PendingFiles.h>
#include <sqlite/SqliteDatabase.h>
#include <sqlite/SqliteStatement.h>

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QGeoRectangle alpsView(QGeoCoordinate(48, 8), QGeoCoordinate(43, 14));

/// Packs @p file into the zip archive @p zip, under a folder, with Python's zipfile.
bool zipFile(const QString &file, const QString &zip)
{
    return QProcess::execute(QStringLiteral(PYTHON3_PROGRAM),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys, zipfile\n"
                                             "with zipfile.ZipFile(sys.argv[2], 'w') as z:\n"
                                             "    z.writestr('__MACOSX/._x.overlaydb', b'junk')\n"
                                             "    z.write(sys.argv[1], 'folder/' + sys.argv[1].split('/')[-1])\n"),
                              file, zip})
        == 0;
}

} // namespace

class TestOverlayLibrary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_outside;
    GlobalSettings *m_settings = nullptr;
    QString m_overlays;

    /// Imports @p file and waits; the new source, or null with @p failure set.
    AbstractOverlayProvider *import(GlobalMapHandler &handler, const QString &file, QString *failure = nullptr)
    {
        QSignalSpy imported(&handler, &GlobalMapHandler::offlineOverlayProviderImported);
        QSignalSpy failed(&handler, &GlobalMapHandler::offlineOverlayImportFailed);
        handler.openOfflineOverlayImport(file);
        if (!QTest::qWaitFor([&] { return imported.count() + failed.count() > 0; }, BusyMachine::TimeoutMs))
            return nullptr;
        if (failure && !failed.isEmpty())
            *failure = failed.first().first().toString();
        return imported.isEmpty() ? nullptr : imported.first().first().value<AbstractOverlayProvider *>();
    }

    QStringList rows(GlobalMapHandler &handler, const QString &sql)
    {
        QStringList result;
        sqlite::SqliteDatabase db;
        db.open(handler.getDatabaseManager()->databaseFilePath());
        sqlite::SqliteStatement select(db, sql);
        while (select.fetchRow())
            result << select.columnText(0);
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        m_settings = GlobalSettings::getInstance();
        m_overlays = m_settings->dataFolders().folder(DataFolders::OfflineOverlays);
        QVERIFY(QDir().mkpath(m_overlays));
    }

    void extensions()
    {
        MapHandlerFixture app;
        QCOMPARE(app.handler.getSupportedOverlayExtensions(), (QStringList{"overlaydb", "db"}));
        QCOMPARE(app.handler.getSupportedOverlayExtensions(true), (QStringList{"overlaydb", "db", "zip"}));
        QCOMPARE(app.handler.getSupportedOverlayExtensions(false, true), (QStringList{"*.overlaydb", "*.db"}));
        QCOMPARE(app.handler.getSupportedOverlayExtensions(true, true),
                 (QStringList{"*.overlaydb", "*.db", "*.zip"}));
    }

    void importLoadUnloadRestartDelete()
    {
        const QString plain = OverlayFixtures::copy(m_outside, QStringLiteral("basic"));
        const QString manySource = OverlayFixtures::copy(m_outside, QStringLiteral("many"));
        const QString zip = m_outside.filePath(QStringLiteral("many.zip"));
        QVERIFY(zipFile(manySource, zip));
        qlonglong zippedRow = -1;
        {
            MapHandlerFixture app;
            GlobalMapHandler &handler = app.handler;
            auto *library = handler.findChild<MapOverlayManagerObject *>();
            QVERIFY(library);
            WarningRecorder warnings;

            // A plain file outside the overlays folder is used where it lies.
            AbstractOverlayProvider *alps = import(handler, plain);
            QVERIFY(alps);
            QCOMPARE(alps->name(), QStringLiteral("Alps"));
            QVERIFY(!alps->loaded());
            QCOMPARE(library->at(0), alps);
            QCOMPARE(library->selectedIndex(), 0);
            QVERIFY(alps->dbRowId() > 0);
            QCOMPARE(qobject_cast<DBOverlayProvider *>(alps)->filepath(), plain);
            QCOMPARE(m_settings->lastOfflineOverlaysImportPath(), m_outside.path());
            // The import put no icons anywhere; loading does.
            QVERIFY(!handler.getImageProvider()->containsImage(QStringLiteral("img_a%20bicon")));

            // A zip is unpacked into the overlays folder, and it alone enters it.
            AbstractOverlayProvider *many = import(handler, zip);
            QVERIFY(many);
            zippedRow = many->dbRowId();
            QCOMPARE(qobject_cast<DBOverlayProvider *>(many)->filepath(), QStringLiteral("many.overlaydb"));
            QCOMPARE(QDir(m_overlays).entryList(QDir::Files), QStringList{"many.overlaydb"});
            QCOMPARE(library->count(), 2);

            // Loading: the features of the view arrive through the handler.
            QList<QPointer<MapOverlayObject>> features;
            connect(&handler, &GlobalMapHandler::newOverlayObjectReady, this,
                    [&features](MapOverlayObject *feature) { features.append(feature); });
            handler.loadOverlay(alps);
            QVERIFY(alps->loaded());
            QVERIFY(m_settings->loadedOverlayHashes.contains(alps->hash()));
            handler.updateMapOverlays(alpsView, 12);
            QTRY_COMPARE(features.size(), 9);
            // The icons come with the features that show them.
            QVERIFY(handler.getImageProvider()->containsImage(QStringLiteral("img_a%20bicon")));

            // The same overlay again, from another file of the user's: refused as imported already. The
            // row stays on its file, loaded; both files stay where the user has them.
            const QString again = OverlayFixtures::copy(m_outside, QStringLiteral("basic"), "again.overlaydb");
            const qlonglong alpsRow = alps->dbRowId();
            QString refusal;
            QVERIFY(!import(handler, again, &refusal));
            QCOMPARE(refusal, QStringLiteral("The overlay \"%1\" is already imported as \"Alps\". Each overlay can be "
                                             "imported only once.")
                                  .arg(again));
            QCOMPARE(alps->dbRowId(), alpsRow);
            QVERIFY(alps->loaded());
            QVERIFY(m_settings->loadedOverlayHashes.contains(alps->hash()));
            QCOMPARE(qobject_cast<DBOverlayProvider *>(alps)->filepath(), plain);
            QCOMPARE(rows(handler, QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_hash = %1 "
                                                  "AND par_key = 'filepath'")
                                       .arg(alps->hash())),
                     QStringList{plain});
            QCOMPARE(rows(handler, QStringLiteral("SELECT COUNT(*) FROM OVERLAYS")), QStringList{"2"});
            QVERIFY(QFile::exists(plain) && QFile::exists(again));
            QCOMPARE(library->count(), 2);
            QVERIFY(handler.getImageProvider()->containsImage(QStringLiteral("img_a%20bicon")));

            // The zip again: what it unpacks holds the listed file's bytes, and is that file, with its row.
            const QByteArray manyBytes = readFile(m_overlays + QStringLiteral("/many.overlaydb"));
            QCOMPARE(import(handler, zip), many);
            QCOMPARE(many->dbRowId(), zippedRow);
            QCOMPARE(QDir(m_overlays).entryList(QDir::Files), QStringList{"many.overlaydb"});
            QCOMPARE(qobject_cast<DBOverlayProvider *>(many)->filepath(), QStringLiteral("many.overlaydb"));
            QCOMPARE(readFile(m_overlays + QStringLiteral("/many.overlaydb")), manyBytes);
            QCOMPARE(library->count(), 2);
            QString failure;

            // A file of the user's that is no overlay database is refused with the format message, and stays.
            const QString junk = m_overlays + QStringLiteral("/junk.db");
            QVERIFY(OverlayFixtures::copy(m_outside, QStringLiteral("hostile-view"), QStringLiteral("junk.db")).size());
            QVERIFY(QFile::copy(m_outside.filePath(QStringLiteral("junk.db")), junk));
            QVERIFY(!import(handler, junk, &failure));
            QVERIFY2(failure.startsWith(QStringLiteral("The format of the offline overlay '%1' could not be detected")
                                            .arg(junk)),
                     qPrintable(failure));
            QVERIFY(QFile::exists(junk));

            // Unloading takes the features off the map.
            handler.unloadOverlay(alps);
            QVERIFY(!alps->loaded());
            QVERIFY(!m_settings->loadedOverlayHashes.contains(alps->hash()));
            for (const QPointer<MapOverlayObject> &feature : qAsConst(features))
                QVERIFY(!feature || !feature->loaded());
            QVERIFY(!handler.getImageProvider()->containsImage(QStringLiteral("img_a%20bicon")));

            handler.loadOverlay(many);
            m_settings->saveSettings();
        }

        // The next start: the library by name, the loaded overlay loaded again.
        MapHandlerFixture app;
        GlobalMapHandler &handler = app.handler;
        auto *library = handler.findChild<MapOverlayManagerObject *>();
        QCOMPARE(library->count(), 2);
        QCOMPARE(library->at(0)->name(), QStringLiteral("Alps"));
        AbstractOverlayProvider *many = library->at(1);
        QCOMPARE(many->dbRowId(), zippedRow);
        QVERIFY(!many->loaded());
        handler.uiIsInitialized();
        QVERIFY(many->loaded());
        QVERIFY(!library->at(0)->loaded());

        // Deleting: its row, its options and its file go.
        const unsigned int key = many->hash();
        handler.deleteOverlay(many);
        QCOMPARE(library->count(), 1);
        QCOMPARE(library->selectedIndex(), -1);
        QVERIFY(!QFile::exists(m_overlays + QStringLiteral("/many.overlaydb")));
        QCOMPARE(rows(handler, QStringLiteral("SELECT COUNT(*) FROM OVERLAYS")), QStringList{"1"});
        QCOMPARE(rows(handler, QStringLiteral("SELECT COUNT(*) FROM APP_PARAMETERS WHERE par_hash = %1").arg(key)),
                 QStringList{"0"});
        // The user's own file outside the overlays folder stays when its overlay goes.
        handler.deleteOverlay(library->at(0));
        QVERIFY(QFile::exists(plain));
        QCOMPARE(library->count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void createdOverlaysImport()
    {
        const QString csv = m_outside.filePath(QStringLiteral("points.csv"));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("lat,lon,name\n45.5,10.5,\"O'Brien 100%\"\n46,11,Peak\n");
        file.close();
        const QString gpx = m_outside.filePath(QStringLiteral("points.gpx"));
        QCOMPARE(QProcess::execute(QStringLiteral(GPSBABEL_PROGRAM),
                                   {"-i", "unicsv", "-f", csv, "-o", "gpx", "-F", gpx}),
                 0);

        MapHandlerFixture app;
        GlobalMapHandler &handler = app.handler;
        auto *library = handler.findChild<MapOverlayManagerObject *>();
        QSignalSpy imported(&handler, &GlobalMapHandler::offlineOverlayProviderImported);
        // Two within one second: different identifiers, both imported.
        handler.createOverlayFromTrackFile(gpx, QUrl(QStringLiteral("qrc:/caticons/marker_red.png")),
                                           QStringLiteral("First"));
        handler.createOverlayFromTrackFile(gpx, QUrl(QStringLiteral("qrc:/caticons/marker_red.png")),
                                           QStringLiteral("Second"));
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 2, BusyMachine::TimeoutMs);
        QCOMPARE(library->count(), 2);
        QVERIFY(library->at(0)->providerId() != library->at(1)->providerId());
        QCOMPARE(m_settings->lastTrackImportPath(), m_outside.path());

        AbstractOverlayProvider *created = library->at(0);
        QList<MapOverlayObject *> features;
        connect(&handler, &GlobalMapHandler::newOverlayObjectReady, this,
                [&features](MapOverlayObject *feature) { features.append(feature); });
        handler.loadOverlay(created);
        handler.updateMapOverlays(alpsView, 12);
        QTRY_COMPARE(features.size(), 2);
        QStringList names{features.at(0)->name(), features.at(1)->name()};
        names.sort();
        QCOMPARE(names, (QStringList{"O'Brien 100%", "Peak"}));
        // The picked built-in icon is the overlay's icon.
        QCOMPARE(handler.getImageProvider()->getImage(QStringLiteral("img_") + created->providerId() + "icon").isNull(),
                 false);
        handler.unloadOverlay(created);

        // Refused while another program holds the database: the message names the overlay as the user
        // named it, not the file made for it, which goes.
        const QStringList files = QDir(m_overlays).entryList(QDir::Files | QDir::Hidden);
        QSignalSpy failed(&handler, &GlobalMapHandler::offlineOverlayImportFailed);
        {
            HeldDatabase holder(handler.getDatabaseManager()->databaseFilePath());
            QVERIFY(holder.isHeld());
            handler.createOverlayFromTrackFile(gpx, QUrl(QStringLiteral("qrc:/caticons/marker_red.png")),
                                               QStringLiteral("Third"));
            QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 2 * BusyMachine::TimeoutMs);
        }
        QCOMPARE(failed.first().first().toString(),
                 GlobalLanguageHandler::refusedWriteMessage(QStringLiteral("The overlay \"Third\" was not created.")));
        QTRY_VERIFY(!handler.showProgressIndicator());
        QCOMPARE(library->count(), 2);
        QCOMPARE(QDir(m_overlays).entryList(QDir::Files | QDir::Hidden), files);

        for (AbstractOverlayProvider *overlay : library->toList())
            handler.deleteOverlay(overlay);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /**
     * Two rows on one file that the program placed in the overlays folder (a
     * download), as imports left them before a file had one row: one names
     * it by its name in the folder, the other by its full path. Deleting a
     * row leaves the file the other row uses; the last row takes it.
     */
    void deletingARowKeepsTheFileAnotherRowUses()
    {
        const QString shared = m_overlays + QStringLiteral("/shared.overlaydb");
        const QString other = m_overlays + QStringLiteral("/other.overlaydb");
        QVERIFY(QFile::copy(OverlayFixtures::copy(m_outside, QStringLiteral("basic")), shared));
        QVERIFY(QFile::copy(OverlayFixtures::copy(m_outside, QStringLiteral("many")), other));
        QString database;
        unsigned int byFullPath = 0;
        {
            MapHandlerFixture app;
            // Marked as a finished download is, its row stored by the import.
            QVERIFY(PendingFiles::adopt(shared));
            AbstractOverlayProvider *byName = import(app.handler, shared);
            QVERIFY(byName);
            QCOMPARE(qobject_cast<DBOverlayProvider *>(byName)->filepath(), QStringLiteral("shared.overlaydb"));
            AbstractOverlayProvider *second = import(app.handler, other);
            QVERIFY(second);
            byFullPath = second->hash();
            database = app.handler.getDatabaseManager()->databaseFilePath();
        }
        DatabaseTestSupport::execute(database, QStringLiteral("UPDATE APP_PARAMETERS SET par_value = '%1' "
                                                              "WHERE par_hash = %2 AND par_key = 'filepath'")
                                                   .arg(shared)
                                                   .arg(byFullPath));
        QVERIFY(QFile::remove(other));

        MapHandlerFixture app;
        GlobalMapHandler &handler = app.handler;
        auto *library = handler.findChild<MapOverlayManagerObject *>();
        QCOMPARE(library->count(), 2);
        const auto row = [library](bool fullPath) {
            for (AbstractOverlayProvider *overlay : library->toList()) {
                if ((qobject_cast<DBOverlayProvider *>(overlay)->filepath() == QStringLiteral("shared.overlaydb"))
                    != fullPath)
                    return overlay;
            }
            return static_cast<AbstractOverlayProvider *>(nullptr);
        };
        QVERIFY(row(true) && row(false));
        handler.deleteOverlay(row(true));
        QCOMPARE(library->count(), 1);
        QVERIFY2(QFile::exists(shared), "deleting a row removed the file another row uses");
        handler.deleteOverlay(row(false));
        QCOMPARE(library->count(), 0);
        QVERIFY2(!QFile::exists(shared), "the last row on a file left it behind");
        QCOMPARE(rows(handler, QStringLiteral("SELECT COUNT(*) FROM OVERLAYS")), QStringList{"0"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /**
     * With "copy files", the user's huts.overlaydb arrives while the
     * overlays folder holds another overlay under that name: the copy lies
     * under the name's free variant, an overlay of its own. The same file
     * chosen again, and a zip of it, are that overlay again, in that copy:
     * no second copy, no refusal.
     */
    void aCopyTheProgramMadeIsThatOverlayAgain()
    {
        QVERIFY(QFile::copy(OverlayFixtures::copy(m_outside, QStringLiteral("many")),
                            m_overlays + QStringLiteral("/huts.overlaydb")));
        const QString huts = OverlayFixtures::copy(m_outside, QStringLiteral("basic"), QStringLiteral("huts.overlaydb"));
        const QString zip = m_outside.filePath(QStringLiteral("huts.zip"));
        QVERIFY(zipFile(huts, zip));
        m_settings->set_copyFilesAlwaysToLocalDirectory(true);
        {
            MapHandlerFixture app;
            auto *library = app.handler.findChild<MapOverlayManagerObject *>();
            AbstractOverlayProvider *first = import(app.handler, huts);
            QVERIFY(first);
            QCOMPARE(qobject_cast<DBOverlayProvider *>(first)->filepath(), QStringLiteral("huts_0.overlaydb"));
            const int listed = library->count();
            for (const QString &again : {huts, zip}) {
                QString failure;
                QCOMPARE(import(app.handler, again, &failure), first);
                QCOMPARE(failure, QString());
                QCOMPARE(library->count(), listed);
                QCOMPARE(qobject_cast<DBOverlayProvider *>(first)->filepath(), QStringLiteral("huts_0.overlaydb"));
                QCOMPARE(QDir(m_overlays).entryList({QStringLiteral("huts*")}, QDir::Files),
                         (QStringList{"huts.overlaydb", "huts_0.overlaydb"}));
            }
            app.handler.deleteOverlay(first);
        }
        m_settings->set_copyFilesAlwaysToLocalDirectory(false);
        QCOMPARE(QDir(m_overlays).entryList({QStringLiteral("huts*")}, QDir::Files), QStringList{"huts.overlaydb"});
        QVERIFY(QFile::remove(m_overlays + QStringLiteral("/huts.overlaydb")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void aRefusedImportRemovesOnlyWhatItPlaced_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("placed");
        QTest::newRow("the user's file in the overlays folder") << QStringLiteral("overlays") << false;
        QTest::newRow("the user's file outside it") << QStringLiteral("outside") << false;
        QTest::newRow("a file unpacked from a zip") << QStringLiteral("zip") << true;
    }

    /**
     * An import of a valid overlay while another program (sqlite3) holds the
     * database: no row, nothing listed, the refusal told. The file the import
     * unpacked goes; a file of the user's stays as it was, in the overlays
     * folder too. Once the other program lets go, the same file imports.
     */
    void aRefusedImportRemovesOnlyWhatItPlaced()
    {
        QFETCH(QString, where);
        QFETCH(bool, placed);
        const QString source =
            OverlayFixtures::copy(m_outside, QStringLiteral("basic"), QStringLiteral("held-%1.overlaydb").arg(where));
        QVERIFY(!source.isEmpty());
        QString imported = source;
        if (where == QLatin1String("overlays")) {
            imported = m_overlays + QStringLiteral("/held-overlays.overlaydb");
            QVERIFY(QFile::rename(source, imported));
        } else if (where == QLatin1String("zip")) {
            imported = m_outside.filePath(QStringLiteral("held.zip"));
            QVERIFY(zipFile(source, imported));
        }
        const QByteArray bytes = OverlayFixtures::sha256(imported);
        const QStringList folderBefore = QDir(m_overlays).entryList(QDir::Files);

        MapHandlerFixture app;
        GlobalMapHandler &handler = app.handler;
        auto *library = handler.findChild<MapOverlayManagerObject *>();
        QCOMPARE(library->count(), 0);
        {
            HeldDatabase held(handler.getDatabaseManager()->databaseFilePath());
            QVERIFY(held.isHeld());
            QString refusal;
            QVERIFY(!import(handler, imported, &refusal));
            QCOMPARE(refusal, QStringLiteral("The overlay \"%1\" was not imported. The database could not be written: "
                                             "another program may be using it.")
                                  .arg(imported));
            QVERIFY(held.release());
        }
        QCOMPARE(library->count(), 0);
        QCOMPARE(rows(handler, QStringLiteral("SELECT COUNT(*) FROM OVERLAYS")), QStringList{"0"});
        QCOMPARE(rows(handler, QStringLiteral("SELECT COUNT(*) FROM APP_PARAMETERS WHERE par_key = 'filepath'")),
                 QStringList{"0"});
        QVERIFY2(QFile::exists(imported), "the refused import removed the file the user chose");
        QCOMPARE(OverlayFixtures::sha256(imported), bytes);
        // What the import unpacked went with its row; nothing else changed in the folder.
        QCOMPARE(QDir(m_overlays).entryList(QDir::Files), folderBefore);

        AbstractOverlayProvider *overlay = import(handler, imported);
        QVERIFY(overlay);
        const QString file =
            m_settings->convertOfflineOverlaysPathToFullPath(qobject_cast<DBOverlayProvider *>(overlay)->filepath());
        QVERIFY(QFile::exists(file));
        QCOMPARE(placed, file != imported);
        handler.deleteOverlay(overlay);
        QCOMPARE(library->count(), 0);
        // The user's own file stays with the overlay gone; the placed one goes with it.
        QCOMPARE(QFile::exists(file), !placed);
        if (!placed)
            QVERIFY(QFile::remove(file));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void fifoNamedLikeAnOverlayIsRefusedAtOnce()
    {
        MapHandlerFixture app;
        const FifoFile fifo(m_outside.filePath(QStringLiteral("fifo.overlaydb")));
        QVERIFY(fifo.isValid());
        QElapsedTimer timer;
        timer.start();
        QString failure;
        {
            WarningRecorder warnings;
            QVERIFY(!import(app.handler, fifo.path(), &failure));
        }
        QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(failure.startsWith(QStringLiteral("The format of the offline overlay '%1' could not be detected")
                                        .arg(fifo.path())),
                 qPrintable(failure));
        QTRY_VERIFY(!app.handler.showProgressIndicator());
        QCOMPARE(app.handler.findChild<MapOverlayManagerObject *>()->count(), 0);
    }

    void failedCreationImportsNothing()
    {
        MapHandlerFixture app;
        QSignalSpy message(&app.handler, &GlobalMapHandler::showGlobalMessageBox);
        app.handler.createOverlayFromTrackFile(m_outside.filePath(QStringLiteral("none.gpx")), QUrl(),
                                               QStringLiteral("x"));
        QTRY_COMPARE(message.count(), 1);
        // Named as the user chose it: the name typed and the track file picked.
        QCOMPARE(message.first().first().toString(),
                 QStringLiteral("Error while creating overlay \"x\" from '%1'. Make sure that the selected input "
                                "file is supported and valid.")
                     .arg(m_outside.filePath(QStringLiteral("none.gpx"))));
        QVERIFY(!app.handler.showProgressIndicator());
    }
};

QTEST_MAIN(TestOverlayLibrary)
#include "tst_overlaylibrary.moc"
