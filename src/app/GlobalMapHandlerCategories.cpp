// Track and waypoint categories: lookups by row id and editing.

#include "GlobalMapHandler.h"

#include <DatabaseManager.h>
#include <GenericDBCategory.h>
#include <GlobalSettings.h>
#include <QQmlObjectListModel.h>

#include <algorithm>
#include <memory>

namespace {

using CategoryModel = QQmlObjectListModel<GenericDBCategory>;
using CategoryLookup = QHash<qlonglong, GenericDBCategory *>;

void fillLookup(CategoryLookup &lookup, const CategoryModel &model)
{
    lookup.clear();
    // A later entry with the same id replaces an earlier one.
    for (GenericDBCategory *category : model.toList())
        lookup.insert(category->dbRowId(), category);
}

GenericDBCategory *categoryForId(const CategoryLookup &lookup, qlonglong id)
{
    // Tracks and waypoints of a deleted category show as "Undefined".
    return lookup.value(id, lookup.value(-1, nullptr));
}

/// Whether @p model holds the category with the row id @p id.
bool holds(const CategoryModel &model, qlonglong id)
{
    const QList<GenericDBCategory *> categories = model.toList();
    return std::any_of(categories.cbegin(), categories.cend(),
                       [id](const GenericDBCategory *category) { return category->dbRowId() == id; });
}

/// One setting that names a category: how it is read and written.
struct CategorySetting
{
    qlonglong (GlobalSettings::*read)() const;
    bool (GlobalSettings::*write)(const qlonglong &);
};

/// The settings that name a track category.
const CategorySetting trackCategorySettings[] = {
    {&GlobalSettings::defaultTrackCategoryId, &GlobalSettings::set_defaultTrackCategoryId},
    {&GlobalSettings::trackFilterCategoryId, &GlobalSettings::set_trackFilterCategoryId},
};

/// The settings that name a waypoint category.
const CategorySetting waypointCategorySettings[] = {
    {&GlobalSettings::defaultWaypointCategoryId, &GlobalSettings::set_defaultWaypointCategoryId},
    {&GlobalSettings::waypointFilterCategoryId, &GlobalSettings::set_waypointFilterCategoryId},
};

/// Sets each of @p settings that names no category of @p model to "Undefined" (-1).
template <std::size_t Count>
void forgetMissing(GlobalSettings *settings, const CategorySetting (&named)[Count], const CategoryModel &model)
{
    for (const CategorySetting &setting : named) {
        if (!holds(model, (settings->*setting.read)()))
            (settings->*setting.write)(-1);
    }
}

QStringList namesOf(const CategoryModel &model)
{
    QStringList names;
    names.reserve(model.count());
    for (const GenericDBCategory *category : model.toList())
        names << category->name();
    return names;
}

} // namespace

void GlobalMapHandler::repopulateTrackCategoryLookupTable()
{
    fillLookup(m_trackCategoryLookup, *m_trackCategories);
}

void GlobalMapHandler::repopulateWaypointCategoryLookupTable()
{
    fillLookup(m_waypointCategoryLookup, *m_waypointCategories);
}

GenericDBCategory *GlobalMapHandler::getTrackCategoryForId(qlonglong catId) const
{
    return categoryForId(m_trackCategoryLookup, catId);
}

GenericDBCategory *GlobalMapHandler::getWaypointCategoryForId(qlonglong catId) const
{
    return categoryForId(m_waypointCategoryLookup, catId);
}

QStringList GlobalMapHandler::getStringListForGenericCategoryList(int categoryType) const
{
    switch (categoryType) {
    case DatabaseManager::CategoryWaypoint:
        return namesOf(*m_waypointCategories);
    case DatabaseManager::CategoryTrack:
        return namesOf(*m_trackCategories);
    default:
        return {};
    }
}

GenericDBCategory *GlobalMapHandler::saveGenericDBCategory(const QString &name, const QString &icon,
                                                           int categoryType, GenericDBCategory *cat)
{
    const QString storedIcon = m_settings->convertFullPathToIconPath(icon);
    const auto type = DatabaseManager::CategoryType(categoryType);
    const bool waypointCategory = categoryType == DatabaseManager::CategoryWaypoint;

    if (cat && cat->dbRowId() < 0) {
        // "Undefined" is never stored; its waypoint icon is a setting.
        cat->set_name(name);
        cat->set_defaultIcon(storedIcon);
        if (waypointCategory) {
            m_settings->set_defaultWaypointIcon(storedIcon);
            Q_EMIT requestWaypointIconsReevaluation();
        }
        return cat;
    }

    if (cat) {
        // Stored first: the list shows only what the database holds.
        GenericDBCategory stored(name, storedIcon, cat->dbRowId());
        if (!m_database->addGenericCategory(&stored, type)) {
            showRefusedWrite(tr("The category \"%1\" was not saved.").arg(name));
            // The editor stays open with what was typed.
            return nullptr;
        }
        cat->set_name(name);
        cat->set_defaultIcon(storedIcon);
    } else {
        auto created = std::make_unique<GenericDBCategory>(name, storedIcon, -1);
        if (!m_database->addGenericCategory(created.get(), type)) {
            showRefusedWrite(tr("The category \"%1\" was not saved.").arg(name));
            return nullptr;
        }
        CategoryModel *model = type == DatabaseManager::CategoryTrack ? m_trackCategories : m_waypointCategories;
        // A new category takes its place by name, always above "Undefined".
        int row = 0;
        while (row < model->count() && model->at(row)->dbRowId() >= 0
               && QString::compare(model->at(row)->name(), name, Qt::CaseInsensitive) < 0)
            ++row;
        cat = created.release();
        model->insert(row, cat);
    }
    if (waypointCategory)
        Q_EMIT requestWaypointIconsReevaluation();
    return cat;
}

void GlobalMapHandler::deleteGenericDBCategory(GenericDBCategory *cat)
{
    if (!cat || cat->dbRowId() < 0)
        return;
    const QString name = cat->name();
    if (!m_database->deleteGenericCategory(cat, DatabaseManager::CategoryUnspecified)) {
        showRefusedWrite(tr("The category \"%1\" was not deleted.").arg(name));
        return;
    }
    // The removal changes the count, which fills the lookup anew.
    if (m_trackCategories->contains(cat))
        m_trackCategories->remove(cat);
    else
        m_waypointCategories->remove(cat);
    forgetMissingCategories();
    // The filters in force select by the settings just reset.
    refreshFiltersInForce();
}

void GlobalMapHandler::forgetMissingCategories()
{
    forgetMissing(m_settings, trackCategorySettings, *m_trackCategories);
    forgetMissing(m_settings, waypointCategorySettings, *m_waypointCategories);
}

qlonglong GlobalMapHandler::shownTrackCategoryId(qlonglong catId) const
{
    const GenericDBCategory *shown = getTrackCategoryForId(catId);
    return shown ? shown->dbRowId() : -1;
}

qlonglong GlobalMapHandler::shownWaypointCategoryId(qlonglong catId) const
{
    const GenericDBCategory *shown = getWaypointCategoryForId(catId);
    return shown ? shown->dbRowId() : -1;
}
