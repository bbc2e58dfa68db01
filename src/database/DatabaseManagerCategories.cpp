// Storage of track and waypoint categories.

#include "DatabaseManager.h"

#include "RowWriter.h"
#include "sqlite/SqliteStatement.h"

#include <GenericDBCategory.h>

#include <QCoreApplication>
#include <QQmlObjectListModel.h>

#include <cstddef>

using sqlite::SqliteStatement;

namespace {

// Stores, reads and deletes track and waypoint categories, which share one table and are told
// apart by cat_type, and fills in the default set of each kind. Every store, single or default,
// ends in addGenericCategories, which writes its whole list in one transaction and gives new row
// ids to the objects only after success. The defaults start as constant arrays, become temporary
// objects with translated names, and are deleted once stored. Reads create new objects, filtered
// by kind and sorted by name.
struct DefaultCategory
{
    // The untranslated text, which is also the key for looking up the translation.
    const char *name;
    const char *icon;
};

// QT_TRANSLATE_NOOP only marks a text for translation and leaves the literal as it is; the lookup
// happens in buildDefaults. Entry order decides the row ids in a new table, so an entry inserted
// in the middle would give new databases other ids than existing ones.
const DefaultCategory defaultWaypointCategories[] = {
    {QT_TRANSLATE_NOOP("DatabaseManager", "Waypoint"), "qrc:/caticons/marker_red.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Drinking water"), "qrc:/caticons/marker_blue.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Summit"), "qrc:/caticons/marker_green.png"},
};

const DefaultCategory defaultTrackCategories[] = {
    {QT_TRANSLATE_NOOP("DatabaseManager", "Skiing"), "qrc:/caticons/skiing.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Backpacking"), "qrc:/caticons/backpacking.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Boating"), "qrc:/caticons/boating.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Canyoning"), "qrc:/caticons/canyoning.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Driving"), "qrc:/caticons/driving.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Fishing"), "qrc:/caticons/fishing.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Geocaching"), "qrc:/caticons/geocaching.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Paragliding"), "qrc:/caticons/paragliding.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Hiking"), "qrc:/caticons/hiking.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Ice skating"), "qrc:/caticons/iceskating.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Kayaking/Canoeing"), "qrc:/caticons/kayaking.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Motorcycling"), "qrc:/caticons/motorcycling.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Mountainbiking"), "qrc:/caticons/mountainbiking.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Offroading"), "qrc:/caticons/offroading.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Other"), "qrc:/caticons/other.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Photography"), "qrc:/caticons/photography.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Relaxation"), "qrc:/caticons/relaxation.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Road biking"), "qrc:/caticons/roadbiking.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Climbing"), "qrc:/caticons/climbing.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Roller skating"), "qrc:/caticons/rollerskating.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Running"), "qrc:/caticons/running.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Sailing"), "qrc:/caticons/sailing.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Sightseeing"), "qrc:/caticons/sightseeing.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Skateboarding"), "qrc:/caticons/skateboarding.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Snowboarding"), "qrc:/caticons/snowboarding.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Snowmobiling"), "qrc:/caticons/snowmobiling.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Snowshoeing"), "qrc:/caticons/snowshoeing.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Trail running"), "qrc:/caticons/trailrunning.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Train"), "qrc:/caticons/train.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Trekking"), "qrc:/caticons/trekking.png"},
    {QT_TRANSLATE_NOOP("DatabaseManager", "Walking"), "qrc:/caticons/walking.png"},
};

// New categories of @p defaults, names translated.
template <std::size_t Count>
QList<GenericDBCategory *> buildDefaults(const DefaultCategory (&defaults)[Count])
{
    // The caller owns the objects. Names are translated now and stored in that form, so a later
    // change of language leaves the rows as they are. The context passed to translate() must equal
    // the one in the arrays, or the lookup finds nothing.
    QList<GenericDBCategory *> categories;
    for (const DefaultCategory &entry : defaults) {
        categories.append(new GenericDBCategory(
            QCoreApplication::translate("DatabaseManager", entry.name),
            QString::fromLatin1(entry.icon)));
    }
    return categories;
}

} // namespace

bool DatabaseManager::addGenericCategory(GenericDBCategory *wpcat, CategoryType type)
{
    if (!checkRecord(wpcat, "addGenericCategory"))
        return false;
    // A list of one, so a single category also gets its own transaction.
    return addGenericCategories({wpcat}, type);
}

