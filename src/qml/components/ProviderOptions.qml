import QtQuick 2.12
import QtQuick.Controls 2.12

// The frame of a provider's options page, shown in its manager page's
// content: the fields, then "Cancel" and "Save". Saving runs apply(), which
// writes the fields into the provider, then has the database store the
// provider's options with `store`; either button goes back to the list.
SettingsView {
    id: options

    property var provider: null
    // The main map, for options pages that act on its view; may be null.
    property var mapItem: null
    default property alias fields: fieldColumn.data
    // Writes the fields into the provider.
    property var apply: function () {}
    // Stores the provider's options: a DatabaseManager function taking the provider.
    property var store: null

    function back() {
        StackView.view.pop(StackView.Immediate)
    }

    function save() {
        apply()
        if (!store(provider)) {
            GlobalMapHandler.showMessagebox(qsTr("The options could not be stored.") + GlobalSettings.emptyString,
                                            GlobalLanguageHandler.errorTitle)
            return
        }
        back()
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
