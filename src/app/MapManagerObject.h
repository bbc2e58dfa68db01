#pragma once

#include "LibraryListManager.h"

#include <MapFileObject.h>

/// The map library, published as "mapsList": every stored map, with a selected row.
class MapManagerObject : public LibraryListManager<MapManagerObject, MapFileObject>
{
    Q_OBJECT
    /// Row of the selected map; -1 for none. See LibraryListManager.
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE set_selectedIndex NOTIFY selectedIndexChanged)

public:
    explicit MapManagerObject(QObject *parent = nullptr);

    /// The row of @p map, -1 when absent; @p ignoreVisibility makes no difference.
    Q_INVOKABLE int getIndexForMap(MapFileObject *map, bool ignoreVisibility = false) const;
    /// The selected map (not its row), or null.
    Q_INVOKABLE MapFileObject *getSelectedIndexOfMap() const;
    /// Selects @p map; -1 when it is null or not listed.
    Q_INVOKABLE void setSelectedIndexFromMap(MapFileObject *map);

public Q_SLOTS:
    bool set_selectedIndex(int selectedIndex);

Q_SIGNALS:
    void selectedIndexChanged(int selectedIndex);
};
