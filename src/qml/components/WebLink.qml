import QtQuick 2.12

// A link to a service's web page (a name of GlobalMapHandler.servicePageUrl),
// opened in the browser.
Text {
    id: link
    textFormat: Text.PlainText

    property string page

    color: GlobalAppStyle.styleColor
    font.underline: true
    wrapMode: Text.Wrap

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: GlobalMapHandler.openUrlExternal(GlobalMapHandler.servicePageUrl(link.page))
    }
}
