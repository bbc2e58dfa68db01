import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.12

// The icon picker of the category editor, the GPS settings and the overlay
// creation: lists "iconsModel", imports new icons and deletes marked ones.
// A click on an icon makes it selectedImageSource and accepts the dialog.
Rectangle {
    id: dialog

    // The chosen icon's name, as categories and settings store it.
    property string selectedImageSource: ""
    // One unit in pixels: the interface's scale.
    property real unit: 1
    readonly property string title: qsTr("Select icon") + GlobalSettings.emptyString
    readonly property bool anyChecked: checkedCount > 0
    property int checkedCount: 0

    signal accepted()
    signal rejected()

    // The page the picker is open in, which hands it the Back key first.
    property Item shownIn: null

    function open() {
        GlobalMapHandler.populateIconModelList()
        countChecked()
        visible = true
        for (var holder = parent; holder && !shownIn; holder = holder.parent) {
            if (holder.dialogOpened !== undefined)
                shownIn = holder
        }
        if (shownIn)
            shownIn.dialogOpened(dialog)
    }

    function close() {
        visible = false
        if (shownIn)
            shownIn.dialogClosed(dialog)
    }

    // Closed without a choice: by its Cancel button, or by the Back key.
    function reject() {
        close()
        rejected()
    }

    Component.onDestruction: {
        if (shownIn)
            shownIn.dialogClosed(dialog)
    }

    function countChecked() {
        var count = 0
        for (var row = 0; row < iconsModel.count; ++row) {
            if (iconsModel.get(row).checked)
                ++count
        }
        checkedCount = count
    }

    Component.onCompleted: open()

    color: "#80000000"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Connections {
        target: iconsModel
        function onCountChanged() { dialog.countChecked() }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 20 * dialog.unit
        radius: 4
        color: GlobalAppStyle.backgroundColor
        border.color: GlobalAppStyle.mediumFrameColor

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10 * dialog.unit
            spacing: 10 * dialog.unit

            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: dialog.title
                font.bold: true
                font.pixelSize: 18 * dialog.unit
                color: GlobalAppStyle.textColor
            }

            ListView {
                id: iconList
                objectName: "iconList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: iconsModel
                // The icons as large as the waypoint size and scale factor of the
                // settings make them, each in a row that holds it whole; never
                // wider or taller than the list.
                readonly property real iconSide: Math.max(0, Math.min(
                    GlobalSettings.waypointSize * GlobalSettings.waypointScaleFactor * dialog.unit,
                    width - 80 * dialog.unit, height - 10 * dialog.unit))

                delegate: Item {
                    width: iconList.width
                    height: Math.max(60 * dialog.unit, iconList.iconSide + 10 * dialog.unit)

                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            dialog.selectedImageSource = model.path
                            dialog.close()
                            dialog.accepted()
                        }
                    }

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10 * dialog.unit

                        CheckBox {
                            anchors.verticalCenter: parent.verticalCenter
                            checked: model.checked
                            onClicked: {
                                model.checked = checked
                                dialog.countChecked()
                            }
                        }

                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            width: iconList.iconSide
                            height: width
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            source: GlobalSettings.convertIconPathToFullPath(model.path)
                        }
                    }
                }
            }

            GridLayout {
                Layout.fillWidth: true
                // Side by side in a wide window, one above the other in a tall one.
                columns: dialog.width > dialog.height ? 3 : 1

                Button {
                    objectName: "deleteSelectedButton"
                    Layout.fillWidth: true
                    text: qsTr("Delete selected") + GlobalSettings.emptyString
                    enabled: dialog.anyChecked
                    onClicked: {
                        GlobalMapHandler.deleteSelectedIcons()
                        dialog.countChecked()
                    }
                }
                Button {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    text: qsTr("Cancel") + GlobalSettings.emptyString
                    onClicked: dialog.reject()
                }
                Button {
                    objectName: "importButton"
                    Layout.fillWidth: true
                    text: qsTr("Import new icons") + GlobalSettings.emptyString
                    onClicked: GlobalMapHandler.importNewIcons()
                }
            }
        }
    }
}
