// Track and waypoint categories: lookups by row id, saving and deleting on a
// real database file, with failures injected by sqlite3 triggers.

#include "QmlTypeRegistration.h"
#include "TrackManagerTestSupport.h"
#include "WarningRecorder.h"

#include <GenericDBCategory.h>
#include <GlobalLanguageHandler.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TrackManagerTestSupport;

namespace {

using CategoryModel = QQmlObjectListModel<GenericDBCategory>;

// Keeps the model's own order, so a comparison with an expected list checks the sorting as well as
// the names.
QStringList namesOf(const CategoryModel *model)
{
    QStringList names;
    for (const GenericDBCategory *category : model->toList())
        names << category->name();
    return names;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every one of
// them starts with a fixture of its own and none relies on categories left by another.
class TestCategories : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void undefinedStandsLastAndNewCategoriesTakeTheirPlaceByName();
    void waypointCategoriesReevaluateIcons_data();
    void waypointCategoriesReevaluateIcons();
    void undefinedIsNeverStored();
    void undefinedFollowsTheLanguageUntilRenamed();
    void iconsAreKeptInStoredForm();
    void lookupsFallBackToUndefined();
    void lookupsWithoutStoredCategories();
    void deletionLeavesTracksAndWaypoints();
    void nameLists();
    void failedSaveShowsNothingSaved();
    void failedDeletionKeepsTheCategory();

private:
    /// Ends the interface lifetime, runs @p sql on the database and starts a new one.
    void restartWith(const QString &sql);
    // Goes through m_fixture at each call, so it reaches the new handler after restartWith(). A
    // reference or category pointer taken before the restart must not be used afterwards.
    GlobalMapHandler &handler() { return m_fixture->handler; }
    CategoryModel *waypointCategories() { return handler().getWaypointCategories(); }
    CategoryModel *trackCategories() { return handler().getTrackCategories(); }

    // Declared ahead of m_fixture: members are destroyed in reverse order, so a fixture still
    // alive goes before the directory is removed.
    QTemporaryDir m_home;
    // Null between cleanup() and the next init(), and for a moment inside restartWith().
    std::unique_ptr<MapHandlerFixture> m_fixture;
};

void TestCategories::initTestCase()
{
    // A failure here makes Qt Test skip all test functions, so none runs without the isolated
    // folders.
    QVERIFY(isolateUserFolders(m_home));
    registerOmbrelinQmlTypes();
}

void TestCategories::init()
{
    // The settings object outlives the fixtures, and undefinedIsNeverStored() changes this icon.
    // It is set again before the handler is built, so each test begins with the same default.
    GlobalSettings::getInstance()->set_defaultWaypointIcon(QStringLiteral("qrc:/caticons/marker_red.png"));
    m_fixture = freshFixture();
}

void TestCategories::cleanup()
{
    m_fixture.reset();
}

void TestCategories::restartWith(const QString &sql)
{
    // Read while the fixture still exists, since the path is asked of it and is needed after the
    // reset.
    const QString path = databasePath(*m_fixture);
    // The old handler is gone before the SQL runs, so the rows change between two lifetimes and
    // the next handler meets them when it starts.
    m_fixture.reset();
    if (!sql.isEmpty())
        DatabaseTestSupport::execute(path, sql);
    // Built directly, not by freshFixture(): the callers count on finding the database as the
    // previous lifetime and the SQL left it.
    m_fixture = std::make_unique<MapHandlerFixture>();
}

void TestCategories::undefinedStandsLastAndNewCategoriesTakeTheirPlaceByName()
{
    // Type 0 is the waypoint categories. The rows go in as "cafe", then "Bakery", so the expected
    // order cannot come from the order of insertion.
    restartWith(QStringLiteral("DELETE FROM GENERIC_CATEGORY WHERE cat_type = 0;"
                               "INSERT INTO GENERIC_CATEGORY (cat_name, cat_icon, cat_type) VALUES ('cafe', '', 0);"
                               "INSERT INTO GENERIC_CATEGORY (cat_name, cat_icon, cat_type) VALUES ('Bakery', '', 0);"));
    QCOMPARE(namesOf(waypointCategories()), (QStringList{"Bakery", "cafe", "Undefined"}));
    // Undefined is recognised by row id -1, which no stored category has; the track list must end
    // with it too.
    QCOMPARE(trackCategories()->toList().last()->dbRowId(), qlonglong(-1));

    GenericDBCategory *apples = handler().saveGenericDBCategory(QStringLiteral("Apples"), QString(), 0);
    QVERIFY(apples && apples->dbRowId() > 0);
    // The model is the QObject parent of a category added at run time, so the category's lifetime
    // is tied to it.
    QCOMPARE(apples->parent(), waypointCategories());
    QCOMPARE(namesOf(waypointCategories()), (QStringList{"Apples", "Bakery", "cafe", "Undefined"}));
    // By name, "Undefined" would stand before "zoo". That it still comes last shows its place is
    // fixed and not a result of the sorting.
    handler().saveGenericDBCategory(QStringLiteral("zoo"), QString(), 0);
    QCOMPARE(namesOf(waypointCategories()), (QStringList{"Apples", "Bakery", "cafe", "zoo", "Undefined"}));
    QCOMPARE(handler().getWaypointCategoryForId(apples->dbRowId()), apples);

    // Empty SQL gives a plain restart: the order read from the database must equal the one built
    // up by single insertions.
    restartWith(QString());
    QCOMPARE(namesOf(waypointCategories()), (QStringList{"Apples", "Bakery", "cafe", "zoo", "Undefined"}));
}

void TestCategories::waypointCategoriesReevaluateIcons_data()
{
    // The columns are the type passed to the save, whether waypoint icons are to be reevaluated,
    // and the list the category must appear in. Type 2 is the odd case: it is listed with the
    // waypoint categories but triggers no reevaluation.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("reevaluated");
    QTest::addColumn<QString>("model");
    QTest::newRow("waypoint") << 0 << true << "waypoint";
    QTest::newRow("track") << 1 << false << "track";
    QTest::newRow("unspecified") << 2 << false << "waypoint";
}

void TestCategories::waypointCategoriesReevaluateIcons()
{
    QFETCH(int, type);
    QFETCH(bool, reevaluated);
    QFETCH(QString, model);
    // Created before the first save, as a spy counts only the signals emitted during its own
    // lifetime.
    QSignalSpy reevaluation(&handler(), &GlobalMapHandler::requestWaypointIconsReevaluation);
    GenericDBCategory *created = handler().saveGenericDBCategory(QStringLiteral("New"), QString(), type);
    QCOMPARE(reevaluation.count(), reevaluated ? 1 : 0);
    CategoryModel *expected = model == QLatin1String("track") ? trackCategories() : waypointCategories();
    QVERIFY(expected->contains(created));
    // Read from the file and not from the handler: type 2 must be stored as 2, although the
    // category is shown among those of type 0.
    QCOMPARE(DatabaseTestSupport::rows(databasePath(*m_fixture),
                                       QStringLiteral("SELECT cat_type FROM GENERIC_CATEGORY WHERE wp_cat_id = %1")
                                           .arg(created->dbRowId())),
             QStringList{QString::number(type)});

    // Editing an existing one, too.
    handler().saveGenericDBCategory(QStringLiteral("Renamed"), QString(), type, created);
    // Passing the category as the last argument edits that same object, so the pointer from the
    // first save shows the new name.
    QCOMPARE(created->name(), QStringLiteral("Renamed"));
    // The spy was not cleared, so the count covers both saves: 1 for the creation plus 1 for the
    // edit makes 2 for a waypoint category.
    QCOMPARE(reevaluation.count(), reevaluated ? 2 : 0);
}

void TestCategories::undefinedIsNeverStored()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    const QString path = databasePath(*m_fixture);
    // All rows and columns as they are before the edits; the comparison further down covers the
    // changes to both Undefined entries at once.
    const QStringList stored = DatabaseTestSupport::rows(path, QStringLiteral("SELECT * FROM GENERIC_CATEGORY"));
    GenericDBCategory *waypointUndefined = waypointCategories()->toList().last();
    QSignalSpy reevaluation(&handler(), &GlobalMapHandler::requestWaypointIconsReevaluation);
    QCOMPARE(handler().saveGenericDBCategory(QStringLiteral("Undefined"), QStringLiteral("qrc:/caticons/marker_blue.png"),
                                             0, waypointUndefined),
             waypointUndefined);
    // With no row to hold it, the icon of the waypoint Undefined is kept in the settings, and the
    // object shows the same value.
    QCOMPARE(settings->defaultWaypointIcon(), QStringLiteral("qrc:/caticons/marker_blue.png"));
    QCOMPARE(waypointUndefined->defaultIcon(), QStringLiteral("qrc:/caticons/marker_blue.png"));
    QCOMPARE(reevaluation.count(), 1);

