import QtQuick 2.12
import QtQuick.Controls 2.12
import "components"

// The options of the Nominatim search: the user agent its searches send.
ProviderOptions {
    id: options
    objectName: "nominatimOptions"

    load: function () {
        userAgentField.text = provider.userAgent
    }
    apply: function () {
        provider.userAgent = userAgentField.text
    }

    Label { text: qsTr("User agent") + GlobalSettings.emptyString }
    TextField {
        id: userAgentField
        objectName: "userAgentField"
        width: parent.width
        selectByMouse: true
    }
}
