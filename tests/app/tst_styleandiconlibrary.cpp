// Styles deleted, cloned and cleaned on real folders; the icon library with
// its listing, import, scaling and deletion, and its picker dialog.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "FifoFile.h"
#include "FileDialogAnswer.h"
#include "IconModelEntry.h"
#include "ImportFiles.h"
#include "LibraryTestSupport.h"
#include "MapStyleImporter.h"
#include "MapStyleManagerObject.h"
#include "QuickClicks.h"

#include <DataFolders.h>
#include <DatabaseManager.h>
#include <GlobalSettings.h>
#include <OmbrelinQmlResources.h>
#include <PendingFiles.h>
#include <QQmlObjectListModel.h>

#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QQmlContext>
#include <QQuickItem>
#include <QDir>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

/// The pictures compiled in under ":/caticons", which the picker lists after the user's own.
QStringList builtInIcons()
{
    QStringList icons;
    // Sorted by name because the tests compare this list with the picker's order entry by entry.
    // The "qrc:" prefix is part of the names that the picker's entries carry.
    for (const QString &name : QDir(QStringLiteral(":/caticons")).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        icons << QStringLiteral("qrc:/caticons/") + name;
    return icons;
}

// The fill is needed: a new QImage has uninitialised pixels.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

} // namespace

