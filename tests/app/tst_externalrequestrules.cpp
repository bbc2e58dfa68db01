// What a file or a link from outside becomes, without a window: the suffix
// rules of dropped and opened files, the link table, and command-line texts.

#include "CommandLineRequests.h"
#include "ExternalRequestRules.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ExternalRequestRules;

// Checks decisions by tables of inputs and results: suffix and size give a request type, a path is
// droppable or not, a link gives a LinkAction. Each _data method fills the rows, and the method it
// is named after runs once per row. The kind of a LinkAction decides which other fields are
// compared: type and address for a download, the local path for a file to open. Kind is declared
// as a metatype here because it is a column of those tables. The command-line test works in a real
// folder instead, since an existing file changes how a text is read.
Q_DECLARE_METATYPE(ExternalRequestRules::LinkAction::Kind)

namespace {

// Stands for an empty optional in the int column. It can be told from a real request only as long
// as no expected RequestType has the value 0.
constexpr int noRequest = 0;

// Flattens the optional to an int, so that rows with and without a request share one column and
// one comparison.
int requestFor(const QString &suffix, qint64 size)
{
    const std::optional<ExternalRequestEvent::RequestType> type = requestTypeForFile(suffix, size);
    return type ? int(*type) : noRequest;
}

} // namespace

class TestExternalRequestRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void suffixLists()
    {
        // The lists are compared with their order, so moving a suffix fails here as much as adding
        // one. The flag adds only zip, at the end.
        QCOMPARE(mapFileSuffixes(false), (QStringList{"map", "mbtiles", "db", "sqlitedb"}));
        QCOMPARE(mapFileSuffixes(true), (QStringList{"map", "mbtiles", "db", "sqlitedb", "zip"}));
        QCOMPARE(overlayFileSuffixes(), (QStringList{"overlaydb", "db"}));
        QCOMPARE(trackFileSuffixes(), (QStringList{"gpx", "kml"}));
    }

    void requestForAFile_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("request");
        QTest::newRow("map") << "map" << qint64(10) << int(ExternalRequestEvent::RequestType_OfflineMap);
        QTest::newRow("MBTiles in capitals") << "MBTILES" << qint64(10) << int(ExternalRequestEvent::RequestType_OfflineMap);
        QTest::newRow("Locus") << "sqlitedb" << qint64(0) << int(ExternalRequestEvent::RequestType_OfflineMap);
        // db stands in both the map and the overlay list. The map wins, so an overlay is
        // recognised by its suffix only when it is called overlaydb.
        QTest::newRow("db is a map") << "db" << qint64(10) << int(ExternalRequestEvent::RequestType_OfflineMap);
        QTest::newRow("overlay") << "overlaydb" << qint64(10) << int(ExternalRequestEvent::RequestType_OfflineOverlay);
        QTest::newRow("zip of 6,000,000 bytes") << "zip" << qint64(6000000) << int(ExternalRequestEvent::RequestType_OfflineMap);
        // The limit for a zip is 5 * 1024 * 1024 = 5,242,880 bytes. One byte more makes it a map,
        // while exactly the limit, in the next row, is still a map style.
        QTest::newRow("zip of 5,242,881 bytes") << "zip" << qint64(5242881) << int(ExternalRequestEvent::RequestType_OfflineMap);
        QTest::newRow("zip of 5,242,880 bytes") << "zip" << qint64(5242880) << int(ExternalRequestEvent::RequestType_MapStyle);
        // An empty zip is below the limit and therefore a style, not an error. The capitals show
        // that the case of the suffix does not matter for zip either.
        QTest::newRow("empty zip") << "ZIP" << qint64(0) << int(ExternalRequestEvent::RequestType_MapStyle);
        QTest::newRow("GPX in capitals") << "GPX" << qint64(10) << int(ExternalRequestEvent::RequestType_Track);
        QTest::newRow("kml") << "kml" << qint64(10) << int(ExternalRequestEvent::RequestType_Track);
        QTest::newRow("text") << "txt" << qint64(10) << noRequest;
        QTest::newRow("no suffix") << "" << qint64(10) << noRequest;
        QTest::newRow("xml theme") << "xml" << qint64(10) << noRequest;
    }

    void requestForAFile()
    {
        QFETCH(QString, suffix);
        QFETCH(qint64, size);
        QFETCH(int, request);
        QCOMPARE(requestFor(suffix, size), request);
    }

    void droppableFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("droppable");
        // The test creates none of these files, so the answer has to follow from the path alone. A
        // zip is accepted here without its size, which matters only for the choice between map and
        // style.
        QTest::newRow("map") << "/data/city.map" << true;
        QTest::newRow("GPX in capitals") << "/data/TRIP.GPX" << true;
        QTest::newRow("overlay") << "/data/pois.overlaydb" << true;
        QTest::newRow("zip") << "/data/styles.zip" << true;
        QTest::newRow("text") << "/data/notes.txt" << false;
        // The only dot belongs to the folder. The suffix has to be taken from the file name, which
        // has none here.
        QTest::newRow("dotted folder, no suffix") << "/data/maps.d/readme" << false;
        QTest::newRow("no local file") << "" << false;
    }

    void droppableFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, droppable);
        QCOMPARE(isDroppableFile(path), droppable);
    }

    void linkTable_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<LinkAction::Kind>("kind");
        QTest::addColumn<int>("downloadType");
        QTest::addColumn<QString>("address");

        // Kept as int because the downloadType column is int; linkTable casts the action's type
        // the same way before comparing.
        const int map = BackgroundDownloadItem::Type_MapCustom;
        const int style = BackgroundDownloadItem::Type_StyleExternal;
        const int overlay = BackgroundDownloadItem::Type_OverlayCustom;
        // The link's own scheme picks the download type and is then replaced by http. Everything
        // behind it stays: the query in the orux-map row and port 8080 in the overlay row both
        // survive.
        QTest::newRow("ombrelin-map") << "ombrelin-map://example.org/maps/a.map" << LinkAction::Download << map
                                      << "http://example.org/maps/a.map";
        QTest::newRow("orux-map") << "orux-map://example.org/a.map?x=1" << LinkAction::Download << map
                                  << "http://example.org/a.map?x=1";
        QTest::newRow("backcountrynav-action-map") << "backcountrynav-action-map://h.example/m.map"
                                                   << LinkAction::Download << map << "http://h.example/m.map";
        QTest::newRow("theme scheme in capitals") << "OMBRELIN-THEME://example.org/t.zip" << LinkAction::Download
                                                  << style << "http://example.org/t.zip";
        QTest::newRow("orux-mf-theme") << "orux-mf-theme://example.org/t.zip" << LinkAction::Download << style
                                       << "http://example.org/t.zip";
        QTest::newRow("backcountrynav-action") << "backcountrynav-action://example.org/t.zip"
                                               << LinkAction::Download << style << "http://example.org/t.zip";
        QTest::newRow("overlay") << "ombrelin-overlay://127.0.0.1:8080/o.db" << LinkAction::Download << overlay
                                 << "http://127.0.0.1:8080/o.db";
        QTest::newRow("blanks around") << "  ombrelin-map://example.org/a.map\n" << LinkAction::Download << map
                                       << "http://example.org/a.map";
        // A refused link still carries its type and the rewritten address, and both are compared.
        // The scheme is known here; what fails is the address made from it, for want of a valid
        // host.
        QTest::newRow("no host") << "ombrelin-map:/a.map" << LinkAction::Refused << map << "http:/a.map";
        QTest::newRow("empty host") << "ombrelin-map:///a.map" << LinkAction::Refused << map << "http:///a.map";
        QTest::newRow("broken address") << "ombrelin-map://exa mple.org/a.map" << LinkAction::Refused << map
                                        << "http://exa mple.org/a.map";
        // For an unknown scheme the last two columns are fillers that linkTable does not compare.
        // Even https is unknown here: an ordinary web address is no request to download.
        QTest::newRow("mailto") << "mailto:x" << LinkAction::UnknownScheme << map << "";
        QTest::newRow("https") << "https://example.org/a.map" << LinkAction::UnknownScheme << map << "";
        QTest::newRow("no scheme") << "a.map" << LinkAction::UnknownScheme << map << "";
    }

    void linkTable()
    {
        QFETCH(QString, link);
        QFETCH(LinkAction::Kind, kind);
        QFETCH(int, downloadType);
        QFETCH(QString, address);
        const LinkAction action = actionForLink(link);
        QCOMPARE(action.kind, kind);
        if (kind == LinkAction::Download || kind == LinkAction::Refused) {
            QCOMPARE(int(action.downloadType), downloadType);
            QCOMPARE(action.address, address);
        }
    }

    void fileLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<LinkAction::Kind>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("no host") << "file:///home/u/trip.kml" << LinkAction::OpenFile << "/home/u/trip.kml";
        // The name localhost means this machine, so it is dropped and the path is the same as
        // without a host. The next row shows that its case does not matter.
        QTest::newRow("localhost") << "file://localhost/home/u/trip.kml" << LinkAction::OpenFile << "/home/u/trip.kml";
        QTest::newRow("LOCALHOST") << "FILE://LOCALHOST/home/u/a b.gpx" << LinkAction::OpenFile << "/home/u/a b.gpx";
        // The path is compared decoded: %20 must come out as a blank, the same result as for the
        // plain blank in the row above.
        QTest::newRow("escaped") << "file:///home/u/a%20b.gpx" << LinkAction::OpenFile << "/home/u/a b.gpx";
        // Refused rows leave the path empty as a filler, because fileLinks compares it only for
        // OpenFile.
        QTest::newRow("another host") << "file://server/share/trip.kml" << LinkAction::Refused << "";
        QTest::newRow("no path") << "file:" << LinkAction::Refused << "";
    }

    void fileLinks()
    {
        QFETCH(QString, link);
        QFETCH(LinkAction::Kind, kind);
        QFETCH(QString, path);
        const LinkAction action = actionForLink(link);
        QCOMPARE(action.kind, kind);
        if (kind == LinkAction::OpenFile)
            QCOMPARE(action.localPath, path);
    }

    void commandLineTexts()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A file whose name looks like a link is a file.
        QFile odd(dir.filePath(QStringLiteral("ab:c.gpx")));
        QVERIFY(odd.open(QIODevice::WriteOnly));
        odd.close();

        const QStringList arguments = {QStringLiteral("trip.gpx"), QStringLiteral("../up/m.map"),
                                       QStringLiteral("/abs/x.kml"), QStringLiteral("OMBRELIN-MAP://h/x.map"),
                                       QStringLiteral(" mailto:x "), QStringLiteral("ab:c.gpx"), QStringLiteral(""),
                                       QStringLiteral("C:")};
        const QDir base(dir.path());
        // Eight texts give seven results, because the empty one is dropped; the others keep their
        // order. Relative names are joined to the given folder and cleaned: in /tmp/t, ../up/m.map
        // becomes /tmp/up/m.map. Links stay as written apart from the blanks around them. C: has a
        // colon but still counts as a file name.
        QCOMPARE(CommandLineRequests::normalised(arguments, dir.path()),
                 (QStringList{base.filePath(QStringLiteral("trip.gpx")),
                              QDir::cleanPath(base.filePath(QStringLiteral("../up/m.map"))), QStringLiteral("/abs/x.kml"),
                              QStringLiteral("OMBRELIN-MAP://h/x.map"), QStringLiteral("mailto:x"),
                              base.filePath(QStringLiteral("ab:c.gpx")), base.filePath(QStringLiteral("C:"))}));
    }
};

QTEST_GUILESS_MAIN(TestExternalRequestRules)
#include "tst_externalrequestrules.moc"
