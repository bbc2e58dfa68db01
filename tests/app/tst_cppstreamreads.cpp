// Walks the sources for reads of a container from a QDataStream through
// Qt's own operator>>: it reserves room for as many entries as the stream
// says before it reads the first, so a count of 0x10000000 in a crafted
// record of a file the program reads back (the unstored work, a kept track)
// ends the program with std::bad_alloc at every start. Lists, sets, maps and
// QVariants (which may hold any of them) are read with CheckedStream, which
// holds every count against the bytes left. Texts and byte arrays may go
// through Qt: it reads them in steps of a mebibyte, as far as the bytes go.
//
// A read is a statement that begins with a QDataStream of the file (a
// parameter or a variable); each operand is found by its last name: a
// member (after "." or "->") among the declarations of the file's headers,
// a variable at its nearest declaration before the read.

#include "SourceCallWalk.h"

#include <QHash>
#include <QRegularExpression>
#include <QTest>

namespace {

using namespace SourceCallWalk;

const QStringList &containerTypes()
{
    static const QStringList types{
        QStringLiteral("QVector"),     QStringLiteral("QList"),        QStringLiteral("QStringList"),
        QStringLiteral("QByteArrayList"), QStringLiteral("QSet"),      QStringLiteral("QHash"),
        QStringLiteral("QMultiHash"),  QStringLiteral("QMap"),         QStringLiteral("QMultiMap"),
        QStringLiteral("QLinkedList"), QStringLiteral("QQueue"),       QStringLiteral("QStack"),
        QStringLiteral("QVariant"),    QStringLiteral("QVariantList"), QStringLiteral("QVariantMap"),
        QStringLiteral("QVariantHash"), QStringLiteral("std::vector"), QStringLiteral("std::list"),
        QStringLiteral("std::map"),    QStringLiteral("std::set"),     QStringLiteral("std::deque"),
    };
    return types;
}

/// A declaration of a name: where it is, and whether its type is a container.
struct Declaration
{
    int offset = 0;
    bool container = false;
};

/**
 * The declarations of @p name in @p code (comments and literals blanked):
 * a type, perhaps with template arguments, const, "*" or "&", then the
 * name, then what ends a declaration (of a member with @p membersOnly:
 * ";", "=" or "{"; else a parameter's "," or ")" too, and a constructor's "(").
 */
QList<Declaration> declarationsOf(const QString &code, const QString &name, bool membersOnly)
{
    const QString ends = membersOnly ? QStringLiteral("[;={]") : QStringLiteral("[;={(,)]");
    const QRegularExpression declaration(QStringLiteral("\\b([A-Za-z_][\\w:]*)(\\s*<[^;(){}]*>)?\\s*(?:const\\s*)?"
                                                        "[*&]*\\s*\\b%1\\s*%2")
                                             .arg(QRegularExpression::escape(name), ends));
    static const QStringList notTypes{QStringLiteral("return"), QStringLiteral("else"), QStringLiteral("delete"),
                                      QStringLiteral("case"),   QStringLiteral("new"),  QStringLiteral("throw"),
                                      QStringLiteral("goto"),   QStringLiteral("sizeof")};
    QList<Declaration> found;
    for (auto matches = declaration.globalMatch(code); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QString type = match.captured(1);
        if (notTypes.contains(type))
            continue;
        found.append({int(match.capturedStart()), containerTypes().contains(type)});
    }
    return found;
}

/// The headers that @p source includes by name, found among @p sources (by their file names).
QStringList includedHeaders(const QString &source, const QHash<QString, QString> &headersByName)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]([^\">]+)[\">]"),
                                            QRegularExpression::MultilineOption);
    QStringList headers;
    for (auto matches = include.globalMatch(source); matches.hasNext();) {
        const QString name = matches.next().captured(1).section(QLatin1Char('/'), -1);
        if (headersByName.contains(name))
            headers << headersByName.value(name);
    }
    return headers;
}

