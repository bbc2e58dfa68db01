// Walks every QML file of the interface, as the program ships it, for the
// ways a message or a question reaches the screen: the window has one
// message dialog, and only its showMessage() hands it messages, which wait
// their turn there. A caller that opened the dialog itself, or a dialog of
// its own, would put its message over one still waiting for an answer, as
// the failures of several imports once replaced each other and a pending
// question.

#include "CheckedCalls.h"
#include "QmlSourceWalk.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

using QmlSourceWalk::Element;

const QString windowFile = QStringLiteral("/main.qml");
const QString dialogId = QStringLiteral("messageDialog");

/// The members of the message dialog that @p binding of the window may use: showMessage() hands it every
/// message, ask() every question of the interface, the Back key answers the one shown.
QStringList allowedUses(const QString &binding)
{
    if (binding == QLatin1String("function showMessage"))
        return {QStringLiteral("show")};
    if (binding == QLatin1String("function ask"))
        return {QStringLiteral("ask")};
    if (binding == QLatin1String("function invokableHandleBackButtonPress"))
        return {QStringLiteral("visible"), QStringLiteral("reject")};
    return {};
}

/// How @p expression uses the message dialog: the member after each mention, or "itself" for a mention
/// that hands the dialog on.
QStringList usesIn(const QString &expression)
{
    static const QRegularExpression mention(QStringLiteral("(?<!\\w)%1\\b(?:\\s*\\.\\s*(\\w+))?").arg(dialogId));
    QStringList uses;
    auto mentions = mention.globalMatch(QmlSourceWalk::withoutStrings(expression));
    while (mentions.hasNext()) {
        const QRegularExpressionMatch match = mentions.next();
        uses << (match.captured(1).isEmpty() ? QStringLiteral("itself") : match.captured(1));
    }
    return uses;
}

/// The uses in @p binding of @p element that pass by the window's showMessage().
QStringList strayUses(const Element &element, const QString &binding, const QString &expression)
{
    // The dialog's own id.
    if (binding == QLatin1String("id"))
        return {};
    const QStringList allowed = element.file.endsWith(windowFile) ? allowedUses(binding) : QStringList();
    QStringList stray;
    for (const QString &use : usesIn(expression)) {
        if (!allowed.contains(use))
            stray << QStringLiteral("%1, %2: %3.%4").arg(element.where(), binding, dialogId, use);
    }
    return stray;
}

} // namespace

class TestQmlMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckSeesEveryUseOfTheDialog_data()
    {
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("stray");
        QTest::newRow("opened by a page") << "onClicked" << "messageDialog.open(title, text)" << 1;
        QTest::newRow("shown beside the queue") << "function report" << "{ messageDialog.present(m) }" << 1;
        QTest::newRow("made visible") << "onError" << "{ messageDialog.visible = true }" << 1;
        QTest::newRow("text set") << "function say" << "{ messageDialog . text = t; messageDialog.title = x }" << 2;
        QTest::newRow("handed on") << "Component.onCompleted" << "page.dialog = messageDialog" << 1;
        QTest::newRow("the window's showMessage elsewhere") << "function showMessage" << "{ messageDialog.show(a) }"
                                                            << 1;
        QTest::newRow("reached through the window") << "onClicked" << "mainWindow.messageDialog.open()" << 1;
        QTest::newRow("another dialog") << "onClicked" << "otherMessageDialog.open()" << 0;
        QTest::newRow("a text") << "onClicked" << "console.log(\"messageDialog.open()\")" << 0;
        QTest::newRow("the window's messages") << "onClicked" << "mainWindow.showMessage(title, text)" << 0;
    }

    void theCheckSeesEveryUseOfTheDialog()
    {
        QFETCH(QString, binding);
        QFETCH(QString, expression);
        QFETCH(int, stray);
        const Element page{QStringLiteral("Item"), QStringLiteral(":/qml/pages/SomePage.qml"), 1, {}, {}};
        QCOMPARE(strayUses(page, binding, expression).size(), stray);
        // The window's own functions use the dialog as they may.
        const Element window{QStringLiteral("ApplicationWindow"), QStringLiteral(":/qml/main.qml"), 1, {}, {}};
        QCOMPARE(strayUses(window, QStringLiteral("function showMessage"), QStringLiteral("{ messageDialog.show(a) }"))
                     .size(),
                 0);
        QCOMPARE(strayUses(window, QStringLiteral("function showMessage"),
                           QStringLiteral("{ messageDialog.visible = true }"))
                     .size(),
                 1);
    }

    void theWindowHasOneMessageDialog()
    {
        QStringList dialogs;
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            if (element.type == QLatin1String("MessageDialog"))
                dialogs << element.where();
        }
        QCOMPARE(dialogs.size(), 1);
        QVERIFY2(dialogs.first().contains(windowFile), qPrintable(dialogs.first()));
    }

    void everyMessageGoesThroughTheWindowsShowMessage()
    {
        QStringList stray;
        int handedOver = 0;
        QList<Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const Element &element : qAsConst(elements)) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
                stray << strayUses(element, binding.key(), binding.value());
                if (element.file.endsWith(windowFile) && binding.key() == QLatin1String("function showMessage"))
                    handedOver += usesIn(binding.value()).count(QStringLiteral("show"));
            }
        }
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(QLatin1Char('\n'))));
        // The function is where the walk looks for it, and hands the message over.
        QCOMPARE(handedOver, 1);
    }

    void noFileOpensADialogOfQtQuickDialogs()
    {
        // Its message boxes are windows of their own, beside the window's turns.
        initOmbrelinQmlResources();
        static const QRegularExpression dialogsImport(QStringLiteral("^\\s*import\\s+QtQuick\\.Dialogs\\b"),
                                                      QRegularExpression::MultilineOption);
        QDirIterator entries(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                             QDirIterator::Subdirectories);
        QStringList importing;
        int files = 0;
        while (entries.hasNext()) {
            QFile file(entries.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            if (dialogsImport.match(QString::fromUtf8(file.readAll())).hasMatch())
                importing << file.fileName();
        }
        QVERIFY(files > 50);
        QVERIFY2(importing.isEmpty(), qPrintable(importing.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlMessages)
#include "tst_qmlmessages.moc"