    GenericDBCategory *trackUndefined = trackCategories()->toList().last();
    // The track Undefined takes the new name in memory, while its id stays -1 and the table stays
    // as it was.
    handler().saveGenericDBCategory(QStringLiteral("No activity"), QString(), 1, trackUndefined);
    QCOMPARE(trackUndefined->name(), QStringLiteral("No activity"));
    QCOMPARE(trackUndefined->dbRowId(), qlonglong(-1));
    QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT * FROM GENERIC_CATEGORY")), stored);

    // Deleting Undefined or null must do nothing: the very same object has to be the last entry
    // afterwards.
    handler().deleteGenericDBCategory(trackUndefined);
    handler().deleteGenericDBCategory(nullptr);
    QCOMPARE(trackCategories()->toList().last(), trackUndefined);
}

void TestCategories::undefinedFollowsTheLanguageUntilRenamed()
{
    GlobalSettings *settings = GlobalSettings::getInstance();
    GenericDBCategory *trackUndefined = handler().getTrackCategoryForId(-1);
    GenericDBCategory *waypointUndefined = handler().getWaypointCategoryForId(-1);
    QCOMPARE(waypointUndefined->name(), QStringLiteral("Undefined"));
    // Only the track entry is renamed. The waypoint entry keeps its built-in name, so the language
    // switch below shows both behaviours side by side.
    handler().saveGenericDBCategory(QStringLiteral("No activity"), QString(), 1, trackUndefined);

    // The system's language again for the tests that follow, whatever happens here.
    const auto systemLanguage = qScopeGuard([settings] { settings->selectLanguage(QString()); });
    settings->selectLanguage(QStringLiteral("de"));
    QCOMPARE(waypointUndefined->name(), QStringLiteral("Undefiniert"));
    QCOMPARE(trackUndefined->name(), QStringLiteral("No activity"));
    // Switching back checks the other direction: the untouched name is translated again, and the
    // chosen one survives a second change.
    settings->selectLanguage(QString());
    QCOMPARE(waypointUndefined->name(), QStringLiteral("Undefined"));
    QCOMPARE(trackUndefined->name(), QStringLiteral("No activity"));
}

