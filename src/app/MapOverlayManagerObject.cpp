/*
 * Gives the overlay library its typed calls for QML, leaving row lookup and selection to the
 * LibraryListManager base.
 */
#include "MapOverlayManagerObject.h"

MapOverlayManagerObject::MapOverlayManagerObject(QObject *parent)
    : LibraryListManager(parent)
{
}

int MapOverlayManagerObject::getIndexForItem(AbstractOverlayProvider *item, bool) const
{
    return indexOfItem(item);
}

AbstractOverlayProvider *MapOverlayManagerObject::getSelectedIndexOfItem() const
{
    return selectedItem();
}

void MapOverlayManagerObject::setSelectedIndexFromItem(AbstractOverlayProvider *map)
{
    selectItem(map);
}

// The property's setter too, where the result goes unseen by QML.
bool MapOverlayManagerObject::set_selectedIndex(int selectedIndex)
{
    return assignSelectedIndex(selectedIndex);
}