/**
 * The reads of a container through Qt's operator>> in @p source (the file
 * @p file), whose headers @p headers (their texts, the file's own first)
 * declare its members.
 */
QList<FoundPlace> uncheckedReadsIn(const QString &file, const QString &source, const QStringList &headers)
{
    QString code;
    QString blanked;
    lex(source, &code, &blanked);
    blankDirectives(&blanked);
    QStringList headerCode;
    for (const QString &header : headers) {
        QString headerText;
        QString headerBlanked;
        lex(header, &headerText, &headerBlanked);
        blankDirectives(&headerBlanked);
        headerCode << headerBlanked;
    }
    static const QRegularExpression streamVariable(QStringLiteral("\\bQDataStream\\s*&?\\s*(\\w+)\\s*[(;,)=]"));
    QStringList streams;
    for (auto matches = streamVariable.globalMatch(blanked); matches.hasNext();)
        streams << matches.next().captured(1);
    streams.removeDuplicates();
    QList<FoundPlace> found;
    for (const QString &stream : qAsConst(streams)) {
        const QRegularExpression read(
            QStringLiteral("(?:^|[;{})]|\\breturn\\b)\\s*%1\\s*>>").arg(QRegularExpression::escape(stream)));
        for (auto reads = read.globalMatch(blanked); reads.hasNext();) {
            const QRegularExpressionMatch match = reads.next();
            const int end = blanked.indexOf(QLatin1Char(';'), match.capturedEnd());
            const QString statement = blanked.mid(match.capturedEnd(), (end < 0 ? blanked.size() : end) - match.capturedEnd());
            int offset = match.capturedEnd();
            for (const QString &operand : statement.split(QStringLiteral(">>"))) {
                static const QRegularExpression last(QStringLiteral("(\\.|->)?\\s*\\b([A-Za-z_]\\w*)\\s*$"));
                const QRegularExpressionMatch named = last.match(operand);
                const int at = offset;
                offset += operand.size() + 2;
                if (!named.hasMatch())
                    continue;
                const QString name = named.captured(2);
                const bool member = !named.captured(1).isEmpty();
                bool container = false;
                bool declared = false;
                if (!member) {
                    // The nearest declaration before the read.
                    Declaration nearest{-1, false};
                    for (const Declaration &declaration : declarationsOf(blanked, name, false)) {
                        if (declaration.offset < at && declaration.offset > nearest.offset)
                            nearest = declaration;
                    }
                    declared = nearest.offset >= 0;
                    container = nearest.container;
                }
                for (int h = 0; !declared && h < headerCode.size(); ++h) {
                    const QList<Declaration> declarations = declarationsOf(headerCode.at(h), name, true);
                    declared = !declarations.isEmpty();
                    container = std::any_of(declarations.cbegin(), declarations.cend(),
                                            [](const Declaration &declaration) { return declaration.container; });
                }
                if (container)
                    found.append(placeAt(file, source, at,
                                         QStringLiteral("%1 is read with Qt's operator>>, which reserves as many "
                                                        "entries as the stream says")
                                             .arg(name)));
            }
        }
    }
    return found;
}

} // namespace