void TestCategories::iconsAreKeptInStoredForm()
{
    // A file directly in the icon folder is reduced to its bare name, here "mine.png". The "qrc:"
    // path below lies outside that folder and is kept whole.
    const QString full = GlobalSettings::getInstance()->defaultIconPath() + QStringLiteral("/mine.png");
    GenericDBCategory *category = handler().saveGenericDBCategory(QStringLiteral("Mine"), full, 1);
    QCOMPARE(category->defaultIcon(), QStringLiteral("mine.png"));
    GenericDBCategory *builtIn =
        handler().saveGenericDBCategory(QStringLiteral("Built in"), QStringLiteral("qrc:/caticons/hiking.png"), 1);
    QCOMPARE(builtIn->defaultIcon(), QStringLiteral("qrc:/caticons/hiking.png"));
}

void TestCategories::lookupsFallBackToUndefined()
{
    GenericDBCategory *hiking = trackCategories()->at(4);
    GenericDBCategory *undefined = trackCategories()->toList().last();
    // Copied before the deletion, because the object's own id becomes -1 and could no longer be
    // used to look up the old one.
    const qlonglong id = hiking->dbRowId();
    QCOMPARE(handler().getTrackCategoryForId(id), hiking);
    QCOMPARE(handler().getTrackCategoryForId(987654), undefined);
    handler().deleteGenericDBCategory(hiking);
    // The object is still read after its deletion, so the handler must not destroy it before this
    // call returns to the event loop.
    QCOMPARE(hiking->dbRowId(), qlonglong(-1));
    QCOMPARE(handler().getTrackCategoryForId(id), undefined);
    QCOMPARE(handler().getTrackCategoryForId(id)->name(), QStringLiteral("Undefined"));
}

