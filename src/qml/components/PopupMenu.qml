import QtQuick 2.12
import QtQuick.Controls 2.12

// A pop-up menu as wide as its widest shown entry, so that no text is cut,
// and kept a few units inside the window wherever it is opened.
Menu {
    id: menu

    margins: 5
    width: {
        var widest = implicitBackgroundWidth
        for (var i = 0; i < count; ++i) {
            var entry = itemAt(i)
            // Entries left out collapse to no height.
            if (entry && entry.height > 0)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest + leftPadding + rightPadding
    }

    // Empties the menu and fills it with one item of each of @p entries (components).
    function rebuild(entries) {
        while (count > 0)
            takeItem(0).destroy()
        for (var i = 0; i < entries.length; ++i)
            addItem(entries[i].createObject(contentItem))
    }
}
