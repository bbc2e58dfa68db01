import QtQuick 2.12
import QtQuick.Controls 2.12

// A choice among the entries of a category model ("trackCategoryModel" or
// "waypointCategoryModel"), shown by name, chosen by row id.
PlainComboBox {
    id: box

    property var categories: null
    // The row id to show at first; an id without an entry shows "Undefined".
    property var categoryId: -1

    function rowOf(id) {
        for (var row = 0; row < categories.count; ++row) {
            if (categories.get(row).dbRowId === id)
                return row
        }
        return 0
    }

    // The row id of the chosen category.
    function selectedId() {
        var category = categories.get(currentIndex)
        return category ? category.dbRowId : -1
    }

    model: categories
    textRole: "name"
    Component.onCompleted: currentIndex = rowOf(categoryId)
}
