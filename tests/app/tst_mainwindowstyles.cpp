// The styles page and its catalogue page in the real window under Xvfb, as a
// user goes through them: every control of the page pressed in turn (import,
// edit, clone, load into either layer, delete, remove the styles whose theme
// is gone, download from the catalogue and from a typed address), each step
// checked where it lands: the list on the screen, the table MAPSTYLES, the
// layers' styles in the settings file and the styles folder. Window tests
// fail on any QML warning, so a row that reads a style that has gone fails.

#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "DroppedFiles.h"
#include "FileDialogAnswer.h"
#include "HeldDatabase.h"
#include "LibraryPageTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MapStyleManagerObject.h"
#include "OpenedUrls.h"
#include "TileFileFixtures.h"

#include <MapStyleDownloader.h>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QQuickItemGrabResult>
#include <QSignalSpy>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtPlugin>

#include <functional>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// A render theme whose style menu offers the layers Summer and Winter, both with the overlay Huts.
const QByteArray alpineTheme = R"(<?xml version="1.0" encoding="UTF-8"?>
<rendertheme xmlns="http://mapsforge.org/renderTheme" version="5" map-background="#f4f0e8">
  <stylemenu id="alpine" defaultlang="en" defaultvalue="summer">
    <layer id="huts" enabled="true">
      <name lang="en" value="Huts"/>
      <cat id="huts"/>
    </layer>
    <layer id="summer" visible="true">
      <name lang="en" value="Summer"/>
      <cat id="paths"/>
      <overlay id="huts"/>
    </layer>
    <layer id="winter" visible="true">
      <name lang="en" value="Winter"/>
      <cat id="pistes"/>
      <overlay id="huts"/>
    </layer>
  </stylemenu>
  <rule e="way" k="highway" v="*" cat="paths">
    <line stroke="#aa3300" stroke-width="1.0"/>
  </rule>
</rendertheme>
)";

const QByteArray plainTheme = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rendertheme version=\"5\"/>\n";

/// A render theme that names its author @p author.
QByteArray themeBy(const QByteArray &author)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " + author + " -->\n<rendertheme version=\"5\"/>\n";
}
const QString builtIn = QStringLiteral("Default mapsforge style");

} // namespace

