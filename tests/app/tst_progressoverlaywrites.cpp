// The progress overlay shows the long operations that run, kept in one
// place: the map handler's runner of long operations. Nothing else writes
// the overlay's properties, in C++ or in QML: a caller that switched the
// overlay off when its own operation ended hid the one that still ran (a
// search under a track import that had finished), and the page then took a
// second search. Callers begin and end operations; the runner shows the
// newest that runs. This test walks the sources for writes of the overlay's
// properties and reads the handler's meta-object.

#include "CheckedCalls.h"
#include "QmlSourceWalk.h"
#include "SourceCallWalk.h"

#include <GlobalMapHandler.h>

#include <QMetaObject>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QTest>

namespace {

const QStringList overlayProperties{QStringLiteral("showProgressIndicator"), QStringLiteral("progressIndicatorText"),
                                    QStringLiteral("progressIndicatorCancelable")};

/// The first write of an overlay property in the C++ code @p code: a call of its setter.
QString cppWriteIn(const QString &code)
{
    static const QRegularExpression setter(QStringLiteral(
        "\\b(?:set|update)_(?:showProgressIndicator|progressIndicatorText|progressIndicatorCancelable)\\s*\\("));
    static const QRegularExpression byName(QStringLiteral(
        "\\bsetProperty\\s*\\(\\s*\"(?:showProgressIndicator|progressIndicatorText|progressIndicatorCancelable)\""));
    QRegularExpressionMatch match = setter.match(code);
    if (!match.hasMatch())
        match = byName.match(code);
    return match.hasMatch() ? match.captured(0) : QString();
}

/// The first write of an overlay property in the QML expression @p expression.
QString qmlWriteIn(const QString &expression)
{
    static const QRegularExpression assignment(QStringLiteral(
        "\\b(?:showProgressIndicator|progressIndicatorText|progressIndicatorCancelable)\\s*(?:=(?!=)|\\+=)"));
    const QRegularExpressionMatch match = assignment.match(QmlSourceWalk::withoutStrings(expression));
    return match.hasMatch() ? match.captured(0) : QString();
}

} // namespace

class TestProgressOverlayWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theOverlayIsReadOnly()
    {
        const QMetaObject &handler = GlobalMapHandler::staticMetaObject;
        for (const QString &name : overlayProperties) {
            const QMetaProperty property = handler.property(handler.indexOfProperty(qPrintable(name)));
            QVERIFY2(property.isValid(), qPrintable(name));
            QVERIFY2(!property.isWritable(), qPrintable(name + QStringLiteral(" is writable")));
            QVERIFY2(property.hasNotifySignal(), qPrintable(name));
            QCOMPARE(handler.indexOfMethod(qPrintable(QStringLiteral("set_%1(bool)").arg(name))), -1);
            QCOMPARE(handler.indexOfMethod(qPrintable(QStringLiteral("set_%1(QString)").arg(name))), -1);
        }
        // The interface's own operations go through the runner as well.
        QVERIFY(handler.indexOfMethod("beginProgress(QString)") >= 0);
        QVERIFY(handler.indexOfMethod("endProgress(int)") >= 0);
    }

    void theCheckSeesWritesAndOnlyWrites_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("cpp");
        QTest::addColumn<bool>("writes");
        QTest::newRow("QML: shown") << "GlobalMapHandler.showProgressIndicator = false" << false << true;
        QTest::newRow("QML: a text") << "{ GlobalMapHandler.progressIndicatorText = text || \"\" }" << false << true;
        QTest::newRow("QML: cancelable") << "GlobalMapHandler.progressIndicatorCancelable=cancelable" << false << true;
        QTest::newRow("QML: a read") << "enabled: !GlobalMapHandler.showProgressIndicator" << false << false;
        QTest::newRow("QML: a comparison") << "GlobalMapHandler.showProgressIndicator === true" << false << false;
        QTest::newRow("QML: a text about it") << "qsTr(\"showProgressIndicator = on\")" << false << false;
        QTest::newRow("QML: an operation") << "pageProgress = GlobalMapHandler.beginProgress(\"\")" << false << false;
        QTest::newRow("C++: the setter") << "m_handler->set_showProgressIndicator(false);" << true << true;
        QTest::newRow("C++: the text") << "set_progressIndicatorText(message);" << true << true;
        QTest::newRow("C++: the private setter") << "handler.update_progressIndicatorCancelable(true)" << true << true;
        QTest::newRow("C++: by name") << "handler->setProperty(\"showProgressIndicator\", true)" << true << true;
        QTest::newRow("C++: a read") << "if (m_handler->showProgressIndicator())" << true << false;
        QTest::newRow("C++: an operation") << "m_longOperations.end(m_elevationOperation);" << true << false;
    }

    void theCheckSeesWritesAndOnlyWrites()
    {
        QFETCH(QString, code);
        QFETCH(bool, cpp);
        QFETCH(bool, writes);
        QCOMPARE(!(cpp ? cppWriteIn(code) : qmlWriteIn(code)).isEmpty(), writes);
    }

    void onlyTheRunnerWritesTheOverlayInCpp()
    {
        // The runner writes, the handler defines the setters; a declaration is no write.
        const QStringList writers{QStringLiteral("src/app/LongOperationRunner.cpp"),
                                  QStringLiteral("src/app/GlobalMapHandlerProperties.cpp")};
        static const QRegularExpression declaration(QStringLiteral("^\\s*bool\\s+update_\\w+\\s*\\("));
        QStringList elsewhere;
        int runnerWrites = 0;
        const QList<SourceCallWalk::SourceFile> sources = SourceCallWalk::cppSources(QStringLiteral(OMBRELIN_SOURCE_DIR));
        QVERIFY(sources.size() > 100);
        for (const SourceCallWalk::SourceFile &source : sources) {
            QString code;
            QString blanked;
            SourceCallWalk::lex(source.text, &code, &blanked);
            // String literals stay for the writes by name.
            const QStringList lines = code.split(QLatin1Char('\n'));
            for (int line = 0; line < lines.size(); ++line) {
                const QString write = cppWriteIn(lines.at(line));
                if (write.isEmpty() || declaration.match(lines.at(line)).hasMatch())
                    continue;
                if (source.path == writers.first())
                    ++runnerWrites;
                else if (!writers.contains(source.path))
                    elsewhere << QStringLiteral("%1:%2: %3").arg(source.path).arg(line + 1).arg(lines.at(line).trimmed());
            }
        }
        QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(QLatin1Char('\n'))));
        // The walk finds the runner's writes, where it looks for them.
        QVERIFY(runnerWrites >= 3);
    }

    void noQmlWritesTheOverlay()
    {
        QStringList writes;
        QList<QmlSourceWalk::Element> elements;
        CHECKED(elements = QmlSourceWalk::interfaceElementsOnce());
        for (const QmlSourceWalk::Element &element : qAsConst(elements)) {
            for (auto binding = element.bindings.cbegin(); binding != element.bindings.cend(); ++binding) {
                const QString write = qmlWriteIn(binding.value());
                if (!write.isEmpty())
                    writes << QStringLiteral("%1, %2: %3").arg(element.where(), binding.key(), write);
            }
        }
        QVERIFY2(writes.isEmpty(), qPrintable(writes.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestProgressOverlayWrites)
#include "tst_progressoverlaywrites.moc"
