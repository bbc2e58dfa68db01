import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"

// The track or waypoint categories (categoryType 1 or 0): the list with
// each category's icon and name, and the editor of one category or of a new
// one. A category shows as saved or deleted only when the database did it:
// a refused save or deletion leaves the editor open. "Undefined" (no
// category) is renamed or re-iconed but never deleted.
Item {
    id: view
    objectName: "categoriesPage"

    property var page: null
    property int categoryType: 1
    readonly property var categories: categoryType === 1 ? trackCategoryModel : waypointCategoryModel
    // The category in the editor, null for a new one.
    property var editedCategory: null
    property bool editing: false
    property string editedIcon: ""

    function edit(category) {
        editedCategory = category
        nameField.text = category ? category.name : ""
        editedIcon = category ? category.defaultIcon : ""
        editing = true
    }

    function save() {
        if (GlobalMapHandler.saveGenericDBCategory(nameField.text.trim(), editedIcon, categoryType,
                                                   editedCategory))
            editing = false
    }

    // A category without an icon (track categories' "Undefined") shows a stand-in.
    function iconSource(icon) {
        return GlobalSettings.convertIconPathToFullPath(icon !== "" ? icon : "qrc:/caticons/undefined.png")
    }

    // A deleted category's editor closes once its row has gone.
    Connections {
        target: view.categories
        function onCountChanged() {
            if (view.editing && view.editedCategory !== null && !view.categories.contains(view.editedCategory))
                view.editing = false
        }
    }

    ListView {
        id: list
        objectName: "categoryList"
        visible: !view.editing
        anchors.top: parent.top
        anchors.bottom: newButton.top
        anchors.bottomMargin: 5
        width: parent.width
        clip: true
        model: view.categories
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            objectName: "categoryRow"
            width: list.width
            height: 56
            color: index % 2 ? GlobalAppStyle.flatFrameColor : GlobalAppStyle.backgroundColor

            Image {
                id: icon
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: view.iconSource(model.defaultIcon)
            }
            Text {
                objectName: "categoryName"
                textFormat: Text.PlainText
                anchors.left: icon.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: model.name
                font.pixelSize: 16
                elide: Text.ElideRight
                color: GlobalAppStyle.textColor
            }
            MouseArea {
                anchors.fill: parent
                onClicked: view.edit(model.qtObject)
            }
        }
    }

    Button {
        id: newButton
        objectName: "newCategoryButton"
        visible: !view.editing
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 5
        text: qsTr("New category") + GlobalSettings.emptyString
        onClicked: view.edit(null)
    }

    SettingsView {
        objectName: "categoryEditor"
        anchors.fill: parent
        visible: view.editing

        Label { text: qsTr("Name") + GlobalSettings.emptyString }
        TextField {
            id: nameField
            objectName: "categoryNameField"
            width: parent.width
        }
        Label { text: qsTr("Icon") + GlobalSettings.emptyString }
        Row {
            spacing: 10
            Image {
                width: 40
                height: 40
                fillMode: Image.PreserveAspectFit
                source: view.iconSource(view.editedIcon)
            }
            Button {
                objectName: "chooseIconButton"
                text: qsTr("Choose icon") + GlobalSettings.emptyString
                onClicked: iconPicker.active = true
            }
        }
        Row {
            spacing: 10
            Button {
                text: qsTr("Cancel") + GlobalSettings.emptyString
                onClicked: view.editing = false
            }
            Button {
                objectName: "deleteCategoryButton"
                visible: view.editedCategory !== null && view.editedCategory.dbRowId >= 0
                text: qsTr("Delete") + GlobalSettings.emptyString
                onClicked: view.page.confirmDeletion({
                    "title": qsTr("Delete category") + GlobalSettings.emptyString,
                    "text": qsTr("Delete the category \"%1\"? Its tracks and waypoints keep it as \"Undefined\".")
                            .arg(view.editedCategory.name) + GlobalSettings.emptyString,
                    "item": view.editedCategory, "list": view.categories, "name": view.editedCategory.name,
                    "target": GlobalMapHandler, "method": "deleteGenericDBCategory"
                })
            }
            Button {
                objectName: "saveCategoryButton"
                text: qsTr("Save") + GlobalSettings.emptyString
                enabled: nameField.text.trim() !== ""
                onClicked: view.save()
            }
        }
    }

    Loader {
        id: iconPicker
        anchors.fill: parent
        active: false
        sourceComponent: IconPickerDialog {
            onAccepted: {
                view.editedIcon = selectedImageSource
                iconPicker.active = false
            }
            onRejected: iconPicker.active = false
        }
    }
}
