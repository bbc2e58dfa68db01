// Walks every QML file of the interface, as the program ships it, for the
// items that show texts: a Text or Label shows its text as plain text unless
// the text is the program's own (string literals, qsTr() texts, glyphs), and
// no control whose label reads markup (check boxes, delegates, menu entries,
// buttons) is given the data of a model. Names, descriptions and messages
// come from files and servers: read as markup, an <img> in one of them would
// make the window fetch any address.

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

} // namespace

class TestQmlPlainText : public QObject
{
    Q_OBJECT

    QList<Element> m_elements;

private Q_SLOTS:
    void initTestCase()
    {
        int files = 0;
        m_elements = QmlSourceWalk::interfaceElements(&files);
        QVERIFY2(files > 50, "the interface's QML files are found");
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
};

QTEST_GUILESS_MAIN(TestQmlPlainText)
#include "tst_qmlplaintext.moc"
