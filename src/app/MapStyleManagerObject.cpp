/*
 * Turns calls typed for styles into the item calls of LibraryListManager, which does the lookup
 * and selection; the unnamed bool of getIndexForStyle() has no effect on the row.
 */
#include "MapStyleManagerObject.h"

MapStyleManagerObject::MapStyleManagerObject(QObject *parent)
    : LibraryListManager(parent)
{
}

int MapStyleManagerObject::getIndexForStyle(MapStyleObject *style, bool) const
{
    return indexOfItem(style);
}

MapStyleObject *MapStyleManagerObject::getSelectedIndexOfStyle() const
{
    return selectedItem();
}

void MapStyleManagerObject::setSelectedIndexFromStyle(MapStyleObject *style)
{
    selectItem(style);
}

bool MapStyleManagerObject::set_selectedIndex(int selectedIndex)
{
    return assignSelectedIndex(selectedIndex);
}
