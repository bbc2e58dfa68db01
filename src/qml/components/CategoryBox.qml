import QtQuick 2.12
import QtQuick.Controls 2.12

// A choice among the entries of a category model ("trackCategoryModel" or
// "waypointCategoryModel"), shown by name, chosen by row id.
PlainComboBox {
    id: box

    property var categories: null
    // The row id to show at first; an id without an entry (its category was
    // deleted) shows "Undefined", as the lists do.
    property var categoryId: -1

    // The row of the entry that stands for @p id: its own, else "Undefined".
    function rowOf(id) {
        var undefinedRow = 0
        for (var row = 0; row < categories.count; ++row) {
            var rowId = categories.get(row).dbRowId
            if (rowId === id)
                return row
            if (rowId < 0)
                undefinedRow = row
        }
        return undefinedRow
    }

    // The row id of the chosen category. While the box shows the entry that
    // stands for `categoryId`, that id itself: a category that was deleted
    // stays stored until the user picks another one.
    function selectedId() {
        var category = categories.get(currentIndex)
        if (!category || currentIndex === rowOf(categoryId))
            return categoryId
        return category.dbRowId
    }

    model: categories
    textRole: "name"
    Component.onCompleted: currentIndex = rowOf(categoryId)
}
