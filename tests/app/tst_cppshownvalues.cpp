// Walks the program's C++ sources for texts shown to the user that write a
// number or a date in a notation of their own instead of the interface
// language's (GlobalSettings::interfaceNotation()): a translated text filled
// in with QString::number(), a locale's toString() or formattedDataSize(), or
// with a %L place of a value, reads "2.5" or "1,500" among German texts. A
// count is the one value a %L place takes: the default locale is the
// interface language's, whose group separators a count reads with ("1.011"),
// and tst_countedtexts keeps every count so ("%L1 of %Ln"). The system's
// locale (QLocale(), QLocale::system()) is taken only where a place below
// says why: names the program makes from dates, and the choice of language.

#include "SourceCallWalk.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

using SourceCallWalk::arguments;
using SourceCallWalk::described;
using SourceCallWalk::lex;
using SourceCallWalk::literalText;
using SourceCallWalk::placeAt;

/// One place of a source that writes a shown value in a notation of its own.
using OwnNotation = SourceCallWalk::FoundPlace;

/// A place that takes the system's locale on purpose.
using SystemLocalePlace = SourceCallWalk::KnownPlace;

// Each entry excuses one finding in its file. Code that takes the system's locale twice needs two
// entries, even if both lines read the same.
const QList<SystemLocalePlace> &systemLocalePlaces()
{
    // A fragment is looked up in the code shown with a finding, which the samples below show to be
    // a single line. It must therefore not reach across a line end.
    static const QList<SystemLocalePlace> places{
        {QStringLiteral("src/tracks/AbstractTrackReader.cpp"), QStringLiteral("track->set_name(QLocale::system()"),
         QStringLiteral("a track file without a name gives the track the name of its time, stored, as the user's "
                        "other files are named")},
        {QStringLiteral("src/app/GlobalMapHandlerWaypoints.cpp"),
         QStringLiteral("waypoint->set_name(QLocale::system()"),
         QStringLiteral("a new waypoint's stored name is its time")},
        {QStringLiteral("src/app/GlobalMapHandlerSearchRouting.cpp"),
         QStringLiteral("route->set_name(tr(\"Route \") + QLocale::system()"),
         QStringLiteral("a calculated route's stored name holds its time")},
        {QStringLiteral("src/app/GlobalMapHandlerConversions.cpp"),
         QStringLiteral("ValueConversions::dateStringFromTime(time, includeTime, QLocale::system())"),
         QStringLiteral("the stored names of new tracks")},
        {QStringLiteral("src/app/GlobalMapHandlerConversions.cpp"),
         QStringLiteral("ValueConversions::timeFromDateString(dateString, QLocale::system())"),
         QStringLiteral("reads back a date that getDateStringFromTime wrote, in the same notation")},
        {QStringLiteral("src/settings/GlobalSettings.cpp"), QStringLiteral("m_machineLocale = QLocale()"),
         QStringLiteral("the machine's locale, before the language is chosen: with no language chosen the window "
                        "takes it, and the language asked of online services follows it")},
    };
    return places;
}

