// Walks every QML file of the interface, as the program ships it, for the
// items that show texts: a Text or Label shows its text as plain text unless
// the text is the program's own (string literals, qsTr() texts, glyphs), no
// control whose label reads markup (check boxes, delegates, menu entries,
// buttons) is given the data of a model, and every list box whose entries
// come from a data model is a PlainComboBox. Names, descriptions and
// messages come from files and servers: read as markup, an <img> in one of
// them would make the window fetch any address.

#include "CheckedCalls.h"
#include "QmlSourceWalk.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using QmlSourceWalk::Element;
using QmlSourceWalk::stringLiterals;

/// Whether @p expression is made only of the program's own texts: string literals, qsTr() texts and glyphs.
bool isOwnText(const QString &expression)
{
    static const QRegularExpression translated(QString::fromLatin1("\\bqsTr\\(\\s*S\\s*\\)"));
    static const QRegularExpression glyphs(QString::fromLatin1("\\bGlyphs\\.\\w+"));
    static const QRegularExpression rest(QString::fromLatin1("[S+()\\s]"));
    QString text = expression;
    text.replace(stringLiterals(), QStringLiteral("S"));
    text.replace(translated, QStringLiteral("S"));
    text.replace(QLatin1String("GlobalSettings.emptyString"), QLatin1String("S"));
    text.replace(glyphs, QStringLiteral("S"));
    return text.remove(rest).isEmpty();
}

/// Whether @p expression hands data of a model (its roles, modelData, a section) to a label, outside qsTr().
bool carriesModelData(const QString &expression)
{
    static const QRegularExpression translated(QString::fromLatin1("\\bqsTr\\([^()]*\\)"));
    static const QRegularExpression modelData(QString::fromLatin1("\\bmodel\\.|\\bmodelData\\b|\\bsection\\b"));
    QString text = expression;
    return modelData.match(text.remove(translated)).hasMatch();
}

/// The texts of the program's own menu: keys of its entries, turned into qsTr() texts.
bool isOwnMenuEntry(const Element &element)
{
    return element.type == QLatin1String("MenuItem")
        && element.bindings.value(QStringLiteral("text")) == QLatin1String("page.entryText(modelData)");
}

/**
 * Whether @p element is a list box that reads its entries as markup (a
 * ComboBox, whose entries are labels) while they come from a data model:
 * records shown by their `textRole`, rows drawn by a delegate of its own, or
 * a model that is none of its own arrays (a list model of the program).
 */
bool isMarkupBoxOfData(const Element &element)
{
    // The plain list box itself is a ComboBox whose delegate shows plain text.
    if (element.type != QLatin1String("ComboBox") || element.file.endsWith(QLatin1String("/PlainComboBox.qml")))
        return false;
    if (element.bindings.contains(QStringLiteral("textRole")) || element.bindings.contains(QStringLiteral("delegate")))
        return true;
    static const QRegularExpression name(QString::fromLatin1("^[A-Za-z_]\\w*$"));
    const QString model = element.bindings.value(QStringLiteral("model")).trimmed();
    return name.match(model).hasMatch() && !element.bindings.contains(model);
}

/// The list boxes of the QML document @p source that isMarkupBoxOfData(), as "LINE (TYPE)".
QStringList markupBoxesOfData(const QString &source)
{
    QStringList found;
    for (const Element &element : QmlSourceWalk::elementsOf(QStringLiteral("x.qml"), source)) {
        if (isMarkupBoxOfData(element))
            found.append(QStringLiteral("%1 (%2)").arg(element.line).arg(element.type));
    }
    return found;
}

} // namespace

class TestQmlPlainText : public QObject
{
    Q_OBJECT

    QList<Element> m_elements;

private Q_SLOTS:
    void initTestCase()
    {
        CHECKED(m_elements = QmlSourceWalk::interfaceElementsOnce());
    }

    void theWalkSeesTheTexts()
    {
        // The walk reads what it should: the labels, the result rows of the search page, the rules' cases.
        int texts = 0;
        for (const Element &element : qAsConst(m_elements))
            texts += element.type == QLatin1String("Text") || element.type == QLatin1String("Label");
        QVERIFY2(texts > 100, qPrintable(QString::number(texts)));
        bool searchRow = false;
        for (const Element &element : qAsConst(m_elements)) {
            if (element.file.endsWith(QLatin1String("SearchPage.qml"))
                && element.bindings.value(QStringLiteral("text")) == QLatin1String("model.name"))
                searchRow = element.bindings.value(QStringLiteral("textFormat")) == QLatin1String("Text.PlainText");
        }
        QVERIFY(searchRow);
        QVERIFY(isOwnText(QString::fromLatin1("qsTr(\"Results\") + GlobalSettings.emptyString")));
        QVERIFY(isOwnText(QString::fromLatin1("\"<a href=\\\"x\\\">\" + qsTr(\"Link\") + \"</a>\"")));
        QVERIFY(!isOwnText(QStringLiteral("model.name")));
        QVERIFY(!isOwnText(QString::fromLatin1("qsTr(\"%1\").arg(model.name)")));
        QVERIFY(carriesModelData(QStringLiteral("row.text + modelData")));
        QVERIFY(!carriesModelData(QStringLiteral("qsTr(modelData.text) + GlobalSettings.emptyString")));
    }

