// The waypoint manager and the icon picker in the real window under Xvfb,
// driven with the mouse: a click on a waypoint marks its row in the colour
// style's own colour in the light and in the dark style; the "Import
// waypoints" box shows the names of tracks as their files give them, never
// as markup and never fetching what an <img> in one names; the question
// before "Delete" counts the checked waypoints in the plural form of their
// number, in English and German; the icon picker's rows hold icons of any
// size, so that a click on an icon chooses that icon, stored in the settings
// file; Escape closes an open icon picker and leaves the page that opened it
// as it was. Tracks come from GPX files written here. Screenshots stay in the
// test output folder.

#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestSupport.h"
#include "TrackManagerTestSupport.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <TrackManagerObject.h>
#include <TrackWaypoint.h>
#include <TrackWaypointItemListModel.h>

#include <QDir>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtPlugin>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// A GPX file of one short track named @p name with the waypoints @p waypoints, its texts escaped as XML wants.
QByteArray trackGpx(const QString &name, const QStringList &waypoints)
{
    QByteArray gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (int i = 0; i < waypoints.size(); ++i) {
        gpx += "<wpt lat=\"" + QByteArray::number(46.60 + i * 0.001, 'f', 6) + "\" lon=\"8.300000\"><time>2024-06-0"
            + QByteArray::number(i + 1) + "T10:00:00Z</time><name>" + waypoints.at(i).toHtmlEscaped().toUtf8()
            + "</name></wpt>\n";
    }
    gpx += "<trk><name>" + name.toHtmlEscaped().toUtf8() + "</name><trkseg>\n";
    for (int i = 0; i < 5; ++i) {
        gpx += "<trkpt lat=\"" + QByteArray::number(46.60 + i * 0.001, 'f', 6)
            + "\" lon=\"8.300000\"><time>2024-06-01T09:0" + QByteArray::number(i) + ":00Z</time></trkpt>\n";
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

/// The shown texts under @p from.
QList<QQuickItem *> shownTexts(QQuickItem *from)
{
    QList<QQuickItem *> texts;
    QList<QQuickItem *> pending = {from};
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeFirst();
        if (!candidate->isVisible())
            continue;
        if (candidate->inherits("QQuickText"))
            texts.append(candidate);
        pending += candidate->childItems();
    }
    return texts;
}

/**
 * What is wrong with @p text showing @p name as it is: as plain text, as
 * wide as the name's letters in its font (markup would drop the tags and
 * draw the rest bold). Empty when it does.
 */
QString plainTextProblem(QQuickItem *text, const QString &name)
{
    if (text->property("text").toString() != name)
        return QStringLiteral("shows \"%1\"").arg(text->property("text").toString());
    if (text->property("textFormat").toInt() != 0 /* Text.PlainText */)
        return QStringLiteral("reads \"%1\" in the text format %2").arg(name).arg(text->property("textFormat").toInt());
    const qreal wanted = QFontMetricsF(text->property("font").value<QFont>()).horizontalAdvance(name);
    const qreal shown = text->property("contentWidth").toReal();
    if (qAbs(shown - wanted) > 2)
        return QStringLiteral("draws \"%1\" %2 wide, not %3").arg(name).arg(shown).arg(wanted);
    return QString();
}

} // namespace