// Entries must not be null, as they are used here without checkRecord. A new category may appear
// only once: its id stays unset until the end, so a second entry would insert a second row.
bool DatabaseManager::addGenericCategories(const QList<GenericDBCategory *> &categories,
                                           CategoryType type)
{
    QVector<QPair<GenericDBCategory *, qint64>> newIds;
    const bool stored = runLocked([&] {
        // Pairs left from an earlier run of the lambda would name rows that run did not keep.
        newIds.clear();
        // A failure that leaves the lambda skips the commit below, so the list is stored as a
        // whole.
        m_database.beginTransaction();
        // The kind of a stored category never changes: given another kind, the
        // update matches no row.
        RowWriter writer(m_database,
                         QStringLiteral("INSERT INTO GENERIC_CATEGORY (cat_name, cat_icon, "
                                        "cat_type) VALUES (?1, ?2, ?4)"),
                         QStringLiteral("UPDATE GENERIC_CATEGORY SET cat_name = ?1, "
                                        "cat_icon = ?2 WHERE wp_cat_id = ?3 AND cat_type = ?4"),
                         3);
        for (GenericDBCategory *category : categories) {
            SqliteStatement &statement = writer.statementFor(category->dbRowId());
            statement.bindText(1, quoteQuotes(category->name()));
            statement.bindText(2, quoteQuotes(category->defaultIcon()));
            // The kind is ?4 in both statements. The insert skips ?3 because that number belongs
            // to the id in the update, which lets the same binds serve either statement.
            statement.bindInt64(4, type);
            const qint64 id = writer.run(statement, category->dbRowId());
            // An update returns the id the object already has; only an insert yields another one,
            // to be handed over after the commit.
            if (id != category->dbRowId())
                newIds.append({category, id});
        }
        m_database.commitTransaction();
    });
    if (stored) {
        // Reached only after success, so after a failure no object carries the id of a row that
        // was not kept.
        for (const auto &entry : qAsConst(newIds))
            entry.first->set_dbRowId(entry.second);
    }
    return stored;
}

bool DatabaseManager::getGenericCategories(QQmlObjectListModel<GenericDBCategory> &model,
                                           CategoryType type)
{
    QList<GenericDBCategory *> categories;
    const bool read = getGenericCategories(categories, type);
    // Puts the categories before those already in the model, so filling the same model twice lists
    // them twice.
    model.prepend(categories);
    return read;
}

bool DatabaseManager::getGenericCategories(QList<GenericDBCategory *> &categories,
                                           CategoryType type)
{
    return runRead(categories, [&](QList<GenericDBCategory *> &read) {
        SqliteStatement select(m_database,
            QStringLiteral("SELECT cat_name, cat_icon, wp_cat_id FROM GENERIC_CATEGORY "
                           "WHERE cat_type = ? ORDER BY cat_name COLLATE NOCASE"));
        // Parameters count from 1 but result columns from 0, so the id, selected third, is column
        // 2 below.
        select.bindInt64(1, type);
        while (select.fetchRow()) {
            // All columns go straight to the constructor, so a failing column read leaves no
            // half-filled object behind.
            read.append(new GenericDBCategory(unquoteQuotes(select.columnText(0)),
                                                    unquoteQuotes(select.columnText(1)),
                                                    select.columnInt64(2)));
        }
    });
}

bool DatabaseManager::deleteGenericCategory(GenericDBCategory *wpcat, CategoryType type)
{
    // A category of either kind goes, whatever the kind given.
    Q_UNUSED(type)
    if (!checkRecord(wpcat, "deleteGenericCategory"))
        return false;
    const qint64 id = wpcat->dbRowId();
    const bool deleted = runLocked([&] {
        SqliteStatement remove(m_database,
            QStringLiteral("DELETE FROM GENERIC_CATEGORY WHERE wp_cat_id = ?"));
        // The id alone picks the row, as both kinds share the table. Matching no row is not an
        // error in SQL.
        remove.bindInt64(1, id);
        remove.execute();
    });
    if (deleted)
        wpcat->set_dbRowId(-1);
    return deleted;
}

// Nothing here looks for defaults already stored, so call this only on a table without them. In a
// new, empty table Waypoint, Drinking water and Summit get ids 1, 2 and 3.
bool DatabaseManager::addDefaultWaypointCategories()
{
    // One transaction: in a new table the categories take the row ids in table order.
    const QList<GenericDBCategory *> categories = buildDefaults(defaultWaypointCategories);
    const bool stored = addGenericCategories(categories, CategoryWaypoint);
    qDeleteAll(categories);
    return stored;
}

bool DatabaseManager::addDefaultTrackCategories()
{
    const QList<GenericDBCategory *> categories = buildDefaults(defaultTrackCategories);
    const bool stored = addGenericCategories(categories, CategoryTrack);
    // The objects served only to carry the values into the table. They must live until the store
    // returns, because it writes the new row ids into them.
    qDeleteAll(categories);
    return stored;
}
