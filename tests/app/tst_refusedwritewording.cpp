// Walks the program's C++, QML and JavaScript sources for the texts that
// tell the user a write was not done ("… was not saved.", "… was not
// imported.", "could not be stored", "Error while storing …"). Each goes
// through the one refused-write message (GlobalLanguageHandler::
// refusedWriteMessage(), or the map handler's showRefusedWrite() that shows
// it), which adds the reason: the database could not be written, another
// program may be using it. Imports once said only that a map "could not be
// stored in the database", and a refused combination only "Error while
// storing the combined track", leaving the user to guess why. A text may
// reach the one message through a variable it is assigned to first.

#include "SourceCallWalk.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using namespace SourceCallWalk;

/// A text that tells of a write not done.
const QRegularExpression &refusal()
{
    static const QRegularExpression text(
        QStringLiteral("\\b(?:was|were) not (?:saved|stored|deleted|imported|cloned|copied|removed|started|"
                       "compacted|written)\\b|could not be (?:stored|saved)|[Ee]rror while storing"));
    return text;
}

/// The calls of the one message, as the C++ and QML sources make them.
const QRegularExpression &oneMessage()
{
    static const QRegularExpression call(QStringLiteral("\\b(?:refusedWriteMessage|showRefusedWrite)\\s*\\("));
    return call;
}

/// The argument ranges of the calls of the one message in @p blanked.
QList<QPair<int, int>> oneMessageArguments(const QString &blanked)
{
    QList<QPair<int, int>> ranges;
    for (auto match = oneMessage().globalMatch(blanked); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        int close = 0;
        arguments(blanked, m.capturedEnd() - 1, &close);
        ranges.append({m.capturedEnd(), close});
    }
    return ranges;
}

/// The variable that the statement around @p offset of @p blanked assigns, or an empty text.
QString assignedVariable(const QString &blanked, int offset)
{
    int start = offset;
    while (start > 0 && !QStringLiteral(";{}").contains(blanked.at(start - 1)))
        --start;
    static const QRegularExpression assignment(QStringLiteral("(\\w+)\\s*=(?!=)[^=]*$"));
    const QRegularExpressionMatch match = assignment.match(blanked.mid(start, offset - start));
    return match.hasMatch() ? match.captured(1) : QString();
}

/// The texts of @p source (the file @p file) that tell of a write not done without the one message.
QList<FoundPlace> toldApartIn(const QString &file, const QString &source)
{
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    const QList<QPair<int, int>> told = oneMessageArguments(blanked);
    const auto withinOneMessage = [&told](int offset) {
        return std::any_of(told.cbegin(), told.cend(), [offset](const QPair<int, int> &range) {
            return offset >= range.first && offset < range.second;
        });
    };
    const auto handedToOneMessage = [&told, &blanked](const QString &variable) {
        const QRegularExpression name(QStringLiteral("\\b%1\\b").arg(variable));
        return std::any_of(told.cbegin(), told.cend(), [&](const QPair<int, int> &range) {
            return name.match(blanked.mid(range.first, range.second - range.first)).hasMatch();
        });
    };
    QList<FoundPlace> found;
    for (int i = 0; i < blanked.size(); ++i) {
        const QChar quote = blanked.at(i);
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            continue;
        const int end = blanked.indexOf(quote, i + 1);
        if (end < 0)
            break;
        const int literal = i;
        i = end;
        if (!refusal().match(code.mid(literal + 1, end - literal - 1)).hasMatch() || withinOneMessage(literal))
            continue;
        const QString variable = assignedVariable(blanked, literal);
        if (!variable.isEmpty() && handedToOneMessage(variable))
            continue;
        found.append(placeAt(file, code, literal, QStringLiteral("a write not done, told without its reason")));
    }
    return found;
}

} // namespace

class TestRefusedWriteWording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckFindsARefusalToldApart_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");

        QTest::newRow("import signal") << QStringLiteral(
            "Q_EMIT offlineMapImportFailed(tr(\"The map '%1' could not be stored in the database.\").arg(file));") << 1;
        QTest::newRow("error assigned") << QStringLiteral(
            "*error = tr(\"Error while storing the track of file '%1' in the database.\").arg(path);") << 1;
        QTest::newRow("shown as an error") << QStringLiteral(
            "showError(tr(\"The combined track \\\"%1\\\" was not saved.\").arg(name));") << 1;
        QTest::newRow("variable shown apart") << QStringLiteral(
            "const QString refused = tr(\"The waypoint was not saved.\");\nshowError(refused);") << 1;
        QTest::newRow("the handler's message") << QStringLiteral(
            "showRefusedWrite(tr(\"The map \\\"%1\\\" was not deleted.\").arg(map->name()));") << 0;
        QTest::newRow("the message, over lines") << QStringLiteral(
            "result.error = GlobalLanguageHandler::refusedWriteMessage(\n"
            "    tr(\"The combined track \\\"%1\\\" was not saved.\").arg(trackName));") << 0;
        QTest::newRow("variable handed to it") << QStringLiteral(
            "const QString refused = tr(\"The waypoint was not saved.\");\nif (x)\n    showRefusedWrite(refused);")
                                               << 0;
        QTest::newRow("QML") << QStringLiteral(
            "GlobalMapHandler.showRefusedWrite(qsTr(\"The track \\\"%1\\\" was not saved.\").arg(name))") << 0;
        QTest::newRow("QML apart") << QStringLiteral(
            "mainWindow.showMessage(title, qsTr('The track was not saved.'))") << 1;
        QTest::newRow("in a comment") << QStringLiteral(
            "// Q_EMIT failed(tr(\"The map could not be stored in the database.\"));") << 0;
        QTest::newRow("another text") << QStringLiteral("showError(tr(\"The file '%1' is too big.\"));") << 0;
    }

    void theCheckFindsARefusalToldApart()
    {
        QFETCH(QString, source);
        QFETCH(int, found);
        const QList<FoundPlace> places = toldApartIn(QStringLiteral("example"), source);
        QVERIFY2(places.size() == found, qPrintable(described(places).join(QLatin1Char('\n'))));
    }

    void everyRefusalIsToldWithItsReason()
    {
        QList<FoundPlace> found;
        const QList<SourceFile> files =
            sourcesBelow(QStringLiteral(OMBRELIN_SOURCE_DIR), QStringLiteral("src"),
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js")});
        QVERIFY(files.size() > 100);
        for (const SourceFile &file : files)
            found += toldApartIn(file.path, file.text);
        QVERIFY2(found.isEmpty(), qPrintable(described(found).join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestRefusedWriteWording)
#include "tst_refusedwritewording.moc"
