/*
 * Forwards the map calls offered to QML to the LibraryListManager base, adding no state.
 */
#include "MapManagerObject.h"

MapManagerObject::MapManagerObject(QObject *parent)
    : LibraryListManager(parent)
{
}

int MapManagerObject::getIndexForMap(MapFileObject *map, bool) const
{
    return indexOfItem(map);
}

MapFileObject *MapManagerObject::getSelectedIndexOfMap() const
{
    return selectedItem();
}

void MapManagerObject::setSelectedIndexFromMap(MapFileObject *map)
{
    selectItem(map);
}

// An assignment to the property from QML drops the returned bool.
bool MapManagerObject::set_selectedIndex(int selectedIndex)
{
    return assignSelectedIndex(selectedIndex);
}