class TestMainWindowStyles : public LibraryPageTest
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    MapStyleManagerObject *m_styles = nullptr;
    OpenedUrls m_browser;

    /// What the user sees, and what the program keeps, after a step.
    struct State
    {
        /// The page's title, then its rows: the style list's ("*" before the selected row; name,
        /// layer marks and the row's controls on offer), or the catalogue's (section, name, website).
        QStringList screen;
        /// MAPSTYLES: name, theme file (the work folder read as "<work>") and style-menu flags.
        QStringList stored;
        /// The styles of layer 0 and layer 1 by the settings file, by their names.
        QString layers;
        /// The styles folder.
        QStringList disk;
    };

    struct Step
    {
        QString what;
        std::function<void()> act;
        State expected;
    };

    QStringList styleListRows() const
    {
        QStringList rows;
        for (QQuickItem *row : listRows(item("styleList"))) {
            QStringList offered;
            if (item("loadAsMapStyleButton", row)->isVisible())
                offered << QStringLiteral("map");
            if (item("loadAsOverlayStyleButton", row)->isVisible())
                offered << QStringLiteral("overlay");
            if (row->findChild<QQuickItem *>(QStringLiteral("editStyleEntry"))->isEnabled())
                offered << QStringLiteral("edit");
            if (row->findChild<QQuickItem *>(QStringLiteral("deleteStyleEntry"))->isEnabled())
                offered << QStringLiteral("delete");
            rows << (row->property("selected").toBool() ? QStringLiteral("*") : QString())
                        + item("styleName", row)->property("text").toString() + QLatin1Char('|')
                        + item("styleMarks", row)->property("text").toString() + QLatin1Char('|')
                        + offered.join(QLatin1Char(','));
        }
        return rows;
    }

    /// The catalogue's rows under their headings: "heading: name", and "|website" when it offers one.
    QStringList catalogueRows() const
    {
        QStringList rows;
        QQuickItem *list = item("styleList", item("styleCataloguePage"));
        QString heading;
        for (QQuickItem *row : listRows(list)) {
            // A heading is the row's sibling just above it.
            for (QQuickItem *sibling : row->parentItem()->childItems()) {
                if (sibling->objectName() == QLatin1String("sectionHeading") && sibling->isVisible()
                    && qAbs(sibling->y() + sibling->height() - row->y()) < 1)
                    heading = sibling->property("text").toString();
            }
            rows << heading + QStringLiteral(": ") + item("styleName", row)->property("text").toString()
                        + (item("websiteButton", row)->isVisible() ? QStringLiteral("|website") : QString());
        }
        return rows;
    }

    QStringList screen() const
    {
        return QStringList{pageTitle()} + (item("styleCataloguePage") ? catalogueRows() : styleListRows());
    }

    QString styleName(const QJsonValue &id) const
    {
        const QStringList names = stored(QStringLiteral("SELECT style_name FROM MAPSTYLES WHERE style_id = %1;")
                                             .arg(id.toString().toLongLong()));
        return names.isEmpty() ? QStringLiteral("(row %1)").arg(id.toString()) : names.first();
    }

    State state() const
    {
        State now;
        now.screen = screen();
        now.stored = stored(QStringLiteral("SELECT style_name, style_filename, style_flags FROM MAPSTYLES ORDER BY style_id;"))
                         .replaceInStrings(m_work.path(), QStringLiteral("<work>"));
        now.stored.replaceInStrings(QRegularExpression(QStringLiteral("[0-9a-f]{40}")), QStringLiteral("<random>"));
        const QJsonObject settings = settingsFile();
        now.layers = styleName(settings.value(QStringLiteral("lastMapStyleId"))) + QLatin1Char('|')
            + styleName(settings.value(QStringLiteral("lastOverlayStyleId")));
        now.disk = folderListing(m_settings->defaultMapStylesPath());
        return now;
    }

    /// The row of the style list showing the style named @p name.
    QQuickItem *styleRow(const QString &name) const
    {
        for (QQuickItem *row : listRows(item("styleList"))) {
            if (row && item("styleName", row)->property("text").toString() == name)
                return scrolledTo(row);
        }
        return nullptr;
    }

    /// The row of the style list showing @p style.
    QQuickItem *styleRow(const MapStyleObject *style) const
    {
        const int index = m_styles->toList().indexOf(const_cast<MapStyleObject *>(style));
        return index < 0 ? nullptr : rowAt(item("styleList"), index);
    }

    /// Opens the menu of the row of @p name with its button and clicks its entry @p entryName.
    void chooseAction(const QString &name, const char *entryName)
    {
        QQuickItem *row = styleRow(name);
        QVERIFY2(row, qPrintable(name));
        chooseAction(row, entryName);
    }

    /// Opens the menu of @p row with its button and clicks its entry @p entryName.
    void chooseAction(QQuickItem *row, const char *entryName)
    {
        QVERIFY(row);
        QQuickItem *entry = row->findChild<QQuickItem *>(QLatin1String(entryName));
        QVERIFY(entry);
        CHECKED(press(item("styleActionsButton", row)));
        QTRY_VERIFY(entry->isVisible() && entry->height() > 0 && entry->window());
        press(entry);
    }

    void pressRowButton(const QString &name, const char *button)
    {
        QQuickItem *row = styleRow(name);
        QVERIFY2(row, qPrintable(name));
        press(item(button, row));
    }

    /// The archive @p archiveName holding @p theme at @p themeName and a symbol beside its folder.
    QString styleArchive(const QString &archiveName, const QString &themeName, const QByteArray &theme)
    {
        const QString folder = m_work.filePath(archiveName + QStringLiteral("-content"));
        if (!writeFile(folder + QLatin1Char('/') + themeName, theme)
            || !writeFile(folder + QStringLiteral("/symbols/peak.png"), readFile(QStringLiteral(":/caticons/marker_red.png"))))
            return QString();
        const QString archive = m_work.filePath(archiveName);
        return zipFolder(QStringLiteral("python3"), folder, archive) ? archive : QString();
    }

    /**
     * The archive @p name.zip holding theme.xml at its top, naming its author
     * @p author, and the picture @p picture beside it; its path, or an empty
     * text when it could not be written.
     */
    QString authorArchive(const QString &name, const QByteArray &author, const QString &picture)
    {
        const QString folder = m_work.filePath(name + QStringLiteral("-content"));
        if (!writeFile(folder + QStringLiteral("/theme.xml"), themeBy(author))
            || !writeFile(folder + QLatin1Char('/') + picture, readFile(QStringLiteral(":/caticons/marker_red.png"))))
            return QString();
        const QString archive = m_work.filePath(name + QStringLiteral(".zip"));
        return zipFolder(QStringLiteral("python3"), folder, archive) ? archive : QString();
    }

    /// The folder of the styles folder that @p style's theme lies in, at its top.
    QString archiveFolder(const MapStyleObject *style) const
    {
        return m_settings->defaultMapStylesPath() + QLatin1Char('/') + style->filename().section(QLatin1Char('/'), 0, 0);
    }

    /// Imports @p file from the styles page as importThroughDialog() does, when it adds no style.
    void importAgainThroughDialog(const QString &file)
    {
        const int before = m_styles->count();
        QSignalSpy imported(m_handler, &GlobalMapHandler::mapStylesImported);
        answerFileDialog(file);
        CHECKED(clickEntry(QStringLiteral("Import style")));
        QTRY_COMPARE(imported.count(), 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(m_styles->count(), before);
    }

    void importThroughDialog(const QString &file)
    {
        const int before = m_styles->count();
        answerFileDialog(file);
        CHECKED(clickEntry(QStringLiteral("Import style")));
        QTRY_COMPARE(m_styles->count(), before + 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
    }

    /// Back from the open page to the map, the page stack's first page.
    void backToMap()
    {
        if (!pageStackAt(m_window, 1))
            CHECKED(press(item("pageBackButton", currentPage())));
        QTRY_VERIFY(pageStackAt(m_window, 1));
    }

    /**
     * Writes @p fileName, a theme of blue lines, in the work folder and imports
     * it from the styles page, reached from the map as a user does; its path,
     * or an empty text when it could not be written or the map did not show.
     */
    QString importBlueLines(const QString &fileName)
    {
        const QString theme = m_work.filePath(fileName);
        if (!writeFile(theme, linesTheme(QColor(0x20, 0x40, 0xc0))))
            return QString();
        CHECKED_OR_RETURN(QString(), backToMap());
        CHECKED_OR_RETURN({}, openFromLeftMenu(QStringLiteral("Map styles")));
        CHECKED_OR_RETURN({}, importThroughDialog(theme));
        return theme;
    }

    void serveArchive(const QString &path, const QString &archive)
    {
        LoopbackHttpServer::FileRoute file;
        file.content = readFile(archive);
        m_server.route(path, LoopbackHttpServer::fileHandler(file));
    }

    void serveCatalogue(const QJsonArray &styles, int delayMs = 0)
    {
        LoopbackHttpServer::Response list =
            LoopbackHttpServer::Response::withBody("application/json", QJsonDocument(styles).toJson(QJsonDocument::Compact));
        list.delayMs = delayMs;
        m_server.route(QStringLiteral("/iap/getProducts"), list);
    }

    void openCatalogue()
    {
        CHECKED(clickEntry(QStringLiteral("Download styles")));
        QTRY_VERIFY(item("styleCataloguePage"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        qputenv("OMBRELIN_OWN_SERVER", m_server.url().toString().toUtf8());
        QVERIFY(startWindow());
        m_styles = contextObject<MapStyleManagerObject>("mapStyles");
        QVERIFY(m_styles);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");

        // A Mapsforge map in both layers: the layers take styles.
        const QString city = m_work.filePath(QStringLiteral("city.map"));
        QVERIFY(TileFileFixtures::writeCity(city));
        QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);
        m_handler->openOfflineMapImport(city);
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        auto *map = imported.first().first().value<MapFileObject *>();
        QVERIFY(waitForMapLayers(m_window));
        m_handler->loadMap(map, 0);
        m_handler->loadMap(map, 1);
        QTRY_VERIFY(m_handler->mapNormal() == map && m_handler->mapOverlay() == map);
    }

    void init() { bringToKnownState(m_window); }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        m_app.reset();
    }

    void everyControlInTurn()
    {
        const QString alpine = styleArchive(QStringLiteral("alpine.zip"), QStringLiteral("alpine/alpine.xml"), alpineTheme);
        const QString hiking = styleArchive(QStringLiteral("hiking.zip"), QStringLiteral("hiking.xml"), plainTheme);
        const QString typed = styleArchive(QStringLiteral("typed.zip"), QStringLiteral("typed.xml"), plainTheme);
        QVERIFY(!alpine.isEmpty() && !hiking.isEmpty() && !typed.isEmpty());
        const QString lonely = m_work.filePath(QStringLiteral("lonely.xml"));
        QVERIFY(writeFile(lonely, plainTheme));
        serveArchive(QStringLiteral("/styles/hiking.zip"), hiking);
        serveArchive(QStringLiteral("/styles/typed.zip"), typed);
        const QJsonArray catalogue{QJsonObject{{"cat", "Hiking"},
                                               {"pid", "Hiking"},
                                               {"zip_fn", m_server.url(QStringLiteral("/styles/hiking.zip")).toString()},
                                               {"co", "https://styles.example.org/hiking"},
                                               {"d", "2024-05-01"}}};

        const QString styles = QStringLiteral("Styles");
        const QString alpineRow = QStringLiteral("<random>/alpine/alpine.xml");
        // The folder the archive was unpacked into, with its note beside it: the mark that the program placed it.
        const QString mark = QStringLiteral(".ombrelin-pending-<random>");
        const QStringList alpineFiles{mark, "<random>/", "<random>/alpine/", "<random>/alpine/alpine.xml",
                                      "<random>/symbols/", "<random>/symbols/peak.png"};
        const QString builtInRow = builtIn + QStringLiteral("|:/osmarender/osmarender.xml|");
        const QString winterRow = QStringLiteral("Alpine winter|") + alpineRow + QStringLiteral("|winter");
        const QString cloneRow = QStringLiteral("Alpine winter (Clone)|<random>/alpine/alpine_0.xml|winter");
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        // The clone's theme copy is noted beside it, waiting for its row and
        // then, kept, as the mark that it goes with the clone.
        const QStringList withClone =
            sorted(alpineFiles + QStringList{"<random>/alpine/alpine_0.xml", "<random>/alpine/" + mark});
        const QStringList &withUnstoredClone = withClone;
        // The archive's folder goes with the last of its styles.
        const QStringList leftover;
        const QStringList hikingFiles =
            sorted(leftover + QStringList{mark, "<random>/", "<random>/hiking.xml", "<random>/symbols/", "<random>/symbols/peak.png"});
        const QStringList typedFiles =
            sorted(hikingFiles + QStringList{mark, "<random>/", "<random>/typed.xml", "<random>/symbols/", "<random>/symbols/peak.png"});

        const QVector<Step> steps = {
            {"the page opens from the left menu", [&] { openFromLeftMenu(QStringLiteral("Map styles")); },
             {{styles, builtIn + "|12|edit"}, {builtInRow}, builtIn + "|" + builtIn, {}}},
            {"Import style: an archive with a theme and its symbols", [&] { importThroughDialog(alpine); },
             {{styles, "*alpine||map,overlay,edit,delete", builtIn + "|12|edit"},
              {builtInRow, "alpine|" + alpineRow + "|"}, builtIn + "|" + builtIn, alpineFiles}},
            {"Edit, a new name typed, Cancel",
             [&] {
                 CHECKED(chooseAction(QStringLiteral("alpine"), "editStyleEntry"));
                 QQuickItem *name = nullptr;
                 QTRY_VERIFY((name = item("styleNameField")) && name->isVisible());
                 QCOMPARE(pageTitle(), QStringLiteral("Edit"));
                 name->setProperty("text", QStringLiteral("Not kept"));
                 CHECKED(press(item("styleCancelButton")));
                 QTRY_VERIFY(item("styleList"));
             },
             {{styles, "*alpine||map,overlay,edit,delete", builtIn + "|12|edit"},
              {builtInRow, "alpine|" + alpineRow + "|"}, builtIn + "|" + builtIn, alpineFiles}},
            {"Edit: name, the style menu's layer and overlay, Save",
             [&] {
                 CHECKED(chooseAction(QStringLiteral("alpine"), "editStyleEntry"));
                 QQuickItem *editor = nullptr;
                 QTRY_VERIFY((editor = item("styleEditor")) && editor->isVisible());
                 QQuickItem *layers = item("styleLayerBox", editor);
                 QTRY_VERIFY(layers->isVisible());
                 QCOMPARE(layers->property("model").toStringList(), (QStringList{"Summer", "Winter"}));
                 QCOMPARE(layers->property("currentText").toString(), QStringLiteral("Summer"));
                 item("styleNameField", editor)->setProperty("text", QStringLiteral("Alpine winter"));
                 layers->setProperty("currentIndex", 1);
                 QQuickItem *huts = nullptr;
                 QTRY_VERIFY((huts = itemWith("styleOverlayBox", "text", QStringLiteral("Huts"), editor))
                             && huts->property("checked").toBool());
                 CHECKED(press(huts));
                 QTRY_VERIFY(!huts->property("checked").toBool());
                 CHECKED(press(item("styleSaveButton", editor)));
                 QTRY_VERIFY(item("styleList"));
             },
             {{styles, "*Alpine winter||map,overlay,edit,delete", builtIn + "|12|edit"},
              {builtInRow, winterRow}, builtIn + "|" + builtIn, alpineFiles}},
            {"Clone", [&] { chooseAction(QStringLiteral("Alpine winter"), "cloneStyleEntry"); },
             {{styles, "*Alpine winter (Clone)||map,overlay,edit,delete", "Alpine winter||map,overlay,edit,delete",
               builtIn + "|12|edit"},
              {builtInRow, winterRow}, builtIn + "|" + builtIn, withUnstoredClone}},
            // The clone not saved yet: it is stored as the layer takes it.
            {"Load as map style, on the clone",
             [&] { pressRowButton(QStringLiteral("Alpine winter (Clone)"), "loadAsMapStyleButton"); },
             {{styles, "*Alpine winter (Clone)|1|overlay,edit", "Alpine winter||map,overlay,edit,delete",
               builtIn + "|2|map,edit"},
              {builtInRow, winterRow, cloneRow}, "Alpine winter (Clone)|" + builtIn, withClone}},
            {"Load as overlay style", [&] { pressRowButton(QStringLiteral("Alpine winter"), "loadAsOverlayStyleButton"); },
             {{styles, "*Alpine winter (Clone)|1|overlay,edit", "Alpine winter|2|map,edit",
               builtIn + "||map,overlay,edit,delete"},
              {builtInRow, winterRow, cloneRow}, "Alpine winter (Clone)|Alpine winter", withClone}},
            {"Delete, answered Cancel",
             [&] {
                 CHECKED(chooseAction(builtIn, "deleteStyleEntry"));
                 CHECKED_INIT(const QStringList answered, answerMessage("messageRejectButton"));
                 QCOMPARE(answered,
                          (QStringList{"Delete style", "Delete the style \"" + builtIn
                                                      + "\" from the list? Its theme file and the files beside it "
                                                        "stay where they are."}));
             },
             {{styles, "*Alpine winter (Clone)|1|overlay,edit", "Alpine winter|2|map,edit",
               builtIn + "||map,overlay,edit,delete"},
              {builtInRow, winterRow, cloneRow}, "Alpine winter (Clone)|Alpine winter", withClone}},
            {"Load as map style, on the built-in style", [&] { pressRowButton(builtIn, "loadAsMapStyleButton"); },
             {{styles, "*Alpine winter (Clone)||map,overlay,edit,delete", "Alpine winter|2|map,edit",
               builtIn + "|1|overlay,edit"},
              {builtInRow, winterRow, cloneRow}, builtIn + "|Alpine winter", withClone}},
            // The original shares the folder: only the clone's theme goes.
            {"Delete, answered Delete",
             [&] {
                 CHECKED(chooseAction(QStringLiteral("Alpine winter (Clone)"), "deleteStyleEntry"));
                 CHECKED(answerMessage("messageAcceptButton"));
                 QTRY_COMPARE(m_styles->count(), 2);
             },
             {{styles, "Alpine winter|2|map,edit", builtIn + "|1|overlay,edit"},
              {builtInRow, winterRow}, builtIn + "|Alpine winter", alpineFiles}},
            {"Import style: a theme file where it lies", [&] { importThroughDialog(lonely); },
             {{styles, "*lonely||map,overlay,edit,delete", "Alpine winter|2|map,edit", builtIn + "|1|overlay,edit"},
              {builtInRow, winterRow, "lonely|<work>/lonely.xml|"}, builtIn + "|Alpine winter", alpineFiles}},
            {"Remove styles whose theme file is gone",
             [&] {
                 QVERIFY(QFile::remove(lonely));
                 CHECKED(press(item("removeEmptyStylesButton")));
                 QTRY_COMPARE(m_styles->count(), 2);
             },
             {{styles, "Alpine winter|2|map,edit", builtIn + "|1|overlay,edit"},
              {builtInRow, winterRow}, builtIn + "|Alpine winter", alpineFiles}},
            {"Load as overlay style, then Delete: the theme's folder goes with the last of its styles",
             [&] {
                 CHECKED(pressRowButton(builtIn, "loadAsOverlayStyleButton"));
                 CHECKED(chooseAction(QStringLiteral("Alpine winter"), "deleteStyleEntry"));
                 CHECKED(answerMessage("messageAcceptButton"));
                 QTRY_COMPARE(folderListing(m_settings->defaultMapStylesPath()), leftover);
             },
             {{styles, builtIn + "|12|edit"}, {builtInRow}, builtIn + "|" + builtIn, leftover}},
            {"Download styles: the catalogue's list, a style's website",
             [&] {
                 serveCatalogue(catalogue);
                 CHECKED(openCatalogue());
                 QTRY_VERIFY(!item("progress", item("styleCataloguePage"))->isVisible());
                 QTRY_VERIFY(item("styleRow", item("styleCataloguePage")));
                 QCOMPARE(m_handler->findChildren<MapStyleDownloader *>().size(), 1);
                 CHECKED(press(item("websiteButton", item("styleCataloguePage"))));
                 QTRY_COMPARE(m_browser.urls, QList<QUrl>{QUrl("https://styles.example.org/hiking")});
             },
             {{"Download styles", "Hiking: Hiking|website"}, {builtInRow}, builtIn + "|" + builtIn, leftover}},
            {"a catalogue style: downloaded and imported",
             [&] {
                 CHECKED(press(item("styleRow", item("styleCataloguePage"))));
                 QTRY_COMPARE(m_styles->count(), 2);
                 QTRY_VERIFY(!m_handler->showProgressIndicator());
             },
             {{"Download styles", "Hiking: Hiking|website"},
              {builtInRow, "hiking|<random>/hiking.xml|"},
              builtIn + "|" + builtIn, hikingFiles}},
            {"a typed address: downloaded and imported",
             [&] {
                 QQuickItem *page = item("styleCataloguePage");
                 item("urlField", page)->setProperty("text", m_server.url(QStringLiteral("/styles/typed.zip")).toString());
                 CHECKED(press(item("downloadUrlButton", page)));
                 QTRY_COMPARE(m_styles->count(), 3);
                 QTRY_VERIFY(!m_handler->showProgressIndicator());
             },
             {{"Download styles", "Hiking: Hiking|website"},
              {builtInRow, "hiking|<random>/hiking.xml|", "typed|<random>/typed.xml|"},
              builtIn + "|" + builtIn, typedFiles}},
            {"a slow list, cancelled",
             [&] {
                 CHECKED(clickEntry(styles));
                 QTRY_COMPARE(m_handler->findChildren<MapStyleDownloader *>().size(), 0);
                 serveCatalogue(catalogue, 3000);
                 CHECKED(openCatalogue());
                 QTRY_VERIFY(item("progress", item("styleCataloguePage"))->isVisible());
                 CHECKED(press(item("cancelButton", item("styleCataloguePage"))));
                 QTRY_VERIFY(!item("progress", item("styleCataloguePage"))->isVisible());
                 QVERIFY(!item("messageDialog")->isVisible());
             },
             {{"Download styles"},
              {builtInRow, "hiking|<random>/hiking.xml|", "typed|<random>/typed.xml|"},
              builtIn + "|" + builtIn, typedFiles}},
            {"Styles: the list with the downloaded styles",
             [&] {
                 CHECKED(clickEntry(styles));
                 QTRY_VERIFY(item("styleList"));
             },
             {{styles, "*typed||map,overlay,edit,delete", "hiking||map,overlay,edit,delete", builtIn + "|12|edit"},
              {builtInRow, "hiking|<random>/hiking.xml|", "typed|<random>/typed.xml|"},
              builtIn + "|" + builtIn, typedFiles}},
        };

        for (const Step &step : steps) {
            // Named first: a failed check of the step's own ends the test with it.
            qInfo("%s", qPrintable(step.what));
            CHECKED(step.act());
            // The screen follows the program's state within a frame or two.
            (void)QTest::qWaitFor([&] { return screen() == step.expected.screen; }, BusyMachine::TimeoutMs);
            const State now = state();
            const auto problem = [&step](const char *where, const QStringList &shown) {
                return step.what + QStringLiteral(": ") + QLatin1String(where) + QStringLiteral(" ")
                    + shown.join(QStringLiteral("; "));
            };
            QVERIFY2(now.screen == step.expected.screen, qPrintable(problem("screen", now.screen)));
            QVERIFY2(now.stored == step.expected.stored, qPrintable(problem("stored", now.stored)));
            QVERIFY2(now.layers == step.expected.layers, qPrintable(problem("layers", {now.layers})));
            QVERIFY2(now.disk == step.expected.disk, qPrintable(problem("disk", now.disk)));
        }
        screenshot(QStringLiteral("styles-page"));
    }

    /**
     * Deleting a style removes only what the program placed for it: a theme
     * of the user's, with its folder and everything beside it, stays, and
     * the question says so; the folder the program unpacked an archive into
     * goes, while the user's archive stays where it lies. Each theme is
     * imported from the styles page's dialog and deleted with "…", Delete,
     * Delete, as a user does; the table MAPSTYLES and the disk are read after.
     */
    void deletingAStyleRemovesOnlyWhatTheProgramPlaced()
    {
        struct Case
        {
            QString what;
            /// The user's files in the styles folder: path below it, content.
            QList<QPair<QString, QByteArray>> userFiles;
            /// The file imported, below the styles folder.
            QString imported;
            QString name;
            QString question;
            /// Whether the program placed a folder for the style, which goes with it.
            bool ownFolder;
        };
        const QString stylesFolder = m_settings->defaultMapStylesPath();
        const QString ownArchive = styleArchive(QStringLiteral("mine.zip"), QStringLiteral("mine.xml"), plainTheme);
        QVERIFY(!ownArchive.isEmpty());
        const QByteArray photo = readFile(QStringLiteral(":/caticons/marker_red.png"));
        const QList<Case> cases{
            {"a theme in a folder of the user's, with a photo and notes beside it",
             {{"holiday/purple.xml", plainTheme}, {"holiday/photo_2024.png", photo}, {"holiday/notes.txt", "Lakes"}},
             "holiday/purple.xml", "purple",
             "Delete the style \"purple\" from the list? Its theme file and the files beside it stay where they are.", false},
            {"a theme of the user's directly in the styles folder, a picture beside it",
             {{"green.xml", plainTheme}, {"my_keep.png", photo}}, "green.xml", "green",
             "Delete the style \"green\" from the list? Its theme file and the files beside it stay where they are.", false},
            {"an archive of the user's in the styles folder, unpacked into a folder of the program's",
             {{"mine.zip", readFile(ownArchive)}}, "mine.zip", "mine", "Delete the style \"mine\" with its files?",
             true},
        };
        CHECKED(backToMap());
        CHECKED(openFromLeftMenu(QStringLiteral("Map styles")));
        for (const Case &step : cases) {
            for (const auto &file : step.userFiles)
                QVERIFY(writeFile(stylesFolder + QLatin1Char('/') + file.first, file.second));
            CHECKED(importThroughDialog(stylesFolder + QLatin1Char('/') + step.imported));
            const QStringList rows =
                stored(QStringLiteral("SELECT style_filename FROM MAPSTYLES WHERE style_name = '%1';").arg(step.name));
            QVERIFY2(rows.size() == 1, qPrintable(step.what));
            const QString placedFolder =
                step.ownFolder ? stylesFolder + QLatin1Char('/') + rows.first().section(QLatin1Char('/'), 0, 0) : QString();
            QVERIFY2(placedFolder.isEmpty() || QFileInfo(placedFolder).isDir(), qPrintable(step.what));
            if (placedFolder.isEmpty())
                QCOMPARE(rows.first(), step.imported);

            CHECKED(chooseAction(step.name, "deleteStyleEntry"));
            CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
            QCOMPARE(answered, (QStringList{"Delete style", step.question}));
            QTRY_COMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM MAPSTYLES WHERE style_name = '%1';").arg(step.name)),
                         QStringList{"0"});
            QTRY_VERIFY(!styleRow(step.name));
            if (!placedFolder.isEmpty()) {
                QTRY_VERIFY2(!QFileInfo::exists(placedFolder), qPrintable(step.what));
                // Its mark, the note beside it, goes with it.
                const QByteArray hash = QCryptographicHash::hash(QFileInfo(placedFolder).fileName().toUtf8(),
                                                                 QCryptographicHash::Sha1)
                                            .toHex();
                QVERIFY(!QFileInfo::exists(stylesFolder + QStringLiteral("/.ombrelin-pending-") + QString::fromLatin1(hash)));
            }
            // The user's files, every one, where they lie with what they hold.
            for (const auto &file : step.userFiles)
                QVERIFY2(readFile(stylesFolder + QLatin1Char('/') + file.first) == file.second,
                         qPrintable(step.what + QStringLiteral(": ") + file.first));
        }
        // Nothing the program placed for them is left.
        QVERIFY2(!listing(stylesFolder).join(QLatin1Char(' ')).contains(QLatin1String("mine.xml")),
                 qPrintable(listing(stylesFolder).join(QLatin1Char(' '))));
        screenshot(QStringLiteral("styles-users-files-kept"));
    }

    /**
     * Each archive gets a folder of its own. Two archives with theme.xml at
     * their tops, chosen in turn in the page's dialog, are two styles, each
     * theme and picture in its own folder; an archive dropped on the window
     * too. The same archive chosen again is the style it brought, in its
     * folder. Deleting a style removes what its archive placed, and the
     * notes that the user put in its folder stay.
     */
    void eachArchiveKeepsItsOwnFolder()
    {
        const QString author1 = authorArchive(QStringLiteral("author1"), "AuthorOne", QStringLiteral("author1.png"));
        const QString author2 = authorArchive(QStringLiteral("author2"), "AuthorTwo", QStringLiteral("author2.png"));
        const QString onestyle = authorArchive(QStringLiteral("onestyle"), "OneStyle", QStringLiteral("one.png"));
        QVERIFY(!author1.isEmpty() && !author2.isEmpty() && !onestyle.isEmpty());
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM MAPSTYLES WHERE style_filename LIKE '%1/%';");
        CHECKED(backToMap());
        CHECKED(openFromLeftMenu(QStringLiteral("Map styles")));

        CHECKED(importThroughDialog(author1));
        QPointer<MapStyleObject> first = m_styles->at(0);
        CHECKED(importThroughDialog(author2));
        QPointer<MapStyleObject> second = m_styles->at(0);
        const QString firstFolder = archiveFolder(first);
        const QString secondFolder = archiveFolder(second);
        QVERIFY2(firstFolder != secondFolder, qPrintable(firstFolder));
        QCOMPARE(listing(firstFolder), (QStringList{"author1.png", "theme.xml"}));
        QCOMPARE(readFile(firstFolder + QStringLiteral("/theme.xml")), themeBy("AuthorOne"));
        QCOMPARE(listing(secondFolder), (QStringList{"author2.png", "theme.xml"}));
        QCOMPARE(readFile(secondFolder + QStringLiteral("/theme.xml")), themeBy("AuthorTwo"));
        for (const QString &folder : {firstFolder, secondFolder})
            QCOMPARE(stored(rows.arg(QFileInfo(folder).fileName())), QStringList{"1"});

        // The same archive again: no new style, and the style it brought comes first.
        CHECKED(importAgainThroughDialog(author1));
        QCOMPARE(m_styles->at(0), first.data());
        QCOMPARE(listing(firstFolder), (QStringList{"author1.png", "theme.xml"}));
        QCOMPARE(readFile(secondFolder + QStringLiteral("/theme.xml")), themeBy("AuthorTwo"));

        // Dropped on the window: a folder of its own as well.
        const int before = m_styles->count();
        QVERIFY(dropOnWindow(m_window, {QUrl::fromLocalFile(onestyle)}));
        QTRY_COMPARE(m_styles->count(), before + 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        const QString droppedFolder = archiveFolder(m_styles->at(0));
        QVERIFY(droppedFolder != firstFolder && droppedFolder != secondFolder);
        QCOMPARE(listing(droppedFolder), (QStringList{"one.png", "theme.xml"}));
        QCOMPARE(listing(secondFolder), (QStringList{"author2.png", "theme.xml"}));

        // The user's notes in the first archive's folder, which its deletion leaves.
        QVERIFY(writeFile(firstFolder + QStringLiteral("/mynote.txt"), "my note"));
        QVERIFY(writeFile(firstFolder + QStringLiteral("/b/mine_b.txt"), "mine"));
        CHECKED(chooseAction(styleRow(first), "deleteStyleEntry"));
        CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
        QCOMPARE(answered,
                 (QStringList{"Delete style", "Delete the style \"theme\" with its files?"}));
        QTRY_COMPARE(listing(firstFolder), (QStringList{"b/", "b/mine_b.txt", "mynote.txt"}));
        QTRY_VERIFY(!first);
        QCOMPARE(stored(rows.arg(QFileInfo(firstFolder).fileName())), QStringList{"0"});
        QCOMPARE(readFile(firstFolder + QStringLiteral("/mynote.txt")), QByteArray("my note"));
        QCOMPARE(readFile(firstFolder + QStringLiteral("/b/mine_b.txt")), QByteArray("mine"));
        // No longer marked as the program's: the folder is the user's now.
        const QByteArray hash =
            QCryptographicHash::hash(QFileInfo(firstFolder).fileName().toUtf8(), QCryptographicHash::Sha1).toHex();
        QVERIFY(!QFileInfo::exists(m_settings->defaultMapStylesPath() + QStringLiteral("/.ombrelin-pending-")
                                   + QString::fromLatin1(hash)));
        // The other archives' folders as they were.
        QCOMPARE(listing(secondFolder), (QStringList{"author2.png", "theme.xml"}));
        QCOMPARE(listing(droppedFolder), (QStringList{"one.png", "theme.xml"}));
        screenshot(QStringLiteral("styles-own-folders"));
    }

    /**
     * A catalogue entry downloaded again renews the folder its first
     * download was unpacked into: one style still, whose theme is the new
     * one, and the user's note in its folder stays. While another program
     * holds the database, the download is refused and no file of the folder
     * changes.
     */
    void aCatalogueEntryDownloadedAgainRenewsItsFolder()
    {
        const QString first = styleArchive(QStringLiteral("glacier.zip"), QStringLiteral("glacier.xml"), themeBy("First edition"));
        QVERIFY(!first.isEmpty());
        serveArchive(QStringLiteral("/styles/glacier.zip"), first);
        serveCatalogue(QJsonArray{QJsonObject{{"cat", "Winter"},
                                              {"pid", "Glacier"},
                                              {"zip_fn", m_server.url(QStringLiteral("/styles/glacier.zip")).toString()},
                                              {"d", "2024-05-01"}}});
        CHECKED(backToMap());
        CHECKED(openFromLeftMenu(QStringLiteral("Map styles")));
        const int before = m_styles->count();
        CHECKED(openCatalogue());
        QTRY_VERIFY(item("styleRow", item("styleCataloguePage")));
        CHECKED(press(item("styleRow", item("styleCataloguePage"))));
        QTRY_COMPARE(m_styles->count(), before + 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QPointer<MapStyleObject> glacier = m_styles->at(0);
        const QString folder = archiveFolder(glacier);
        QCOMPARE(listing(folder), (QStringList{"glacier.xml", "symbols/", "symbols/peak.png"}));
        QVERIFY(writeFile(folder + QStringLiteral("/mynote.txt"), "my note"));

        // The entry's next edition: another theme text, another symbol.
        const QString contentFolder = m_work.filePath(QStringLiteral("glacier2-content"));
        QVERIFY(writeFile(contentFolder + QStringLiteral("/glacier.xml"), themeBy("Second edition")));
        QVERIFY(writeFile(contentFolder + QStringLiteral("/symbols/hut.png"), readFile(QStringLiteral(":/caticons/marker_red.png"))));
        QVERIFY(zipFolder(QStringLiteral("python3"), contentFolder, m_work.filePath(QStringLiteral("glacier2.zip"))));
        serveArchive(QStringLiteral("/styles/glacier.zip"), m_work.filePath(QStringLiteral("glacier2.zip")));
        const QStringList firstEdition = listing(folder);
        {
            HeldDatabase hold(databasePath());
            QVERIFY(hold.isHeld());
            CHECKED(press(item("styleRow", item("styleCataloguePage"))));
            CHECKED_INIT(const QStringList answered, answerMessage("messageAcceptButton"));
            QCOMPARE(answered,
                     (QStringList{"Error", "The style \"Glacier\" was not imported. The database could not be written: "
                                           "another program may be using it."}));
            QTRY_VERIFY(!m_handler->showProgressIndicator());
            m_handler->longOperations().waitForJobs();
            QCOMPARE(listing(folder), firstEdition);
            QCOMPARE(readFile(folder + QStringLiteral("/glacier.xml")), themeBy("First edition"));
            // Nothing of the refused arrival is left: no downloaded archive, no unpacked files.
            const QStringList styles = listing(m_settings->defaultMapStylesPath());
            const QRegularExpression arrival(QStringLiteral("^(\\.import-|[0-9a-f]{40}\\.zip$)"));
            QVERIFY2(styles.filter(arrival).isEmpty(), qPrintable(styles.filter(arrival).join(QLatin1Char(' '))));
            QVERIFY(hold.release());
        }
        QCOMPARE(m_styles->count(), before + 1);
        QSignalSpy imported(m_handler, &GlobalMapHandler::mapStylesImported);
        CHECKED(press(item("styleRow", item("styleCataloguePage"))));
        QTRY_COMPARE(imported.count(), 1);
        QTRY_VERIFY(!m_handler->showProgressIndicator());
        QCOMPARE(m_styles->count(), before + 1);
        QCOMPARE(m_styles->at(0), glacier.data());
        QCOMPARE(archiveFolder(glacier), folder);
        QCOMPARE(readFile(folder + QStringLiteral("/glacier.xml")), themeBy("Second edition"));
        QCOMPARE(listing(folder),
                 (QStringList{"glacier.xml", "mynote.txt", "symbols/", "symbols/hut.png", "symbols/peak.png"}));
        QCOMPARE(readFile(folder + QStringLiteral("/mynote.txt")), QByteArray("my note"));
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM MAPSTYLES WHERE style_filename LIKE '%1/%';")
                            .arg(QFileInfo(folder).fileName())),
                 QStringList{"1"});
        CHECKED(clickEntry(QStringLiteral("Styles")));
        QTRY_VERIFY(item("styleList"));
    }

    // Reset map style and Reset overlay style draw their layer anew from the
    // theme file as it is now: the other layer keeps what it drew.
    void resetStylesRedrawTheirLayerFromTheThemeFile()
    {
        CHECKED_INIT(const QString theme, importBlueLines(QStringLiteral("lines.xml")));
        QVERIFY(!theme.isEmpty());
        QTRY_VERIFY(styleRow(QStringLiteral("lines")));
        CHECKED(pressRowButton(QStringLiteral("lines"), "loadAsMapStyleButton"));
        CHECKED(pressRowButton(QStringLiteral("lines"), "loadAsOverlayStyleButton"));
        QTRY_COMPARE(state().layers, QStringLiteral("lines|lines"));
        CHECKED(backToMap());
        item("mapNormal")->setProperty("center", QVariant::fromValue(m_handler->mapNormal()->boundingBox().center()));
        item("mapNormal")->setProperty("zoomLevel", 16);
        QTRY_VERIFY(pixelsLeaningTo("mapNormal", Qt::blue) > 200 && pixelsLeaningTo("mapOverlay", Qt::blue) > 200);

        // Red from now on.
        QVERIFY(writeFile(theme, linesTheme(QColor(0xc0, 0x20, 0x40))));
        CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Reset map style")));
        QTRY_VERIFY(pixelsLeaningTo("mapNormal", Qt::red) > 200 && pixelsLeaningTo("mapNormal", Qt::blue) == 0);
        QVERIFY(pixelsLeaningTo("mapOverlay", Qt::blue) > 200);
        QCOMPARE(pixelsLeaningTo("mapOverlay", Qt::red), 0);

        CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Reset overlay style")));
        QTRY_VERIFY(pixelsLeaningTo("mapOverlay", Qt::red) > 200 && pixelsLeaningTo("mapOverlay", Qt::blue) == 0);
        screenshot(QStringLiteral("styles-reset"));
    }

    // A multi-map in either layer takes the Mapsforge styles: each row offers
    // to load the style into the layer, the layer draws with it, and the
    // choice holds at the next start.
    void aMultiMapTakesStylesInEitherLayer()
    {
        const QGeoCoordinate city = m_handler->mapNormal()->boundingBox().center();
        MapFileObject *halves[2] = {};
        const QString names[2] = {QStringLiteral("west.map"), QStringLiteral("east.map")};
        QVERIFY(TileFileFixtures::writeCitySplit(m_work.filePath(names[0]), m_work.filePath(names[1])));
        for (int half = 0; half < 2; ++half) {
            QSignalSpy imported(m_handler, &GlobalMapHandler::offlineMapImportFinished);
            m_handler->openOfflineMapImport(m_work.filePath(names[half]));
            QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
            halves[half] = imported.first().first().value<MapFileObject *>();
        }
        MapFileObject *multiMap = m_handler->createNewEmptyMapsforgeMultiFileObject(-1);
        multiMap->set_name(QStringLiteral("Both halves"));
        multiMap->set_mapFilePath(QStringLiteral("%1,%2").arg(halves[0]->dbRowId()).arg(halves[1]->dbRowId()));
        m_handler->saveMapObject(multiMap);
        const qlonglong multiMapId = multiMap->dbRowId();
        QVERIFY(multiMapId > 0);
        // The layers draw it with the style they had: "lines", red by now.
        m_handler->loadMap(multiMap, 0);
        m_handler->loadMap(multiMap, 1);
        QTRY_VERIFY(m_handler->mapNormal() == multiMap && m_handler->mapOverlay() == multiMap);

        CHECKED_INIT(const QString halvesTheme, importBlueLines(QStringLiteral("halves.xml")));
        QVERIFY(!halvesTheme.isEmpty());
        QTRY_COMPARE(styleListRows().first(), QStringLiteral("*halves||map,overlay,edit,delete"));
        // The page stays open: a program killed once a layer has taken the
        // style finds the choice in the settings file.
        const auto onDisk = [&](const char *key) { return styleName(settingsOnDisk().value(QLatin1String(key))); };
        CHECKED(pressRowButton(QStringLiteral("halves"), "loadAsMapStyleButton"));
        QTRY_COMPARE(styleName(QString::number(m_settings->lastMapStyleId())), QStringLiteral("halves"));
        QTRY_COMPARE(onDisk("lastMapStyleId"), QStringLiteral("halves"));
        QTRY_COMPARE(state().layers, QStringLiteral("halves|lines"));
        CHECKED(pressRowButton(QStringLiteral("halves"), "loadAsOverlayStyleButton"));
        QTRY_COMPARE(styleName(QString::number(m_settings->lastOverlayStyleId())), QStringLiteral("halves"));
        QTRY_COMPARE(onDisk("lastOverlayStyleId"), QStringLiteral("halves"));
        QTRY_COMPARE(state().layers, QStringLiteral("halves|halves"));
        QTRY_COMPARE(styleListRows().first(), QStringLiteral("*halves|12|edit"));

        // Both layers draw blue lines, on screen, now and after a new start from the same folders.
        const auto drawsWithTheStyle = [&](const QString &shot) {
            CHECKED(backToMap());
            // At a start the view goes to where the map was last shown once the map is loaded: the city again.
            const bool blue = QTest::qWaitFor([&] {
                QQuickItem *view = item("mapNormal");
                if (view->property("center").value<QGeoCoordinate>().distanceTo(city) > 10
                    || view->property("zoomLevel").toInt() != 16) {
                    view->setProperty("zoomLevel", 16);
                    view->setProperty("center", QVariant::fromValue(city));
                    return false;
                }
                return pixelsLeaningTo("mapNormal", Qt::blue) > 200 && pixelsLeaningTo("mapOverlay", Qt::blue) > 200;
            }, BusyMachine::TimeoutMs);
            CHECKED(screenshot(shot));
            QVERIFY2(blue, qPrintable(QStringLiteral("blue pixels: %1 in the map, %2 in the overlay")
                                          .arg(pixelsLeaningTo("mapNormal", Qt::blue))
                                          .arg(pixelsLeaningTo("mapOverlay", Qt::blue))));
            QCOMPARE(pixelsLeaningTo("mapNormal", Qt::red), 0);
            QCOMPARE(pixelsLeaningTo("mapOverlay", Qt::red), 0);
        };
        CHECKED(drawsWithTheStyle(QStringLiteral("styles-multimap")));

        m_app.reset();
        // The settings object of the program's start, read from the settings file.
        m_settings = GlobalSettings::getInstance();
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));
        m_styles = contextObject<MapStyleManagerObject>("mapStyles");
        QTRY_VERIFY(m_handler->mapNormal() && m_handler->mapOverlay());
        QCOMPARE(m_handler->mapNormal()->dbRowId(), multiMapId);
        QCOMPARE(m_handler->mapOverlay()->dbRowId(), multiMapId);
        QCOMPARE(state().layers, QStringLiteral("halves|halves"));
        CHECKED(drawsWithTheStyle(QStringLiteral("styles-multimap-next-start")));
        CHECKED(openFromLeftMenu(QStringLiteral("Map styles")));
        QTRY_VERIFY(styleRow(QStringLiteral("halves")));
        QCOMPARE(item("styleMarks", styleRow(QStringLiteral("halves")))->property("text").toString(),
                 QStringLiteral("12"));

        // So is the overlay's removal from the left menu, which stays on the map.
        CHECKED(press(item("pageBackButton", currentPage())));
        QTRY_VERIFY(pageStackAt(m_window, 1));
        CHECKED(sideMenuClick(m_window, SideMenu::Left, QStringLiteral("Remove overlay map")));
        QTRY_COMPARE(m_handler->mapOverlay(), nullptr);
        QTRY_COMPARE(settingsOnDisk().value(QStringLiteral("lastOverlayMapId")).toString(), QStringLiteral("-1"));
    }
};

QTEST_MAIN(TestMainWindowStyles)
#include "tst_mainwindowstyles.moc"