/// The places of @p source (a C++ file named @p file) that write a shown value in a notation of their own.
QList<OwnNotation> ownNotationIn(const QString &file, const QString &source)
{
    // Matches "QLocale()", "QLocale{}" and "QLocale::system(", but neither "QLocale::c()" nor
    // "QLocale(QLocale::German)", which name a fixed locale.
    static const QRegularExpression systemLocale(
        QString::fromLatin1("\\bQLocale\\s*(?:\\(\\s*\\)|::\\s*system\\s*\\(|\\{\\s*\\})"));
    static const QRegularExpression call(QString::fromLatin1("\\b(tr|translate)\\s*\\("));
    // Anchored at the start, so only an arg() that follows directly, with nothing but white space
    // between, belongs to the translated text.
    static const QRegularExpression argCall(QString::fromLatin1("^\\s*\\.\\s*arg\\s*\\("));
    // The lookahead lets "%L1 of %Ln" pass and catches "%L1 points".
    static const QRegularExpression localePlace(QString::fromLatin1("%L\\d(?!\\s+of\\s+%Ln)"));
    // The matched piece goes into the reason as it stands, which is why some reasons end in an
    // open bracket, as in "filled in with QString::number(". Of
    // "QLocale().formattedDataSize(size)" only "QLocale" is reported, as the leftmost match.
    static const QRegularExpression ownWriter(QString::fromLatin1(
        "\\bQLocale\\b|\\bformattedDataSize\\s*\\(|\\bQString\\s*::\\s*number\\s*\\(|\\.\\s*setNum\\s*\\("
        "|\\btoString\\s*\\(\\s*Qt\\s*::\\s*(?:SystemLocale|DefaultLocale|Locale)\\w*"));
    // arg(value, width, format, precision): the C locale's digits.
    static const QRegularExpression formatCharacter(QString::fromLatin1("^'[efgEG]'$"));
    QString code;
    QString blanked;
    // Both texts are needed: calls are found in the blanked one, while the words of a tr() and a
    // format character such as 'f' are read from the other. Offsets pass freely between the two
    // and the source, so all three must line up.
    lex(source, &code, &blanked);
    QList<OwnNotation> found;
    const auto add = [&](int offset, const QString &why) { found.append(placeAt(file, source, offset, why)); };

    // This pass looks at the whole source, not only at translated texts. A system locale inside an
    // arg() of a tr() is therefore found twice, here and in the pass below, with different
    // reasons.
    auto locales = systemLocale.globalMatch(blanked);
    while (locales.hasNext())
        add(locales.next().capturedStart(), QStringLiteral("the system's locale"));

    auto calls = call.globalMatch(blanked);
    while (calls.hasNext()) {
        const QRegularExpressionMatch match = calls.next();
        // The first argument of translate() is the context, so its text is the second one; tr()
        // begins with the text.
        const int textIndex = match.captured(1) == QLatin1String("translate") ? 1 : 0;
        int close = 0;
        const QList<QPair<int, int>> args = arguments(blanked, match.capturedEnd() - 1, &close);
        // A call with too few arguments holds no text to look at, and args.at() below would be out
        // of range.
        if (args.size() <= textIndex)
            continue;
        const QString text = literalText(code, blanked, args.at(textIndex));
        // Without a text the whole call is passed over, along with the arg() calls chained to it.
        if (text.isNull())
            continue;
        // Reported at most once for each call, however many such places the text has.
        if (localePlace.match(text).hasMatch())
            add(match.capturedStart(), QStringLiteral("a %L place of a value that is no count"));
        // Follows the chain of arg() calls. The match runs on a copy that begins at the given
        // offset, so that offset is added back. In tr("%1 km").arg(x) the tr() closes at 10 and at
        // is 11; the match is 5 long, so the next opening bracket lies at 11 + 5 - 1 = 15.
        int at = close + 1;
        for (QRegularExpressionMatch next = argCall.match(blanked.mid(at)); next.hasMatch();
             next = argCall.match(blanked.mid(at))) {
            const QList<QPair<int, int>> filled = arguments(blanked, at + next.capturedEnd() - 1, &close);
            for (const auto &range : filled) {
                // Takes the first writer of each argument. The finding is placed at the writer
                // itself, not at the tr(), so in a call over several lines it names the line to
                // change.
                const QRegularExpressionMatch writer =
                    ownWriter.match(blanked.mid(range.first, range.second - range.first));
                if (writer.hasMatch())
                    add(range.first + writer.capturedStart(), QStringLiteral("filled in with %1").arg(writer.captured()));
            }
            // The format is the third argument of arg(), as in arg(height, 0, 'f', 1). Three
            // strings passed to one arg() also reach this test, but the third is then no quoted
            // format character.
            if (filled.size() >= 3
                && formatCharacter.match(code.mid(filled.at(2).first, filled.at(2).second - filled.at(2).first).trimmed())
                       .hasMatch())
                add(filled.first().first, QStringLiteral("a number formatted by arg()"));
            // The call to arguments() above has moved close to the end of this arg(), so the next
            // round looks behind it. The loop ends at the first thing that is not another arg().
            at = close + 1;
        }
    }
    return found;
}

} // namespace

