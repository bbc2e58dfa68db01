/*
 * Stores overlay sources through a DatabaseManager on a real database file, then reads, changes
 * and deletes them and compares what comes back. Each test starts from a new folder and manager,
 * builds unstored sources with overlay(), hands them to the manager and fetches them again with
 * readAll(). Some tests also query the file directly, to see the stored form and not just what the
 * manager makes of it. Sources read into a plain list belong to the test, which deletes them,
 * while those read into a model get the model as their parent.
 */
#include "DatabaseTestSupport.h"

#include <DBOverlayProvider.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <QQmlObjectListModel.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestOverlayStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void roundTripWithEscapedTexts();
    void listSortsByNameAndSkipsUnknownKinds();
    void readsOneRowById();
    void modelGetsTheSourcesInFront();
    void deleteUnstoresSoThatAStoreInsertsAgain();
    void optionsKeepTheFilePath();
    void qmlForwarderStoresTheOptions();

private:
    std::unique_ptr<DBOverlayProvider> overlay(const QString &name, const QString &id) const;
    // With the default id of -1 the rows are not narrowed to one; another id asks for that row
    // alone. The caller owns the returned sources.
    QList<AbstractOverlayProvider *> readAll(qlonglong id = -1) const;

    // Declared before the manager, so that the manager is destroyed first even without cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseManager> m_manager;
};

void TestOverlayStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_manager = std::make_unique<DatabaseManager>(m_dir->path());
}

void TestOverlayStorage::cleanup()
{
    // The manager goes first because its database file lies in the folder, which QTemporaryDir
    // removes when it is destroyed.
    m_manager.reset();
    m_dir.reset();
}

std::unique_ptr<DBOverlayProvider> TestOverlayStorage::overlay(const QString &name, const QString &id) const
{
    auto source = std::make_unique<DBOverlayProvider>(GlobalSettings::getInstance(), nullptr);
    source->update_name(name);
    source->update_providerId(id);
    return source;
}

QList<AbstractOverlayProvider *> TestOverlayStorage::readAll(qlonglong id) const
{
    QList<AbstractOverlayProvider *> overlays;
    // A failed read gives the same empty list as a read without rows, so the tests check the size
    // before they touch an entry.
    if (!m_manager->getOverlays(GlobalSettings::getInstance(), nullptr, overlays, id))
        return {};
    return overlays;
}

void TestOverlayStorage::roundTripWithEscapedTexts()
{
    auto source = overlay(QStringLiteral("O'Brien 100%"), QStringLiteral("a%20b"));
    source->update_version(QStringLiteral("1.0"));
    source->update_time(1700000000000LL);
    source->update_description(QStringLiteral("Huts 'n' peaks"));
    // Watches from before the first store, so it sees the row id being assigned. The later update
    // must leave the count at 1, since it keeps the row.
    QSignalSpy id(source.get(), &AbstractOverlayProvider::dbRowIdChanged);
    QVERIFY(m_manager->addOverlay(source.get()));
    QCOMPARE(id.count(), 1);
    QVERIFY(source->dbRowId() > 0);

    // Stored escaped, as other readers of the file expect.
    QCOMPARE(DatabaseTestSupport::rows(m_manager->databaseFilePath(),
                                       QStringLiteral("SELECT overlay_name, overlay_internal_id, overlay_type FROM OVERLAYS")),
             QStringList{QStringLiteral("O\\''Brien 100\\%\\|a\\%\\20b|0")});

    // Reading has to undo the escaping: the texts are compared with those of the source, not with
    // the stored form.
    const QList<AbstractOverlayProvider *> read = readAll();
    QCOMPARE(read.size(), 1);
    const AbstractOverlayProvider *back = read.first();
    QCOMPARE(back->dbRowId(), source->dbRowId());
    QCOMPARE(back->name(), source->name());
    QCOMPARE(back->providerId(), source->providerId());
    QCOMPARE(back->version(), source->version());
    QCOMPARE(back->time(), source->time());
    QCOMPARE(back->description(), source->description());
    QCOMPARE(back->overlayType(), AbstractOverlayProvider::OverlayType_OmbrelinDatabase);
    QVERIFY(!back->loaded());
    QVERIFY(back->parent() == nullptr);
    // Options are stored under this hash, so a source read back finds its own options only if the
    // hash survives the round trip.
    QCOMPARE(back->hash(), source->hash());
    qDeleteAll(read);

    // A stored source is updated in place.
    source->update_name(QStringLiteral("Renamed"));
    QVERIFY(m_manager->addOverlay(source.get()));
    QCOMPARE(id.count(), 1);
    const QList<AbstractOverlayProvider *> again = readAll();
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first()->name(), QStringLiteral("Renamed"));
    qDeleteAll(again);
}

void TestOverlayStorage::listSortsByNameAndSkipsUnknownKinds()
{
    // Mixed case and unsorted on purpose: by character code Alps and Cevennes would come before
    // alpine, whereas the expected order ignores case.
    for (const char *name : {"bavaria", "Alps", "alpine", "Cevennes"}) {
        auto source = overlay(QLatin1String(name), QLatin1String(name));
        QVERIFY(m_manager->addOverlay(source.get()));
    }
    // Written past the manager, with two types that the reader skips. Both names would sort ahead
    // of alpine, so a row that slipped through would show at the front. With the four stored
    // above, the table holds 4 + 2 = 6 rows.
    DatabaseTestSupport::execute(m_manager->databaseFilePath(),
                                 QStringLiteral("INSERT INTO OVERLAYS (overlay_name, overlay_type) VALUES "
                                                "('Aardvark', 10000), ('Abc', 7)"));
    const QList<AbstractOverlayProvider *> read = readAll();
    QStringList names;
    for (const AbstractOverlayProvider *source : read)
        names << source->name();
    QCOMPARE(names, (QStringList{"alpine", "Alps", "bavaria", "Cevennes"}));
    qDeleteAll(read);
    // The rows of other kinds stay.
    QCOMPARE(DatabaseTestSupport::rows(m_manager->databaseFilePath(),
                                       QStringLiteral("SELECT COUNT(*) FROM OVERLAYS")),
             QStringList{QStringLiteral("6")});
}

