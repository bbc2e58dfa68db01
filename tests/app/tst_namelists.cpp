// Walks the program's sources, C++ and QML, for lists written into texts: a
// list joined with commas, or joined into a text with arg(). A message naming
// several things names them through GlobalLanguageHandler::quotedNames(),
// which names ten, counts the rest and keeps each name short: however many
// things were ticked and however long their names, the message shows whole,
// up to the reason that ends it. A list joined for another reader (SQL, a
// stored value, the log) is let pass by its place, with why.

#include "SettingsTestSupport.h"
#include "SourceCallWalk.h"

#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <ShownText.h>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using namespace SourceCallWalk;

/// The lists that @p source (the file @p file) joins with commas or into a text.
QList<FoundPlace> joinedListsIn(const QString &file, const QString &source)
{
    // Whitespace, line breaks included, may stand around the dot and before the bracket, so a call
    // split over lines is still found. The match starts at the dot, and that position decides the
    // reported line.
    static const QRegularExpression join(QStringLiteral("\\.\\s*join\\s*\\("));
    static const QRegularExpression argCall(QStringLiteral("\\.\\s*arg\\s*\\("));
    QString code;
    QString blanked;
    // The patterns run on the blanked copy, where comments and texts can't match. Its positions
    // also serve for the unblanked code, from which the separator and the reported line are read.
    lex(source, &code, &blanked);
    // What each arg() call fills into its text.
    QList<QPair<int, int>> filledIn;
    // Each range runs from just after the opening bracket of arg( up to its closing one. All
    // ranges are gathered before the joins are looked at, because a join is judged by whether it
    // lies inside one of them.
    for (auto calls = argCall.globalMatch(blanked); calls.hasNext();) {
        const QRegularExpressionMatch call = calls.next();
        int close = 0;
        arguments(blanked, call.capturedEnd() - 1, &close);
        filledIn.append({call.capturedEnd(), close});
    }
    QList<FoundPlace> found;
    for (auto joins = join.globalMatch(blanked); joins.hasNext();) {
        const QRegularExpressionMatch match = joins.next();
        int close = 0;
        const QList<QPair<int, int>> args = arguments(blanked, match.capturedEnd() - 1, &close);
        // The separator is the join's first argument as written in the source. Without an argument
        // it stays empty, and only the position inside an arg() call can then report the join.
        const QString separator = args.isEmpty() ? QString() : literalText(code, blanked, args.first());
        const int at = match.capturedStart();
        // Depth doesn't matter: in arg(files.slice(0, 8).join("\n")) the dot before join lies
        // between the brackets of arg and counts. In names.join(x).arg(y) it lies before them and
        // doesn't.
        const bool intoText = std::any_of(filledIn.cbegin(), filledIn.cend(), [at](const QPair<int, int> &range) {
            return at >= range.first && at < range.second;
        });
        // Commas are tested first, so a join that also lies inside arg() is reported once, as
        // joined with commas.
        if (separator.contains(QLatin1Char(',')))
            found.append(placeAt(file, code, at, QStringLiteral("a list joined with commas")));
        else if (intoText)
            found.append(placeAt(file, code, at, QStringLiteral("a list joined into a text")));
    }
    return found;
}

/// The joins that write no list of names into a message, each with why.
const QList<KnownPlace> &otherJoins()
{
    // Each entry gives the file, the piece of code that marks the join, and the reason. An entry
    // goes when its join goes, or everyListOfNamesInAMessageNamesAFew() fails on it as unused.
    static const QList<KnownPlace> places{
        {QStringLiteral("src/settings/GlobalLanguageHandler.cpp"), QStringLiteral("quoted.join("),
         QStringLiteral("the one list of names of the messages")},
        {QStringLiteral("src/database/DatabaseManagerTracks.cpp"), QStringLiteral("placeholders.join("),
         QStringLiteral("the placeholders of an SQL statement")},
        {QStringLiteral("src/database/DatabaseManagerMaps.cpp"), QStringLiteral("parts.join("),
         QStringLiteral("the assignments of an SQL statement")},
        {QStringLiteral("src/overlays/MapOverlayShapeGeometry.cpp"), QStringLiteral("parts.join("),
         QStringLiteral("a shape's coordinates as stored")},
        {QStringLiteral("src/app/GlobalMapHandlerMapLibrary.cpp"), QStringLiteral("members.join("),
         QStringLiteral("the files of a map as stored")},
        {QStringLiteral("src/maps/MapsforgeStyleSettings.cpp"), QStringLiteral("fields.join("),
         QStringLiteral("a style's settings as stored")},
        {QStringLiteral("src/terrain/Map3DMeshBuilder.cpp"), QStringLiteral("missingFiles.join("),
         QStringLiteral("a line of the log")},
        {QStringLiteral("src/app/TrackManagerObjectFiles.cpp"), QStringLiteral("getSupportedTrackFileTypes(false).join("),
         QStringLiteral("the few file types the program reads, its own words")},
        {QStringLiteral("src/downloads/MapInfoDownloader.cpp"), QStringLiteral("regions.join("),
         QStringLiteral("the regions of a catalogue's map, in its row, cut to a description's length")},
    };
    return places;
}

} // namespace

