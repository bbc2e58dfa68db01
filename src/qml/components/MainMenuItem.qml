import QtQuick 2.12

// A menu panel: the entries of a BaseMenuItemListModel grouped by their
// section, under an optional title. A click on an entry makes it the current
// row, asks to close the menu when both the panel and the entry close on a
// click, and then writes the row into the entry's `triggerMenu`, which
// triggers its action.
Rectangle {
    id: panel

    property var model: null
    property string title: ""
    // "left" or "right": the side of the window the panel sits on.
    property string orientation: "left"
    property bool closeMenuOnSelect: true
    property bool listViewItemsSelectable: false
    // The row clicked last (or chosen by the page), -1 before any.
    property int currentIndex: -1

    // The panel should close (an entry was clicked that closes it).
    signal closeRequested()

    color: GlobalAppStyle.backgroundColor

    // Whether an entry of the group that starts in @p row shows: consecutive
    // entries with the same section form one group.
    // A row being removed may be asked once more after its entry has gone.
    function groupShows(row) {
        var first = panel.model ? panel.model.get(row) : null
        if (!first)
            return false
        var section = first.section
        for (; row < panel.model.count; ++row) {
            var entry = panel.model.get(row)
            if (!entry || entry.section !== section)
                return false
            if (entry.visible)
                return true
        }
        return false
    }

    Rectangle {
        id: titleBar
        visible: panel.title !== ""
        width: parent.width
        height: visible ? 70 : 0
        color: GlobalAppStyle.styleColor

        Text {
            textFormat: Text.PlainText
            anchors.fill: parent
            anchors.margins: 10
            verticalAlignment: Text.AlignVCenter
            text: panel.title
            font.pixelSize: 20
            font.bold: true
            color: GlobalAppStyle.selectedTextColor
            elide: Text.ElideRight
        }
    }

    ListView {
        id: list
        objectName: "menuList"
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        // The panel keeps its current row itself. A list's own current item
        // is a second hold on a row: when that row and the next one went
        // together (all tracks unloaded after a click on one), the list lost
        // track of the next one's row, which stayed drawn with nothing behind it.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        model: panel.model

        // Each row carries the heading of the group it opens. A heading that
        // the list placed as a section of its own would keep the place it had
        // when its height changes (a language switch renames every section),
        // drawing the next entry over it; a row's height the list follows.
        delegate: Item {
            id: slot
            // A row whose entry has gone (index -1) opens nothing: its model
            // data is gone with the entry.
            readonly property bool opensGroup: {
                if (index < 0)
                    return false
                var previous = index > 0 ? panel.model.get(index - 1) : null
                return !previous || previous.section !== model.section
            }
            // A heading whose entries are all hidden (those that wait for a
            // selection) goes with them.
            readonly property real headingHeight: opensGroup && panel.groupShows(index) ? 70 : 0

            width: list.width
            height: headingHeight + row.height

            Loader {
                id: heading
                width: parent.width
                height: slot.headingHeight
                active: slot.opensGroup
                sourceComponent: Item {
                    objectName: "menuSection"
                    readonly property string title: model.section
                    Text {
                        visible: parent.height > 0
                        textFormat: Text.PlainText
                        anchors.fill: parent
                        anchors.leftMargin: 15
                        verticalAlignment: Text.AlignBottom
                        bottomPadding: 10
                        text: model.section
                        font.bold: true
                        color: GlobalAppStyle.styleColor
                    }
                }
            }

            Rectangle {
                id: row
                objectName: "menuEntry"
                // The entry's label, for those who look the rows up.
                readonly property string label: model.label
                readonly property bool current: panel.listViewItemsSelectable && index === panel.currentIndex

                anchors.top: heading.bottom
                width: list.width
                height: model.visible ? 64 : 0
                visible: model.visible
                color: row.current ? GlobalAppStyle.styleColor
                                   : mouseArea.containsMouse ? GlobalAppStyle.hoveredColor : "transparent"

                Text {
                    textFormat: Text.PlainText
                    anchors.fill: parent
                    anchors.leftMargin: 25
                    anchors.rightMargin: 25
                    verticalAlignment: Text.AlignVCenter
                    text: model.label
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    color: row.current ? GlobalAppStyle.selectedTextColor : GlobalAppStyle.textColor
                }

                Rectangle {
                    objectName: "checkMarker"
                    visible: model.checked
                    anchors.top: parent.top
                    anchors.right: parent.right
                    width: 20
                    height: 20
                    color: GlobalAppStyle.styleColor
                }

                MouseArea {
                    id: mouseArea
                    anchors.fill: parent
                    enabled: model.visible
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    hoverEnabled: GlobalSettings.enableHoverEffect && !panel.listViewItemsSelectable
                    onClicked: {
                        panel.currentIndex = index
                        if (panel.closeMenuOnSelect && model.closeOnTrigger)
                            panel.closeRequested()
                        model.triggerMenu = index
                    }
                }
            }
        }
    }

    // The shadow along the edge that faces the window's content.
    Rectangle {
        width: 8
        height: parent.height
        anchors.left: panel.orientation === "left" ? parent.right : undefined
        anchors.right: panel.orientation === "left" ? undefined : parent.left
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, panel.orientation === "left" ? 0.15 : 0) }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.05) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, panel.orientation === "left" ? 0 : 0.15) }
        }
    }
}