void TestOverlayStorage::readsOneRowById()
{
    auto first = overlay(QStringLiteral("First"), QStringLiteral("1"));
    auto second = overlay(QStringLiteral("Second"), QStringLiteral("2"));
    QVERIFY(m_manager->addOverlay(first.get()));
    QVERIFY(m_manager->addOverlay(second.get()));
    const QList<AbstractOverlayProvider *> read = readAll(second->dbRowId());
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first()->name(), QStringLiteral("Second"));
    qDeleteAll(read);
    // No row has this id, so nothing comes back.
    QVERIFY(readAll(9999).isEmpty());
}

void TestOverlayStorage::modelGetsTheSourcesInFront()
{
    // Stored in reverse, so that A before B in the model comes from sorting and not from the order
    // of insertion.
    for (const char *name : {"B", "A"}) {
        auto source = overlay(QLatin1String(name), QLatin1String(name));
        QVERIFY(m_manager->addOverlay(source.get()));
    }
    QQmlObjectListModel<AbstractOverlayProvider> model;
    // Released because the model holds it from here on; the bare pointer is kept to recognise the
    // entry later.
    auto *present = overlay(QStringLiteral("Present"), QStringLiteral("p")).release();
    model.append(present);
    QVERIFY(m_manager->getOverlays(GlobalSettings::getInstance(), nullptr, model, -1));
    // Two rows read plus the one already present. The present entry moves from index 0 to 2 and
    // stays the same object.
    QCOMPARE(model.count(), 3);
    QCOMPARE(model.at(0)->name(), QStringLiteral("A"));
    QCOMPARE(model.at(1)->name(), QStringLiteral("B"));
    QCOMPARE(model.at(2), present);
    QCOMPARE(model.at(0)->parent(), &model);
}

void TestOverlayStorage::deleteUnstoresSoThatAStoreInsertsAgain()
{
    auto source = overlay(QStringLiteral("Gone"), QStringLiteral("gone"));
    QVERIFY(m_manager->addOverlay(source.get()));
    QVERIFY(m_manager->deleteOverlay(source.get()));
    // Back to -1, the mark of an unstored source; with the old id kept, the next store would aim
    // at a row that is gone.
    QCOMPARE(source->dbRowId(), qlonglong(-1));
    QVERIFY(readAll().isEmpty());
    // Stored again: a new row, not an update of the deleted one.
    QVERIFY(m_manager->addOverlay(source.get()));
    QVERIFY(source->dbRowId() > 0);
    const QList<AbstractOverlayProvider *> read = readAll();
    QCOMPARE(read.size(), 1);
    qDeleteAll(read);
    QVERIFY(!m_manager->addOverlay(nullptr));
    QVERIFY(!m_manager->deleteOverlay(nullptr));
}

void TestOverlayStorage::optionsKeepTheFilePath()
{
    auto source = overlay(QStringLiteral("File"), QStringLiteral("f"));
    source->setOptions({{QStringLiteral("filepath"), QStringLiteral("f.overlaydb")}});
    QVERIFY(m_manager->addOverlay(source.get()));
    // The options need a call of their own here, as the overlay's row and its options are stored
    // separately.
    QVERIFY(m_manager->addDatabaseParameterItem(source.get()));
    const QList<AbstractOverlayProvider *> read = readAll();
    QCOMPARE(read.size(), 1);
    // Fills the options into the object just read, which finds them although it is not the object
    // they were stored from.
    QVERIFY(m_manager->fillDatabaseParameterItem(read.first()));
    QCOMPARE(read.first()->getOptions().value(QStringLiteral("filepath")), QStringLiteral("f.overlaydb"));
    QVERIFY(m_manager->deleteDatabaseParameterItem(read.first()));
    qDeleteAll(read);
}

void TestOverlayStorage::qmlForwarderStoresTheOptions()
{
    auto source = overlay(QStringLiteral("From QML"), QStringLiteral("q"));
    source->setOptions({{QStringLiteral("filepath"), QStringLiteral("q.overlaydb")}});
    QVERIFY(m_manager->addOverlay(source.get()));
    // As a page calls it: by name, with the overlay as a plain object.
    bool stored = false;
    // The result of invokeMethod tells whether a method of that name and signature was found and
    // called; what the method itself returned arrives in stored. Both are checked, since a call
    // that never happened leaves stored false.
    QVERIFY(QMetaObject::invokeMethod(m_manager.get(), "addOverlayProviderParameters", Q_RETURN_ARG(bool, stored),
                                      Q_ARG(QObject *, source.get())));
    QVERIFY(stored);
    const QList<AbstractOverlayProvider *> read = readAll();
    QCOMPARE(read.size(), 1);
    QVERIFY(m_manager->fillDatabaseParameterItem(read.first()));
    QCOMPARE(read.first()->getOptions().value(QStringLiteral("filepath")), QStringLiteral("q.overlaydb"));
    qDeleteAll(read);
    // Anything that carries no options is refused.
    QVERIFY(!m_manager->addOverlayProviderParameters(nullptr));
    QObject plain;
    QVERIFY(!m_manager->addOverlayProviderParameters(&plain));
}

QTEST_MAIN(TestOverlayStorage)
#include "tst_overlaystorage.moc"
