// Walks every QML file of the interface, as the program ships it, for the
// places where a user types a number: each goes through the shared number
// components (NumberSpinBox, NumberField), which read and write numbers in
// the interface language's notation with one rule. A page that reads a
// typed text as a number itself (Number(), parseFloat(), parseInt(),
// Number.fromLocaleString() of a text), that checks one with a validator of
// its own, or that uses a plain SpinBox reads "2,5" as 25, "0x1F" as 31 or
// an empty text as NaN in one language or the other. Typed dates likewise
// go through the one date field (DateField).

#include "CheckedCalls.h"
#include "QmlSourceWalk.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using QmlSourceWalk::Element;

/// The files of the shared number components, which alone hold a spin box and the field's hints.
bool isSharedNumberComponent(const Element &element)
{
    return element.file.endsWith(QLatin1String("/components/NumberSpinBox.qml"))
        || element.file.endsWith(QLatin1String("/components/NumberField.qml"));
}

/// The arguments of each call in @p expression that reads a number from a text, as they are written.
QStringList numberReadings(const QString &expression)
{
    static const QRegularExpression call(
        QString::fromLatin1("(?:\\bNumber\\s*\\.\\s*fromLocaleString|\\bNumber|\\bparseFloat|\\bparseInt)\\s*\\("));
    QStringList arguments;
    auto calls = call.globalMatch(expression);
    while (calls.hasNext()) {
        const QRegularExpressionMatch match = calls.next();
        int depth = 1;
        int end = match.capturedEnd();
        for (; end < expression.size() && depth > 0; ++end) {
            if (expression.at(end) == QLatin1Char('('))
                ++depth;
            else if (expression.at(end) == QLatin1Char(')'))
                --depth;
        }
        arguments.append(expression.mid(match.capturedEnd(), end - 1 - match.capturedEnd()));
    }
    return arguments;
}

/// Whether @p argument names a typed text: a field's text, the text of a handler, a shown text.
bool namesText(const QString &argument)
{
    static const QRegularExpression text(QString::fromLatin1("\\b(?:text|displayText|editText)\\b"));
    return text.match(QmlSourceWalk::withoutStrings(argument)).hasMatch();
}

/// The first reading of a typed date in @p expression: only the shared date field reads one.
QString dateReading(const QString &expression)
{
    static const QRegularExpression call(QString::fromLatin1(
        "\\b(?:Date\\s*\\.\\s*fromLocaleString|readDateTime|getTimeFromDateString|Date\\s*\\.\\s*parse)\\s*\\("));
    const QRegularExpressionMatch match = call.match(QmlSourceWalk::withoutStrings(expression));
    return match.hasMatch() ? match.captured(0) : QString();
}

/// Whether @p element is a text input that takes numbers: one with a validator or numeric input hints.
bool isNumberInput(const Element &element)
{
    static const QStringList inputs{QStringLiteral("TextField"), QStringLiteral("TextInput"),
                                    QStringLiteral("TextEdit"), QStringLiteral("TextArea")};
    static const QRegularExpression numericHints(
        QString::fromLatin1("Imh(?:FormattedNumbersOnly|DigitsOnly|PreferNumbers)"));
    return inputs.contains(element.type)
        && (element.bindings.contains(QStringLiteral("validator"))
            || numericHints.match(element.bindings.value(QStringLiteral("inputMethodHints"))).hasMatch());
}

} // namespace

class TestQmlTypedNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWalkSeesTheNumberFields()
    {
        // The walk reads what it should: the shared components where numbers are typed, the rules' cases.
        int shared = 0;
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            shared += element.type == QLatin1String("NumberSpinBox") || element.type == QLatin1String("NumberField")
                || element.type == QLatin1String("SettingSpinBox");
        }
        QVERIFY2(shared > 30, qPrintable(QString::number(shared)));
        QCOMPARE(numberReadings(QStringLiteral("a = Number(field.text) + parseInt(b)")),
                 (QStringList{"field.text", "b"}));
        QCOMPARE(numberReadings(QStringLiteral("Number.fromLocaleString(locale, text.trim())")),
                 QStringList{"locale, text.trim()"});
        QVERIFY(namesText(QStringLiteral("latitudeField.text.replace(\",\", \".\")")));
        QVERIFY(namesText(QStringLiteral("text")));
        QVERIFY(!namesText(QStringLiteral("model.count")));
        QVERIFY(!namesText(QStringLiteral("\"text\"")));
        QVERIFY(isNumberInput(Element{QStringLiteral("TextField"), QString(), 0,
                                      {{QStringLiteral("inputMethodHints"), QStringLiteral("Qt.ImhFormattedNumbersOnly")}},
                                      {}}));
        QVERIFY(!dateReading(QStringLiteral("Date.fromLocaleString(Qt.locale(), text, format)")).isEmpty());
        QVERIFY(!dateReading(QStringLiteral("GlobalMapHandler.getTimeFromDateString(text)")).isEmpty());
        QVERIFY(!dateReading(QStringLiteral("GlobalSettings.interfaceNotation.readDateTime(field.text)")).isEmpty());
        QVERIFY(dateReading(QStringLiteral("GlobalSettings.interfaceNotation.dateTime(time)")).isEmpty());
        QVERIFY(dateReading(QStringLiteral("qsTr(\"Date.parse(x)\")")).isEmpty());
        QVERIFY(!isNumberInput(Element{QStringLiteral("TextField"), QString(), 0,
                                       {{QStringLiteral("inputMethodHints"), QStringLiteral("Qt.ImhUrlCharactersOnly")}},
                                       {}}));
    }

    void noPageReadsATypedNumberItself()
    {
        QStringList found;
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
                for (const QString &argument : numberReadings(binding.value())) {
                    if (namesText(argument))
                        found.append(QStringLiteral("%1, %2: %3").arg(element.where(), binding.key(), argument));
                }
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void datesAreReadOnlyInTheSharedDateField()
    {
        QStringList found;
        int inTheField = 0;
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
                const QString reading = dateReading(binding.value());
                if (reading.isEmpty())
                    continue;
                if (element.file.endsWith(QLatin1String("/components/DateField.qml")))
                    ++inTheField;
                else
                    found.append(QStringLiteral("%1, %2: %3").arg(element.where(), binding.key(), reading));
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // The walk sees the field's own reading.
        QCOMPARE(inTheField, 1);
    }

    void numbersAreTypedOnlyIntoTheSharedComponents()
    {
        static const QStringList ownChecks{QStringLiteral("SpinBox"), QStringLiteral("DoubleValidator"),
                                           QStringLiteral("IntValidator")};
        QStringList found;
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            if (isSharedNumberComponent(element))
                continue;
            if (ownChecks.contains(element.type) || isNumberInput(element))
                found.append(element.where());
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlTypedNumbers)
#include "tst_qmltypednumbers.moc"
