// Walks every QML file of the interface, as the program ships it, for the
// numbers and dates it shows: each goes through the interface language's
// notation (GlobalSettings.interfaceNotation), so that "2,50 km" stands among
// German texts. A page that writes a number or a date itself (toFixed(),
// toLocaleString(), Qt.formatDate(), the system locale's date of the map
// handler) shows it in a notation of its own. Fields that a user types into
// write their text themselves: the field reads it back in the same notation.

#include "QmlSourceWalk.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using QmlSourceWalk::Element;

/// The ways of writing a number or a date that bypass the interface notation.
const QRegularExpression &ownFormatting()
{
    // The first alternative needs a dot before the name and the last one takes the name after any
    // object, so "GlobalMapHandler.getDateStringFromTime(t)" matches too. Each alternative ends in
    // an opening bracket: a name that is merely mentioned, without a call, does not count.
    static const QRegularExpression calls(QString::fromLatin1(
        "\\.(?:toFixed|toPrecision|toExponential|toLocaleString|toLocaleDateString|toLocaleTimeString)\\s*\\("
        "|\\bQt\\.format(?:Date|Time|DateTime)\\s*\\("
        "|\\b(?:getDateStringFromTime|getFilesizeStringFromBytes)\\s*\\("));
    return calls;
}

/// Elements whose text a user types: they write it in the notation they read.
bool isTypedField(const Element &element)
{
    static const QStringList types{QStringLiteral("TextField"), QStringLiteral("TextInput"),
                                   QStringLiteral("TextArea"), QStringLiteral("SpinBox"),
                                   QStringLiteral("NumberSpinBox"), QStringLiteral("NumberField"),
                                   QStringLiteral("DateField")};
    return types.contains(element.type);
}

/// Where the elements of one file write numbers or dates themselves, fields that are typed into aside.
QStringList ownFormattingIn(const QList<Element> &elements, const QStringList &sourceLines)
{
    // Matches a line that begins with an assignment to a field's text and captures the field's id.
    // The "[^=]" keeps the comparison "field.text == x" out.
    static const QRegularExpression fieldText(QString::fromLatin1("^\\s*(\\w+)\\.text\\s*=[^=]"));
    static const QRegularExpression functionName(QString::fromLatin1("^function\\s+(\\w+)$"));
    QStringList typedIds;
    // The ids are gathered before anything is judged, because a function that sets a field's text
    // may stand above that field in the file.
    for (const Element &element : elements) {
        if (isTypedField(element) && element.bindings.contains(QStringLiteral("id")))
            typedIds << element.bindings.value(QStringLiteral("id")).trimmed();
    }
    // A function that only typed fields call writes their text.
    const auto onlyTypedFieldsCall = [&elements](const QString &function) {
        const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(function));
        int calls = 0;
        for (const Element &element : elements) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
                // The function's own body is passed over, so a function that calls itself is not
                // taken for its own caller.
                if (binding.key() == QStringLiteral("function ") + function || !call.match(binding.value()).hasMatch())
                    continue;
                // One caller outside a typed field is enough: the text is then shown somewhere,
                // and the function has to use the interface notation.
                if (!isTypedField(element))
                    return false;
                ++calls;
            }
        }
        // A function without a caller in these elements is not excused, so its formatting is still
        // reported.
        return calls > 0;
    };

    QStringList found;
    for (const Element &element : elements) {
        // A typed field is skipped with all its bindings, not just its text; this covers a spin
        // box's textFromValue, for example.
        if (isTypedField(element))
            continue;
        for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
            const QRegularExpressionMatch function = functionName.match(binding.key());
            if (function.hasMatch() && onlyTypedFieldsCall(function.captured(1)))
                continue;
            auto calls = ownFormatting().globalMatch(binding.value());
            while (calls.hasNext()) {
                const QRegularExpressionMatch call = calls.next();
                // The match's offset within the binding becomes a line of the file, counted from
                // 1, hence the "line - 1" when indexing sourceLines.
                const int line = element.lineOf(binding.key(), call.capturedStart());
                // Only the line holding the call is looked at. In "latitudeField.text =
                // c.latitude.toFixed(6)" the captured id is latitudeField, and the call passes if
                // that id belongs to a typed field; a label's id does not pass.
                const QRegularExpressionMatch assigned = fieldText.match(sourceLines.value(line - 1));
                if (assigned.hasMatch() && typedIds.contains(assigned.captured(1)))
                    continue;
                // Every call gives an entry of its own, so two on one line are reported twice. The
                // last three values go into one arg() call, so that a "%1" within the quoted
                // source line is not filled in as a placeholder.
                found << QStringLiteral("%1:%2 (%3 %4): %5")
                             .arg(element.file)
                             .arg(line)
                             .arg(element.type, binding.key(), sourceLines.value(line - 1).trimmed());
            }
        }
    }
    return found;
}

