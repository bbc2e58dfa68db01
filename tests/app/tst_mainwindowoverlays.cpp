// The overlay page and its download pages in the real window under Xvfb, as a
// user goes through them: every control pressed in turn (import through the
// file dialog, the catalogue with its search and its row menu, the file
// download queue with pause and resume, creation from a track file with a
// chosen icon, load, unload, delete), each step checked where it lands: the
// page on the screen, the tables OVERLAYS, APP_PARAMETERS and DOWNLOAD_QUEUE,
// the loaded overlays in the settings file and the overlays folder; after the
// question of a deletion the list takes the keys at once. Window
// tests fail on any QML warning, so a row that reads an entry that has gone
// fails.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "FileDialogAnswer.h"
#include "HeldDatabase.h"
#include "LibraryPageTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MapOverlayManagerObject.h"
#include "OverlayFixtures.h"

#include <AbstractOverlayProvider.h>
#include <GlobalLanguageHandler.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtPlugin>

#include <functional>
#include <memory>

// Drives one running window through two tests that share a loopback server and the program's own
// overlay manager. The first walks a table of steps, each holding an action and the complete state
// expected after it, so a step also proves that nothing else changed. The state is gathered as
// plain text from the window, the database, the settings file and the folder, then compared list
// by list. The second runs twice, with files used in place and with files copied, and compares
// file bytes and rows around each refused import. Steps build on one another, so their order is
// part of the test.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// A track file with two waypoints, the markers of an overlay made from it.
const QByteArray peaksTrack = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                              "  <wpt lat=\"46.5\" lon=\"11.0\"><name>Peak one</name></wpt>\n"
                              "  <wpt lat=\"46.6\" lon=\"11.2\"><name>Peak two</name></wpt>\n"
                              "</gpx>\n";

} // namespace

