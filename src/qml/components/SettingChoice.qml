import QtQuick 2.12
import QtQuick.Controls 2.12

// A list box of the program's own texts bound to one whole-number setting,
// named by `setting`: the entry in row i stands for the value `values[i]`,
// or for i itself when no values are given; a stored value without an entry
// shows the first one. The texts follow the interface language, and a new
// model sets a list box back to its first entry: the current entry is bound
// to the model as well, so that it comes back with the new texts.
ComboBox {
    id: box

    property string setting
    property var values: null

    function rowOf(value) {
        var row = values ? values.indexOf(value) : value
        return row >= 0 && row < count ? row : 0
    }

    width: parent ? parent.width : implicitWidth
    currentIndex: model && model.length > 0 ? rowOf(GlobalSettings[setting]) : -1
    onActivated: GlobalSettings[setting] = values ? values[index] : index
}
