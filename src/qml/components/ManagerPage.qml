import QtQuick 2.12
import QtQuick.Controls 2.12
import eu.ombrelin 1.0

// A page with its own menu: the entries of `menuModel` in a side panel with
// the current row marked, beside the content when the page is wider than
// high, otherwise behind a "Menu" button. The content is a stack whose one
// view the entries choose with showView().
PageBase {
    id: page

    property BaseMenuItemListModel menuModel: BaseMenuItemListModel {}
    readonly property bool wide: width > height
    property bool menuShown: false
    property alias menuPanel: panel
    property alias contentStack: contentStack
    // The row selected when the page opens; read once the window has handed the page its context.
    property int firstEntry: 0

    // Shows @p component (with @p properties) as the content, titled @p title:
    // a text, or a function that gives it. The title binds to the function, so
    // that a translated title follows a language switch.
    function showView(component, title, properties) {
        page.title = typeof title === "function" ? Qt.binding(title) : title
        contentStack.replace(null, component, properties || {}, StackView.Immediate)
    }

    // Asks @p question (see MessageDialog.ask()) with the answers "Delete" and "Cancel".
    function confirmDeletion(question) {
        question.acceptText = qsTr("Delete") + GlobalSettings.emptyString
        question.rejectText = qsTr("Cancel") + GlobalSettings.emptyString
        mainWindow.ask(question)
    }

    // Selects the entry in @p row and triggers it, as a click would.
    function selectEntry(row) {
        var entry = menuModel.get(row)
        if (!entry)
            return
        panel.currentIndex = row
        entry.setTriggerMenu(row)
    }

    function handleBackKey() {
        if (!wide && menuShown) {
            menuShown = false
            return true
        }
        return false
    }

    toolbarItems: Button {
        objectName: "pageMenuButton"
        visible: !page.wide
        text: qsTr("Menu") + GlobalSettings.emptyString
        onClicked: page.menuShown = !page.menuShown
    }

    StackView {
        id: contentStack
        anchors.fill: parent
        anchors.leftMargin: page.wide ? panel.width : 0
    }

    // Closes the panel when the content is clicked while it covers it.
    MouseArea {
        anchors.fill: parent
        visible: !page.wide && page.menuShown
        onClicked: page.menuShown = false
    }

    MainMenuItem {
        id: panel
        objectName: "managerMenu"
        height: parent.height
        width: page.wide ? Math.min(300, page.width * 0.35) : Math.min(300, page.width * 0.8)
        visible: page.wide || page.menuShown
        model: page.menuModel
        listViewItemsSelectable: true
        closeMenuOnSelect: !page.wide
        onCloseRequested: page.menuShown = false
    }

    Component.onCompleted: Qt.callLater(function () { page.selectEntry(page.firstEntry) })
}