// Each test function, and each row of a data-driven one, starts with emptied folders and a newly
// built handler. The style rows stored by earlier tests stay, so a test that counts styles
// compares with a count it took itself. After each one, the folder outside the styles folder must
// be found untouched.
class TestStyleAndIconLibrary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Holds the pictures to import and, below it, the "outside" folder. Only the latter is emptied
    // between tests; pictures of earlier tests stay or are overwritten.
    QTemporaryDir m_work;
    GlobalSettings *m_settings = nullptr;
    QString m_styles;
    QString m_icons;
    QString m_outside;
    // Replaced by restart(), so pointers and references got through handler(), styles() or
    // iconsModel() before a restart must not be used after it.
    std::unique_ptr<MapHandlerFixture> m_app;

    GlobalMapHandler &handler() { return m_app->handler; }
    MapStyleManagerObject *styles() { return handler().getStyleManager(); }
    QString inStyles(const QString &relative) const { return m_styles + QLatin1Char('/') + relative; }

    /// A stored, listed style whose theme @p filename (stored form) is written when @p write.
    MapStyleObject *addStyle(const QString &filename, bool write = true)
    {
        // Relative names are taken from the styles folder, as in "c/city.xml"; an absolute one
        // names a theme elsewhere and is used as it stands.
        const QString full = QFileInfo(filename).isAbsolute() ? filename : inStyles(filename);
        // A file that exists is left alone, so a second style can name the same theme and the
        // files of placedFolder() keep their content.
        if (write && !QFileInfo::exists(full))
            writeFile(full, "<rendertheme/>");
        // The style is named after its file without the suffix: "c/city.xml" gives "city".
        auto *style = new MapStyleObject(-1, filename, 0, MapFileObject::MapType_Mapsforge,
                                         QFileInfo(filename).baseName());
        handler().getDatabaseManager()->addMapStyle(style);
        styles()->append(style);
        return style;
    }

    /**
     * A folder of the styles folder placed as an import places an archive's
     * folder, holding @p files (theme files and symbols, below it), marked
     * as the program's as when its rows are stored; its name, or an empty
     * text when it could not be placed.
     */
    QString placedFolder(const QStringList &files)
    {
        // The files are first written to a staging folder, then placed as a whole, then marked.
        // The tests that delete such folders depend on the mark, which shows in the listing as
        // ".ombrelin-pending-<random>".
        const QString staging = ImportFiles::makeStagingFolder(m_styles);
        for (const QString &file : files) {
            if (!writeFile(staging + QLatin1Char('/') + file, "<rendertheme/>"))
                return QString();
        }
        const QString placed = MapStyleImporter::placeArchive(staging, m_styles, QString(), {});
        PendingFiles::keep(placed);
        // Only the folder's name is returned, because stored file names are relative to the styles
        // folder: callers append "/first.xml" and the like. They check for an empty text before
        // adding styles.
        return QFileInfo(placed).fileName();
    }

    /// The styles folder as listing() gives it, the random names of placed folders and their marks read as "<random>".
    QStringList stylesListing() const
    {
        // Only runs of exactly 40 lower-case hex digits are replaced, so the tests' own names stay
        // readable. The list is sorted again afterwards, since "<random>" can belong elsewhere
        // than the digits it replaces; "." sorts before "<", which puts the mark ahead of its
        // folder.
        QStringList entries = listing(m_styles);
        entries.replaceInStrings(QRegularExpression(QStringLiteral("[0-9a-f]{40}")), QStringLiteral("<random>"));
        entries.sort();
        return entries;
    }

    // Waits for the long operations to end, so that the listings compared next show the finished
    // deletion and not a state in between.
    void deleteStyle(MapStyleObject *style)
    {
        handler().deleteStyle(style);
        handler().longOperations().waitForJobs();
    }

    /// The icon names the picker lists.
    QStringList pickerIcons()
    {
        // Fills the model before reading it, so callers need no step of their own; tests that use
        // iconsModel() by index call this first.
        handler().populateIconModelList();
        QStringList names;
        for (IconModelEntry *entry : iconsModel()->toList())
            names << entry->path();
        return names;
    }
    // Reaches the model by the name under which QML sees it, on the engine of the current fixture.
    // The cast is static and checks nothing at run time, so the context property must hold exactly
    // this model type.
    QQmlObjectListModel<IconModelEntry> *iconsModel()
    {
        return static_cast<QQmlObjectListModel<IconModelEntry> *>(
            m_app->engine.rootContext()->contextProperty(QStringLiteral("iconsModel")).value<QObject *>());
    }
    // The new fixture is built before the old one is destroyed. It therefore starts from what is
    // already stored at that moment; anything the old one would write in its destructor comes too
    // late for it.
    void restart() { m_app.reset(new MapHandlerFixture); }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before the settings are first asked for: the paths below are taken from them,
        // and init() empties those folders before each test. Without the isolation these would be
        // the user's real styles and icons.
        QVERIFY(isolateUserFolders(m_home));
        m_settings = GlobalSettings::getInstance();
        m_styles = m_settings->dataFolders().folder(DataFolders::MapStyles);
        m_icons = m_settings->defaultIconPath();
        m_outside = m_work.filePath(QStringLiteral("outside"));
    }

    // The folders are prepared before the handler is built, so that it starts on their final
    // state. The files written outside are the ones cleanup() looks for.
    void init()
    {
        QVERIFY(emptyFolder(m_styles));
        QVERIFY(emptyFolder(m_icons));
        QVERIFY(emptyFolder(m_outside));
        QVERIFY(writeFile(m_outside + QStringLiteral("/theme.xml"), "<rendertheme/>"));
        QVERIFY(writeFile(m_outside + QStringLiteral("/symbols/peak.png"), "png"));
        restart();
    }

    void cleanup()
    {
        // The handler goes first, so the comparison below sees the folder after all that its
        // destruction may still do. The comparison catches a deletion that followed a link or an
        // absolute path out of the styles folder.
        m_app.reset();
        QCOMPARE(listing(m_outside), QStringList({"symbols/", "symbols/peak.png", "theme.xml"}));
    }

    void deletingStylesInOneFolder()
    {
        const QString folder = placedFolder({"first.xml", "second.xml", "symbols/peak.png"});
        QVERIFY(!folder.isEmpty());
        MapStyleObject *first = addStyle(folder + "/first.xml");
        MapStyleObject *second = addStyle(folder + "/second.xml");
        deleteStyle(first);
        // Only first.xml is gone. The symbols, the folder and its mark stay because the second
        // style still lives there.
        QCOMPARE(stylesListing(), QStringList({".ombrelin-pending-<random>", "<random>/", "<random>/second.xml",
                                               "<random>/symbols/", "<random>/symbols/peak.png"}));
        deleteStyle(second);
        QCOMPARE(stylesListing(), QStringList());
        // Clearing up after the last style must stop at the placed folder and not take the styles
        // folder too.
        QVERIFY(QFileInfo(m_styles).isDir());
        QCOMPARE(styles()->selectedIndex(), -1);
    }

    // Each theme's own sub-folder goes with it; the archive's folder with the last of them.
    void deletingStylesInSubFolders()
    {
        const QString folder = placedFolder({"one/a.xml", "two/b.xml"});
        QVERIFY(!folder.isEmpty());
        MapStyleObject *one = addStyle(folder + "/one/a.xml");
        MapStyleObject *two = addStyle(folder + "/two/b.xml");
        deleteStyle(one);
        QCOMPARE(stylesListing(),
                 QStringList({".ombrelin-pending-<random>", "<random>/", "<random>/two/", "<random>/two/b.xml"}));
        deleteStyle(two);
        QCOMPARE(stylesListing(), QStringList());
    }

    void deletingLeavesWhatIsNotOurs_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QStringList>("left");
        // Another theme, with symbols, in the styles folder: never touched.
        const QStringList other{"other/", "other/keep.png", "other/keep.xml"};
        // The empty name stands for the theme outside, whose path the test body fills in from
        // m_outside.
        QTest::newRow("theme outside") << QString() << other;
        QTest::newRow("theme of the user's directly in the styles folder")
            << "direct.xml" << QStringList(other) + QStringList{"direct.xml"};
        QTest::newRow("theme in a folder of the user's, a photo and notes beside it")
            << "holiday/purple.xml"
            << QStringList(other) + QStringList{"holiday/", "holiday/notes.txt", "holiday/photo_2024.png",
                                                "holiday/purple.xml"};
        // The link counts as one entry, without a slash and without what lies behind it. That the
        // target survived is checked in cleanup().
        QTest::newRow("style folder linked to outside") << "linked/theme.xml"
                                                         << QStringList(other) + QStringList{"linked"};
    }

    void deletingLeavesWhatIsNotOurs()
    {
        QFETCH(QString, filename);
        QFETCH(QStringList, left);
        QVERIFY(writeFile(inStyles("other/keep.png"), "png"));
        addStyle("other/keep.xml");
        if (filename.isEmpty())
            filename = m_outside + QStringLiteral("/theme.xml");
        // The link is made before the style is added, so that "linked/theme.xml" already leads to
        // the theme written by init().
        if (filename.startsWith(QLatin1String("linked")))
            QVERIFY(QFile::link(m_outside, inStyles("linked")));
        if (filename.startsWith(QLatin1String("holiday"))) {
            QVERIFY(writeFile(inStyles("holiday/photo_2024.png"), "png"));
            QVERIFY(writeFile(inStyles("holiday/notes.txt"), "Lakes"));
        }
        MapStyleObject *style = addStyle(filename, false);
        if (filename == QLatin1String("direct.xml") || filename.startsWith(QLatin1String("holiday")))
            QVERIFY(writeFile(inStyles(filename), "<rendertheme/>"));
        deleteStyle(style);
        // The rows append their own names after those of "other", while the listing is in order:
        // "direct.xml" has to move ahead of "other/".
        left.sort();
        QCOMPARE(listing(m_styles), left);
    }

    void sharedThemeFileIsKept()
    {
        const QString folder = placedFolder({"theme.xml"});
        QVERIFY(!folder.isEmpty());
        // Both styles name one file; the second addStyle() finds it there and writes nothing.
        // Deleting the first style must leave the file for the second.
        MapStyleObject *first = addStyle(folder + "/theme.xml");
        addStyle(folder + "/theme.xml");
        deleteStyle(first);
        QCOMPARE(stylesListing(), QStringList({".ombrelin-pending-<random>", "<random>/", "<random>/theme.xml"}));
    }

    void removeEmptyStylesKeepsTheRest()
    {
        // The styles of earlier tests, whose folders are gone.
        handler().removeEmptyStyles();
        addStyle("gone/theme.xml");
        MapStyleObject *kept = addStyle("kept/theme.xml");
        // Leaves a listed style whose theme file is missing, which is what makes a style "empty"
        // here.
        QVERIFY(QFile::remove(inStyles("gone/theme.xml")));
        // "kept" was appended after "gone", so its index drops by one when that is removed. The
        // selection has to follow the style and not stay at the old number.
        styles()->setSelectedIndexFromStyle(kept);
        const int before = styles()->count();
        handler().removeEmptyStyles();
        QCOMPARE(styles()->count(), before - 1);
        QCOMPARE(styles()->getSelectedIndexOfStyle(), kept);
        // Built-in styles have names starting with ":", Qt's resource paths. They have no file in
        // the styles folder and must not be taken for empty ones.
        bool builtInListed = false;
        for (MapStyleObject *style : styles()->toList())
            builtInListed |= style->filename().startsWith(QLatin1Char(':'));
        QVERIFY(builtInListed);
        // A new handler lists the styles from what was stored, so an equal count shows that the
        // row was removed too, not just the entry in the list.
        restart();
        QCOMPARE(styles()->count(), before - 1);
    }

    void cloneCopiesTheTheme()
    {
        MapStyleObject *city = addStyle("c/city.xml");
        city->set_name(QStringLiteral("City"));
        handler().cloneStyle(city);
        // The clone is put at the front of the list and selected, so the original moves down by
        // one.
        MapStyleObject *clone = styles()->at(0);
        QCOMPARE(clone->name(), QStringLiteral("City (Clone)"));
        QCOMPARE(clone->filename(), QStringLiteral("c/city_0.xml"));
        // The theme file is copied at once, but the clone has no row yet; -1 stands until
        // saveStyle() stores it.
        QCOMPARE(clone->dbRowId(), qlonglong(-1));
        QCOMPARE(styles()->selectedIndex(), 0);
        QCOMPARE(readFile(inStyles("c/city_0.xml")), QByteArray("<rendertheme/>"));
        handler().saveStyle(clone);
        QVERIFY(clone->dbRowId() > city->dbRowId());
    }

    void failedCloneIsNotAdded()
    {
        // A "theme" that is a folder cannot be copied.
        QVERIFY(QDir().mkpath(inStyles("d/folder.xml")));
        MapStyleObject *style = addStyle("d/folder.xml", false);
        QSignalSpy message(&handler(), &GlobalMapHandler::showGlobalMessageBox);
        const int before = styles()->count();
        // Also a check: Qt Test fails the function if the expected warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error copying file "));
        handler().cloneStyle(style);
        QCOMPARE(styles()->count(), before);
        QCOMPARE(message.count(), 1);
    }

    void cloneCopiesNoFifo()
    {
        QVERIFY(QDir().mkpath(inStyles("e")));
        const FifoFile fifo(inStyles("e/fifo.xml"));
        QVERIFY(fifo.isValid());
        MapStyleObject *style = addStyle("e/fifo.xml", false);
        QSignalSpy message(&handler(), &GlobalMapHandler::showGlobalMessageBox);
        const int before = styles()->count();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error copying file "));
        QElapsedTimer timer;
        timer.start();
        handler().cloneStyle(style);
        // Opening a FIFO for reading blocks until something opens it for writing. Staying below
        // releaseAfter() shows that the clone was refused without waiting on it.
        QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(styles()->count(), before);
        QCOMPARE(message.count(), 1);
        // No partial copy such as "fifo_0.xml" may be left beside it.
        QCOMPARE(listing(inStyles("e")), QStringList({"fifo.xml"}));
    }

    void listsIcons()
    {
        QCOMPARE(pickerIcons(), builtInIcons());
        QVERIFY(writeFile(m_icons + QStringLiteral("/flag.png"), "x"));
        QVERIFY(picture(8, 8).save(m_icons + QStringLiteral("/Icons7.PNG")));
        QVERIFY(picture(8, 8).save(m_icons + QStringLiteral("/icons.jpg")));
        restart();
        // "flag.png" is not listed, while "Icons7.PNG" is: upper-case letters in name and suffix
        // do not keep a picture out.
        QCOMPARE(pickerIcons(), QStringList({"Icons7.PNG", "icons.jpg"}) + builtInIcons());
        for (IconModelEntry *entry : iconsModel()->toList())
            QCOMPARE(entry->deleteable(), !entry->path().startsWith(QLatin1String("qrc")));
    }

    void scalesIcons_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("wide") << QSize(512, 256) << QSize(128, 64);
        // The longer side becomes 128 and the other follows: 100 * 128 / 300 is 42.67, cut to 42.
        // In the row above, 512 by 256 is divided by four. Pictures within the limit are never
        // enlarged.
        QTest::newRow("tall") << QSize(100, 300) << QSize(42, 128);
        QTest::newRow("small") << QSize(100, 40) << QSize(100, 40);
        QTest::newRow("exactly the maximum") << QSize(128, 20) << QSize(128, 20);
    }

    void scalesIcons()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, stored);
        const QString source = m_work.filePath(QStringLiteral("source.png"));
        QVERIFY(picture(size.width(), size.height()).save(source));
        const QString path = GlobalMapHandler::scaleAndSaveIconForImage(m_icons, source, 128, "icons");
        // The name is plain "icons.png" in every row because init() empties the icon folder before
        // each; a taken name would get a number.
        QCOMPARE(path, m_icons + QStringLiteral("/icons.png"));
        QCOMPARE(QImageReader(path).size(), stored);
    }

    void importsIcons()
    {
        const QString png = m_work.filePath(QStringLiteral("pic.png"));
        QVERIFY(picture(64, 64).save(png));
        // One source given three times is stored three times, each under the next free name.
        handler().importNewIconsInternal({png, png, png});
        QCOMPARE(listing(m_icons), QStringList({"icons.png", "icons_0.png", "icons_1.png"}));
        // Until the next start sorts them, new icons come after the built-in ones.
        QCOMPARE(pickerIcons(), builtInIcons() + QStringList({"icons.png", "icons_0.png", "icons_1.png"}));

        // What could not be read stores nothing.
        QByteArray encoded = readFile(png);
        const QString truncated = m_work.filePath(QStringLiteral("truncated.png"));
        const QString text = m_work.filePath(QStringLiteral("x.png"));
        // Half a PNG still begins with the PNG signature, so only reading the picture data can
        // show that it is broken; the text file fails from its first bytes.
        QVERIFY(writeFile(truncated, encoded.left(encoded.size() / 2)));
        QVERIFY(writeFile(text, "just text"));
        // Other suffixes are stored as what the listing takes.
        const QString jpeg = m_work.filePath(QStringLiteral("photo.jpeg"));
        const QString bmp = m_work.filePath(QStringLiteral("drawing.bmp"));
        const QString bare = m_work.filePath(QStringLiteral("nosuffix"));
        QVERIFY(picture(30, 20).save(jpeg, "JPG"));
        QVERIFY(picture(30, 20).save(bmp, "BMP"));
        // The format is given because the name has no suffix from which Qt could choose one.
        QVERIFY(picture(30, 20).save(bare, "PNG"));
        handler().importNewIconsInternal({truncated, text, jpeg, bmp, bare});
        // Of the five files the first two add nothing. The JPEG becomes "icons.jpg", which is free
        // although "icons.png" is taken; the BMP and the file without a suffix take the next PNG
        // numbers, 2 and 3.
        const QStringList stored{"icons.jpg", "icons.png", "icons_0.png", "icons_1.png", "icons_2.png", "icons_3.png"};
        QCOMPARE(listing(m_icons), stored);
        // The reader reports the format it finds in the content, so a BMP merely renamed to ".png"
        // would not pass.
        QCOMPARE(QImageReader(m_icons + QStringLiteral("/icons_2.png")).format(), QByteArray("png"));
        QCOMPARE(QImageReader(m_icons + QStringLiteral("/icons.jpg")).format(), QByteArray("jpeg"));

        // All survive a restart.
        restart();
        QCOMPARE(pickerIcons(), stored + builtInIcons());
    }

    void importsNoFifo()
    {
        const FifoFile fifo(m_work.filePath(QStringLiteral("fifo.png")));
        QVERIFY(fifo.isValid());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error reading image "));
        QElapsedTimer timer;
        timer.start();
        handler().importNewIconsInternal({fifo.path()});
        // As with cloning, an import that opened the FIFO would wait for a writer; it must give up
        // sooner than releaseAfter() and store nothing.
        QVERIFY2(timer.elapsed() < fifo.releaseAfter().count(), qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(listing(m_icons), QStringList());
    }

    void importsThroughTheFileDialog()
    {
        const QString png = m_work.filePath(QStringLiteral("dialog.png"));
        QVERIFY(picture(16, 16).save(png));
        // Fills the model before the import, so that the new icon can be looked for as its last
        // entry.
        pickerIcons();
        // The answer is arranged before importNewIcons(), since the icon is expected to be stored
        // when that call returns.
        answerFileDialog(png);
        handler().importNewIcons();
        QCOMPARE(listing(m_icons), QStringList({"icons.png"}));
        QCOMPARE(iconsModel()->at(iconsModel()->count() - 1)->path(), QStringLiteral("icons.png"));
        answerFileDialog(QString());
        handler().importNewIcons();
        QCOMPARE(listing(m_icons), QStringList({"icons.png"}));
    }

    void deletesCheckedIcons()
    {
        QVERIFY(picture(8, 8).save(m_icons + QStringLiteral("/icons.png")));
        QVERIFY(picture(8, 8).save(m_icons + QStringLiteral("/icons_0.png")));
        // After a restart the user's icons come first: index 0 is icons.png, 1 is icons_0.png and
        // 2 the first built-in one.
        restart();
        pickerIcons();
        iconsModel()->at(0)->set_checked(true); // icons.png
        iconsModel()->at(2)->set_checked(true); // a built-in icon
        handler().deleteSelectedIcons();
        QCOMPARE(listing(m_icons), QStringList({"icons_0.png"}));
        // The list held two icons of the user and the built-in ones; with one of each removed, its
        // length equals the number of built-in icons.
        QCOMPARE(iconsModel()->count(), builtInIcons().size());
        // A checked built-in icon leaves only the running program's list, and filling the model
        // again does not bring it back. Its picture is compiled in, so it returns with the restart
        // below.
        QCOMPARE(pickerIcons(), QStringList({"icons_0.png"}) + builtInIcons().mid(1));
        restart();
        QCOMPARE(pickerIcons(), QStringList({"icons_0.png"}) + builtInIcons());
    }

    void pickerChoosesAnIcon()
    {
        QVERIFY(picture(8, 8).save(m_icons + QStringLiteral("/icons.png")));
        restart();
        // The QML resources and the context properties have to be in place before setSource(),
        // which loads the dialog and evaluates its bindings.
        initOmbrelinQmlResources();
        QQmlContext *context = m_app->engine.rootContext();
        context->setContextProperty(QStringLiteral("GlobalMapHandler"), &handler());
        context->setContextProperty(QStringLiteral("GlobalSettings"), m_settings);
        context->setContextProperty(QStringLiteral("GlobalAppStyle"), m_settings->getPtrGlobalAppStyle());

        // Uses the fixture's engine, so the dialog sees the same "iconsModel" as the handler. As a
        // local, the view is destroyed before cleanup() destroys that engine.
        QQuickView view(&m_app->engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(600, 400);
        view.setSource(QUrl(QStringLiteral("qrc:/qml/components/IconPickerDialog.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, BusyMachine::TimeoutMs));
        QQuickItem *dialog = view.rootObject();
        auto *list = dialog->findChild<QQuickItem *>(QStringLiteral("iconList"));
        QVERIFY(list);
        // The test does not fill the model itself; it waits until the list shows the built-in
        // icons and the one saved above.
        QTRY_COMPARE(list->property("count").toInt(), builtInIcons().size() + 1);
        QCOMPARE(dialog->findChild<QQuickItem *>(QStringLiteral("deleteSelectedButton"))->property("enabled").toBool(),
                 false);

        // The signal is looked up by name because the root object is known here only as a
        // QQuickItem, which has no accepted() of its own.
        QSignalSpy accepted(dialog, SIGNAL(accepted()));
        // 30 pixels below the top of the list lies in the first entry, the user's icon. The dialog
        // then reports the name as listed, not a full path.
        CHECKED(QuickClicks::clickAt(list, QPointF(list->width() / 2, 30)));
        QTRY_COMPARE(accepted.count(), 1);
        QCOMPARE(dialog->property("selectedImageSource").toString(), QStringLiteral("icons.png"));
    }
};

// The test slots run in the order of their declaration within one process, so the isolated
// settings and the stored styles carry over from one to the next.
QTEST_MAIN(TestStyleAndIconLibrary)
#include "tst_styleandiconlibrary.moc"