class TestMainWindowWaypoints : public MainWindowTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    LoopbackHttpServer m_server;
    GpsTrack *m_walk = nullptr;
    // Names of tracks that read as markup.
    QString m_boldName;
    QString m_imageName;

    QQuickItem *item(const char *name, QQuickItem *from = nullptr) const { return itemNamed(m_window, name, from); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    TrackManagerObject *tracks() const { return m_handler->getTrackManager(); }
    /// @p text of @p context in the interface's language.
    static QString translated(const char *context, const char *text)
    {
        return QCoreApplication::translate(context, text);
    }

    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        QVERIFY(grabWhenSettled(m_window).save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/waypoints-%1.png").arg(name)));
    }

    GpsTrack *listedTrack(const QString &name) const { return TrackManagerTestSupport::trackNamed(tracks(), name); }

    /// Clicks the entry @p label of the open page's own menu.
    void pageMenuClick(const QString &label) { MainWindowTestSupport::pageMenuClick(currentPage(), label); }

    /// The waypoint manager of the walk on its list, opened from the walk's entry in the right menu.
    void openWaypointManager() { openWaypointManagerFromTheMenu(); }

    /// Opens the page @p page over the map, at the entry @p entry of its own menu.
    void openPageAt(const QString &page, const QString &entry)
    {
        QVariant opened;
        QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, page),
                                  Q_ARG(QVariant, false));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        pageMenuClick(entry);
    }

    /// Opens the waypoint manager with the entry "Waypoints" of the pop-up menu of the walk's entry in the right menu.
    void openWaypointManagerFromTheMenu()
    {
        CHECKED(trackMenuClick(m_window, m_walk->name(), translated("TrackPopupMenu", "Waypoints")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        QTRY_VERIFY(item("waypointList", currentPage()));
    }

    /// The row of the waypoint list that shows @p waypoint.
    QQuickItem *rowOf(TrackWaypoint *waypoint) const
    {
        return itemWith(item("waypointList", currentPage()), "waypointRow", "waypoint", QVariant::fromValue(waypoint));
    }

    /// The check box of the row of @p waypoint.
    QQuickItem *checkBoxOf(TrackWaypoint *waypoint) const
    {
        QQuickItem *row = rowOf(waypoint);
        for (QQuickItem *child : row ? row->childItems() : QList<QQuickItem *>()) {
            if (child->inherits("QQuickCheckBox"))
                return child;
        }
        return nullptr;
    }

    int storedWaypointsOfTheWalk() const
    {
        return DatabaseTestSupport::rows(m_handler->getDatabaseManager()->databaseFilePath(),
                                         QStringLiteral("SELECT COUNT(*) FROM POI WHERE track_id = %1")
                                             .arg(m_walk->dbRowId()))
            .value(0)
            .toInt();
    }

private Q_SLOTS:
    void init() { bringToKnownState(m_window); }

    void initTestCase()
    {
        QVERIFY(isolateUserFolders(m_home));
        QVERIFY(m_server.start());
        m_window = startKnownWindow(m_app, QStringLiteral("en"), 0);
        QVERIFY(m_window);
        m_handler = handlerOf(m_window);

        m_boldName = QStringLiteral("Morning \"walk\" <b>x</b>");
        m_imageName = QStringLiteral("Trail <img src=\"%1\"> end").arg(m_server.beacon().toString());
        const QList<std::pair<QString, QStringList>> files{
            {QStringLiteral("Home walk"), {QStringLiteral("Well"), QStringLiteral("Gate"), QStringLiteral("Hut")}},
            {m_boldName, {QStringLiteral("Bench")}},
            {m_imageName, {QStringLiteral("Bridge")}},
        };
        QStringList paths;
        for (const auto &[name, waypoints] : files) {
            paths.append(m_files.filePath(QStringLiteral("track%1.gpx").arg(paths.size())));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(trackGpx(name, waypoints));
        }
        QSignalSpy imported(tracks(), &TrackManagerObject::trackImportFinished);
        tracks()->importTracks(paths);
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, BusyMachine::TimeoutMs);
        QVERIFY(listedTrack(m_boldName) && listedTrack(m_imageName));
        m_walk = listedTrack(QStringLiteral("Home walk"));
        QVERIFY(m_walk);
        tracks()->openGpsTrackInMap(m_walk);
        QTRY_VERIFY(m_walk->loaded());
        QCOMPARE(m_walk->qmlWaypoints()->count(), 3);
    }

    void cleanupTestCase() { m_app.reset(); }

    void theSelectedWaypointShowsInTheStylesColour_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("row");
        QTest::newRow("light") << 0 << 1;
        QTest::newRow("dark") << 1 << 2;
    }

    void theSelectedWaypointShowsInTheStylesColour()
    {
        QFETCH(int, style);
        QFETCH(int, row);
        GlobalSettings::getInstance()->set_appStyle(style);
        CHECKED(openWaypointManager());
        QQuickItem *list = item("waypointList", currentPage());
        TrackWaypoint *waypoint = m_walk->qmlWaypoints()->at(row);
        QQuickItem *shown = nullptr;
        QTRY_VERIFY((shown = rowOf(waypoint)) && waitUntilSettled(shown));
        // On the row's name, away from its check box and its buttons.
        CHECKED(click(shown));
        QTRY_COMPARE(m_walk->qmlWaypoints()->selectedIndex(), row);
        QTRY_SELECTED_ROW(list, row);
        CHECKED(screenshot(QStringLiteral("selected-%1").arg(style ? QStringLiteral("dark") : QStringLiteral("light"))));
        GlobalSettings::getInstance()->set_appStyle(0);
    }

    void theImportBoxShowsTrackNamesAsTheyAre()
    {
        CHECKED(openWaypointManager());
        CHECKED(pageMenuClick(translated("WaypointManagerPage", "Import waypoints")));
        QQuickItem *box = nullptr;
        QTRY_VERIFY((box = item("waypointImportSource", currentPage())) && waitUntilSettled(box));
        CHECKED(click(box));
        QObject *popup = box->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *entries = popup->property("contentItem").value<QQuickItem *>();
        for (const QString &name : {m_boldName, m_imageName}) {
            const int index = tracks()->indexOf(listedTrack(name));
            QMetaObject::invokeMethod(entries, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4 /* Contain */));
            QQuickItem *entry = nullptr;
            QTRY_VERIFY(QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry),
                                                  Q_ARG(int, index))
                        && entry && waitUntilSettled(entry));
            const QList<QQuickItem *> texts = shownTexts(entry);
            QVERIFY2(texts.size() == 1, qPrintable(QString::number(texts.size())));
            const QString problem = plainTextProblem(texts.first(), name);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // Once the window has drawn the list, nothing has fetched the address in the name.
        CHECKED(screenshot(QStringLiteral("import-box")));
        QCOMPARE(m_server.beaconHits(), 0);
        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!popup->property("visible").toBool());

        // Chosen, the name shows in the box as it is, and the track's waypoints below it.
        CHECKED(chooseInBox(box, m_boldName));
        QCOMPARE(box->property("displayText").toString(), m_boldName);
        QTRY_VERIFY(item("importWaypoint", currentPage()));
        QCOMPARE(item("importWaypoint", currentPage())->property("text").toString(), QStringLiteral("Bench"));
        CHECKED(pageMenuClick(translated("WaypointManagerPage", "Waypoint manager")));
        QTRY_VERIFY(item("waypointList", currentPage()));
    }

    void theDeleteQuestionCountsTheCheckedWaypoints_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("checked");
        QTest::addColumn<QString>("question");
        QTest::newRow("English, one") << QStringLiteral("en") << 1
                                      << QStringLiteral("Delete the 1 checked waypoint with its photo and sound note?");
        QTest::newRow("English, two")
            << QStringLiteral("en") << 2
            << QStringLiteral("Delete the 2 checked waypoints with their photos and sound notes?");
        QTest::newRow("German, one") << QStringLiteral("de") << 1
                                     << QString::fromUtf8("Den 1 markierten Wegpunkt mit seinem Foto und seiner "
                                                          "Sprachnotiz löschen?");
        QTest::newRow("German, three") << QStringLiteral("de") << 3
                                       << QString::fromUtf8("Die 3 markierten Wegpunkte mit ihren Fotos und "
                                                            "Sprachnotizen löschen?");
    }

    void theDeleteQuestionCountsTheCheckedWaypoints()
    {
        QFETCH(QString, language);
        QFETCH(int, checked);
        QFETCH(QString, question);
        GlobalSettings *settings = GlobalSettings::getInstance();
        if (settings->userSelectedLanguage() != language)
            settings->selectLanguage(language);
        const auto restore = qScopeGuard([settings] { settings->selectLanguage(QStringLiteral("en")); });
        CHECKED(openWaypointManager());
        const QList<TrackWaypoint *> waypoints = m_walk->qmlWaypoints()->toList();
        for (int index = 0; index < waypoints.size(); ++index) {
            QQuickItem *box = nullptr;
            QTRY_VERIFY((box = checkBoxOf(waypoints.at(index))) && waitUntilSettled(box));
            if (box->property("checked").toBool() != (index < checked))
                CHECKED(click(box));
            QTRY_COMPARE(waypoints.at(index)->checked(), index < checked);
        }
        CHECKED(pageMenuClick(translated("WaypointManagerPage", "Delete")));
        QQuickItem *dialog = item("messageDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("text").toString(), question);
        CHECKED(screenshot(QStringLiteral("delete-%1-%2").arg(language).arg(checked)));
        // Answered "Cancel": every waypoint stays.
        CHECKED(click(item("messageRejectButton")));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(storedWaypointsOfTheWalk(), 3);
        for (TrackWaypoint *waypoint : waypoints) {
            if (waypoint->checked())
                CHECKED(click(checkBoxOf(waypoint)));
            QTRY_VERIFY(!waypoint->checked());
        }
    }

    void theIconPickersRowsHoldTheirIcons_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("factor");
        QTest::newRow("small") << 40 << 1.0;
        QTest::newRow("75 at 2.5") << 75 << 2.5;
    }

    void theIconPickersRowsHoldTheirIcons()
    {
        QFETCH(int, size);
        QFETCH(double, factor);
        GlobalSettings *settings = GlobalSettings::getInstance();
        settings->set_waypointSize(size);
        settings->set_waypointScaleFactor(factor);
        CHECKED(openPageAt(QStringLiteral("qrc:/qml/SettingsPage.qml"), QStringLiteral("GPS settings")));
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = item("directionMarkerIconButton", currentPage())));
        CHECKED(click(button));
        QQuickItem *picker = nullptr;
        QTRY_VERIFY((picker = item("iconPicker", currentPage())) && picker->isVisible());
        QQuickItem *list = item("iconList", picker);
        QTRY_VERIFY(list->property("count").toInt() >= 6);
        makeAllRows(list);

        // The first icons, where they show: each whole in its row, none over another.
        const qreal side = size * factor;
        QList<QQuickItem *> images;
        for (int index = 0; index < 3; ++index) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index))
                        && row);
            QList<QQuickItem *> pending = {row};
            QQuickItem *image = nullptr;
            while (!pending.isEmpty() && !image) {
                QQuickItem *candidate = pending.takeFirst();
                if (candidate->inherits("QQuickImage"))
                    image = candidate;
                pending += candidate->childItems();
            }
            QVERIFY(image);
            QTRY_COMPARE(image->property("status").toInt(), 1 /* Image.Ready */);
            QCOMPARE(image->width(), side);
            const QRectF drawn = image->mapRectToScene(QRectF(0, 0, image->width(), image->height()));
            const QRectF place = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            QVERIFY2(place.contains(drawn), qPrintable(QStringLiteral("icon %1 at %2..%3 in its row at %4..%5")
                                                           .arg(index).arg(drawn.top()).arg(drawn.bottom())
                                                           .arg(place.top()).arg(place.bottom())));
            if (!images.isEmpty()) {
                const QRectF above = images.last()->mapRectToScene(QRectF(0, 0, side, side));
                QVERIFY2(!above.intersects(drawn), qPrintable(QStringLiteral("icon %1 over icon %2").arg(index).arg(index - 1)));
            }
            images.append(image);
        }
        CHECKED(screenshot(QStringLiteral("icon-picker-%1").arg(size)));

        // A click on the top of the second icon chooses it, and the settings file keeps it.
        QQuickItem *second = images.at(1);
        const QString chosen = list->property("model").value<QAbstractItemModel *>()->index(1, 0)
                                   .data(list->property("model").value<QAbstractItemModel *>()->roleNames().key("path"))
                                   .toString();
        CHECKED(clickAt(second, QPointF(second->width() / 2, second->height() * 0.15)));
        QTRY_VERIFY(!item("iconPicker", currentPage()));
        QCOMPARE(settings->directionMarkerIcon(), chosen);
        QCOMPARE(QSettings().value(QStringLiteral("directionMarkerIcon")).toString(), chosen);
        settings->set_directionMarkerIcon(QStringLiteral("qrc:/caticons/location_dir_marker.png"));
        QMetaObject::invokeMethod(currentPage(), "close");
        QTRY_VERIFY(pageStackAt(m_window, 1));
    }

    void escapeClosesTheIconPickerOnly_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArrayList>("buttons");
        QTest::newRow("GPS settings") << QStringLiteral("qrc:/qml/SettingsPage.qml") << QStringLiteral("GPS settings")
                                      << QByteArrayList{"directionMarkerIconButton"};
        QTest::newRow("category editor") << QStringLiteral("qrc:/qml/SettingsPage.qml")
                                         << QStringLiteral("Edit waypoint categories")
                                         << QByteArrayList{"newCategoryButton", "chooseIconButton"};
        QTest::newRow("overlay creation") << QStringLiteral("qrc:/qml/OverlayManagerPage.qml")
                                          << QStringLiteral("Create overlay")
                                          << QByteArrayList{"chooseOverlayIconButton"};
    }

    void escapeClosesTheIconPickerOnly()
    {
        QFETCH(QString, page);
        QFETCH(QString, entry);
        QFETCH(QByteArrayList, buttons);
        CHECKED(openPageAt(page, entry));
        QQuickItem *button = nullptr;
        for (const QByteArray &name : buttons) {
            QTRY_VERIFY((button = item(name.constData(), currentPage())) && button->isVisible());
            CHECKED(click(button));
        }
        QTRY_VERIFY(item("iconList", currentPage()));
        const QString title = currentPage()->property("title").toString();

        // Escape closes the picker, and only the picker: the view that opened it shows as it was.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item("iconList", currentPage()));
        QVERIFY(pageStackAt(m_window, 2));
        QCOMPARE(currentPage()->property("title").toString(), title);
        QTRY_VERIFY((button = item(buttons.last().constData(), currentPage())) && button->isVisible());
        CHECKED(screenshot(QStringLiteral("icon-picker-escaped-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));

        // The next Escape is the page's.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(pageStackAt(m_window, 1));
    }
};

QTEST_MAIN(TestMainWindowWaypoints)
#include "tst_mainwindowwaypoints.moc"