// Q_OBJECT and the private slots make the test functions known to Qt Test, which runs them in the
// order they are declared. m_window, m_work, m_settings and m_handler are inherited, as are the
// helpers that press controls and query the database.
class TestMainWindowOverlays : public LibraryPageTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    // Looked up once in initTestCase() after the window has started, and never deleted here. Tests
    // wait on its count() to learn that an import or a deletion has finished.
    MapOverlayManagerObject *m_overlays = nullptr;
    /// The names of the overlays seen so far by their hash(), which keys their options and the settings.
    QHash<uint, QString> m_names;

    // One snapshot as lists of text. The lists are compared with ==, so order and duplicates
    // count, and an empty expected list demands that nothing is there.
    struct State
    {
        /// The page's title, then the rows of its view: overlays ("*" before the selected row; name,
        /// "loaded", the buttons shown), products (name, queue state) or queued files (name, state, buttons).
        QStringList screen;
        /// OVERLAYS (name, identifier, type), the options by overlay, and DOWNLOAD_QUEUE (target, state, type).
        QStringList stored;
        /// The overlays loaded by the settings file.
        QStringList loaded;
        /// The overlays folder.
        QStringList disk;
    };

    // One row of the table in everyControlInTurn(). The expected state is the whole state after
    // the action, not the difference to the step before.
    struct Step
    {
        // Logged before the action runs and put in front of each mismatch message, so a failure
        // names its step.
        QString what;
        // The lambdas hold references to local variables of everyControlInTurn(), so a step may
        // run only while that function does.
        std::function<void()> act;
        State expected;
    };

    // Gives the label for a control the user can see, otherwise a null string. isVisible() is also
    // false when a parent is hidden, and a null control, one the row doesn't have, counts as
    // hidden.
    static QString shown(QQuickItem *control, const char *name)
    {
        return control && control->isVisible() ? QLatin1String(name) : QString();
    }

    // Drops the blanks that shown() returns for hidden buttons before joining: "load", "",
    // "delete" becomes "load,delete" and not "load,,delete". With every button hidden the result
    // is empty.
    static QString joined(const QStringList &parts)
    {
        QStringList kept = parts;
        kept.removeAll(QString());
        return kept.join(QLatin1Char(','));
    }

    // Turns each row into one text to compare. The selected, unloaded Alps gives
    // "*Alps||load,delete"; the selected Peaks, once loaded, gives "*Peaks|loaded|unload". The
    // buttons are looked up inside their row, as each row has buttons of the same names.
    QStringList overlayRows() const
    {
        QStringList rows;
        for (QQuickItem *row : listRows(item("overlayList"))) {
            const auto *overlay = row->property("overlay").value<AbstractOverlayProvider *>();
            // Both choices need their parentheses: ?: binds more weakly than + and <<, so without
            // them the rest of the text would become part of one branch.
            rows << (row->property("selected").toBool() ? QStringLiteral("*") : QString()) + overlay->name()
                        + (row->property("loaded").toBool() ? QStringLiteral("|loaded|") : QStringLiteral("||"))
                        + joined({shown(item("loadOverlayButton", row), "load"),
                                  shown(item("unloadOverlayButton", row), "unload"),
                                  shown(item("deleteOverlayButton", row), "delete")});
        }
        return rows;
    }

    // Lists the names in the order shown. The list is searched for inside the catalogue page, and
    // a row that exists but is hidden is left out, which is what lets the search step compare
    // against "Lakes" alone.
    QStringList productRows() const
    {
        QStringList rows;
        for (QQuickItem *row : listRows(item("productList", item("overlayCataloguePage")))) {
            if (row->isVisible())
                rows << item("productName", row)->property("text").toString();
        }
        return rows;
    }

    // Gives name, state text and visible buttons, such as "many.zip|Overlay - Downloaded -
    // 0.21MB|download" for a finished download. The buttons are listed in the fixed order
    // download, cancel, pause, whatever their place in the row.
    QStringList queueRows() const
    {
        QStringList rows;
        for (QQuickItem *row : listRows(item("downloadQueueList", item("fileDownloadPage")))) {
            rows << item("downloadName", row)->property("text").toString() + QLatin1Char('|')
                        + item("downloadState", row)->property("text").toString() + QLatin1Char('|')
                        + joined({shown(item("downloadAgainButton", row), "download"),
                                  shown(item("cancelDownloadButton", row), "cancel"),
                                  shown(item("pauseDownloadButton", row), "pause")});
        }
        return rows;
    }

    // Tells the page by the first of three named items that is found, and reads the rows of that
    // page alone. An empty list gives just the title, as does a page with none of the three items.
    QStringList screen() const
    {
        QStringList rows{pageTitle()};
        if (item("overlayList"))
            rows += overlayRows();
        else if (item("overlayCataloguePage"))
            rows += productRows();
        else if (item("fileDownloadPage"))
            rows += queueRows();
        return rows;
    }

    // A hash that no seen overlay had becomes text such as "(hash 42)", so an unexpected entry in
    // the settings shows up in the failure message and isn't lost.
    QString nameOf(uint hash) const { return m_names.value(hash, QStringLiteral("(hash %1)").arg(hash)); }

    // Reads all four places one after the other without waiting, so the caller must first let the
    // step settle. It isn't const because it adds to m_names.
    State state()
    {
        // Has to come first, since the options and the loaded list below are translated from
        // hashes to names. Names are added and never removed: if a deleted overlay left its
        // options behind, they would still appear as "options of Peaks" and fail the step.
        for (AbstractOverlayProvider *overlay : m_overlays->toList())
            m_names.insert(overlay->hash(), overlay->name());
        State now;
        now.screen = screen();
        now.stored = stored(QStringLiteral("SELECT overlay_name, overlay_internal_id, overlay_type FROM OVERLAYS ORDER BY row_id;"));
        // The map sorts by overlay name, so the lines don't depend on hash values or on the order
        // of import. That is why the options of Huts are expected before those of Many, although
        // the row of Many comes first in OVERLAYS.
        QMap<QString, QStringList> options;
        // Each row is text with its columns parted by "|": section 0 is the hash, and all from
        // section 1 on is the key.
        for (const QString &row : stored(QStringLiteral("SELECT par_hash, par_key FROM APP_PARAMETERS ORDER BY par_key;"))) {
            const uint hash = row.section(QLatin1Char('|'), 0, 0).toUInt();
            // Parameters under a hash that belongs to no overlay seen so far are left out of the
            // comparison.
            if (m_names.contains(hash))
                options[nameOf(hash)] << row.section(QLatin1Char('|'), 1);
        }
        for (auto it = options.cbegin(); it != options.cend(); ++it)
            now.stored << QStringLiteral("options of %1: %2").arg(it.key(), it.value().join(QLatin1Char(',')));
        // The target is cut down to its file name, so the expected text doesn't depend on the
        // folder of this run. State and type stay as they are, giving for example "queued
        // many.zip|3|1".
        for (const QString &row :
             stored(QStringLiteral("SELECT dl_target, dl_state, dl_type FROM DOWNLOAD_QUEUE ORDER BY dl_id;")))
            now.stored << QStringLiteral("queued ") + QFileInfo(row.section(QLatin1Char('|'), 0, 0)).fileName()
                    + QLatin1Char('|') + row.section(QLatin1Char('|'), 1);
        // A list of numbers, which the file holds in Qt's own binary form: read back with Qt.
        settingsFile();
        const QSettings file(settingsPath(), QSettings::IniFormat);
        for (const QVariant &hash : file.value(QStringLiteral("loadedOverlayHashes")).toList())
            now.loaded << nameOf(hash.toUInt());
        // The order of the hashes in the file is not part of what is checked.
        now.loaded.sort();
        now.disk = folderListing(m_settings->offlineOverlaysPath());
        return now;
    }

    // Finds the first row with this name, so names in the list should be unique, and passes it
    // through scrolledTo() for the caller to press in. Gives nullptr when there is none. Callers
    // look the row up anew for each press and don't keep it over a change of the list.
    QQuickItem *overlayRow(const QString &name) const
    {
        for (QQuickItem *row : listRows(item("overlayList"))) {
            if (row->property("overlay").value<AbstractOverlayProvider *>()->name() == name)
                return scrolledTo(row);
        }
        return nullptr;
    }

    // The lookup is checked before the press, because a failed QVERIFY2 returns from this helper
    // alone. Callers with more to do wrap the call in CHECKED for that reason.
    void pressRowButton(const QString &name, const char *button)
    {
        QQuickItem *row = overlayRow(name);
        QVERIFY2(row, qPrintable(name));
        press(item(button, row));
    }

    /// A copy of the fixture Alps outside the overlays folder, renamed to @p name with the identifier @p id.
    QString alpsCopy(const QString &name, const QString &id)
    {
        // The identifier also names the file: "huts" gives huts.overlaydb in the work folder. Two
        // copies with one identifier would therefore share a path.
        const QString path = OverlayFixtures::copy(m_work, QStringLiteral("basic"), id + QStringLiteral(".overlaydb"));
        // Both values are placed between single quotes in the SQL as they are, so neither may
        // contain one. The name_de row is removed because it isn't rewritten along with the name.
        DatabaseTestSupport::execute(path, QStringLiteral("UPDATE info SET info_value = '%1' WHERE info_key = 'name'; "
                                                          "UPDATE info SET info_value = '%2' WHERE info_key = 'id'; "
                                                          "DELETE FROM info WHERE info_key = 'name_de';")
                                               .arg(name, id));
        return path;
    }

    // Serves the content under the path. A chunk size of 0 sets no delay; a positive one waits 100
    // ms per chunk, so 2048 bytes come to about 20 kB a second and 512 to about 5 kB.
    void serveFile(const QString &path, const QByteArray &content, int chunkSize = 0)
    {
        LoopbackHttpServer::FileRoute file;
        file.content = content;
        file.shape.chunkSize = chunkSize;
        file.shape.chunkDelayMs = chunkSize > 0 ? 100 : 0;
        m_server.route(path, LoopbackHttpServer::fileHandler(file));
    }

