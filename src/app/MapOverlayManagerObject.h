#pragma once

#include "LibraryListManager.h"

#include <AbstractOverlayProvider.h>

/// The overlay library, published as "overlayProviders": every stored overlay source, with a selected row.
class MapOverlayManagerObject : public LibraryListManager<MapOverlayManagerObject, AbstractOverlayProvider>
{
    Q_OBJECT
    /// Row of the selected source; -1 for none. See LibraryListManager.
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE set_selectedIndex NOTIFY selectedIndexChanged)

public:
    explicit MapOverlayManagerObject(QObject *parent = nullptr);

    /// The row of @p item, -1 when absent; @p ignoreVisibility makes no difference.
    Q_INVOKABLE int getIndexForItem(AbstractOverlayProvider *item, bool ignoreVisibility = false) const;
    /// The selected source (not its row), or null.
    Q_INVOKABLE AbstractOverlayProvider *getSelectedIndexOfItem() const;
    /// Selects @p map, an overlay source; -1 when it is null or not listed.
    Q_INVOKABLE void setSelectedIndexFromItem(AbstractOverlayProvider *map);

public Q_SLOTS:
    bool set_selectedIndex(int selectedIndex);

Q_SIGNALS:
    void selectedIndexChanged(int selectedIndex);
};
