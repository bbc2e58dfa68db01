// Walks every QML file of the interface, as the program ships it, for the
// questions whose answer acts: each goes through the window's ask(), whose
// answer acts from the window's own message dialog on what the question
// named when it was asked. A handler object or a function made where the
// question was asked lives in that place's context: a row of a list, which
// the list destroys when files handed over push it out of view, or a page
// that closes. The answer left to it then does nothing, or fails on a name
// its context no longer knows.

#include "CheckedCalls.h"
#include "QmlSourceWalk.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

using QmlSourceWalk::Element;

const QString dialogFile = QStringLiteral("/components/MessageDialog.qml");

/// The functions that take a question for ask(): the window's own, a manager page's deletion, the map's signal.
const QStringList askingCalls{QStringLiteral("ask"), QStringLiteral("confirmDeletion"),
                              QStringLiteral("messageRequested")};

/// One call's arguments: as written, and with the contents of their string literals blanked.
struct Arguments
{
    QString text;
    QString code;
};

/// The arguments of every call of @p function in @p expression.
QList<Arguments> callArguments(const QString &expression, const QString &function)
{
    // Blanked in place: a bracket or a name in a text does not count, and every offset holds.
    const QString code = QmlSourceWalk::blankedStrings(expression);
    const QRegularExpression call(QStringLiteral("(?<![\\w\"])%1\\s*\\(").arg(function));
    QList<Arguments> arguments;
    auto calls = call.globalMatch(code);
    while (calls.hasNext()) {
        const QRegularExpressionMatch match = calls.next();
        int depth = 1;
        int end = match.capturedEnd();
        for (; end < code.size() && depth > 0; ++end) {
            const QChar c = code.at(end);
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
                --depth;
        }
        const int length = end - 1 - match.capturedEnd();
        arguments << Arguments{expression.mid(match.capturedEnd(), length), code.mid(match.capturedEnd(), length)};
    }
    return arguments;
}

/// How many arguments the argument text @p arguments holds: its commas outside brackets, plus one.
int argumentCount(const QString &arguments)
{
    if (arguments.trimmed().isEmpty())
        return 0;
    int depth = 0;
    int count = 1;
    for (const QChar c : arguments) {
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0)
            ++count;
    }
    return count;
}

/// The value given to @p key in the question object @p question, empty when it has none.
QString valueOf(const QString &question, const QString &key)
{
    const QRegularExpression entry(QStringLiteral("(?:\"%1\"|\\b%1)\\s*:\\s*([^,}]*)").arg(key));
    const QRegularExpressionMatch match = entry.match(question);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

/**
 * What is wrong in @p binding of @p element, whose file declares the ids
 * @p ids: a handler object's function, a handler handed to showMessage(), a
 * question that carries a function, acts on an object of the file's own
 * (an id, gone with its row or page), or names an item without its list
 * and its name.
 */
QStringList problemsIn(const Element &element, const QString &binding, const QString &expression,
                       const QSet<QString> &ids)
{
    if (element.file.endsWith(dialogFile))
        return {};
    const QString where = QStringLiteral("%1, %2: ").arg(element.where(), binding);
    QStringList problems;
    static const QRegularExpression handler(QStringLiteral("\\bacceptedHandlerFnc\\b"));
    if (binding.contains(handler) || expression.contains(handler))
        problems << where + QStringLiteral("a handler of its own");
    for (const Arguments &arguments : callArguments(expression, QStringLiteral("showMessage"))) {
        if (argumentCount(arguments.code) > 4)
            problems << where + QStringLiteral("a handler handed to showMessage()");
    }
    static const QRegularExpression function(QStringLiteral("=>|\\bfunction\\b"));
    static const QRegularExpression firstName(QStringLiteral("^\\(*\\s*(\\w+)"));
    for (const QString &call : askingCalls) {
        for (const Arguments &arguments : callArguments(expression, call)) {
            const QString &question = arguments.text;
            if (arguments.code.contains(function))
                problems << where + QStringLiteral("a question carrying a function");
            const QString target = valueOf(question, QStringLiteral("target"));
            for (const QString &part : target.split(QRegularExpression(QStringLiteral("[?:]")))) {
                const QString name = firstName.match(part.trimmed()).captured(1);
                if (ids.contains(name))
                    problems << where + QStringLiteral("a question acting on %1, an object of its file").arg(name);
            }
            if (!valueOf(question, QStringLiteral("item")).isEmpty()
                && (valueOf(question, QStringLiteral("list")).isEmpty()
                    || valueOf(question, QStringLiteral("name")).isEmpty()))
                problems << where + QStringLiteral("a question naming an item without its list and name");
        }
    }
    return problems;
}

/// The ids declared in each file of @p elements.
QHash<QString, QSet<QString>> idsByFile(const QList<Element> &elements)
{
    QHash<QString, QSet<QString>> ids;
    for (const Element &element : elements) {
        const QString id = element.bindings.value(QStringLiteral("id"));
        if (!id.isEmpty())
            ids[element.file].insert(id);
    }
    return ids;
}

} // namespace

