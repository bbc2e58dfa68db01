// The statistics and chart pages and the waypoint flow of the real main
// window under Xvfb: pages rendered from real statistics and chart objects,
// the map-marker button, the waypoint pop-up and the waypoint page, and the
// markers of a geocache file of 5,000 waypoints. The screenshots stay in the
// test output folder.
#include "AppTestSupport.h"
#include "BusyMachine.h"
#include "CheckedCalls.h"
#include "MainWindowTestSupport.h"

#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <MapUnitsHandler.h>
#include <TrackChartObject.h>
#include <TrackManagerObject.h>
#include <TrackPoint.h>
#include <TrackSection.h>
#include <TrackSectionStatsModel.h>
#include <TrackSegment.h>
#include <TrackStatsObject.h>
#include <TrackWaypointItemListModel.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QPointer>
#include <QQuickItemGrabResult>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtPlugin>

#include <cmath>

// Starts the application once, then works it by clicks, property changes and direct calls on its
// map handler, and checks both the C++ objects and the QML items that show them. Two tracks are
// built in memory, written to the database, unloaded and put in the track list, while a third
// comes in through the GPX import. Each chart or statistics object is given to QML with the page
// that shows it and is destroyed with that page. The window, the settings singleton and the track
// list are shared by the whole run. Qt Test calls the slots in the order they are declared, and
// later tests build on what earlier ones leave behind, so they can't be reordered freely.
Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

// Fills 50 whole rows of the 100-column grid. The end point of the track in writeGeocacheGpx is
// written for this count, as waypoint 4999 lies in row 49, column 99, at 47.49, 8.99.
constexpr int GeocacheCount = 5000;

/// A geocache file: @p count waypoints on a grid of 100 columns, a hundredth of a degree apart, and a short track.
bool writeGeocacheGpx(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The metadata name is what the imported track is listed under. The tests find the track again
    // by "Geocaches", so the two must stay the same.
    QByteArray gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                     "<metadata><name>Geocaches</name></metadata>\n";
    for (int i = 0; i < count; ++i) {
        // Integer division gives the row and the remainder the column: waypoint 250 lies at 47.02,
        // 8.50. Two decimals are enough to keep neighbours apart, so no two waypoints share a
        // position.
        gpx += "<wpt lat=\"" + QByteArray::number(47.0 + (i / 100) * 0.01, 'f', 2) + "\" lon=\""
            + QByteArray::number(8.0 + (i % 100) * 0.01, 'f', 2) + "\"><name>GC" + QByteArray::number(i)
            + "</name><type>Geocache|Traditional Cache</type></wpt>\n";
    }
    gpx += "<trk><trkseg><trkpt lat=\"47.0\" lon=\"8.0\"/><trkpt lat=\"47.49\" lon=\"8.99\"/></trkseg></trk>\n</gpx>\n";
    // A short write counts as a failure too, so the import is not started on a truncated file.
    return file.write(gpx) == gpx.size();
}

} // namespace