void TestCategories::lookupsWithoutStoredCategories()
{
    restartWith(QStringLiteral("DELETE FROM GENERIC_CATEGORY;"));
    // Only Undefined is left, at index 0, so every lookup below must give that entry, whether the
    // id is unknown or -1.
    QCOMPARE(trackCategories()->count(), 1);
    QCOMPARE(handler().getTrackCategoryForId(1), trackCategories()->at(0));
    QCOMPARE(handler().getTrackCategoryForId(-1), trackCategories()->at(0));
    QCOMPARE(handler().getWaypointCategoryForId(3), waypointCategories()->at(0));

    // From QML, too.
    QQmlComponent component(&m_fixture->engine);
    component.setData("import QtQml 2.12\nQtObject { property string name: GlobalMapHandler.getTrackCategoryForId(7).name }",
                      QUrl());
    // Has to be set before create(), which evaluates the binding; until then the name
    // GlobalMapHandler in the QML text is not resolved.
    m_fixture->engine.rootContext()->setContextProperty(QStringLiteral("GlobalMapHandler"), &handler());
    // create() hands the object to the caller, and returns null on failure, in which case
    // errorString() tells why.
    const std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("name").toString(), QStringLiteral("Undefined"));
}

void TestCategories::deletionLeavesTracksAndWaypoints()
{
    const QString path = databasePath(*m_fixture);
    // Low indexes pick stored categories; the last entry of each list is Undefined, which cannot
    // be deleted.
    GenericDBCategory *trackCategory = trackCategories()->at(2);
    GenericDBCategory *waypointCategory = waypointCategories()->at(1);
    GpsTrack *track = makeTrack(QStringLiteral("Categorised"), 1000, {2});
    track->set_cat_activity_id(trackCategory->dbRowId());
    track->waypoints << new TrackWaypoint(47, 8, -1, QStringLiteral("Wp"), QString(), QString(), 0, 0,
                                          waypointCategory->dbRowId());
    storeAndList(*m_fixture, track);
    // The category ids of tracks and waypoints are joined into one list, so a single comparison
    // after the deletions covers both tables.
    const QStringList before = DatabaseTestSupport::rows(path, QStringLiteral("SELECT track_cat_id FROM TRACKS"))
        + DatabaseTestSupport::rows(path, QStringLiteral("SELECT poi_type FROM POI"));

    handler().deleteGenericDBCategory(trackCategory);
    handler().deleteGenericDBCategory(waypointCategory);
    QVERIFY(!trackCategories()->contains(trackCategory));
    QVERIFY(!waypointCategories()->contains(waypointCategory));
    QCOMPARE(DatabaseTestSupport::rows(path, QStringLiteral("SELECT track_cat_id FROM TRACKS"))
                 + DatabaseTestSupport::rows(path, QStringLiteral("SELECT poi_type FROM POI")),
             before);
    // The track keeps the id of the deleted category; the lookup turns it into Undefined, so
    // nothing has to be rewritten on deletion.
    QCOMPARE(handler().getTrackCategoryForId(track->cat_activity_id())->name(), QStringLiteral("Undefined"));
}

