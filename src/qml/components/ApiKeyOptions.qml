import QtQuick 2.12
import QtQuick.Controls 2.12

// The options page of a provider whose one option is the user's API key
// (property `apiKey`), with a link to the page where a key is generated.
ProviderOptions {
    id: options

    // The name of the service's key page (GlobalMapHandler.servicePageUrl).
    property string keyPage

    load: function () {
        apiKeyField.text = provider.apiKey
    }
    apply: function () {
        provider.apiKey = apiKeyField.text
    }

    Label { text: qsTr("API Key") + ":" + GlobalSettings.emptyString }
    TextField {
        id: apiKeyField
        objectName: "apiKeyField"
        width: parent.width
        // A key is a secret: shown only while it is being edited.
        echoMode: TextInput.PasswordEchoOnEdit
        selectByMouse: true
    }
    WebLink {
        width: parent.width
        page: options.keyPage
        text: qsTr("An API key can be generated here.") + GlobalSettings.emptyString
    }
}