// The hill track passes through the tests in two states. The chart and statistics tests fill it
// from the database and expect it to be empty again afterwards. The map marker test opens it on
// the map and leaves it loaded, with no waypoints, which is how the waypoint page test needs it.
// The last three tests work on the imported geocache track instead.
class TestTrackWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<MainAppObject> m_app;
    // This and the next two are plain pointers to objects used throughout the run. They are set in
    // initTestCase, and the window belongs to the application that m_app holds.
    QQuickWindow *m_window = nullptr;
    GlobalMapHandler *m_handler = nullptr;
    GpsTrack *m_track = nullptr;

    // Looks the item up anew on each call, since pages and markers come and go during a test. It
    // gives null when there is no such item, which the tests use to see that a marker has gone.
    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    // Depth 1 is the window without a further page, depth 2 the window with one page opened on
    // top.
    bool pagesAt(int depth) const { return pageStackAt(m_window, depth); }
    /// @p figures as QML holds what the map handler's factories return to it: the page that shows it destroys it.
    template<typename Figures>
    static Figures *ownedByThePage(Figures *figures)
    {
        // QML takes ownership by itself when an invokable method returns a parentless object to
        // it. An object made or fetched from C++, as here, stays with C++ unless this is set, and
        // would then outlive its page.
        QQmlEngine::setObjectOwnership(figures, QQmlEngine::JavaScriptOwnership);
        return figures;
    }
    QQuickItem *openPage(const QString &url, QObject *object, const char *property)
    {
        // The object travels as an initial property of the page, under the name given by the
        // caller, such as "chartObject" or "statsObject".
        QVariantMap properties{{QString::fromLatin1(property), QVariant::fromValue(object)}};
        QVariant page;
        // Arguments and result are QVariant because that is how untyped QML functions appear to
        // the meta-object system. If the call fails, the variant stays invalid and the method
        // returns null, which callers check.
        QMetaObject::invokeMethod(m_window, "openPageWithProperties", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, url),
                                  Q_ARG(QVariant, false), Q_ARG(QVariant, properties));
        return page.value<QQuickItem *>();
    }
    void closePages()
    {
        // One click goes back one page, so this fits tests that have a single page open. A failed
        // check returns from this helper but not from the test that called it, so callers with
        // further steps wrap the call in CHECKED.
        CHECKED(click(item("pageBackButton")));
        QTRY_VERIFY(pagesAt(1));
    }
    static QString outputPath(const QString &name)
    {
        // Creating the folder on each call lets any test save a picture first. mkpath also
        // succeeds when the folder is already there.
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        return QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/") + name;
    }
    /// @p item as an image, kept as @p name in the test output folder.
    static QImage grab(QQuickItem *item, const QString &name)
    {
        // The grab is asynchronous: the image is filled in when the scene is next rendered, and
        // ready is emitted then. The shared pointer keeps the result alive during the wait. A grab
        // that can't start or doesn't finish in time gives a null image, which callers test for.
        QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
        if (!result)
            return QImage();
        QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
        if (!ready.wait(BusyMachine::TimeoutMs))
            return QImage();
        result->image().save(outputPath(name));
        return result->image();
    }
    /// Pixels of @p image within a small distance of @p colour.
    static int pixelsLike(const QImage &image, const QColor &colour)
    {
        int count = 0;
        // The cast below reads each scan line as 32-bit pixels, so the image has to be brought
        // into such a format first, whatever the grab returned.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                // The distance is the sum of the differences in red, green and blue. A pixel off
                // by 15, 15 and 9 adds up to 39 and counts, while one off by 20, 10 and 10 reaches
                // 40 and doesn't.
                if (std::abs(qRed(line[x]) - colour.red()) + std::abs(qGreen(line[x]) - colour.green())
                        + std::abs(qBlue(line[x]) - colour.blue()) < 40)
                    ++count;
            }
        }
        return count;
    }
    /// A stored track over a hill: 200 points 50 m and 20 s apart, up 100 m and down again.
    GpsTrack *hillTrack()
    {
        auto *track = new GpsTrack(1600000000000, QStringLiteral("hill"));
        auto *segment = new TrackSegment();
        for (int i = 0; i < 200; ++i) {
            // The sine rises from 400 m to about 500 m in the middle and returns to 400 m. Beyond
            // point 150 another 3 m are taken off per point, so the last one, at 199, lies at 400
            // - 3 * 49 = 253 m. The track therefore has both rising and falling slopes, which the
            // slope chart test relies on.
            const float altitude = float(400 + 100 * std::sin(M_PI * i / 199.0)) - (i > 150 ? 3 * (i - 150) : 0);
            segment->points.append(new TrackPoint(47.0 + i * 0.00045, 8.0, altitude, 1600000000000 + i * 20000,
                                                  9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
        }
        track->segments.append(segment);
        track->fixTrackDistance();
        track->updateTrackStats(true);
        return track;
    }
    /// The waypoint markers of @p track on the map.
    QList<QQuickItem *> markersOf(const GpsTrack *track) const
    {
        QList<QQuickItem *> found;
        // Markers are expected as direct visual children of the map item. The track property tells
        // them apart from the markers of other tracks.
        for (QQuickItem *child : item("mapNormal")->childItems()) {
            if (child->objectName() == QLatin1String("waypointMarker")
                && child->property("track").value<QObject *>() == track)
                found.append(child);
        }
        return found;
    }
    /// Whether @p markers stand one each for the waypoints of @p track's list.
    static bool oneMarkerAWaypoint(const QList<QQuickItem *> &markers, GpsTrack *track)
    {
        QSet<QObject *> waypoints;
        for (QQuickItem *marker : markers)
            waypoints.insert(marker->property("waypoint").value<QObject *>());
        const QList<TrackWaypoint *> listed = track->qmlWaypoints()->toList();
        // Comparing the sets alone would miss duplicates: markers for A, A and B give the set {A,
        // B}, which equals a list of A and B. The size check catches this, as 2 differs from 3. A
        // marker that has lost its waypoint adds a null, which does not match the list either.
        return waypoints.size() == markers.size() && waypoints == QSet<QObject *>(listed.cbegin(), listed.cend());
    }
    /// The track of the list named @p name, or null.
    GpsTrack *listedTrack(const QString &name) const
    {
        for (GpsTrack *track : m_handler->getTrackManager()->toList()) {
            if (track->name() == name)
                return track;
        }
        return nullptr;
    }
    QColor styleColour() const
    {
        // Reads the colour the QML side is using, so the pixel counts follow the style in force
        // instead of a fixed colour.
        return qmlEngine(m_window)->rootContext()->contextProperty(QStringLiteral("GlobalAppStyle"))
            .value<QObject *>()->property("styleColor").value<QColor>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the settings and the application are first used, so that they work in
        // the temporary home folder.
        QVERIFY(isolateUserFolders(m_home));
        // Otherwise Qt would ask the event loop to quit once the last window closes, in the middle
        // of the run.
        qApp->setQuitOnLastWindowClosed(false);
        GlobalSettings::getInstance()->set_lastMapId(-1);
        m_window = start(m_app);
        QVERIFY(m_window);
        m_handler = handlerOf(m_window);
        m_track = hillTrack();
        // The track must be stored before it is unloaded, because unloading drops its points from
        // memory and later tests read them back from the database. It joins the list in the
        // unloaded state.
        QVERIFY(m_handler->getDatabaseManager()->fullAddTrack(m_track));
        m_track->unload();
        m_handler->getTrackManager()->append(m_track);
    }

    // Takes the application down while the test object and its temporary folders still exist. The
    // window pointer must not be used after this.
    void cleanupTestCase() { m_app.reset(); }

    // Qt Test runs this before each test function and again before each data row.
    void init() { bringToKnownState(m_window); }

    void chartPageDrawsFilledAltitudes_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<QString>("file");
        QTest::newRow("altitude, filled") << int(TrackChartObject::ChartDataType_Altitude) << "trackchart_altitude.png";
        QTest::newRow("slope, a line crossing zero") << int(TrackChartObject::ChartDataType_Slope) << "trackchart_slope.png";
    }

    void chartPageDrawsFilledAltitudes()
    {
        QFETCH(int, series);
        QFETCH(QString, file);
        // The setting is made before the chart object is created, so the chart starts with the
        // series of this row.
        GlobalSettings::getInstance()->set_chartYAxisType1(short(series));
        // As the map handler hands it over: filled from the database, unloaded with the chart.
        QVERIFY(m_handler->getDatabaseManager()->fillTrack(m_track));
        m_track->update_requiresUnload(true);
        auto *chart = new TrackChartObject(GlobalSettings::getInstance(), m_handler->getQmlEngine(),
                                           m_handler->getMapUnitsHandler(), m_track);
        QQmlEngine::setObjectOwnership(chart, QQmlEngine::JavaScriptOwnership);
        // Becomes null when the chart is destroyed, which is how the end of the test sees that the
        // page took it along.
        QPointer<TrackChartObject> watched = chart;
        // Set up before the page opens, so an update that happens while the page is being created
        // is counted as well.
        QSignalSpy updated(chart, &TrackChartObject::statsUpdated);
        QQuickItem *page = openPage(QStringLiteral("qrc:/qml/pages/TrackChartPage.qml"), chart, "chartObject");
        QVERIFY(page);
        QTRY_VERIFY(pagesAt(2));
        QVERIFY(updated.count() >= 1);
        QQuickItem *chartItem = item("trackChart");
        QVERIFY(chartItem);
        // The chart opens with 50 values. Adapting their number to the width of the chart takes a
        // click on the update button.
        QCOMPARE(chartItem->property("valueCount").toInt(), 50);
        // The button needs a size and a resting place before it is clicked, or the click could
        // miss it.
        QTRY_VERIFY(item("chartUpdateButton")->isEnabled() && item("chartUpdateButton")->width() > 0);
        QVERIFY(waitUntilSettled(item("chartUpdateButton")));
        // The update takes one value per two pixels of chart width, up to the 199 that this track
        // yields. A chart 300 pixels wide gets 150 values, one 600 pixels wide gets 199 and not
        // 300.
        CHECKED(click(item("chartUpdateButton")));
        // 200 points: the second closes no sample of its own.
        QTRY_COMPARE(chartItem->property("valueCount").toInt(), std::min(199, int(chartItem->width()) / 2));

        const QVariantList values = chart->getValues(1).toVariant().toList();
        const bool filled = series == TrackChartObject::ChartDataType_Altitude;
        QCOMPARE(chartItem->property("fill").toBool(), filled);
        // The value scale begins at the lowest value of the chart, not at zero.
        QCOMPARE(chartItem->property("scaleStartValue").toInt(), chart->minChartValue());
        if (!filled) {
            // The track climbs and then falls, so its slopes must include values on both sides of
            // zero.
            const auto [lowest, highest] = std::minmax_element(values.begin(), values.end(),
                [](const QVariant &a, const QVariant &b) { return a.toDouble() < b.toDouble(); });
            QVERIFY(lowest->toDouble() < 0 && highest->toDouble() > 0);
        }
        // The value axis names the series and its unit; the last label along
        // the distance axis, centred on the axis' end, has room for its right half.
        QCOMPARE(chartItem->property("valueTitle").toString(),
                 filled ? QStringLiteral("Altitude (m)") : QStringLiteral("Slope (%)"));
        QCOMPARE(chartItem->property("yAxis").value<QObject *>()->property("titleText").toString(),
                 chartItem->property("valueTitle").toString());
        QObject *xAxis = chartItem->property("xAxis").value<QObject *>();
        const QStringList labels = xAxis->property("categoriesLabels").toStringList();
        QVERIFY(!labels.isEmpty());
        const qreal halfLabel = QFontMetricsF(xAxis->property("labelsFont").value<QFont>()).horizontalAdvance(labels.last()) / 2;
        // With a last label 40 pixels wide, the plot must end at least 20 pixels before the right
        // edge of the chart. The check is repeated until it holds, as the layout may still be
        // changing.
        QTRY_VERIFY2(chartItem->property("plotArea").toRectF().right() + halfLabel <= chartItem->width(),
                     qPrintable(QStringLiteral("plot ends at %1, %2 wide half label, chart %3 wide")
                                    .arg(chartItem->property("plotArea").toRectF().right())
                                    .arg(halfLabel).arg(chartItem->width())));
        // The canvas paints after the values have changed.
        const QImage image = grabWhenSettled([&] { return grab(chartItem, file); });
        QVERIFY(!image.isNull());
        const QColor line = styleColour();
        // This is the line colour at 45 percent opacity over white: each channel is scaled by 0.45
        // and 0.55 of white is added. A channel at 0 becomes 0.55 and one at 1 stays 1.
        const QColor area = QColor::fromRgbF(line.redF() * 0.45 + 0.55, line.greenF() * 0.45 + 0.55,
                                             line.blueF() * 0.45 + 0.55);
        const int linePixels = pixelsLike(image, line);
        const int areaPixels = pixelsLike(image, area);
        qInfo("%s: %d line and %d fill pixels of %d", qPrintable(file), linePixels, areaPixels,
              image.width() * image.height());
        // A line across the chart covers about a pixel or more per column, so the picture's width
        // serves as the lower limit.
        QVERIFY(linePixels > image.width());
        // In a picture of 400 by 300 pixels, a filled chart needs more than 6000 pixels of the
        // area colour and an unfilled one must have fewer than 400. The second limit is not zero
        // because blended edges of the line can come close to that colour.
        if (filled)
            QVERIFY(areaPixels > image.width() * image.height() / 20);
        else
            QVERIFY(areaPixels < image.width());

        CHECKED(closePages());
        // The page took the chart with it, and the chart the points it loaded.
        QTRY_VERIFY(watched.isNull());
        QVERIFY(m_track->segments.isEmpty());
    }

    void statisticsPageShowsFiguresAndSections()
    {
        QVERIFY(m_handler->getDatabaseManager()->fillTrack(m_track));
        // Makes the statistics object unload the track once it has its figures. The track is
        // already empty after updateStats, so the page shows what the object keeps and does not
        // depend on the points.
        m_track->update_requiresUnload(true);
        auto *stats = ownedByThePage(new TrackStatsObject(m_handler->getMapUnitsHandler(), m_track));
        stats->updateStats();
        QVERIFY(m_track->segments.isEmpty());
        // 199 steps of 50.04 m: 9.96 km, nine sections.
        QCOMPARE(stats->sections()->count(), 10);
        QVERIFY(openPage(QStringLiteral("qrc:/qml/pages/TrackStatisticsPage.qml"), stats, "statsObject"));
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *sections = item("sectionRows");
        QVERIFY(sections);
        QCOMPARE(sections->property("count").toInt(), 10);
        QVERIFY(item("statisticsRows")->property("count").toInt() >= 15);
        QVERIFY(!grabWhenSettled([this] { return grab(item("pageStack"), QStringLiteral("trackstatistics.png")); })
                     .isNull());
        closePages();
    }

    void aTrackWithoutTimesShowsNoTimesAndNoSpeeds()
    {
        // As a KML file reads back: points one second apart from the epoch
        // on, which stand for no time at all.
        auto *walk = new GpsTrack(0, QStringLiteral("Without times"));
        auto *segment = new TrackSegment();
        // Altitudes repeat every 30 points from 500 m to 500 + 29 * 2 = 558 m, the range expected
        // below. The points are about 100 m apart, so 119 steps make nearly 12 km, enough for the
        // ten or more section rows.
        for (int i = 0; i < 120; ++i)
            segment->points.append(new TrackPoint(46.8 + i * 0.0009, 7.1, float(500 + (i % 30) * 2), i * 1000LL, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
        walk->segments.append(segment);
        QVERIFY(m_handler->getDatabaseManager()->fullAddTrack(walk));
        walk->unload();
        m_handler->getTrackManager()->append(walk);

        // Statistics: distance, altitudes and slopes, and "-" for every time and speed.
        QPointer<QObject> stats = ownedByThePage(m_handler->createTrackStats(walk));
        QVERIFY(stats);
        QQuickItem *page = openPage(QStringLiteral("qrc:/qml/pages/TrackStatisticsPage.qml"), stats, "statsObject");
        QVERIFY(page);
        QTRY_VERIFY(pagesAt(2));
        // Each row of the page is a list of label and value. A label that is missing yields an
        // empty string, which differs from "-", so a renamed or dropped row fails the test instead
        // of passing unnoticed.
        QHash<QString, QString> shown;
        for (const QVariant &row : page->property("rows").toList())
            shown.insert(row.toList().value(0).toString(), row.toList().value(1).toString());
        for (const char *timeOrSpeed : {"Start", "Finish", "Duration", "Moving time", "Average speed",
                                        "Average moving speed", "Max. speed", "Time up / down"})
            QVERIFY2(shown.value(QLatin1String(timeOrSpeed)) == QLatin1String("-"),
                     qPrintable(QLatin1String(timeOrSpeed) + QStringLiteral(": ") + shown.value(QLatin1String(timeOrSpeed))));
        QVERIFY2(shown.value(QStringLiteral("Distance")).endsWith(QLatin1String(" km")),
                 qPrintable(shown.value(QStringLiteral("Distance"))));
        QCOMPARE(shown.value(QStringLiteral("Altitude min. / max.")), QStringLiteral("500 m / 558 m"));
        auto *sections = stats->property("sections").value<TrackSectionStatsModel *>();
        QVERIFY(sections->count() >= 10);
        QCOMPARE(sections->at(1)->col2(), QStringLiteral("-"));
        QCOMPARE(sections->at(1)->col4(), QStringLiteral("-"));
        // The page drawn at rest, for the picture.
        grabWhenSettled(m_window);
        QVERIFY(!grab(item("pageStack"), QStringLiteral("trackstatistics_without_times.png")).isNull());
        CHECKED(closePages());

        // The chart: no speed series, no time axis, the altitudes along the distance.
        GlobalSettings::getInstance()->set_chartXAxisType(TrackChartObject::XAxis_Time);
        // Time axis and speed series are chosen on purpose although this track can offer neither.
        // The chart has to fall back to distance and altitude by itself.
        GlobalSettings::getInstance()->set_chartYAxisType1(TrackChartObject::ChartDataType_Speed);
        page = openPage(QStringLiteral("qrc:/qml/pages/TrackChartPage.qml"),
                        ownedByThePage(m_handler->createTrackChartObject(walk)), "chartObject");
        QVERIFY(page);
        QTRY_VERIFY(pagesAt(2));
        QQuickItem *chartItem = item("trackChart");
        QTRY_VERIFY(chartItem->property("valueCount").toInt() > 10);
        QVERIFY(!item("chartAxisChoice")->isEnabled());
        QCOMPARE(item("chartAxisChoice")->property("currentIndex").toInt(), 0);
        QCOMPARE(item("chartSeriesChoice")->property("count").toInt(), 2);
        QCOMPARE(item("chartSeriesChoice")->property("currentText").toString(), QStringLiteral("Altitude"));
        QCOMPARE(chartItem->property("valueTitle").toString(), QStringLiteral("Altitude (m)"));
        // The labels carry a distance unit, which shows that the axis really runs along the
        // distance despite the time setting.
        QVERIFY2(chartItem->property("labels").toStringList().last().endsWith(QLatin1String(" km")),
                 qPrintable(chartItem->property("labels").toStringList().join(QLatin1Char('|'))));
        grabWhenSettled(m_window);
        QVERIFY(!grab(item("pageStack"), QStringLiteral("trackchart_without_times.png")).isNull());
        CHECKED(closePages());
        // The settings object is shared by the whole run, so the usual axis and series are put
        // back for whatever opens a chart next.
        GlobalSettings::getInstance()->set_chartXAxisType(TrackChartObject::XAxis_Distance);
        GlobalSettings::getInstance()->set_chartYAxisType1(TrackChartObject::ChartDataType_Altitude);
    }

    void mapMarkerButtonAddsWaypointAtOnce()
    {
        // With the dialog off, a click on the button adds the waypoint directly. The next test
        // turns it on and gets the page instead.
        GlobalSettings::getInstance()->set_showWaypointDialogOnAdd(false);
        TrackManagerObject *tracks = m_handler->getTrackManager();
        tracks->openGpsTrackInMap(m_track);
        tracks->setTrackAsCurrentTrack(m_track);
        QTRY_VERIFY(item("waypointButton") && item("waypointButton")->isVisible());
        QObject *map = item("mapNormal");
        // The new waypoint is placed at the centre of the map, so this latitude is the one checked
        // on it further down.
        map->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.02, 8.0)));
        map->setProperty("zoomLevel", 14);
        QSignalSpy added(m_handler, &GlobalMapHandler::waypointAdded);
        // The page stack must be out of sight before the click, as it could otherwise still cover
        // the map and its button.
        QTRY_VERIFY(pagesAt(1) && !item("pageStack")->isVisible());
        QVERIFY(waitUntilSettled(item("waypointButton")));

        CHECKED(click(item("waypointButton")));
        QTRY_COMPARE(added.count(), 1);
        TrackWaypoint *waypoint = m_track->qmlWaypoints()->at(0);
        // By the time waypointAdded arrives, the waypoint already has its row in the database.
        QVERIFY(waypoint->dbRowId() > 0);
        QCOMPARE(waypoint->latitude(), 47.02);
        QTRY_VERIFY(item("waypointMarker"));
        QQuickItem *marker = item("waypointMarker");
        QTRY_VERIFY(marker->isVisible() && marker->width() > 0);
        grabWhenSettled(m_window).save(outputPath(QStringLiteral("waypoint_marker.png")));

        // Its pop-up deletes it, and the marker goes with it.
        CHECKED(click(marker));
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("waypointPopupMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *deleteEntry = nullptr;
        // Menu entries are fetched by position. The text is compared before the click, so a
        // changed order fails the test rather than setting off another entry.
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, deleteEntry), Q_ARG(int, 3)));
        QCOMPARE(deleteEntry->property("text").toString(), QStringLiteral("Delete waypoint"));
        CHECKED(click(deleteEntry));
        // The lookup goes by name alone and would find a marker of any track, so this holds as
        // long as no other track shows waypoints at this point.
        QTRY_VERIFY(!item("waypointMarker"));
        QCOMPARE(m_track->qmlWaypoints()->count(), 0);
    }

    void waypointPageOpensForANewWaypoint()
    {
        GlobalSettings::getInstance()->set_showWaypointDialogOnAdd(true);
        // The track was loaded by the previous test, so this one does not work when run by itself.
        QVERIFY(m_track->loaded());
        CHECKED(click(item("waypointButton")));
        QTRY_VERIFY(pagesAt(2));
        QTRY_VERIFY(item("waypointSave"));
        // Opening the page must not add anything yet. The waypoint joins the track when it is
        // saved.
        QCOMPARE(m_track->qmlWaypoints()->count(), 0);

        // No microphone here: the sound note says so on the page.
        CHECKED(click(item("soundNoteRecordButton")));
        // The message appears some time after the click, so it is waited for. The test needs a
        // machine without a recording device.
        QTRY_VERIFY_WITH_TIMEOUT(!item("recorderMessage")->property("text").toString().isEmpty(),
                                 BusyMachine::TimeoutMs);
        grabWhenSettled(m_window).save(outputPath(QStringLiteral("waypoint_page.png")));

        item("waypointName")->setProperty("text", QStringLiteral("Summit"));
        CHECKED(click(item("waypointSave")));
        QTRY_VERIFY(pagesAt(1));
        QCOMPARE(m_track->qmlWaypoints()->count(), 1);
        QCOMPARE(m_track->qmlWaypoints()->at(0)->name(), QStringLiteral("Summit"));
        QVERIFY(m_track->qmlWaypoints()->at(0)->attachment().isEmpty());
        QTRY_VERIFY(item("waypointMarker"));
        // The file kept for a sound note that was never recorded is gone.
        QCOMPARE(QDir(GlobalSettings::getInstance()->mediaCachePath()).entryList(QDir::Files).size(), 0);
    }

    void anImportedGeocacheFileShowsEveryWaypoint()
    {
        // Makes the import open the track on the map too, so the markers can be checked without a
        // separate step.
        GlobalSettings::getInstance()->set_openTrackAfterLoading(true);
        const QString file = m_files.filePath(QStringLiteral("geocaches.gpx"));
        QVERIFY(writeGeocacheGpx(file, GeocacheCount));
        TrackManagerObject *tracks = m_handler->getTrackManager();
        QSignalSpy finished(tracks, &TrackManagerObject::trackImportFinished);
        QElapsedTimer clock;
        clock.start();
        tracks->importTrack(file);
        // Opened right after the import, in the same turn of the event loop as the markers.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 4 * BusyMachine::TimeoutMs);
        qInfo("imported and shown with %d markers after %lld ms", GeocacheCount, clock.elapsed());
        GpsTrack *track = listedTrack(QStringLiteral("Geocaches"));
        QVERIFY(track);
        QVERIFY(track->loaded());
        // Counted without waiting: all 5000 markers must exist once the import has been reported
        // as finished.
        QCOMPARE(markersOf(track).size(), GeocacheCount);
        QVERIFY(oneMarkerAWaypoint(markersOf(track), track));

        QObject *map = item("mapNormal");
        map->setProperty("zoomLevel", 9);
        // The middle of the grid, which spans 47.00 to 47.49 and 8.00 to 8.99, so the picture
        // shows the markers around it.
        map->setProperty("center", QVariant::fromValue(QGeoCoordinate(47.25, 8.5)));
        QVERIFY(grabWhenSettled(m_window).save(outputPath(QStringLiteral("waypoint_markers_5000.png"))));
    }

    void openingAgainKeepsOneMarkerAWaypoint()
    {
        // Uses the track left in the list, and still loaded, by the import test.
        GpsTrack *track = listedTrack(QStringLiteral("Geocaches"));
        QVERIFY(track);
        QElapsedTimer clock;
        clock.start();
        // The track is read anew: its waypoints are new objects, the old ones take their markers away.
        m_handler->getTrackManager()->openGpsTrackInMap(track);
        qInfo("opened again with %d markers in %lld ms", GeocacheCount, clock.elapsed());
        // Nothing is waited for here, so the old markers must be gone as soon as the call returns.
        // Had they stayed, there would be 10,000.
        QCOMPARE(markersOf(track).size(), GeocacheCount);
        QVERIFY(oneMarkerAWaypoint(markersOf(track), track));
    }

    void closingTakesTheMarkersAndANewWaypointGetsOne()
    {
        GpsTrack *track = listedTrack(QStringLiteral("Geocaches"));
        QVERIFY(track);
        QElapsedTimer clock;
        clock.start();
        track->unload();
        qInfo("closed with %d markers in %lld ms", GeocacheCount, clock.elapsed());
        // Unloading drops the waypoints, and their markers have to go within the same call.
        QCOMPARE(markersOf(track).size(), 0);

        m_handler->getTrackManager()->openGpsTrackInMap(track);
        QCOMPARE(markersOf(track).size(), GeocacheCount);
        // The position lies north of the grid, whose last row is at 47.49, so it doesn't coincide
        // with another waypoint. This adds to a track that is already open, where one marker must
        // join the 5000 without the others being doubled or lost.
        m_handler->addWaypointPoint(new TrackWaypoint(47.6, 8.2, track->dbRowId(), QStringLiteral("Latest")), track);
        QTRY_COMPARE(markersOf(track).size(), GeocacheCount + 1);
        QVERIFY(oneMarkerAWaypoint(markersOf(track), track));
    }
};

QTEST_MAIN(TestTrackWindow)
#include "tst_trackwindow.moc"
