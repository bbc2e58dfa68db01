// The library writes that change several rows at once do all of it or
// nothing, on a real database file: deleting a map with the multi-maps that
// held it, storing the styles of one archive, storing and deleting an overlay
// with its options. A trigger added with the sqlite3 program refuses one of
// their statements, the last where there is an order, and every row and
// every record stays as it was; without the trigger the same call does all.

#include "DatabaseTestSupport.h"

#include <DBOverlayProvider.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <MapFileObject.h>
#include <MapStyleObject.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

/// A trigger that refuses @p event (such as "DELETE ON MAPS") with an error.
QString refusing(const QString &event)
{
    // The event text lands just before BEGIN, so it may end in a WHEN clause that limits the
    // refusal to certain rows. ABORT undoes only the refused statement and leaves an open
    // transaction as it is, so undoing the earlier statements is up to the manager. The trigger
    // name is fixed: one has to be dropped before another can be created.
    return QStringLiteral("CREATE TRIGGER refused BEFORE %1 BEGIN SELECT RAISE(ABORT, 'refused'); END;").arg(event);
}

} // namespace

// The tests share one pattern: take a snapshot with libraryRows(), add a refusing trigger, expect
// the call to fail with rows and record ids unchanged, drop the trigger, then repeat the same call
// with the same objects. The repeat also shows that the failure left them usable.
class TestLibraryRowWrites : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseManager> m_manager;

    QString path() const { return m_manager->databaseFilePath(); }
    QStringList rows(const QString &sql) const { return DatabaseTestSupport::sqlite3Rows(path(), sql); }
    /// Runs @p sql with the sqlite3 program, as another program would.
    bool outside(const QString &sql) const { return rows(sql).isEmpty(); }

    // Creates a map with id -1, meaning not stored yet, and stores it; addMap() gives the record
    // its row id. Returns null if storing fails, so callers must check the result. For a
    // multi-map, the file argument is the list of its members' row ids.
    std::unique_ptr<MapFileObject> storedMap(const QString &name, MapFileObject::MapType type,
                                             const QString &file)
    {
        auto map = std::make_unique<MapFileObject>(-1, type);
        map->set_name(name);
        map->set_mapFilePath(file);
        return m_manager->addMap(map.get()) ? std::move(map) : nullptr;
    }

    // Only builds the overlay and stores nothing. The name "Alps" gives the provider id "alps" and
    // the option filepath = "alps.overlaydb". The provider has no parent, so the returned pointer
    // is its only owner.
    std::unique_ptr<DBOverlayProvider> overlay(const QString &name) const
    {
        auto source = std::make_unique<DBOverlayProvider>(GlobalSettings::getInstance(), nullptr);
        source->update_name(name);
        source->update_providerId(name.toLower());
        source->setOptions({{QStringLiteral("filepath"), name.toLower() + QStringLiteral(".overlaydb")}});
        return source;
    }

    // A snapshot of the four tables as one list, so that comparing two of them finds a change in
    // either kind of row. The ids of maps, styles and overlays are included: a row deleted and
    // inserted again under another id would count as changed.
    QStringList libraryRows() const
    {
        return rows(QStringLiteral("SELECT map_id, map_name, map_filename FROM MAPS WHERE map_type IN (1, 4) "
                                   "ORDER BY map_id"))
            + rows(QStringLiteral("SELECT style_id, style_name, style_timemodified FROM MAPSTYLES ORDER BY style_id"))
            + rows(QStringLiteral("SELECT row_id, overlay_name FROM OVERLAYS ORDER BY row_id"))
            + rows(QStringLiteral("SELECT par_key, par_value FROM APP_PARAMETERS ORDER BY par_hash, par_key"));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_manager = std::make_unique<DatabaseManager>(m_dir->path());
    }

    void cleanup()
    {
        // The manager goes first so that the database is closed before its directory is removed.
        m_manager.reset();
        m_dir.reset();
    }

    void aMapGoesWithItsPlaceInItsMultiMaps_data()
    {
        QTest::addColumn<QString>("refused");
        // Deleting the map takes a DELETE for its row and an UPDATE for the multi-map. Refusing
        // each in turn covers both orders: in one of the two runs the other statement has already
        // been carried out and must be undone.
        QTest::newRow("the map's row") << QStringLiteral("DELETE ON MAPS");
        QTest::newRow("a multi-map's members") << QStringLiteral("UPDATE ON MAPS");
    }

    void aMapGoesWithItsPlaceInItsMultiMaps()
    {
        QFETCH(QString, refused);
        auto harbour = storedMap(QStringLiteral("harbour"), MapFileObject::MapType_Mapsforge, QStringLiteral("harbour.map"));
        auto hills = storedMap(QStringLiteral("hills"), MapFileObject::MapType_Mapsforge, QStringLiteral("hills.map"));
        QVERIFY(harbour && hills);
        // The member list is the row ids joined by a comma: ids 7 and 8 give "7,8", and "8" is
        // left once harbour is gone.
        const QString members = QStringLiteral("%1,%2").arg(harbour->dbRowId()).arg(hills->dbRowId());
        auto coast = storedMap(QStringLiteral("Coast"), MapFileObject::MapType_MapsforgeMultimap, members);
        QVERIFY(coast);
        // The multi-map as it is without the map.
        std::unique_ptr<MapFileObject> without(coast->clone(true));
        // Only the copy gets the shorter list. It stands for the row as it should become, and
        // deleteMap() writes it in the same step as the deletion.
        without->set_mapFilePath(QString::number(hills->dbRowId()));
        const QStringList before = libraryRows();
        // Kept aside because a successful delete sets the record's id back to -1, while the query
        // below still needs the old one.
        const qlonglong id = harbour->dbRowId();

        QVERIFY(outside(refusing(refused)));
        QVERIFY(!m_manager->deleteMap(harbour.get(), {without.get()}));
        QCOMPARE(libraryRows(), before);
        // The record must still point to its row after the failure, or the second attempt could
        // not find it.
        QCOMPARE(harbour->dbRowId(), id);

        QVERIFY(outside(QStringLiteral("DROP TRIGGER refused;")));
        QVERIFY(m_manager->deleteMap(harbour.get(), {without.get()}));
        QCOMPARE(harbour->dbRowId(), qlonglong(-1));
        QCOMPARE(rows(QStringLiteral("SELECT map_name FROM MAPS WHERE map_id = %1").arg(id)), QStringList());
        // Exactly one row is expected, so the existing multi-map was updated and no second "Coast"
        // was added.
        QCOMPARE(rows(QStringLiteral("SELECT map_filename FROM MAPS WHERE map_name = 'Coast'")),
                 QStringList{QString::number(hills->dbRowId())});
    }

    void theStylesOfAnArchiveAreStoredTogether()
    {
        auto held = std::make_unique<MapStyleObject>(-1, QStringLiteral("dusk/dusk.xml"), 1000,
                                                     MapFileObject::MapType_Mapsforge, QStringLiteral("dusk"));
        QVERIFY(m_manager->addMapStyle(held.get()));
        // Changes only the object; the stored row still says 1000. The call below therefore has
        // one row to update and, with the two styles of id -1, two to insert.
        held->set_timeModified(2000);
        auto first = std::make_unique<MapStyleObject>(-1, QStringLiteral("dusk/dawn.xml"), 2000,
                                                      MapFileObject::MapType_Mapsforge, QStringLiteral("dawn"));
        auto second = std::make_unique<MapStyleObject>(-1, QStringLiteral("dusk/night.xml"), 2000,
                                                       MapFileObject::MapType_Mapsforge, QStringLiteral("night"));
        // The order matters: "night" is last, so the update and the insert of "dawn" come before
        // the refused statement.
        const QList<MapStyleObject *> styles{held.get(), first.get(), second.get()};
        const QStringList before = libraryRows();

        // The last of them is refused: neither the update nor the first insert stays.
        QVERIFY(outside(refusing(QStringLiteral("INSERT ON MAPSTYLES WHEN NEW.style_name = 'night'"))));
        QVERIFY(!m_manager->addMapStyles(styles));
        QCOMPARE(libraryRows(), before);
        // "dawn" was inserted before the refusal, but that row is gone again. Had the record kept
        // its id, it would name a row that does not exist.
        QCOMPARE(first->dbRowId(), qlonglong(-1));
        QCOMPARE(second->dbRowId(), qlonglong(-1));

        QVERIFY(outside(QStringLiteral("DROP TRIGGER refused;")));
        QVERIFY(m_manager->addMapStyles(styles));
        // New ids follow the order of the list, which the ORDER BY style_id below relies on.
        QVERIFY(first->dbRowId() > held->dbRowId() && second->dbRowId() > first->dbRowId());
        // The LIKE pattern picks the styles of this archive only. The first line keeps the id of
        // the held style with the new time 2000, so it was updated and not inserted again.
        QCOMPARE(rows(QStringLiteral("SELECT style_id, style_name, style_timemodified FROM MAPSTYLES "
                                     "WHERE style_filename LIKE 'dusk/%' ORDER BY style_id")),
                 (QStringList{QStringLiteral("%1|dusk|2000").arg(held->dbRowId()),
                              QStringLiteral("%1|dawn|2000").arg(first->dbRowId()),
                              QStringLiteral("%1|night|2000").arg(second->dbRowId())}));
    }

    void anOverlayIsStoredWithItsOptions()
    {
        auto alps = overlay(QStringLiteral("Alps"));
        const QStringList before = libraryRows();

        // Refuses the options and not the overlay's own row, so a row already written to OVERLAYS
        // has to be taken back.
        QVERIFY(outside(refusing(QStringLiteral("INSERT ON APP_PARAMETERS"))));
        QVERIFY(!m_manager->addOverlayWithOptions(alps.get()));
        QCOMPARE(libraryRows(), before);
        // An id left on the record would make the overlay look stored although it has no row.
        QCOMPARE(alps->dbRowId(), qlonglong(-1));

        QVERIFY(outside(QStringLiteral("DROP TRIGGER refused;")));
        QVERIFY(m_manager->addOverlayWithOptions(alps.get()));
        QVERIFY(alps->dbRowId() > 0);
        QCOMPARE(rows(QStringLiteral("SELECT overlay_name FROM OVERLAYS")), QStringList{QStringLiteral("Alps")});
        // The options are found through the overlay's hash, not its row id.
        QCOMPARE(rows(QStringLiteral("SELECT par_key, par_value FROM APP_PARAMETERS WHERE par_hash = %1").arg(alps->hash())),
                 QStringList{QStringLiteral("filepath|alps.overlaydb")});
    }

    void anOverlayGoesWithItsOptions_data()
    {
        QTest::addColumn<QString>("refused");
        // As with the maps, refusing each of the two deletes in turn shows that neither can take
        // effect without the other, whichever runs first.
        QTest::newRow("its row") << QStringLiteral("DELETE ON OVERLAYS");
        QTest::newRow("its options") << QStringLiteral("DELETE ON APP_PARAMETERS");
    }

    void anOverlayGoesWithItsOptions()
    {
        QFETCH(QString, refused);
        auto alps = overlay(QStringLiteral("Alps"));
        // A second overlay with the same option name "filepath", so a delete that ignored the hash
        // would take its option too.
        auto huts = overlay(QStringLiteral("Huts"));
        QVERIFY(m_manager->addOverlayWithOptions(alps.get()) && m_manager->addOverlayWithOptions(huts.get()));
        const QStringList before = libraryRows();
        const qlonglong id = alps->dbRowId();

        QVERIFY(outside(refusing(refused)));
        QVERIFY(!m_manager->deleteOverlayWithOptions(alps.get()));
        QCOMPARE(libraryRows(), before);
        // The id stays on the record, so the same object can be deleted once the trigger is gone.
        QCOMPARE(alps->dbRowId(), id);

        QVERIFY(outside(QStringLiteral("DROP TRIGGER refused;")));
        QVERIFY(m_manager->deleteOverlayWithOptions(alps.get()));
        QCOMPARE(alps->dbRowId(), qlonglong(-1));
        // The other overlay keeps its row and its options.
        QCOMPARE(rows(QStringLiteral("SELECT overlay_name FROM OVERLAYS")), QStringList{QStringLiteral("Huts")});
        // Asks by option name for all owners: one line left means that the option of "Alps" is
        // gone and that of "Huts" was not touched.
        QCOMPARE(rows(QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_key = 'filepath'")),
                 QStringList{QStringLiteral("huts.overlaydb")});
    }
};

// QTEST_MAIN chooses the application class by the Qt modules in use, unlike the guiless variant,
// which always takes the core one.
QTEST_MAIN(TestLibraryRowWrites)
#include "tst_libraryrowwrites.moc"