// The walk over the real sources and the samples share ownNotationIn(), so a changed pattern is
// tried on both.
class TestCppShownValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownTextsTakeTheInterfaceNotation()
    {
        const QList<SourceCallWalk::SourceFile> files = SourceCallWalk::cppSources(QStringLiteral(OMBRELIN_SOURCE_DIR));
        // Guards against a wrong source folder, where nothing would be found and the test would
        // pass for no reason.
        QVERIFY2(files.size() > 300, qPrintable(QString::number(files.size())));
        QList<OwnNotation> found;
        for (const SourceCallWalk::SourceFile &file : files)
            found += ownNotationIn(file.path, file.text);

        QList<OwnNotation> faults;
        // A copy of the list from which each used entry is struck. What is left at the end excused
        // nothing.
        QList<SystemLocalePlace> unused = systemLocalePlaces();
        for (const OwnNotation &place : found) {
            // Takes the first entry still left for this file whose fragment occurs in the
            // finding's code.
            const auto allowed = std::find_if(unused.begin(), unused.end(), [&place](const SystemLocalePlace &known) {
                return known.file == place.file && place.code.contains(known.code);
            });
            // An entry excuses the locale alone. Were the same line to fill a translated text with
            // that locale, the second finding, "filled in with QLocale", would still be a fault.
            // The comparison needs the very words that ownNotationIn() gives as the reason, so the
            // two must change together.
            if (allowed != unused.end() && place.why == QLatin1String("the system's locale"))
                unused.erase(allowed);
            else
                faults.append(place);
        }
        // Checked before the unused entries: when listed code has been reworded, its finding
        // appears here first and its old entry only after that.
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("shown values in a notation of their own:\n")
                                              + described(faults).join(QLatin1Char('\n'))));
        // A place that no longer takes the system's locale leaves the list.
        QVERIFY2(unused.isEmpty(), qPrintable(SourceCallWalk::describedKnown(unused).join(QLatin1Char('\n'))));
    }

    void theCheckFindsOwnNotations_data()
    {
        // Each row gives a source and the findings in the order of the passes: system locales
        // first, then the translated texts one after another.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("the system's date in a message")
            << QStringLiteral("showError(tr(\"Stored at %1.\").arg(QLocale::system().toString(time)));")
            << QStringList{QStringLiteral("x:1: showError(tr(\"Stored at %1.\").arg(QLocale::system().toString(time))); "
                                          "(the system's locale)"),
                           QStringLiteral("x:1: showError(tr(\"Stored at %1.\").arg(QLocale::system().toString(time))); "
                                          "(filled in with QLocale)")};
        QTest::newRow("a number written in C, over lines")
            << QStringLiteral("failure = tr(\"Error (BAUD: %1, port: %2).\")\n"
                              "              .arg(QString::number(rate), port);")
            << QStringList{QStringLiteral("x:2: .arg(QString::number(rate), port); (filled in with QString::number()")};
        // The text is the second argument here, behind the context "Page". The one QLocale() gives
        // two findings, one from each pass.
        QTest::newRow("a size in the system's notation, with a context")
            << QStringLiteral("QCoreApplication::translate(\"Page\", \"Larger than %1\")\n"
                              "    .arg(QLocale().formattedDataSize(size))")
            << QStringList{QStringLiteral("x:2: .arg(QLocale().formattedDataSize(size)) (the system's locale)"),
                           QStringLiteral("x:2: .arg(QLocale().formattedDataSize(size)) (filled in with QLocale)")};
        // Only the line that makes the locale is reported. In the arg() there is just the
        // variable's name, which no pattern recognises.
        QTest::newRow("a locale held by a name")
            << QStringLiteral("const QLocale locale = QLocale();\nreturn tr(\"%1 km\").arg(locale.toString(distance));")
            << QStringList{QStringLiteral("x:1: const QLocale locale = QLocale(); (the system's locale)")};
        // The first arg() has four arguments with 'f' as the third, so it is reported; the chained
        // arg(unit) has one and is not.
        QTest::newRow("a formatted number, a %L place")
            << QStringLiteral("tr(\"Altitude: %1%2\").arg(height, 0, 'f', 1).arg(unit);\ntr(\"%L1 points\").arg(n);")
            << QStringList{QStringLiteral("x:1: tr(\"Altitude: %1%2\").arg(height, 0, 'f', 1).arg(unit); "
                                          "(a number formatted by arg())"),
                           QStringLiteral("x:2: tr(\"%L1 points\").arg(n); (a %L place of a value that is no count)")};
        QTest::newRow("a count beside the plural count")
            << QStringLiteral("tr(\"The altitudes of %L1 of %Ln point(s) were updated.\", \"\", points).arg(written);")
            << QStringList();
        // The closing bracket in the expected text belongs to the reason's own pair; the matched
        // piece stops before the one in the code.
        QTest::newRow("a date named by Qt's locale format")
            << QStringLiteral("tr(\"Since %1\").arg(since.toString(Qt::SystemLocaleShortDate));")
            << QStringList{QStringLiteral("x:1: tr(\"Since %1\").arg(since.toString(Qt::SystemLocaleShortDate)); "
                                          "(filled in with toString(Qt::SystemLocaleShortDate)")};
        QTest::newRow("the interface notation")
            << QStringLiteral("const Notation notation = GlobalSettings::getInstance()->interfaceNotation();\n"
                              "tr(\"The answer of %1 is larger than %2.\").arg(address, notation.fileSize(n));\n"
                              "tr(\"%1 bytes on disk instead of %2\").arg(onDisk).arg(item->fileSize());")
            << QStringList();
        // No tr() or translate() stands here, so number() and the 'f' format go unreported, and
        // both locales are fixed ones.
        QTest::newRow("fixed notations outside shown texts")
            << QStringLiteral("url.replace(QLatin1String(\"{z}\"), QString::number(zoom));\n"
                              "QStringLiteral(\"%1,%2\").arg(latitude, 0, 'f', 5);\n"
                              "const QLocale c = QLocale::c(); QLocale german(QLocale::German);")
            << QStringList();
        // The last line has a tr() whose text merely mentions QString::number; writers are sought
        // in the arguments of arg(), and name is none.
        QTest::newRow("in a comment or a text")
            << QStringLiteral("// tr(\"%1\").arg(QString::number(x)) takes QLocale::system()\n"
                              "/* QLocale() */ const char *note = \"QLocale::system()\";\n"
                              "tr(\"QString::number(%1)\").arg(name);")
            << QStringList();
    }

    void theCheckFindsOwnNotations()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(described(ownNotationIn(QStringLiteral("x"), source)), found);
    }
};

QTEST_GUILESS_MAIN(TestCppShownValues)
#include "tst_cppshownvalues.moc"
