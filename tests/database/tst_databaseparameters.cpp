/*
 * Checks how DatabaseManager keeps named options in the APP_PARAMETERS table, on a real database
 * file that init() makes afresh for every test. The tests hand OptionOwner objects to the store,
 * fill and delete calls, then query the table by SQL through the file path, so the stored rows are
 * judged and not only what the manager reads back. Rows belong to an owner through a number
 * derived from its identifier. The last tests make a statement fail and check that neither the
 * table nor the owner is left half changed.
 */
#include "DatabaseManager.h"
#include "DatabaseParameterInterface.h"
#include "DatabaseTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace DatabaseTestSupport;

class TestDatabaseParameters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void optionsRoundTripUnderTheirKey();
    void storingAgainReplacesRows();
    void valuesAreStoredEscaped();
    void ownerWithoutRowsGetsEmptySet();
    void deleteTouchesOnlyOneKey();
    void deleteNamedOptionsOfOneKey();
    void identifiersShareRowsOnlyWhenEqual();
    void missingOwnerHasNoEffect();
    void failedStoreKeepsNothingOfTheCall();
    void failedFillLeavesOwnerAlone();

private:
    QString path() const { return m_manager->databaseFilePath(); }
    // One string per row with the columns joined by '|', such as "4178245564|url|b". The ORDER BY
    // makes comparisons independent of the order in which the options were inserted.
    QStringList storedRows()
    {
        return rows(path(), QStringLiteral("SELECT par_hash, par_key, par_value FROM APP_PARAMETERS "
                                           "ORDER BY par_hash, par_key"));
    }

    // Declared before the manager, so it is destroyed after it: the database is let go before its
    // directory is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseManager> m_manager;
};

void TestDatabaseParameters::init()
{
    // The old manager has to go first. Assigning m_dir destroys the previous QTemporaryDir and
    // deletes its files, which must not happen under an open database.
    m_manager.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_manager = std::make_unique<DatabaseManager>(m_dir->path());
}

void TestDatabaseParameters::optionsRoundTripUnderTheirKey()
{
    OptionOwner srtm(QStringLiteral("srtm_offline"),
                     {{QStringLiteral("srtm_automatic_download"), QStringLiteral("true")},
                      {QStringLiteral("srtm_ignore_missing"), QStringLiteral("false")}});
    QVERIFY(m_manager->addDatabaseParameterItem(&srtm));
    // The literal number pins the par_hash derived from "srtm_offline". With a changed hash the
    // round trip below would still pass, but rows stored earlier would no longer be found.
    QCOMPARE(storedRows(), (QStringList{QStringLiteral("1829267186|srtm_automatic_download|true"),
                                        QStringLiteral("1829267186|srtm_ignore_missing|false")}));

    // Starts without options, so whatever it holds after the fill came from the database.
    OptionOwner reloaded(QStringLiteral("srtm_offline"));
    QVERIFY(m_manager->fillDatabaseParameterItem(&reloaded));
    // The options arrive as one complete set, not one call per row.
    QCOMPARE(reloaded.setOptionsCalls, 1);
    QCOMPARE(reloaded.options, srtm.options);
}

void TestDatabaseParameters::storingAgainReplacesRows()
{
    OptionOwner srtm(QStringLiteral("srtm_offline"),
                     {{QStringLiteral("srtm_automatic_download"), QStringLiteral("true")},
                      {QStringLiteral("srtm_ignore_missing"), QStringLiteral("false")}});
    QVERIFY(m_manager->addDatabaseParameterItem(&srtm));
    // The highest id of the first store, taken before the second one. If the first rows got 1 and
    // 2, the new ones must start at 3 or above; rows updated in place would keep their ids and
    // fail the check below.
    const QStringList firstIds = rows(path(), QStringLiteral("SELECT MAX(par_id) FROM APP_PARAMETERS"));

    srtm.options[QStringLiteral("srtm_automatic_download")] = QStringLiteral("false");
    srtm.options[QStringLiteral("srtm_ignore_missing")] = QStringLiteral("true");
    QVERIFY(m_manager->addDatabaseParameterItem(&srtm));
    QCOMPARE(storedRows(), (QStringList{QStringLiteral("1829267186|srtm_automatic_download|false"),
                                        QStringLiteral("1829267186|srtm_ignore_missing|true")}));
    // Replaced rows get new ids.
    QVERIFY(rows(path(), QStringLiteral("SELECT MIN(par_id) FROM APP_PARAMETERS")).first().toInt()
            > firstIds.first().toInt());

    // An empty set writes nothing and removes nothing.
    srtm.options.clear();
    // Storing an emptied set succeeds but leaves both rows, so options can only be removed through
    // the delete calls.
    QVERIFY(m_manager->addDatabaseParameterItem(&srtm));
    QCOMPARE(storedRows().size(), 2);
}