private Q_SLOTS:
    // The order is fixed: the server must be running before its address is known, the address must
    // be in the environment before the window starts, and the overlay manager can be looked up
    // only in a started window.
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // Put into the environment of this process, where the program started by the next line can
        // read it.
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        QVERIFY(startWindow());
        m_overlays = contextObject<MapOverlayManagerObject>("overlayProviders");
        QVERIFY(m_overlays);
    }

    // Releases the program while m_server still exists. Left to the destructors, the members of
    // this class, the server among them, would go before the inherited m_app.
    void cleanupTestCase() { m_app.reset(); }

    // Qt Test calls this before each test function and again before each data row, so both runs of
    // the refused import start from it.
    void init() { bringToKnownState(m_window); }

    // Fills the work folder and the server first, then runs the table from top to bottom. Each
    // step starts on the page and with the overlays the one before it left, so a step can't be
    // moved or taken out without adapting the ones that follow. The first mismatch ends the test.
    void everyControlInTurn()
    {
        // Of the four databases only this one is imported straight from the disk. The others reach
        // the program through the server, so they end up in the overlays folder and this one
        // doesn't.
        const QString alps = OverlayFixtures::copy(m_work, QStringLiteral("basic"));
        const QString huts = alpsCopy(QStringLiteral("Huts"), QStringLiteral("huts"));
        const QString slow = alpsCopy(QStringLiteral("Slow"), QStringLiteral("slow"));
        const QString many = OverlayFixtures::copy(m_work, QStringLiteral("many"));
        const QString manyZip = m_work.filePath(QStringLiteral("many.zip"));
        // Packs the database under the entry name many.overlaydb, the name later expected in the
        // overlays folder. After "-c" the two paths arrive as sys.argv[1] and sys.argv[2]; a
        // missing source makes Python exit with an error, so the result is not 0.
        QCOMPARE(QProcess::execute(QStringLiteral(PYTHON3_PROGRAM),
                                   {"-c", "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[2], 'w') as z:\n"
                                          "    z.write(sys.argv[1], 'many.overlaydb')\n",
                                    many, manyZip}),
                 0);
        // The path of many isn't repeated here, because packing it above would already have failed
        // without the file.
        QVERIFY(!alps.isEmpty() && !huts.isEmpty() && !slow.isEmpty());
        serveFile(QStringLiteral("/downloads/overlays/many.zip"), readFile(manyZip));
        // Slow enough to be paused on the way.
        serveFile(QStringLiteral("/files/huts.overlaydb"), readFile(huts), 2048);
        // A quarter of the chunk size used for huts, so this download runs about four times as
        // long per byte and is still on its way when it is paused or cancelled.
        serveFile(QStringLiteral("/files/slow.overlaydb"), readFile(slow), 512);
        // The page is expected to show the products in this order, which is not alphabetical. No
        // file is served for Lakes: it is there to be listed and searched for, and isn't
        // downloaded.
        const QJsonArray catalogue{
            QJsonObject{{"cat", "winter"}, {"pid", "Many"}, {"fn", "many.overlaydb"}, {"zip_fn", "many.zip"}, {"fs", "1000"}},
            QJsonObject{{"cat", "summer"}, {"pid", "Lakes"}, {"fn", "lakes.overlaydb"}, {"zip_fn", "lakes.zip"}},
        };
        m_server.route(QStringLiteral("/iap/getProducts"),
                       LoopbackHttpServer::Response::withBody("application/json",
                                                              QJsonDocument(catalogue).toJson(QJsonDocument::Compact)));
        const QString track = m_work.filePath(QStringLiteral("peaks.gpx"));
        QVERIFY(writeFile(track, peaksTrack));

        const QString overlaysTitle = QStringLiteral("Overlays");
        // Texts are stored escaped.
        const QString alpsRow = QStringLiteral("Alps|a\\%\\20b|0");
        const QString manyRow = QStringLiteral("Many|many|0");
        const QString hutsRow = QStringLiteral("Huts|huts|0");
        // The finished catalogue download keeps its row in the queue, so this text is expected in
        // every later step. The typed address of huts leaves no such row.
        const QString manyQueued = QStringLiteral("queued many.zip|3|1");
        // A template filled with each overlay's name by arg(). It expects filepath as the sole
        // option key of an overlay.
        const QString options = QStringLiteral("options of %1: filepath");
        // Each file the program placed (downloaded, unpacked, created) lies
        // beside its note, the mark that it goes with its row; the user's
        // file has none.
        const QString mark = QStringLiteral(".ombrelin-pending-<random>");

        // The inner braces fill State in the order of its members: screen, stored, loaded, disk.
        // The lambdas capture by reference, which holds because the loop below runs them within
        // this function.
        const QVector<Step> steps = {
            {"the page opens from the left menu",
             [&] {
                 CHECKED(openFromLeftMenu(overlaysTitle));
                 QCOMPARE(pageEntries(), (QStringList{"Overlays: Overlays", "Overlays: Import offline overlay",
                                                      "Overlays: Download overlays", "Overlays: File download",
                                                      "Overlays: Create overlay"}));
             },
             {{overlaysTitle}, {}, {}, {}}},
            {"Import offline overlay: the file dialog, left with Escape",
             [&] {
                 // The answer is arranged before the click, since the click is what opens the
                 // dialog. The other file dialog steps keep the same order.
                 escapeFileDialog();
                 CHECKED(clickEntry(QStringLiteral("Import offline overlay")));
                 QTRY_VERIFY(!QApplication::activeModalWidget());
                 // Time for an import or a Back that must not come.
                 QTest::qWait(300);
                 // The Overlays page must still lie on the start page. Had the Escape also worked
                 // as a Back, the stack would be one page lower.
                 QVERIFY(pageStackAt(m_window, 2));
             },
             {{overlaysTitle}, {}, {}, {}}},
            {"Import offline overlay: a file, used where it lies",
             [&] {
                 answerFileDialog(alps);
                 CHECKED(clickEntry(QStringLiteral("Import offline overlay")));
                 // The import is complete once the manager lists it. The expected folder listing
                 // stays empty, as the file was not copied.
                 QTRY_COMPARE(m_overlays->count(), 1);
             },
             {{overlaysTitle, "*Alps||load,delete"}, {alpsRow, options.arg("Alps")}, {}, {}}},
            {"Download overlays: the catalogue, searched and cleared",
             [&] {
                 CHECKED(clickEntry(QStringLiteral("Download overlays")));
                 QQuickItem *page = nullptr;
                 // The assignment inside the condition is meant: the macro evaluates it again
                 // until the page is found, and page then points to it.
                 QTRY_VERIFY((page = item("overlayCataloguePage")));
                 QTRY_COMPARE(productRows(), (QStringList{"Many", "Lakes"}));
                 // Typed in capitals while the product is "Lakes", so the search has to ignore
                 // case. Setting the text alone isn't relied on; the button press applies it.
                 item("searchField", page)->setProperty("text", QStringLiteral("LAK"));
                 CHECKED(press(item("searchButton", page)));
                 QTRY_COMPARE(productRows(), QStringList{"Lakes"});
                 CHECKED(press(item("clearButton", page)));
                 QTRY_COMPARE(productRows(), (QStringList{"Many", "Lakes"}));
             },
             {{"Download overlays", "Many", "Lakes"}, {alpsRow, options.arg("Alps")}, {}, {}}},
            // Imported when it arrives: the page shows the list, the new overlay on top.
            {"a product's menu: Download",
             [&] {
                 CHECKED(chooseProduct("overlayCataloguePage", QStringLiteral("Many"), QStringLiteral("Download")));
                 // Download, unpacking and import all have to finish, so the wait uses the longer
                 // limit.
                 QTRY_COMPARE_WITH_TIMEOUT(m_overlays->count(), 2, BusyMachine::TimeoutMs);
             },
             {{overlaysTitle, "*Many||load,delete", "Alps||load,delete"},
              {alpsRow, manyRow, options.arg("Alps"), options.arg("Many"), manyQueued}, {}, {mark, "many.overlaydb"}}},
            {"File download: a typed address, paused on its way, downloaded again to its end",
             [&] {
                 CHECKED(clickEntry(QStringLiteral("File download")));
                 QTRY_VERIFY(item("fileDownloadPage"));
                 CHECKED(downloadTyped(m_server.url(QStringLiteral("/files/huts.overlaydb")).toString()));
                 // Must reach the row while the file is still arriving; the 2048 byte chunks leave
                 // time for it.
                 CHECKED(pressQueueButton(QStringLiteral("huts.overlaydb"), "pauseDownloadButton"));
                 // The row is looked up on each try and tested for null before its button is read,
                 // as it may not be there at that moment. A visible download button is the sign
                 // that the pause took effect.
                 QTRY_VERIFY(queueRow(QStringLiteral("huts.overlaydb"))
                             && item("downloadAgainButton", queueRow(QStringLiteral("huts.overlaydb")))->isVisible());
                 CHECKED(pressQueueButton(QStringLiteral("huts.overlaydb"), "downloadAgainButton"));
                 QTRY_COMPARE_WITH_TIMEOUT(m_overlays->count(), 3, BusyMachine::TimeoutMs);
             },
             {{overlaysTitle, "*Huts||load,delete", "Many||load,delete", "Alps||load,delete"},
              {alpsRow, manyRow, hutsRow, options.arg("Alps"), options.arg("Huts"), options.arg("Many"), manyQueued},
              {},
              {mark, mark, "huts.overlaydb", "many.overlaydb"}}},
            // A typed address leaves the queue when it is cancelled.
            {"File download: Pause all, then Cancel all",
             [&] {
                 CHECKED(clickEntry(QStringLiteral("File download")));
                 QTRY_VERIFY(item("fileDownloadPage"));
                 CHECKED(downloadTyped(m_server.url(QStringLiteral("/files/slow.overlaydb")).toString()));
                 // Waits until the download has its row, so that Pause all has something to pause.
                 QTRY_VERIFY(queueRow(QStringLiteral("slow.overlaydb")));
                 CHECKED(press(item("pauseAllButton", item("fileDownloadPage"))));
                 QTRY_VERIFY(item("downloadAgainButton", queueRow(QStringLiteral("slow.overlaydb")))->isVisible());
                 // Cancel all takes the paused download away but leaves the finished many.zip, as
                 // the expected rows show. Being the last call, it needs no CHECKED of its own:
                 // the loop checks after the action.
                 press(item("cancelAllButton", item("fileDownloadPage")));
             },
             {{"File download", "many.zip|Overlay - Downloaded - 0.21MB|download"},
              {alpsRow, manyRow, hutsRow, options.arg("Alps"), options.arg("Huts"), options.arg("Many"), manyQueued},
              {},
              {mark, mark, "huts.overlaydb", "many.overlaydb"}}},
            {"File download: a row's Cancel",
             [&] {
                 // Starts on the File download page the step before left open, so there is no menu
                 // click. The address is the one just cancelled, which must be accepted again.
                 CHECKED(downloadTyped(m_server.url(QStringLiteral("/files/slow.overlaydb")).toString()));
                 pressQueueButton(QStringLiteral("slow.overlaydb"), "cancelDownloadButton");
             },
             {{"File download", "many.zip|Overlay - Downloaded - 0.21MB|download"},
              {alpsRow, manyRow, hutsRow, options.arg("Alps"), options.arg("Huts"), options.arg("Many"), manyQueued},
              {},
              {mark, mark, "huts.overlaydb", "many.overlaydb"}}},
            {"Create overlay: a name, an icon, Select track file and create",
             [&] {
                 CHECKED(clickEntry(QStringLiteral("Create overlay")));
                 QQuickItem *name = nullptr;
                 QTRY_VERIFY((name = item("overlayNameField")));
                 name->setProperty("text", QStringLiteral("Peaks"));
                 CHECKED(press(item("chooseOverlayIconButton")));
                 QQuickItem *icons = nullptr;
                 // Waits for more than one icon, because the next line presses the row with index
                 // 1, the second.
                 QTRY_VERIFY((icons = item("iconList")) && icons->property("count").toInt() > 1);
                 CHECKED(press(rowAt(icons, 1)));
                 // The icon list has to be gone before the create button of the page beneath is
                 // pressed.
                 QTRY_VERIFY(!item("iconList"));
                 answerFileDialog(track);
                 CHECKED(press(item("createOverlayButton")));
                 QTRY_COMPARE_WITH_TIMEOUT(m_overlays->count(), 4, BusyMachine::TimeoutMs);
             },
             {{overlaysTitle, "*Peaks||load,delete", "Huts||load,delete", "Many||load,delete", "Alps||load,delete"},
              {alpsRow, manyRow, hutsRow, "Peaks|<id>|0", options.arg("Alps"), options.arg("Huts"), options.arg("Many"),
               options.arg("Peaks"), manyQueued},
              {},
              {mark, mark, mark, "<random>.overlaydb", "huts.overlaydb", "many.overlaydb"}}},
            {"Load", [&] { pressRowButton(QStringLiteral("Peaks"), "loadOverlayButton"); },
             {{overlaysTitle, "*Peaks|loaded|unload", "Huts||load,delete", "Many||load,delete", "Alps||load,delete"},
              {alpsRow, manyRow, hutsRow, "Peaks|<id>|0", options.arg("Alps"), options.arg("Huts"), options.arg("Many"),
               options.arg("Peaks"), manyQueued},
              {"Peaks"},
              {mark, mark, mark, "<random>.overlaydb", "huts.overlaydb", "many.overlaydb"}}},
            {"Unload", [&] { pressRowButton(QStringLiteral("Peaks"), "unloadOverlayButton"); },
             {{overlaysTitle, "*Peaks||load,delete", "Huts||load,delete", "Many||load,delete", "Alps||load,delete"},
              {alpsRow, manyRow, hutsRow, "Peaks|<id>|0", options.arg("Alps"), options.arg("Huts"), options.arg("Many"),
               options.arg("Peaks"), manyQueued},
              {},
              {mark, mark, mark, "<random>.overlaydb", "huts.overlaydb", "many.overlaydb"}}},
            {"Delete, answered Cancel",
             [&] {
                 CHECKED(pressRowButton(QStringLiteral("Peaks"), "deleteOverlayButton"));
                 CHECKED_INIT(const QStringList answered, answerMessage("messageRejectButton"));
                 // Peaks lies in a file the program created, so the question says the file goes
                 // too. The step for Alps, used where it lies, expects the other wording.
                 QCOMPARE(answered,
                          (QStringList{"Delete overlay", "Delete the overlay \"Peaks\" with its file?"}));
                 // The list takes the keys back from the closed question.
                 keysReachTheList(item("overlayList"));
             },
             {{overlaysTitle, "*Peaks||load,delete", "Huts||load,delete", "Many||load,delete", "Alps||load,delete"},
              {alpsRow, manyRow, hutsRow, "Peaks|<id>|0", options.arg("Alps"), options.arg("Huts"), options.arg("Many"),
               options.arg("Peaks"), manyQueued},
              {},
              {mark, mark, mark, "<random>.overlaydb", "huts.overlaydb", "many.overlaydb"}}},
            {"Delete, answered Delete: the row, the options, the file in the overlays folder",
             [&] {
                 CHECKED(pressRowButton(QStringLiteral("Peaks"), "deleteOverlayButton"));
                 CHECKED(answerMessage("messageAcceptButton"));
                 // The deletion is awaited before the keys are tried, so the list is tested with
                 // its rows already changed.
                 QTRY_COMPARE(m_overlays->count(), 3);
                 keysReachTheList(item("overlayList"));
             },
             {{overlaysTitle, "*Huts||load,delete", "Many||load,delete", "Alps||load,delete"},
              {alpsRow, manyRow, hutsRow, options.arg("Alps"), options.arg("Huts"), options.arg("Many"), manyQueued},
              {},
              {mark, mark, "huts.overlaydb", "many.overlaydb"}}},
            {"Delete an overlay used where it lies: its file stays",
             [&] {
                 CHECKED(pressRowButton(QStringLiteral("Alps"), "deleteOverlayButton"));
                 CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
                 QCOMPARE(answered,
                          (QStringList{"Delete overlay",
                                       "Delete the overlay \"Alps\" from the list? Its file stays where it is."}));
                 QTRY_COMPARE(m_overlays->count(), 2);
                 // Checked apart from the state, since the work folder is not part of the
                 // snapshot.
                 QVERIFY(QFileInfo::exists(alps));
             },
             {{overlaysTitle, "Huts||load,delete", "Many||load,delete"},
              {manyRow, hutsRow, options.arg("Huts"), options.arg("Many"), manyQueued},
              {},
              {mark, mark, "huts.overlaydb", "many.overlaydb"}}},
        };

        // For each step: log, act, wait for the screen, take one snapshot, compare. The wait may
        // run out without failing by itself; the comparison after it then fails and reports what
        // was really there.
        for (const Step &step : steps) {
            // Named first: a failed check of the step's own ends the test with it.
            qInfo("%s", qPrintable(step.what));
            // A failed check inside a lambda returns from the lambda alone, so it has to be looked
            // for here before going on.
            CHECKED(step.act());
            // The screen follows the program's state within a frame or two.
            (void)QTest::qWaitFor([&] { return screen() == step.expected.screen; }, BusyMachine::TimeoutMs);
            // Taken once, after the screen has settled. The tables, settings and folder are read
            // at this moment and not waited for.
            State now = state();
            // The identifier of a created overlay isn't known beforehand, so "Peaks|abc|0" becomes
            // "Peaks|<id>|0". The ^ keeps the replacement to the overlay's own row and leaves
            // "options of Peaks" alone.
            now.stored.replaceInStrings(QRegularExpression(QStringLiteral("^Peaks\\|[^|]+\\|")), QStringLiteral("Peaks|<id>|"));
            const auto problem = [&step](const char *where, const QStringList &shown) {
                return step.what + QStringLiteral(": ") + QLatin1String(where) + QStringLiteral(" ")
                    + shown.join(QStringLiteral("; "));
            };
            QVERIFY2(now.screen == step.expected.screen, qPrintable(problem("screen", now.screen)));
            QVERIFY2(now.stored == step.expected.stored, qPrintable(problem("stored", now.stored)));
            QVERIFY2(now.loaded == step.expected.loaded, qPrintable(problem("loaded", now.loaded)));
            QVERIFY2(now.disk == step.expected.disk, qPrintable(problem("disk", now.disk)));
        }
        screenshot(QStringLiteral("overlays-page"));
    }

    // Each row runs the whole test below once, with init() before it.
    void aRefusedImportKeepsTheUsersFile_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("used where they lie, in the overlays folder") << false;
        QTest::newRow("copied into the overlays folder") << true;
    }

    /**
     * A refused import changes no file: the user's own files, imported from
     * the page's dialog, stay where they lie, under their names, with what
     * they hold, and so do the listed overlay's file and row. A plain
     * database that holds no overlay is refused with the format message; a
     * copy of a listed overlay that the user edited and saved under another
     * name is refused as already imported, whether used where it lies or
     * copied in ("copy files"); a new overlay is refused while another
     * program (sqlite3) holds the database. What the program copied for a
     * refused import goes. Deleting the overlay says whether its file goes.
     */
    void aRefusedImportKeepsTheUsersFile()
    {
        QFETCH(bool, copy);
        // Set before the import, since it decides whether the imported file is used in place or
        // copied.
        m_settings->set_copyFilesAlwaysToLocalDirectory(copy);
        const QString overlays = m_settings->offlineOverlaysPath();
        QVERIFY(QDir().mkpath(overlays));
        // The user's files: in the overlays folder, or in a folder of the user's that the program copies from.
        const QString folder = copy ? m_work.filePath(QStringLiteral("mine")) : overlays;
        QVERIFY(QDir().mkpath(folder));
        const QString mydata = folder + QStringLiteral("/mydata.db");
        // A valid database with a table of its own, so the refusal must come from its content and
        // not from an unreadable file.
        DatabaseTestSupport::execute(mydata, QStringLiteral("CREATE TABLE trips (name TEXT); "
                                                            "INSERT INTO trips VALUES ('Lakes');"));
        const QString lakes = folder + QStringLiteral("/lakes.overlaydb");
        // QFile::copy() doesn't overwrite, so a file left under this name fails here. The removal
        // at the end clears the way for the next data row.
        QVERIFY(QFile::copy(alpsCopy(QStringLiteral("Lakes"), QStringLiteral("lakes")), lakes));
        const QString edited = folder + QStringLiteral("/my_edited_copy.overlaydb");
        QVERIFY(QFile::copy(lakes, edited));
        // Only the name changes; the identifier stays "lakes". The refusal expected below must
        // therefore go by something other than the name or the file name.
        DatabaseTestSupport::execute(edited, QStringLiteral("UPDATE info SET info_value = 'Lakes, my edition' "
                                                            "WHERE info_key = 'name';"));
        const QString rivers = folder + QStringLiteral("/rivers.overlaydb");
        QVERIFY(QFile::copy(alpsCopy(QStringLiteral("Rivers"), QStringLiteral("rivers")), rivers));
        // The order matters: the checks below use index 1 for lakes and index 2 for edited.
        const QStringList usersFiles{mydata, lakes, edited, rivers};
        QList<QByteArray> usersBytes;
        for (const QString &file : usersFiles)
            usersBytes << readFile(file);
        // Guards the comparisons that follow: an empty entry would make "unchanged" mean nothing,
        // and equal bytes at 1 and 2 would mean the edit had not happened.
        QVERIFY(!usersBytes.contains(QByteArray()) && usersBytes.at(2) != usersBytes.at(1));
        // The listed overlay's file: the user's where it lies, or the program's copy of it.
        const QString listed = overlays + QStringLiteral("/lakes.overlaydb");
        // The listing expected from here on. In place, it already holds the user's four files;
        // when copying, the one file the import will add is put in beforehand and sorted to its
        // place.
        QStringList overlaysFolder = filesListing(overlays);
        if (copy) {
            overlaysFolder << QStringLiteral("lakes.overlaydb");
            overlaysFolder.sort();
        }

        QVERIFY(pageStackAt(m_window, 1) || QTest::qWaitFor([&] { return pageStackAt(m_window, 1); }, BusyMachine::TimeoutMs));
        CHECKED(openFromLeftMenu(QStringLiteral("Overlays")));
        // All counts are relative to this, so overlays left in the list by the test before don't
        // matter.
        const int before = m_overlays->count();
        answerFileDialog(lakes);
        CHECKED(clickEntry(QStringLiteral("Import offline overlay")));
        QTRY_COMPARE(m_overlays->count(), before + 1);
        // Waits for the end of the import before the database and the files are read.
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        const QString lakesRows = QStringLiteral("SELECT overlay_name, overlay_internal_id FROM OVERLAYS "
                                                 "WHERE overlay_internal_id = 'lakes';");
        QCOMPARE(stored(lakesRows), QStringList{"Lakes|lakes"});
        // Matches a path of any of the four files, so an option written for a refused import would
        // show up as a second row.
        const QString filepaths = QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_key = 'filepath' "
                                                 "AND (par_value LIKE '%lakes%' OR par_value LIKE '%my_edited%' "
                                                 "OR par_value LIKE '%mydata%' OR par_value LIKE '%rivers%');");
        QCOMPARE(stored(filepaths), QStringList{"lakes.overlaydb"});
        const QByteArray listedBytes = readFile(listed);
        // The listed file equals the user's lakes file byte for byte, whether it is that file or
        // the program's copy.
        QCOMPARE(listedBytes, usersBytes.at(1));
        QCOMPARE(filesListing(overlays), overlaysFolder);

        // One refused import: a label for failures, the file chosen, the beginning of the expected
        // message, and whether the database is held by another program meanwhile.
        struct Refusal
        {
            QString what;
            QString file;
            QString message;
            bool held;
        };
        const QList<Refusal> refusals{
            {"a plain database of the user's, no overlay", mydata,
             QStringLiteral("The format of the offline overlay '%1' could not be detected").arg(mydata), false},
            {"the user's edited copy of a listed overlay", edited,
             QStringLiteral("The overlay \"%1\" is already imported as \"Lakes\". Each overlay can be imported only "
                            "once.")
                 .arg(edited),
             false},
            {"a new overlay while another program holds the database", rivers,
             GlobalLanguageHandler::refusedWriteMessage(
                 QStringLiteral("The overlay \"%1\" was not imported.").arg(rivers)),
             true},
        };
        // After each refusal the same checks are made against the state before the loop, so a
        // change that only one refusal causes is reported with its label.
        for (const Refusal &refusal : refusals) {
            std::unique_ptr<HeldDatabase> holder;
            if (refusal.held) {
                holder = std::make_unique<HeldDatabase>(databasePath());
                // Without a real hold the import of rivers could succeed, and the case would not
                // test what it says.
                QVERIFY(holder->isHeld());
            }
            answerFileDialog(refusal.file);
            CHECKED(clickEntry(QStringLiteral("Import offline overlay")));
            CHECKED_INIT(const QStringList message, answerMessage("messageAcceptButton"));
            // value() gives an empty string when the list is too short, so a missing message fails
            // the comparison instead of reading past the end.
            QCOMPARE(message.value(0), GlobalLanguageHandler::getInstance()->errorTitle());
            // Only the beginning is compared, so further text may follow it.
            QVERIFY2(message.value(1).startsWith(refusal.message), qPrintable(refusal.what + ": " + message.value(1)));
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            // Lets go of the database before the rows are read. In the cases without a hold the
            // pointer is empty and this does nothing.
            holder.reset();
            QCOMPARE(m_overlays->count(), before + 1);
            // Each file where it lay, under its name, with what it held; the listed overlay's row as it was;
            // nothing new in the overlays folder.
            for (int file = 0; file < usersFiles.size(); ++file)
                QVERIFY2(readFile(usersFiles.at(file)) == usersBytes.at(file),
                         qPrintable(refusal.what + ": " + usersFiles.at(file)));
            QVERIFY2(readFile(listed) == listedBytes, qPrintable(refusal.what));
            QCOMPARE(stored(lakesRows), QStringList{"Lakes|lakes"});
            QCOMPARE(stored(filepaths), QStringList{"lakes.overlaydb"});
            // A new overlay is listed on top, so Lakes in first place shows that no refused one
            // came above it.
            QCOMPARE(m_overlays->at(0)->name(), QStringLiteral("Lakes"));
            QCOMPARE(filesListing(overlays), overlaysFolder);
        }

        // Deleting the overlay of the user's file takes its row, not the file; the program's copy goes with it.
        CHECKED(pressRowButton(QStringLiteral("Lakes"), "deleteOverlayButton"));
        CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
        QCOMPARE(answered.value(1),
                 copy ? QStringLiteral("Delete the overlay \"Lakes\" with its file?")
                      : QStringLiteral("Delete the overlay \"Lakes\" from the list? Its file stays where it is."));
        QTRY_COMPARE(m_overlays->count(), before);
        QCOMPARE(stored(lakesRows), QStringList());
        // Without copying, this path is the user's own file and must remain; with copying, it is
        // the program's copy and must go, which may take a moment after the count has dropped.
        QTRY_COMPARE(QFileInfo::exists(listed), !copy);
        for (int file = 0; file < usersFiles.size(); ++file)
            QCOMPARE(readFile(usersFiles.at(file)), usersBytes.at(file));
        CHECKED(screenshot(QStringLiteral("overlays-users-files-kept-") + QLatin1String(copy ? "copied" : "in-place")));
        // The user takes the files away again.
        for (const QString &file : usersFiles)
            QVERIFY(QFile::remove(file));
        // Back to using files where they lie, so the second data row's setting doesn't outlast the
        // test.
        m_settings->set_copyFilesAlwaysToLocalDirectory(false);
    }
};

// Supplies main() with the application object and runs the class. The include after it brings in
// the meta-object code, needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainWindowOverlays)
#include "tst_mainwindowoverlays.moc"
