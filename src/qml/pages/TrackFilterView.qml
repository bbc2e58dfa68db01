import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"

// The filter of the track list: by a part of the name, the category, the
// date, the distance (in the user's long distance unit) and the duration (in
// whole hours); each test counts only while its box is ticked. "Apply"
// stores the filter and hides the tracks that fail it, "Show all tracks"
// shows every track again and keeps the stored filter.
SettingsView {
    id: view
    objectName: "trackFilterView"

    property var page: null
    // The dates of the fields in the order of the user's language: Qt's
    // format letters, and the same format as the hint names it to the user.
    readonly property string dateFormat: qsTr("yyyy-MM-dd", "Qt's date format of the filter's fields")
                                         + GlobalSettings.emptyString
    // The largest distance bound, in the long distance unit: further than round the earth.
    readonly property real longestDistance: 100000
    readonly property string dateHint: qsTr("yyyy-MM-dd", "the date format as the filter's hint names it")
                                       + GlobalSettings.emptyString

    readonly property bool valid: (!dateCheck.checked || (fromDateField.acceptable && toDateField.acceptable))
                                  && (!distanceCheck.checked || (fromDistanceField.acceptable
                                                                 && toDistanceField.acceptable))
                                  && (!durationCheck.checked || (fromDurationBox.acceptable
                                                                 && toDurationBox.acceptable))

    CheckBox {
        id: nameCheck
        objectName: "filterNameCheck"
        text: qsTr("Name contains") + GlobalSettings.emptyString
        checked: GlobalSettings.trackFilterNameChecked
    }
    TextField {
        id: nameField
        objectName: "filterNameField"
        width: parent.width
        enabled: nameCheck.checked
        text: GlobalSettings.trackFilterName
    }

    CheckBox {
        id: categoryCheck
        objectName: "filterCategoryCheck"
        text: qsTr("Category") + GlobalSettings.emptyString
        checked: GlobalSettings.trackFilterCategoryIdChecked
    }
    CategoryBox {
        id: categoryBox
        objectName: "filterCategoryBox"
        width: parent.width
        enabled: categoryCheck.checked
        categories: trackCategoryModel
        categoryId: GlobalSettings.trackFilterCategoryId
    }

    CheckBox {
        id: dateCheck
        objectName: "filterDateCheck"
        text: qsTr("Date from and to (%1)").arg(view.dateHint) + GlobalSettings.emptyString
        checked: GlobalSettings.trackFilterDateChecked
    }
    Row {
        spacing: 10
        enabled: dateCheck.checked
        // The day typed, stored as midnight at its start.
        DateField {
            id: fromDateField
            objectName: "filterFromDateField"
            format: view.dateFormat
            value: GlobalSettings.trackFilterFromDate
            inUse: dateCheck.checked
        }
        // The day typed, stored as midnight at its start; the filter takes
        // the whole of it in.
        DateField {
            id: toDateField
            objectName: "filterToDateField"
            format: view.dateFormat
            value: GlobalSettings.trackFilterToDate
            inUse: dateCheck.checked
        }
    }

    CheckBox {
        id: distanceCheck
        objectName: "filterDistanceCheck"
        text: qsTr("Distance from and to (%1)").arg(MapUnitsHandler.getLongDistanceString())
              + GlobalSettings.emptyString
        checked: GlobalSettings.trackFilterDistanceChecked
    }
    Row {
        spacing: 10
        enabled: distanceCheck.checked
        NumberField {
            id: fromDistanceField
            objectName: "filterFromDistanceField"
            from: 0
            to: view.longestDistance
            decimals: 3
            value: GlobalSettings.trackFilterFromDistance
        }
        NumberField {
            id: toDistanceField
            objectName: "filterToDistanceField"
            from: 0
            to: view.longestDistance
            decimals: 3
            value: GlobalSettings.trackFilterToDistance
        }
    }

    CheckBox {
        id: durationCheck
        objectName: "filterDurationCheck"
        text: qsTr("Duration from and to (whole hours)") + GlobalSettings.emptyString
        checked: GlobalSettings.trackFilterDurationChecked
    }
    Row {
        spacing: 10
        enabled: durationCheck.checked
        NumberSpinBox {
            id: fromDurationBox
            objectName: "filterFromDurationBox"
            to: 100000
            value: GlobalSettings.trackFilterFromDuration
        }
        NumberSpinBox {
            id: toDurationBox
            objectName: "filterToDurationBox"
            to: 100000
            value: GlobalSettings.trackFilterToDuration
        }
    }

    Row {
        spacing: 10
        Button {
            objectName: "applyFilterButton"
            text: qsTr("Apply") + GlobalSettings.emptyString
            enabled: view.valid
            onClicked: {
                GlobalSettings.trackFilterNameChecked = nameCheck.checked
                GlobalSettings.trackFilterName = nameField.text
                GlobalSettings.trackFilterCategoryIdChecked = categoryCheck.checked
                GlobalSettings.trackFilterCategoryId = categoryBox.selectedId()
                GlobalSettings.trackFilterDateChecked = dateCheck.checked
                if (dateCheck.checked) {
                    GlobalSettings.trackFilterFromDate = fromDateField.date
                    GlobalSettings.trackFilterToDate = toDateField.date
                }
                GlobalSettings.trackFilterDistanceChecked = distanceCheck.checked
                if (distanceCheck.checked) {
                    GlobalSettings.trackFilterFromDistance = fromDistanceField.number
                    GlobalSettings.trackFilterToDistance = toDistanceField.number
                }
                GlobalSettings.trackFilterDurationChecked = durationCheck.checked
                GlobalSettings.trackFilterFromDuration = fromDurationBox.value
                GlobalSettings.trackFilterToDuration = toDurationBox.value
                gpsTracks.applyTrackFilter()
                view.page.showList()
            }
        }
        Button {
            objectName: "removeFilterButton"
            text: qsTr("Show all tracks") + GlobalSettings.emptyString
            onClicked: {
                gpsTracks.removeTrackFilter()
                view.page.showList()
            }
        }
    }
}