void TestDatabaseParameters::valuesAreStoredEscaped()
{
    // The first value holds a quote, a percent sign and SQL text; the second already looks like
    // escaped text and must not be unescaped once too often. The quotes in an option name test the
    // same for par_key.
    OptionOwner owner(QStringLiteral("mapquest_elevation"),
                      {{QStringLiteral("APIKey"), QStringLiteral("it's 50%; DROP TABLE POI; --")},
                       {QStringLiteral("odd 'name'"), QStringLiteral("\\'\\%\\")}});
    QVERIFY(m_manager->addDatabaseParameterItem(&owner));
    // Plain SQL shows the stored form: a quote becomes \'' and a percent sign becomes \%\, while
    // semicolons stay. So "it's 50%;" is stored as "it\''s 50\%\;".
    QCOMPARE(rows(path(), QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_key = 'APIKey'")),
             QStringList{QStringLiteral("it\\''s 50\\%\\; DROP TABLE POI; --")});

    OptionOwner reloaded(QStringLiteral("mapquest_elevation"));
    QVERIFY(m_manager->fillDatabaseParameterItem(&reloaded));
    QCOMPARE(reloaded.options, owner.options);
    // The DROP TABLE inside the value was stored as text and not run.
    QVERIFY(m_manager->existsTable(QStringLiteral("POI")));
}

void TestDatabaseParameters::ownerWithoutRowsGetsEmptySet()
{
    // The option held beforehand shows that finding no rows is a success that replaces the set
    // with an empty one. A failed fill, in contrast, leaves the set as it was.
    OptionOwner owner(QStringLiteral("osm_nominatim"), {{QStringLiteral("default"), QStringLiteral("kept")}});
    QVERIFY(m_manager->fillDatabaseParameterItem(&owner));
    QCOMPARE(owner.setOptionsCalls, 1);
    QVERIFY(owner.options.isEmpty());
}

void TestDatabaseParameters::deleteTouchesOnlyOneKey()
{
    // Both owners use the option name "url", so only par_hash tells their rows apart.
    OptionOwner routing(QStringLiteral("osrm_project"), {{QStringLiteral("url"), QStringLiteral("a")}});
    OptionOwner polling(QStringLiteral("polling_livepollingservice"), {{QStringLiteral("url"), QStringLiteral("b")}});
    QVERIFY(m_manager->addDatabaseParameterItem(&routing));
    QVERIFY(m_manager->addDatabaseParameterItem(&polling));

    QVERIFY(m_manager->deleteDatabaseParameterItem(&routing));
    QCOMPARE(storedRows(), QStringList{QStringLiteral("4178245564|url|b")});
    QVERIFY(m_manager->deleteDatabaseParameterItem(&routing)); // nothing left to delete
}

void TestDatabaseParameters::deleteNamedOptionsOfOneKey()
{
    OptionOwner gpsies(QStringLiteral("livetracking_gpsies"),
                       {{QStringLiteral("pin"), QStringLiteral("1234")}, {QStringLiteral("username"), QStringLiteral("me")},
                        {QStringLiteral("it's"), QStringLiteral("x")}});
    OptionOwner custom(QStringLiteral("livetrackingservice_general"), {{QStringLiteral("pin"), QStringLiteral("5")}});
    QVERIFY(m_manager->addDatabaseParameterItem(&gpsies));
    QVERIFY(m_manager->addDatabaseParameterItem(&custom));

    // Three cases in one call: "pin" also exists for the other owner, whose row must stay; "it's"
    // must match its row despite the quote; "missing" has no row and must not make the call fail.
    QVERIFY(m_manager->deleteDatabaseParameters(&gpsies, {QStringLiteral("pin"), QStringLiteral("it's"),
                                                          QStringLiteral("missing")}));
    QCOMPARE(storedRows(), (QStringList{QStringLiteral("1356665678|username|me"),
                                        QStringLiteral("2063866266|pin|5")}));
    QVERIFY(m_manager->deleteDatabaseParameters(&gpsies, {}));
}

void TestDatabaseParameters::identifiersShareRowsOnlyWhenEqual()
{
    OptionOwner overlayA(QStringLiteral("overlay_a"), {{QStringLiteral("x"), QStringLiteral("1")}});
    OptionOwner overlayB(QStringLiteral("overlay_b"), {{QStringLiteral("x"), QStringLiteral("2")}});
    QVERIFY(m_manager->addDatabaseParameterItem(&overlayA));
    QVERIFY(m_manager->addDatabaseParameterItem(&overlayB));

    // A separate object with the same identifier reads the same rows: the identifier counts, not
    // the object.
    OptionOwner sameAsA(QStringLiteral("overlay_a"));
    QVERIFY(m_manager->fillDatabaseParameterItem(&sameAsA));
    QCOMPARE(sameAsA.options, overlayA.options);
    // Both owners have an option "x". If the two identifiers gave the same hash, the second store
    // would have replaced the first and one row would be left.
    QCOMPARE(storedRows().size(), 2);
}

void TestDatabaseParameters::missingOwnerHasNoEffect()
{
    // An expectation must be set before the call and covers one message, hence one for each call.
    // A message that does not come fails the test.
    QTest::ignoreMessage(QtWarningMsg, "DatabaseManager: no option owner given");
    QVERIFY(!m_manager->addDatabaseParameterItem(nullptr));
    QTest::ignoreMessage(QtWarningMsg, "DatabaseManager: no option owner given");
    QVERIFY(!m_manager->fillDatabaseParameterItem(nullptr));
    QTest::ignoreMessage(QtWarningMsg, "DatabaseManager: no option owner given");
    QVERIFY(!m_manager->deleteDatabaseParameterItem(nullptr));
    QVERIFY(storedRows().isEmpty());
}

void TestDatabaseParameters::failedStoreKeepsNothingOfTheCall()
{
    OptionOwner owner(QStringLiteral("livetracking_gpsies"), {{QStringLiteral("user"), QStringLiteral("old")}});
    QVERIFY(m_manager->addDatabaseParameterItem(&owner));

    // Whatever the order of the set, the poisoned option fails the call.
    execute(path(), QStringLiteral(
        "CREATE TRIGGER poison BEFORE INSERT ON APP_PARAMETERS WHEN NEW.par_key = 'poison' "
        "BEGIN SELECT RAISE(ABORT, 'poisoned option'); END;"));
    // "user" replaces a stored option, "a" and "z" are new, and only "poison" sets off the
    // trigger.
    owner.options = {{QStringLiteral("user"), QStringLiteral("new")},
                     {QStringLiteral("a"), QStringLiteral("1")},
                     {QStringLiteral("poison"), QStringLiteral("x")},
                     {QStringLiteral("z"), QStringLiteral("2")}};
    // One failed statement gives three warnings: the error text, the result code and the source
    // position. The last is matched by pattern so that the line number may change.
    QTest::ignoreMessage(QtWarningMsg, "Exception Occured: poisoned option");
    QTest::ignoreMessage(QtWarningMsg, "SQLite result code: 1811"); // SQLITE_CONSTRAINT_TRIGGER
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("DatabaseManager\\.cpp,\\d+$")));
    QVERIFY(!m_manager->addDatabaseParameterItem(&owner));
    // The old value is still there, so the removal of the replaced row was undone together with
    // the inserts.
    QCOMPARE(storedRows(), QStringList{QStringLiteral("1356665678|user|old")});

    // No transaction is left open: the next store commits on its own.
    owner.options.remove(QStringLiteral("poison"));
    // The trigger still exists but no longer matches. The rows are then "user", "a" and "z", three
    // in all.
    QVERIFY(m_manager->addDatabaseParameterItem(&owner));
    QCOMPARE(storedRows().size(), 3);
}

void TestDatabaseParameters::failedFillLeavesOwnerAlone()
{
    // Without the table the query itself fails, which is different from finding no rows.
    execute(path(), QStringLiteral("DROP TABLE APP_PARAMETERS"));
    OptionOwner owner(QStringLiteral("osm_nominatim"), {{QStringLiteral("default"), QStringLiteral("kept")}});
    QTest::ignoreMessage(QtWarningMsg, "Exception Occured: no such table: APP_PARAMETERS");
    QTest::ignoreMessage(QtWarningMsg, "SQLite result code: 1");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("DatabaseManager\\.cpp,\\d+$")));
    QVERIFY(!m_manager->fillDatabaseParameterItem(&owner));
    // setOptions must not be called at all on failure; even one call with an empty set would wipe
    // the owner's options.
    QCOMPARE(owner.setOptionsCalls, 0);
    QCOMPARE(owner.options.value(QStringLiteral("default")), QStringLiteral("kept"));
}

// The tests need no GUI, so a core application is enough. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDatabaseParameters)
#include "tst_databaseparameters.moc"
