import QtQuick 2.12
import QtQuick.Controls 2.12
import "components"

// The options of the MapQuest routing: the user's API key.
ProviderOptions {
    id: options
    objectName: "mapQuestOptions"

    store: DatabaseManager.addRoutingProviderParameters
    apply: function () {
        provider.apiKey = apiKeyField.text
    }

    Label { text: qsTr("API Key") + ":" + GlobalSettings.emptyString }
    TextField {
        id: apiKeyField
        objectName: "apiKeyField"
        width: parent.width
        text: options.provider ? options.provider.apiKey : ""
        // A key is a secret: shown only while it is being edited.
        echoMode: TextInput.PasswordEchoOnEdit
        selectByMouse: true
    }
    WebLink {
        width: parent.width
        page: "mapquest-developer-page"
        text: qsTr("An API key can be generated here.") + GlobalSettings.emptyString
    }
}