class TestQmlQuestions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckSeesEveryWayAnAnswerCouldBeLost_data()
    {
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("problems");
        QTest::newRow("a handler object's function") << "function acceptedHandlerFnc" << "() { remove() }" << 1;
        QTest::newRow("a handler made on the spot")
            << "onTriggered" << "mainWindow.showMessage(t, q, y, n, {\"acceptedHandlerFnc\": remove})" << 2;
        QTest::newRow("a handler by its id") << "onTriggered" << "mainWindow.showMessage(t, q, y, n, deleteHandler)"
                                             << 1;
        QTest::newRow("a message") << "onTriggered" << "mainWindow.showMessage(t, f(a, b), y, n)" << 0;
        QTest::newRow("an arrow function")
            << "onTriggered" << "page.confirmDeletion({\"title\": t, \"target\": () => GlobalMapHandler.deleteMap(m)})"
            << 1;
        QTest::newRow("a function") << "onClicked"
                                    << "mainWindow.ask({title: t, target: GlobalMapHandler, method: function () {}})"
                                    << 1;
        QTest::newRow("an object of the file") << "onTriggered"
                                               << "page.confirmDeletion({\"target\": row.helper, \"method\": \"go\"})"
                                               << 1;
        QTest::newRow("an object of the file, chosen")
            << "onTriggered" << "mapRoot.messageRequested({\"target\": website ? row : null, \"method\": \"go\"})" << 1;
        QTest::newRow("an item without its list")
            << "onTriggered"
            << "page.confirmDeletion({\"item\": row.map, \"name\": n, \"target\": GlobalMapHandler, \"method\": \"d\"})"
            << 1;
        QTest::newRow("a question as asked")
            << "onTriggered"
            << "page.confirmDeletion({\"title\": qsTr(\"Delete \\\"%1\\\" => now\").arg(n), \"item\": row.map, "
               "\"list\": mapsList, \"name\": model.name, \"target\": GlobalMapHandler, \"method\": \"deleteMap\"})"
            << 0;
    }

    void theCheckSeesEveryWayAnAnswerCouldBeLost()
    {
        QFETCH(QString, binding);
        QFETCH(QString, expression);
        QFETCH(int, problems);
        const Element row{QStringLiteral("MenuItem"), QStringLiteral(":/qml/pages/SomePage.qml"), 1, {}, {}};
        const QSet<QString> ids{QStringLiteral("row"), QStringLiteral("page"), QStringLiteral("deleteHandler")};
        const QStringList found = problemsIn(row, binding, expression, ids);
        QVERIFY2(found.size() == problems, qPrintable(found.join(QLatin1Char('\n'))));
        // The dialog itself makes the handler of each question it asks.
        const Element dialog{QStringLiteral("ModalFrame"), QStringLiteral(":/qml/components/MessageDialog.qml"), 1, {},
                             {}};
        QCOMPARE(problemsIn(dialog, binding, expression, ids).size(), 0);
    }

    void everyQuestionActsFromTheWindowsDialog()
    {
        CHECKED_INIT(const QList<Element> &elements, QmlSourceWalk::interfaceElementsOnce());
        const QHash<QString, QSet<QString>> ids = idsByFile(elements);
        QStringList problems;
        int questions = 0;
        for (const Element &element : elements) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
                problems << problemsIn(element, binding.key(), binding.value(), ids.value(element.file));
                for (const QString &call : askingCalls)
                    questions += callArguments(binding.value(), call).size();
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The walk finds the questions where they are asked: the deletions of
        // rows of the tracks, maps, styles, overlays and categories among them.
        QVERIFY2(questions >= 9, qPrintable(QString::number(questions)));
    }
};

QTEST_GUILESS_MAIN(TestQmlQuestions)
#include "tst_qmlquestions.moc"