void TestCategories::nameLists()
{
    QCOMPARE(handler().getStringListForGenericCategoryList(0), namesOf(waypointCategories()));
    QCOMPARE(handler().getStringListForGenericCategoryList(1), namesOf(trackCategories()));
    QCOMPARE(handler().getStringListForGenericCategoryList(1).last(), QStringLiteral("Undefined"));
    // Type 2 has no list of names of its own, even though saved categories of that type appear in
    // the waypoint model.
    QCOMPARE(handler().getStringListForGenericCategoryList(2), QStringList());
}

void TestCategories::failedSaveShowsNothingSaved()
{
    const QString path = databasePath(*m_fixture);
    // Both statements are blocked, because a new category is inserted while an existing one is
    // updated.
    QVERIFY(runSqlite3(path, failingTrigger(QStringLiteral("no_insert"), QStringLiteral("INSERT ON GENERIC_CATEGORY"))
                                 + failingTrigger(QStringLiteral("no_update"), QStringLiteral("UPDATE ON GENERIC_CATEGORY"))));
    const QStringList before = namesOf(waypointCategories());
    GenericDBCategory *existing = waypointCategories()->at(1);
    // A copy, since the object itself is what a failed rename could have changed.
    const QString name = existing->name();
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    QSignalSpy reevaluation(&handler(), &GlobalMapHandler::requestWaypointIconsReevaluation);
    {
        WarningRecorder warnings;
        QCOMPARE(handler().saveGenericDBCategory(QStringLiteral("Lost"), QString(), 0), nullptr);
        // Null, as for a new one: the editor that asked stays open.
        QCOMPARE(handler().saveGenericDBCategory(QStringLiteral("Not renamed"), QString(), 0, existing), nullptr);
    }
    // One message for each failed save. The signal's first argument is the text, which names the
    // category, and its last is the title.
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.first().last().toString(), GlobalLanguageHandler::getInstance()->errorTitle());
    QVERIFY(messages.first().first().toString().contains(QLatin1String("Lost")));
    QCOMPARE(reevaluation.count(), 0);
    QCOMPARE(namesOf(waypointCategories()), before);
    QCOMPARE(existing->name(), name);

    // The same handler goes on without a restart: a failed save must leave it, and the category it
    // was asked to rename, fit for later saves.
    QVERIFY(runSqlite3(path, QStringLiteral("DROP TRIGGER no_insert; DROP TRIGGER no_update;")));
    QVERIFY(handler().saveGenericDBCategory(QStringLiteral("Kept"), QString(), 0));
    QCOMPARE(handler().saveGenericDBCategory(QStringLiteral("Renamed"), QString(), 0, existing)->name(),
             QStringLiteral("Renamed"));
}

void TestCategories::failedDeletionKeepsTheCategory()
{
    const QString path = databasePath(*m_fixture);
    GenericDBCategory *category = trackCategories()->at(3);
    const qlonglong id = category->dbRowId();
    QVERIFY(runSqlite3(path, failingTrigger(QStringLiteral("no_delete"), QStringLiteral("DELETE ON GENERIC_CATEGORY"))));
    QSignalSpy messages(&handler(), &GlobalMapHandler::showGlobalMessageBox);
    {
        WarningRecorder warnings;
        handler().deleteGenericDBCategory(category);
    }
    QCOMPARE(messages.count(), 1);
    QVERIFY(trackCategories()->contains(category));
    // The id must survive: a successful deletion sets it to -1, and doing so here would cut the
    // object off from its remaining row.
    QCOMPARE(category->dbRowId(), id);
    QCOMPARE(handler().getTrackCategoryForId(id), category);
    // The condition is passed along with the table name, so the count is that of this one row: 1
    // while it is still stored.
    QCOMPARE(rowCount(path, QStringLiteral("GENERIC_CATEGORY WHERE wp_cat_id = %1").arg(id)), 1);
}

QTEST_MAIN(TestCategories)
#include "tst_categories.moc"