    void textsFromOutsideArePlain()
    {
        QStringList markup;
        for (const Element &element : qAsConst(m_elements)) {
            if (element.type != QLatin1String("Text") && element.type != QLatin1String("Label"))
                continue;
            const QString format = element.bindings.value(QStringLiteral("textFormat"));
            const bool own = element.bindings.contains(QStringLiteral("text"))
                && isOwnText(element.bindings.value(QStringLiteral("text")));
            // Markup is for the program's own texts only; everything else declares plain text.
            if (format.isEmpty() ? !own : format != QLatin1String("Text.PlainText") && !own)
                markup.append(element.where() + QStringLiteral(": ") + element.bindings.value(QStringLiteral("text")));
        }
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join(QLatin1Char('\n'))));
    }

    void controlsGetNoModelData()
    {
        static const QStringList controls{
            QStringLiteral("CheckBox"),      QStringLiteral("RadioButton"),    QStringLiteral("Switch"),
            QStringLiteral("ItemDelegate"),  QStringLiteral("CheckDelegate"),  QStringLiteral("RadioDelegate"),
            QStringLiteral("SwitchDelegate"), QStringLiteral("SwipeDelegate"), QStringLiteral("MenuItem"),
            QStringLiteral("Button"),        QStringLiteral("ToolButton"),     QStringLiteral("RoundButton"),
            QStringLiteral("TabButton"),     QStringLiteral("DelayButton"),    QStringLiteral("ToolTip")};
        QStringList markup;
        for (const Element &element : qAsConst(m_elements)) {
            // A control with a plain label of its own shows its text through it.
            if (!controls.contains(element.type) || element.bindings.contains(QStringLiteral("contentItem"))
                || isOwnMenuEntry(element))
                continue;
            const QString text = element.bindings.value(QStringLiteral("text"));
            if (carriesModelData(text))
                markup.append(element.where() + QStringLiteral(": ") + text);
        }
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join(QLatin1Char('\n'))));
    }

    void listBoxesOfDataAreFound_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        const auto in = [](const QString &body) { return QStringLiteral("Item {\n%1\n}\n").arg(body); };
        QTest::newRow("records by their role")
            << in(QStringLiteral("ComboBox {\nmodel: gpsTracks\ntextRole: \"name\"\n}"))
            << QStringList{QStringLiteral("2 (ComboBox)")};
        QTest::newRow("an array of records, on one line")
            << in(QStringLiteral("ComboBox { model: sources.map(function (s) { return {title: s} }); textRole: \"title\" }"))
            << QStringList{QStringLiteral("2 (ComboBox)")};
        QTest::newRow("rows of its own")
            << in(QStringLiteral("ComboBox {\nmodel: providers\ndelegate: ItemDelegate {\ntext: model.name\n}\n}"))
            << QStringList{QStringLiteral("2 (ComboBox)")};
        QTest::newRow("a list model") << in(QStringLiteral("ComboBox {\nmodel: mapsList\n}"))
                                      << QStringList{QStringLiteral("2 (ComboBox)")};
        QTest::newRow("the program's own texts")
            << in(QStringLiteral("ComboBox {\nmodel: [qsTr(\"Metric\"), qsTr(\"Imperial\")]\n}\n"
                                 "ComboBox {\nmodel: GlobalMapHandler.getSupportedMapTypes(true)\n}"))
            << QStringList();
        QTest::newRow("numbers of its own")
            << in(QStringLiteral("ComboBox {\nreadonly property var sizes: [256, 512]\nmodel: sizes\n}"))
            << QStringList();
        QTest::newRow("plain")
            << in(QStringLiteral("PlainComboBox {\nmodel: gpsTracks\ntextRole: \"name\"\n}\n"
                                 "CategoryBox {\ncategories: waypointCategoryModel\n}"))
            << QStringList();
    }

    void listBoxesOfDataAreFound()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(markupBoxesOfData(source), found);
    }

    void listBoxesOfDataArePlain()
    {
        QStringList markup;
        int boxes = 0;
        for (const Element &element : qAsConst(m_elements)) {
            boxes += element.type.endsWith(QLatin1String("ComboBox"));
            if (isMarkupBoxOfData(element))
                markup.append(element.where() + QStringLiteral(": ")
                              + element.bindings.value(QStringLiteral("model")));
        }
        // The walk sees the interface's list boxes, plain ones and others.
        QVERIFY2(boxes > 15, qPrintable(QString::number(boxes)));
        QVERIFY2(markup.isEmpty(), qPrintable(QStringLiteral("list boxes of data that read markup:\n")
                                              + markup.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlPlainText)
#include "tst_qmlplaintext.moc"