QStringList ownFormattingIn(const QString &file, const QString &source)
{
    // The elements and the lines must come from the same text, or the line numbers would point to
    // the wrong source lines.
    return ownFormattingIn(QmlSourceWalk::elementsOf(file, source), source.split(QLatin1Char('\n')));
}

} // namespace

class TestQmlShownValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds a small QML source and the number of findings expected in it, so both sides
    // of the rule are pinned down: what is reported and what is let through.
    void theRuleTellsShownFromTyped_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");
        const QString text = QStringLiteral("Item {\n  Text {\n    text: %1\n  }\n}\n");
        QTest::newRow("fixed decimals") << text.arg(QStringLiteral("speed.toFixed(2) + \" km/h\"")) << 1;
        QTest::newRow("a locale's date")
            << text.arg(QStringLiteral("new Date(model.time).toLocaleDateString(Qt.locale(), Locale.ShortFormat)")) << 1;
        QTest::newRow("Qt's date format") << text.arg(QStringLiteral("Qt.formatDateTime(time, \"yyyy\")")) << 1;
        QTest::newRow("the system's date") << text.arg(QStringLiteral("GlobalMapHandler.getDateStringFromTime(t)")) << 1;
        QTest::newRow("two in one binding") << text.arg(QStringLiteral("a.toFixed(1) + \", \" + b.toFixed(1)")) << 2;
        QTest::newRow("the interface notation")
            << text.arg(QStringLiteral("GlobalSettings.interfaceNotation.number(speed, 2)")) << 0;
        // The one finding is the toFixed() inside the function. The Text that calls speed() makes
        // the function a shown one but contains no formatting itself.
        QTest::newRow("a page's function")
            << QStringLiteral("Item {\n  function speed(v) { return v.toFixed(2) }\n  Text { text: speed(3) }\n}\n") << 1;
        QTest::newRow("a typed field")
            << QStringLiteral("Item {\n  TextField { id: latitudeField; text: waypoint.latitude.toFixed(6) }\n}\n") << 0;
        QTest::newRow("a typed field's text set")
            << QStringLiteral("Item {\n  function open(c) {\n    latitudeField.text = c.latitude.toFixed(6)\n  }\n"
                              "  TextField { id: latitudeField }\n}\n")
            << 0;
        QTest::newRow("a label's text set")
            << QStringLiteral("Item {\n  function open(c) {\n    latitudeLabel.text = c.latitude.toFixed(6)\n  }\n"
                              "  Label { id: latitudeLabel }\n}\n")
            << 1;
        QTest::newRow("a function for typed fields only")
            << QStringLiteral("Item {\n  function dateText(d) { return Qt.formatDate(d, \"yyyy\") }\n"
                              "  TextField { text: dateText(from) }\n}\n")
            << 0;
        // Differs from the row above by the Label alone: its call withdraws the excuse, and the
        // function is reported once, however many callers it has.
        QTest::newRow("a function for a label too")
            << QStringLiteral("Item {\n  function dateText(d) { return Qt.formatDate(d, \"yyyy\") }\n"
                              "  TextField { text: dateText(from) }\n  Label { text: dateText(to) }\n}\n")
            << 1;
        QTest::newRow("a spin box's own text")
            << QStringLiteral("SpinBox {\n  textFromValue: function(value, locale) {\n"
                              "    return Number(value).toLocaleString(locale, 'f', 2)\n  }\n}\n")
            << 0;
    }

    void theRuleTellsShownFromTyped()
    {
        QFETCH(QString, source);
        QFETCH(int, found);
        const QStringList faults = ownFormattingIn(QStringLiteral("Page.qml"), source);
        QVERIFY2(faults.size() == found, qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void shownNumbersAndDatesTakeTheInterfaceNotation()
    {
        initOmbrelinQmlResources();
        int files = 0;
        QStringList faults;
        // The ":/" path reads the files from the program's compiled-in resources rather than from
        // the source directory.
        QDirIterator entries(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            QFile file(entries.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Each file is judged alone: field ids and callers are looked up within it. The
            // findings of all files are collected first, so one run lists them all.
            faults += ownFormattingIn(file.fileName(), QString::fromUtf8(file.readAll()));
            ++files;
        }
        // Without this check a walk that found no files would have no faults either, and the test
        // would pass without having read anything.
        QVERIFY2(files > 50, "the interface's QML files are found");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlShownValues)
#include "tst_qmlshownvalues.moc"
