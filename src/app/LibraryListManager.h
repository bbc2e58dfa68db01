#pragma once

#include <PropertyAssign.h>
#include <QQmlObjectListModel.h>

/**
 * What the library lists of maps, styles and overlay sources share: an
 * object list model over @p Item with a selected row.
 *
 * The selected row is a plain number: it is not moved when items are
 * inserted or removed (whoever changes the list selects again), and it is
 * not range-checked, so the selected item is simply absent while the number
 * names no row. @p Manager, the derived class, declares the QML face (the
 * property `selectedIndex`, its signal and the operations under their
 * library-specific names) and forwards to the protected helpers here. The
 * operations take non-const item pointers: QML cannot pass an object to a
 * pointer to const.
 */
template <class Manager, class Item>
class LibraryListManager : public QQmlObjectListModel<Item>
{
public:
    int selectedIndex() const { return m_selectedIndex; }

    /**
     * Puts @p item first, prepended when it is not listed (the list then
     * parents it) or moved there, and selects it: where an import leaves
     * what arrived, new or held already.
     */
    void putFirstAndSelect(Item *item)
    {
        const int row = indexOfItem(item);
        if (row < 0)
            this->prepend(item);
        else if (row > 0)
            this->move(row, 0);
        selectItem(item);
    }

protected:
    explicit LibraryListManager(QObject *parent)
        : QQmlObjectListModel<Item>(parent)
    {
    }

    /// The row of @p item (the same object), -1 when it is null or not listed.
    int indexOfItem(const Item *item) const
    {
        return this->toList().indexOf(const_cast<Item *>(item));
    }

    /// The item at the selected row, or null when the row names none.
    Item *selectedItem() const { return this->at(m_selectedIndex); }

    /// Selects @p item by its row; -1 when it is null or not listed.
    void selectItem(const Item *item) { assignSelectedIndex(indexOfItem(item)); }

    /// The setter rule for `selectedIndex`, emitting the manager's signal.
    bool assignSelectedIndex(int selectedIndex)
    {
        return PropertyAssign::assign(static_cast<Manager *>(this), m_selectedIndex, selectedIndex,
                                      &Manager::selectedIndexChanged);
    }

private:
    int m_selectedIndex = -1;
};
