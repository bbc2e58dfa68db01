#pragma once

#include "LibraryListManager.h"

#include <MapStyleObject.h>

/// The style library, published as "mapStyles": every stored render style, with a selected row.
class MapStyleManagerObject : public LibraryListManager<MapStyleManagerObject, MapStyleObject>
{
    Q_OBJECT
    /// Row of the selected style; -1 for none. See LibraryListManager.
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE set_selectedIndex NOTIFY selectedIndexChanged)

public:
    explicit MapStyleManagerObject(QObject *parent = nullptr);

    /// The row of @p style, -1 when absent; @p ignoreVisibility makes no difference.
    Q_INVOKABLE int getIndexForStyle(MapStyleObject *style, bool ignoreVisibility = false) const;
    /// The selected style (not its row), or null.
    Q_INVOKABLE MapStyleObject *getSelectedIndexOfStyle() const;
    /// Selects @p style; -1 when it is null or not listed.
    Q_INVOKABLE void setSelectedIndexFromStyle(MapStyleObject *style);

public Q_SLOTS:
    bool set_selectedIndex(int selectedIndex);

Q_SIGNALS:
    void selectedIndexChanged(int selectedIndex);
};