class TestCppStreamReads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void containersAreReadWithTheirCountsChecked()
    {
        const QList<SourceFile> files = cppSources(QStringLiteral(OMBRELIN_SOURCE_DIR));
        QHash<QString, QString> headersByName;
        QHash<QString, QString> texts;
        for (const SourceFile &file : files) {
            texts.insert(file.path, file.text);
            if (file.path.endsWith(QLatin1String(".h")))
                headersByName.insert(file.path.section(QLatin1Char('/'), -1), file.path);
        }
        int readers = 0;
        const CppSourceCheck check = checkSources(
            files,
            [&](const QString &path, const QString &text) {
                if (!text.contains(QLatin1String("QDataStream")))
                    return QList<FoundPlace>();
                ++readers;
                QStringList headers;
                const QString own = path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".h");
                if (texts.contains(own))
                    headers << texts.value(own);
                for (const QString &header : includedHeaders(text, headersByName))
                    headers << texts.value(header);
                return uncheckedReadsIn(path, text, headers);
            },
            {});
        QVERIFY2(check.files > 300, qPrintable(QString::number(check.files)));
        // The unstored work, kept tracks, the special fields of waypoints, the requests of a second start.
        QVERIFY2(readers >= 8, qPrintable(QString::number(readers)));
        QVERIFY2(check.faults.isEmpty(),
                 qPrintable(QStringLiteral("containers read with Qt's operator>> (use CheckedStream):\n")
                            + described(check.faults).join(QLatin1Char('\n'))));
    }

    void theCheckFindsUncheckedReads_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("a mark's numbers")
            << QStringLiteral("void read(const QByteArray &body)\n{\n    QDataStream stream(body);\n    quint8 kind = 0;\n"
                              "    QVector<quint64> numbers;\n    stream >> kind >> record.number;\n"
                              "    stream >> numbers;\n}")
            << QStringLiteral("struct Open { quint64 number = 0; };")
            << QStringList{QStringLiteral("x:7: stream >> numbers; (numbers is read with Qt's operator>>, which "
                                          "reserves as many entries as the stream says)")};
        QTest::newRow("a track's deleted points, among other values")
            << QStringLiteral("std::unique_ptr<GpsTrack> readTrack(const QByteArray &data)\n{\n"
                              "    QDataStream stream(data);\n    QString name;\n    QVector<qint64> deleted;\n"
                              "    quint32 segments = 0;\n    stream >> name\n        >> deleted >> segments;\n}")
            << QString()
            << QStringList{QStringLiteral("x:8: >> deleted >> segments; (deleted is read with Qt's operator>>, which "
                                          "reserves as many entries as the stream says)")};
        QTest::newRow("a member list, in a returned chain")
            << QStringLiteral("QDataStream &operator>>(QDataStream &in, Cache &cache)\n{\n"
                              "    return in >> cache.id >> cache.logs;\n}")
            << QStringLiteral("struct Cache { QString id; QVariantList logs; };")
            << QStringList{QStringLiteral("x:3: return in >> cache.id >> cache.logs; (logs is read with Qt's "
                                          "operator>>, which reserves as many entries as the stream says)")};
        QTest::newRow("checked reads, texts, numbers, shifts and a list parameter elsewhere")
            << QStringLiteral("bool keep(const QList<TrackPoint *> &points);\nvoid read(QDataStream &in)\n{\n"
                              "    int points = 0;\n    QString what;\n    in >> what >> record.points >> points;\n"
                              "    CheckedStream::readVector(in, numbers);\n    x = y >> 3;\n}")
            << QStringLiteral("struct Record { int points = 0; };") << QStringList();
        QTest::newRow("after a condition")
            << QStringLiteral("void f(QDataStream &in)\n{\n    QStringList names;\n    if (in.status() == QDataStream::Ok)\n"
                              "        in >> names;\n}")
            << QString()
            << QStringList{QStringLiteral("x:5: in >> names; (names is read with Qt's operator>>, which reserves as "
                                          "many entries as the stream says)")};
        QTest::newRow("in comments and texts")
            << QStringLiteral("void f(QDataStream &in)\n{\n    QVector<int> list;\n    // in >> list;\n"
                              "    qWarning(\"in >> list;\");\n}")
            << QString() << QStringList();
    }

    void theCheckFindsUncheckedReads()
    {
        QFETCH(QString, source);
        QFETCH(QString, header);
        QFETCH(QStringList, found);
        QCOMPARE(described(uncheckedReadsIn(QStringLiteral("x"), source, {header})), found);
    }
};

QTEST_MAIN(TestCppStreamReads)
#include "tst_cppstreamreads.moc"
