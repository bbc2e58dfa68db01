import QtQuick 2.12
import QtQuick.Controls 2.12

// The frame of a provider's options page, shown in its manager page's
// content: the fields, then "Cancel" and "Save". Saving runs apply(), which
// writes the fields into the provider, and has the database store the
// provider's options (GlobalMapHandler.storeOptions). Cancel, and Save once
// the database took them, go back to the list; when it refuses, the provider
// keeps its former options and the page stays with what was typed. The
// pages fill their fields from the provider once, with load().
SettingsView {
    id: options

    property var provider: null
    // The main map, for options pages that act on its view; may be null.
    property var mapItem: null
    default property alias fields: fieldColumn.data
    // Writes the fields into the provider.
    property var apply: function () {}
    // Fills the fields from the provider.
    property var load: function () {}

    function back() {
        StackView.view.pop(StackView.Immediate)
    }

    function save() {
        if (GlobalMapHandler.storeOptions(provider, apply))
            back()
    }

    Component.onCompleted: {
        if (provider)
            load()
    }

    Column {
        id: fieldColumn
        width: parent.width
        spacing: 8
    }
    Row {
        spacing: 10
        Button {
            objectName: "optionsCancelButton"
            text: qsTr("Cancel") + GlobalSettings.emptyString
            onClicked: options.back()
        }
        Button {
            objectName: "optionsSaveButton"
            text: qsTr("Save") + GlobalSettings.emptyString
            onClicked: options.save()
        }
    }
}
