import QtQuick 2.12
import QtQuick.Controls 2.12

// A pop-up menu as wide as its widest entry, so that no entry is cut short:
// the style's fixed width holds short English texts, not their German ones.
Menu {
    id: menu

    width: {
        var widest = implicitWidth
        for (var i = 0; i < count; ++i) {
            var entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding)
        }
        return widest
    }
}