// The first test tries joinedListsIn() on small sources, the second checks the list that messages
// should use, and the third runs the same finder over the real sources. An empty result there
// means something only while the first test passes.
class TestNameLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCheckFindsAJoinedList_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("names joined into a message")
            << QStringLiteral("showError(tr(\"These tracks were not deleted: %1.\").arg(names.join(QStringLiteral(\", \"))));")
            << QStringList{QStringLiteral("x:1: showError(tr(\"These tracks were not deleted: %1.\").arg(names.join("
                                          "QStringLiteral(\", \")))); (a list joined with commas)")};
        // The dot before join stands on the second line, so the place is x:2, shown without its
        // indent. The comma in mid(0, 8) plays no part.
        QTest::newRow("joined with commas first, over lines")
            << QStringLiteral("QString names = missing.mid(0, 8)\n    .join(QLatin1Char(','));")
            << QStringList{QStringLiteral("x:2: .join(QLatin1Char(',')); (a list joined with commas)")};
        // A line break as separator holds no comma; only the position inside arg() gives this one
        // away.
        QTest::newRow("joined into a text in QML, by lines")
            << QStringLiteral("text: qsTr(\"Missing: %1\").arg(files.slice(0, 8).join(\"\\n\"))")
            << QStringList{QStringLiteral("x:1: text: qsTr(\"Missing: %1\").arg(files.slice(0, 8).join(\"\\n\"))"
                                          " (a list joined into a text)")};
        QTest::newRow("through the one list")
            << QStringLiteral("tr(\"These tracks were not deleted: %1.\").arg(GlobalLanguageHandler::quotedNames(names))")
            << QStringList();
        // Neither separator holds a comma and neither join lies inside arg(). The comma in [a, b]
        // belongs to the array, not to the separator.
        QTest::newRow("a path, parts of a row")
            << QStringLiteral("const QString path = components.join(QLatin1Char('/'));\n"
                              "text: [a, b].join(\"  \") + GlobalSettings.emptyString")
            << QStringList();
        QTest::newRow("in a comment or a text")
            << QStringLiteral("// names.join(\", \")\nconst char *text = \"list.join(', ')\";")
            << QStringList();
    }

    void theCheckFindsAJoinedList()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(joinedListsIn(QStringLiteral("x"), source)), found);
    }

    // The one list: of 2,000 long names, ten, each cut short, and the rest
    // counted as the language writes a count.
    void theListNamesTenCutShortAndCountsTheRest_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("rest");
        QTest::newRow("English") << "en" << QStringLiteral(" and 1,990 more");
        QTest::newRow("German") << "de" << QStringLiteral(" und 1.990 weitere");
    }

    void theListNamesTenCutShortAndCountsTheRest()
    {
        QFETCH(QString, language);
        QFETCH(QString, rest);
        QTemporaryDir home;
        QVERIFY(isolateUserFolders(home));
        GlobalSettings *settings = GlobalSettings::getInstance();
        // The guard is declared after the folder, so it runs first: the settings are deleted while
        // their folder still exists, also when a check below returns early.
        const auto forget = qScopeGuard([settings] { delete settings; });
        settings->selectLanguage(language);
        const QString open = language == QLatin1String("de") ? QStringLiteral("\u201E") : QStringLiteral("\"");
        const QString close = language == QLatin1String("de") ? QStringLiteral("\u201C") : QStringLiteral("\"");

        QStringList names;
        // The number stands at the front, within the part that survives the cut, so the names stay
        // distinct. Each is 1,007 characters long: seven for "WP0001 " and 1,000 for the filling.
        for (int i = 1; i <= 2000; ++i)
            names << QStringLiteral("WP%1 ").arg(i, 4, 10, QLatin1Char('0')) + QStringLiteral("x").repeated(1000);
        QStringList named;
        // A cut name keeps NameLength characters in all, the ellipsis being the last of them; the
        // quotation marks come on top.
        for (int i = 0; i < 10; ++i)
            named << open + names.at(i).left(ShownText::NameLength - 1) + QChar(0x2026) + close;
        const QString list = GlobalLanguageHandler::quotedNames(names);
        // Each name may take NameLength plus two quotation marks and a two-character separator.
        // The 40 leaves room for the count of the rest, 18 characters in German.
        QVERIFY2(list.size() < 10 * (ShownText::NameLength + 4) + 40, qPrintable(QString::number(list.size())));
        QCOMPARE(list, named.join(QStringLiteral(", ")) + rest);
    }

    void everyListOfNamesInAMessageNamesAFew()
    {
        // Only src is walked, so the joins in the tests themselves, such as the one that builds
        // the expected list above, need no entry.
        const QList<SourceFile> files =
            sourcesBelow(QStringLiteral(OMBRELIN_SOURCE_DIR), QStringLiteral("src"),
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js")});
        const CppSourceCheck check = checkSources(files, joinedListsIn, otherJoins());
        // The walk reads the program's C++ and QML.
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        // A join reported here either goes through quotedNames() or, if it names nothing in a
        // message, gets an entry with its reason in otherJoins().
        QVERIFY2(check.faults.isEmpty(),
                 qPrintable(QStringLiteral("lists of names not made by GlobalLanguageHandler::quotedNames():\n")
                            + described(check.faults).join(QLatin1Char('\n'))));
        QVERIFY2(check.unused.isEmpty(), qPrintable(QStringLiteral("joins let pass that are gone:\n")
                                                    + describedKnown(check.unused).join(QLatin1Char('\n'))));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestNameLists)
#include "tst_namelists.moc"
