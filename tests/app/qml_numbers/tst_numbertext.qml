import QtQuick 2.12
import QtTest 1.12
import "qrc:/qml/components/NumberText.js" as NumberText

// The one reading and writing of typed numbers, in English and German notation.
Item {
    id: root
    width: 400
    height: 200

    readonly property var english: Qt.locale("en_US")
    readonly property var german: Qt.locale("de_DE")

    Loader {
        id: loader
        width: 300
    }

    TestCase {
        name: "NumberText"
        when: windowShown

        function test_parse_data() {
            return [
                {tag: "whole", text: "25", decimals: 0, en: 25, de: 25},
                {tag: "decimal", text: "2.5", decimals: 1, en: 2.5, de: NaN},
                {tag: "German decimal", text: "2,5", decimals: 1, en: NaN, de: 2.5},
                {tag: "a fraction in a whole field", text: "2,5", decimals: 0, en: NaN, de: NaN},
                {tag: "more decimals than the field", text: "2.35", decimals: 1, en: NaN, de: NaN},
                {tag: "negative", text: "-12.25", decimals: 2, en: -12.25, de: NaN},
                {tag: "spaces around", text: " 7 ", decimals: 0, en: 7, de: 7},
                {tag: "no leading digit", text: ",5", decimals: 1, en: NaN, de: 0.5},
                {tag: "separator alone", text: ".", decimals: 1, en: NaN, de: NaN},
                {tag: "separator last", text: "2,", decimals: 1, en: NaN, de: NaN},
                {tag: "English thousands", text: "1,500", decimals: 0, en: NaN, de: NaN},
                {tag: "German thousands", text: "1.500", decimals: 3, en: 1.5, de: NaN},
                {tag: "empty", text: "", decimals: 2, en: NaN, de: NaN},
                {tag: "minus alone", text: "-", decimals: 2, en: NaN, de: NaN},
                {tag: "letters", text: "abc", decimals: 2, en: NaN, de: NaN},
                {tag: "hexadecimal", text: "0x1F", decimals: 2, en: NaN, de: NaN},
                {tag: "exponent", text: "1e1", decimals: 2, en: NaN, de: NaN},
                {tag: "plus", text: "+3", decimals: 0, en: NaN, de: NaN},
                {tag: "trailing letters", text: "9.95abc", decimals: 2, en: NaN, de: NaN},
                {tag: "nine decimals", text: "50.123456789", decimals: 9, en: 50.123456789, de: NaN}
            ]
        }

        function test_parse(data) {
            var en = NumberText.parse(data.text, english, data.decimals)
            var de = NumberText.parse(data.text, german, data.decimals)
            verify(isNaN(data.en) ? isNaN(en) : en === data.en, "English: " + en)
            verify(isNaN(data.de) ? isNaN(de) : de === data.de, "German: " + de)
        }

        function test_format_data() {
            return [
                {tag: "whole", value: 1500, min: 0, max: 0, en: "1500", de: "1500"},
                {tag: "fixed decimals", value: 1, min: 2, max: 2, en: "1.00", de: "1,00"},
                {tag: "as precise as it is", value: 2.5, min: 0, max: 3, en: "2.5", de: "2,5"},
                {tag: "rounded to the most", value: 8.202099737532808, min: 0, max: 3, en: "8.202", de: "8,202"},
                {tag: "nine decimals", value: 47.123456789, min: 0, max: 9, en: "47.123456789", de: "47,123456789"},
                {tag: "negative", value: -0.25, min: 0, max: 2, en: "-0.25", de: "-0,25"},
                {tag: "rounded to zero", value: -0.0001, min: 0, max: 2, en: "0", de: "0"},
                {tag: "no number", value: NaN, min: 0, max: 2, en: "", de: ""}
            ]
        }

        function test_format(data) {
            compare(NumberText.format(data.value, english, data.min, data.max), data.en)
            compare(NumberText.format(data.value, german, data.min, data.max), data.de)
            // What is shown reads back.
            if (!isNaN(data.value) && data.value === Number(data.value.toFixed(data.max)))
                compare(NumberText.parse(NumberText.format(data.value, german, data.min, data.max), german, data.max),
                        data.value)
        }

        function test_fieldKeepsAnUntouchedValueExactly() {
            GlobalSettings.selectLanguage("de")
            loader.setSource("qrc:/qml/components/NumberField.qml", {value: 8.202099737532808, decimals: 3,
                                                                   from: -10, to: 10})
            tryCompare(loader, "status", Loader.Ready, busyMachineTimeoutMs)
            var field = loader.item
            compare(field.text, "8,202")
            compare(field.edited, false)
            compare(field.number, 8.202099737532808)
            verify(field.acceptable)
            field.text = "8,5"
            compare(field.number, 8.5)
            verify(field.acceptable)
            field.text = "8.5"
            verify(isNaN(field.number))
            verify(!field.acceptable)
            field.text = "11"
            verify(!field.acceptable)
            field.reset()
            compare(field.text, "8,202")
            GlobalSettings.selectLanguage("")
            compare(field.text, "8.202")
            loader.source = ""
        }
    }
}
