// Every field of the real window that takes a typed number, under Xvfb,
// typed into with the keyboard in English and in German: the stored value as
// shown, a number in the language's notation, one in the other language's,
// one finer than the field holds, an empty text, letters, "0x1F", "1e1", and
// numbers below and above the range. Each lands where the program keeps it
// (the settings and the settings file, a database row, a service's options,
// the view's centre), is clamped by a spin box to its range, or is refused:
// the field marked, its Save, Apply or Ok not offered, and nothing stored.

#include "AppTestSupport.h"
#include "CheckedCalls.h"
#include "DatabaseTestSupport.h"
#include "MainWindowTestSupport.h"

#include <AbstractLivePollingService.h>
#include <AbstractLiveTrackingService.h>
#include <DatabaseManager.h>
#include <GpsTrack.h>
#include <MapFileObject.h>
#include <MapQuestRoutingProvider.h>
#include <QQmlObjectListModel.h>
#include <TrackManagerObject.h>
#include <TrackWaypoint.h>

#include <QDir>
#include <QGeoCoordinate>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtPlugin>

#include <cmath>

Q_IMPORT_PLUGIN(QGeoServiceProviderFactoryGenericOnlineMap)

using namespace MainWindowTestSupport;

namespace {

/// One field that takes a typed number: how a user reaches it and where its value lands.
struct NumberInput
{
    QString name;
    /// The page of the field, shared by the fields that one row types into, one after the other.
    QString page;
    /// From the map to the page or dialog that shows the field.
    std::function<void()> open;
    /// Back to the field from where its button left the page open; without one, from the map.
    std::function<void()> reopen;
    QByteArray field;
    /// A spin box clamps a number beyond its range, and takes a number on Enter or when it loses the focus.
    bool spinBox = false;
    double from = 0;
    double to = 0;
    int decimals = 0;
    /// A number inside the range, with a fraction when the field has decimals.
    double sample = 0;
    /// The button that takes what was typed (Save, Apply, Ok); without one, Enter does.
    QByteArray confirm;
    /// The value where the program keeps it; NaN while there is none.
    std::function<double()> landed;
    /// Stores the value the field starts from, at the start and the end of each row.
    std::function<void()> reset;
    /// What a Save of the untouched field stores; the value stored before unless given.
    std::function<double()> untouched;
    /// A stored value in the unit the field shows it in.
    std::function<double(double)> displayed = [](double value) { return value; };
    /// Extra steps back to the map once the pages are closed.
    std::function<void()> afterClose;
    /// A typed number as the program keeps it: in its own unit, or rounded by a float member.
    std::function<double(double)> kept = [](double value) { return value; };
    /// How far the landed value may lie from the typed one: the view's centre lands on a pixel.
    double tolerance = 0;
    /// A setting, which the settings file holds once its page is left.
    QByteArray setting;

    /// The numbers the field takes, from @p low to @p high with @p places decimals, and a @p typical one.
    void takes(double low, double high, int places, double typical)
    {
        from = low;
        to = high;
        decimals = places;
        sample = typical;
    }
};

/// One text typed into a field, and what becomes of it.
struct Attempt
{
    QString what;
    QString text;
    /// Nothing typed: the field as it shows the stored value.
    bool asShown = false;
    /// The field takes the text: a number in range, or one a spin box clamps.
    bool taken = false;
    double value = 0;
};

/// @p value with @p decimals decimals and @p point as the decimal separator, without trailing zeros unless @p fixed.
QString written(double value, int decimals, QChar point, bool fixed = false)
{
    QString text = QString::number(value, 'f', decimals);
    if (!fixed && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text.replace(QLatin1Char('.'), point);
}

bool sameValue(double a, double b, double tolerance)
{
    return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) <= tolerance;
}

/// The number in the text of a database column, NaN for none.
double numberIn(const QStringList &rows)
{
    if (rows.isEmpty() || rows.first() == QLatin1String("NULL"))
        return std::nan("");
    bool ok = false;
    const double value = rows.first().toDouble(&ok);
    return ok ? value : std::nan("");
}

} // namespace

Q_DECLARE_METATYPE(QVector<NumberInput *>)

class TestMainWindowNumbers : public MainWindowTest
{
    Q_OBJECT

    GlobalSettings *m_settings = nullptr;
    QVector<NumberInput> m_inputs;
    GpsTrack *m_track = nullptr;
    TrackWaypoint *m_waypoint = nullptr;
    MapFileObject *m_map = nullptr;
    // The name that a new track gets in the open editor.
    QString m_newTrackName;
    int m_opened = 0;
    QPointer<QQuickItem> m_restingField;

    QQuickItem *item(const char *name) const { return itemNamed(m_window, name); }
    QQuickItem *currentPage() const { return item("pageStack")->property("currentItem").value<QQuickItem *>(); }
    QString database() const { return m_handler->getDatabaseManager()->databaseFilePath(); }

    double stored(const QString &sql) const { return numberIn(DatabaseTestSupport::rows(database(), sql)); }

    /// The text of @p source in the translation context @p context, as the window shows it.
    static QString shownText(const char *context, const char *source) { return QCoreApplication::translate(context, source); }

    /// A visible item named @p name, waited for.
    QQuickItem *shownItem(const char *name)
    {
        QQuickItem *found = nullptr;
        if (!QTest::qWaitFor([&] { return (found = item(name)) && found->isVisible() && found->height() > 0; },
                             BusyMachine::TimeoutMs))
            qWarning("no visible item %s", name);
        return found;
    }

    /// Clicks the entry @p label of the open page's own menu.
    void pageMenuClick(const QString &label) { MainWindowTestSupport::pageMenuClick(currentPage(), label); }

    void openSettings(const char *view)
    {
        CHECKED(sideMenuClick(m_window, SideMenu::Left, shownText("MainLeftMenuEntries", "Settings")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        pageMenuClick(shownText("SettingsPage", view));
    }

    /// The waypoint manager of the track, as its pop-up menu's "Waypoints" opens it.
    void openWaypointManager()
    {
        QVariant page;
        const QVariantMap properties{{QStringLiteral("track"), QVariant::fromValue<QObject *>(m_track)}};
        QMetaObject::invokeMethod(m_window, "openPageWithProperties", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qml/pages/WaypointManagerPage.qml")),
                                  Q_ARG(QVariant, false), Q_ARG(QVariant, properties));
        QTRY_VERIFY(pageStackAt(m_window, 2));
    }

    void openTrackManager()
    {
        CHECKED(sideMenuClick(m_window, SideMenu::Right, shownText("MainRightMenuEntries", "Track manager")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
    }

    void openLiveOptions(QObject *service, bool polling)
    {
        CHECKED(sideMenuClick(m_window, SideMenu::Right, shownText("MainRightMenuEntries", "Live tracking")));
        QTRY_VERIFY(pageStackAt(m_window, 2));
        if (polling)
            QMetaObject::invokeMethod(currentPage(), "selectEntry", Q_ARG(QVariant, 1));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = item(polling ? "livePollingServiceList" : "liveTrackingServiceList")));
        QMetaObject::invokeMethod(list, "optionsRequested", Q_ARG(QVariant, QVariant::fromValue<QObject *>(service)));
    }

    /// Back to the map: dialogs and pages closed with the Back key.
    void toMap()
    {
        for (int press = 0; press < 6; ++press) {
            QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
            if (pageStackAt(m_window, 1) && !item("coordinateDialog")->isVisible())
                break;
            QVariant used;
            QMetaObject::invokeMethod(m_window, "invokableHandleBackButtonPress", Q_RETURN_ARG(QVariant, used));
        }
        QTRY_VERIFY(pageStackAt(m_window, 1) && !item("coordinateDialog")->isVisible());
    }

    /// A left click on the map at the share (@p x, @p y) of the window.
    void clickWindow(double x, double y)
    {
        QQuickItem *map = item("mapNormal");
        clickAt(map, map->mapFromScene(QPointF(m_window->width() * x, m_window->height() * y)));
    }

    /// The text input of @p input: the spin box's, or the field itself.
    static QQuickItem *editorOf(QQuickItem *input)
    {
        return input->inherits("QQuickSpinBox") ? input->property("contentItem").value<QQuickItem *>() : input;
    }

    /// Types @p text over the whole text of @p input, as a user does.
    void typeInto(QQuickItem *input, const QString &text)
    {
        // A field typed into before stays where it came to rest.
        if (input != m_restingField) {
            QVERIFY(waitUntilSettled(scrolledTo(input)));
            m_restingField = input;
        }
        QQuickItem *editor = editorOf(input);
        CHECKED(click(editor));
        QTRY_VERIFY(editor->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Delete);
        for (const QChar character : text)
            QTest::keyClick(m_window, character.toLatin1());
        QCOMPARE(editor->property("text").toString(), text);
    }

    /// Whether @p input shows the frame of a text it does not take.
    bool marked(QQuickItem *input) const
    {
        QQuickItem *frame = itemNamed(m_window, "invalidFrame", input);
        return frame && frame->isVisible();
    }

    /// Keeps a picture of the window as @p name; the colour the window shows at the left edge of @p input.
    QColor screenshot(const QString &name, QQuickItem *input)
    {
        const QImage shot = grabWhenSettled(m_window);
        QDir().mkpath(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR));
        shot.save(QStringLiteral(OMBRELIN_TEST_OUTPUT_DIR "/%1.png").arg(name));
        const QPointF edge = input->mapToScene(QPointF(1, input->height() / 2));
        return shot.pixelColor((edge * shot.devicePixelRatio()).toPoint());
    }

    // The fields, by page.

    void addSetting(const char *view, const char *setting, const char *box, double from, double to, int decimals,
                    double sample)
    {
        NumberInput input;
        input.name = QString::fromLatin1(setting);
        input.page = QStringLiteral("settings ") + QString::fromLatin1(view);
        input.open = [this, view] { openSettings(view); };
        input.field = box;
        input.spinBox = true;
        input.takes(from, to, decimals, sample);
        input.landed = [this, setting] { return m_settings->property(setting).toDouble(); };
        const QVariant start = m_settings->property(setting);
        input.reset = [this, setting, start] { m_settings->setProperty(setting, start); };
        input.setting = setting;
        m_inputs.append(input);
    }

    void addSettings()
    {
        addSetting("Map settings", "mapScaleFactor", "mapScaleFactorBox", 0.5, 4, 1, 2.3);
        addSetting("GPS settings", "minGpsDistance", "minGpsDistanceBox", 0, 10000, 0, 25);
        addSetting("GPS settings", "minGpsInterval", "minGpsIntervalBox", 0, 3600, 0, 15);
        addSetting("Live tracking", "backgroundRequestRetryDelay", "retryDelayBox", 30, 3600, 0, 120);
        addSetting("Live tracking", "maxBackgroundRequestRetryCount", "retryCountBox", 0, 100, 0, 7);
        addSetting("Live tracking", "backgroundBulkUploadInterval", "bulkUploadIntervalBox", 1, 3600, 0, 90);
        addSetting("Live tracking", "maxParallelBackgroundRequests", "maxParallelRequestsBox", 1, 10, 0, 7);
        addSetting("Offline hillshading", "hillshadingFilterFactor", "hillshadingFilterFactorBox", 16, 64, 0, 40);
        addSetting("3D view", "map3dAltitudeScaleFactor", "map3dAltitudeScaleFactorBox", 0.5, 8, 1, 6.4);
        addSetting("3D view", "map3dGridResolution", "map3dGridResolutionBox", 200, 2000, 0, 1200);
        addSetting("3D view", "map3dLookSpeedFactor", "map3dLookSpeedFactorBox", 0.5, 10, 1, 3.6);
        addSetting("3D view", "map3dMoveSpeedFactor", "map3dMoveSpeedFactorBox", 0.5, 10, 1, 4.2);
        addSetting("Waypoints", "waypointSize", "waypointSizeBox", 20, 200, 0, 45);
        addSetting("Waypoints", "waypointScaleFactor", "waypointScaleFactorBox", 0.5, 4, 1, 1.7);
        addSetting("Waypoints", "maximumIconSize", "maximumIconSizeBox", 16, 512, 0, 200);
        addSetting("Tracks and Routes", "defaultTrackLineWidth", "defaultTrackLineWidthBox", 1, 20, 0, 7);
        addSetting("Mapsforge", "mapsforgeUserScaleFactor", "mapsforgeUserScaleFactorBox", 0.5, 4, 1, 1.8);
        addSetting("Mapsforge", "mapsforgeTextScaleFactor", "mapsforgeTextScaleFactorBox", 0.5, 4, 1, 1.4);
    }

    void addLiveService(const QString &name, AbstractLiveService *service, bool polling)
    {
        NumberInput input;
        input.name = name;
        input.open = [this, service, polling] { openLiveOptions(service, polling); };
        input.reopen = [this, service, polling] {
            QMetaObject::invokeMethod(item(polling ? "livePollingServiceList" : "liveTrackingServiceList"),
                                      "optionsRequested", Q_ARG(QVariant, QVariant::fromValue<QObject *>(service)));
        };
        input.field = "intervalBox";
        input.spinBox = true;
        input.takes(10, 3600, 0, 25);
        input.confirm = "saveButton";
        input.landed = [this, service] {
            return stored(QStringLiteral("SELECT par_value FROM APP_PARAMETERS WHERE par_hash = %1 AND par_key = "
                                         "'minInterval'").arg(service->hash()));
        };
        input.reset = [this, service, polling] {
            service->set_minInterval(60);
            if (polling)
                m_handler->getDatabaseManager()->addLivePollingServiceParameters(service);
            else
                m_handler->getDatabaseManager()->addLiveTrackingServiceParameters(service);
        };
        m_inputs.append(input);
    }

    void addLiveServices()
    {
        const QList<AbstractLiveTrackingService *> senders = m_handler->getLiveTrackingServices()->toList();
        QCOMPARE(senders.size(), 2);
        addLiveService(QStringLiteral("sending interval"), senders.at(0), false);
        addLiveService(QStringLiteral("GPSies sending interval"), senders.at(1), false);
        QTRY_COMPARE(m_handler->getLivePollingServices()->count(), 1);
        addLiveService(QStringLiteral("polling interval"), m_handler->getLivePollingServices()->at(0), true);
    }

    /// A stored track with a waypoint whose position has nine decimals and whose altitude has one.
    void addTrackAndWaypoint()
    {
        m_track = new GpsTrack(QDateTime::currentMSecsSinceEpoch(), QStringLiteral("Numbers"));
        QVERIFY(m_handler->getDatabaseManager()->fullAddTrack(m_track));
        m_track->unload();
        m_handler->getTrackManager()->append(m_track);
        m_waypoint = m_handler->createNewEmptyWaypoint();
        m_waypoint->set_name(QStringLiteral("Spring"));
        m_handler->addWaypointPoint(m_waypoint, m_track);
        QVERIFY(m_waypoint->dbRowId() > 0);
    }

    void addWaypointField(const char *name, const char *column, double from, double to, int decimals, double sample)
    {
        NumberInput input;
        input.name = QString::fromLatin1(name);
        // Its Edit button in the list.
        input.reopen = [this] {
            QVERIFY(shownItem("waypointList"));
            QMetaObject::invokeMethod(currentPage(), "editWaypoint",
                                      Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_waypoint)));
        };
        input.open = [this, reopen = input.reopen] {
            CHECKED(openWaypointManager());
            reopen();
        };
        input.field = name;
        input.takes(from, to, decimals, sample);
        input.confirm = "waypointSave";
        input.landed = [this, column] {
            // All the digits of the stored number.
            return stored(QStringLiteral("SELECT CASE WHEN %1 IS NULL THEN NULL ELSE printf('%.17g', %1) END FROM POI "
                                         "WHERE poi_id = %2")
                              .arg(QLatin1String(column)).arg(m_waypoint->dbRowId()));
        };
        input.reset = [this] {
            m_waypoint->set_latitude(47.123456789);
            m_waypoint->set_longitude(8.5);
            m_waypoint->set_altitude(2.5);
            m_handler->addWaypointPoint(m_waypoint, m_track);
        };
        m_inputs.append(input);
    }

    /// The waypoint's altitude shown and typed in feet, kept in metres.
    void addAltitudeInFeet()
    {
        NumberInput feet = m_inputs.last();
        feet.name = QStringLiteral("waypointAltitude in feet");
        QObject *units = qmlEngine(m_window)->rootContext()->contextProperty(QStringLiteral("MapUnitsHandler")).value<QObject *>();
        const auto convert = [units](const char *conversion) {
            return [units, conversion](double value) {
                double converted = 0;
                QMetaObject::invokeMethod(units, conversion, Q_RETURN_ARG(double, converted), Q_ARG(double, value));
                return converted;
            };
        };
        feet.displayed = convert("convertFromMeters");
        // In metres, as the waypoint keeps its altitude: a float, stored with six significant digits.
        feet.kept = [toMeters = convert("convertToMeters")](double typed) {
            return QString::number(float(toMeters(typed)), 'g', 6).toDouble();
        };
        feet.reset = [this, reset = feet.reset] {
            m_settings->set_mapUnit(MapUnitTypes::Imperial);
            reset();
        };
        feet.afterClose = [this] { m_settings->set_mapUnit(MapUnitTypes::Metric); };
        m_inputs.append(feet);
    }

    void addTrackWidths()
    {
        NumberInput edited;
        edited.name = QStringLiteral("track line width");
        // Its Edit button in the list.
        edited.reopen = [this] {
            QVERIFY(shownItem("trackList"));
            QMetaObject::invokeMethod(currentPage(), "editTrack", Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_track)),
                                      Q_ARG(QVariant, QStringLiteral("Edit")));
        };
        edited.open = [this, reopen = edited.reopen] {
            CHECKED(openTrackManager());
            reopen();
        };
        edited.field = "trackWidthBox";
        edited.spinBox = true;
        edited.takes(0, 30, 0, 4);
        edited.confirm = "trackSaveButton";
        edited.landed = [this] {
            return stored(QStringLiteral("SELECT track_line_width FROM TRACKS WHERE track_id = %1").arg(m_track->dbRowId()));
        };
        edited.reset = [this] {
            m_track->set_line_width(3);
            QVERIFY(m_handler->getDatabaseManager()->addTrack(m_track));
        };
        m_inputs.append(edited);

        // A new track is stored under the name typed for it; before its Save there is none.
        NumberInput created = edited;
        created.name = QStringLiteral("new track line width");
        created.reopen = [this] {
            m_newTrackName = QStringLiteral("New track %1").arg(++m_opened);
            CHECKED(pageMenuClick(shownText("TrackManagerPage", "New empty track")));
            QTRY_VERIFY(item("trackNameField"));
            item("trackNameField")->setProperty("text", m_newTrackName);
        };
        created.open = [this, reopen = created.reopen] {
            CHECKED(openTrackManager());
            reopen();
        };
        created.landed = [this] {
            return stored(QStringLiteral("SELECT track_line_width FROM TRACKS WHERE track_name = '%1'").arg(m_newTrackName));
        };
        // The default width.
        created.untouched = [] { return 0.0; };
        created.reset = [] {};
        m_inputs.append(created);
    }

    /// A bound typed into a filter page, whose Apply takes it; @p page tells how the page is reached and left.
    void addFilterBound(NumberInput page, const char *name, const char *field, bool spinBox, int decimals, double from,
                        double sample, std::function<double()> landed)
    {
        page.name = QString::fromLatin1(name);
        page.field = field;
        page.spinBox = spinBox;
        page.takes(from, 100000, decimals, sample);
        page.landed = std::move(landed);
        m_inputs.append(page);
    }

    void addFilters()
    {
        NumberInput tracks;
        tracks.reopen = [this] { pageMenuClick(shownText("TrackManagerPage", "Filter and search")); };
        tracks.open = [this, reopen = tracks.reopen] {
            CHECKED(openTrackManager());
            reopen();
        };
        tracks.confirm = "applyFilterButton";
        tracks.reset = [this] {
            m_settings->set_trackFilterDistanceChecked(true);
            m_settings->set_trackFilterDurationChecked(true);
            m_settings->set_trackFilterFromDistance(1);
            m_settings->set_trackFilterToDistance(50);
            m_settings->set_trackFilterFromDuration(1);
            m_settings->set_trackFilterToDuration(10);
        };
        tracks.afterClose = [this] {
            m_settings->set_trackFilterDistanceChecked(false);
            m_settings->set_trackFilterDurationChecked(false);
            m_handler->getTrackManager()->removeTrackFilter();
        };
        addFilterBound(tracks, "track filter from distance", "filterFromDistanceField", false, 3, 0, 2.125,
                       [this] { return m_settings->trackFilterFromDistance(); });
        addFilterBound(tracks, "track filter to distance", "filterToDistanceField", false, 3, 0, 12.5,
                       [this] { return m_settings->trackFilterToDistance(); });
        addFilterBound(tracks, "track filter from duration", "filterFromDurationBox", true, 0, 0, 3,
                       [this] { return m_settings->trackFilterFromDuration(); });
        addFilterBound(tracks, "track filter to duration", "filterToDurationBox", true, 0, 0, 12,
                       [this] { return m_settings->trackFilterToDuration(); });

        NumberInput waypoints;
        waypoints.reopen = [this] { pageMenuClick(shownText("WaypointManagerPage", "Filter and search")); };
        waypoints.open = [this, reopen = waypoints.reopen] {
            CHECKED(openWaypointManager());
            reopen();
        };
        waypoints.confirm = "waypointApplyFilterButton";
        waypoints.reset = [this] {
            m_settings->set_waypointFilterDistanceChecked(true);
            m_settings->set_waypointFilterAltitudeChecked(true);
            m_settings->set_waypointFilterFromDistance(0);
            m_settings->set_waypointFilterToDistance(50);
            m_settings->set_waypointFilterFromAltitude(-10);
            m_settings->set_waypointFilterToAltitude(3000);
        };
        waypoints.afterClose = [this] {
            m_settings->set_waypointFilterDistanceChecked(false);
            m_settings->set_waypointFilterAltitudeChecked(false);
            m_handler->removeWaypointFilter(m_track);
        };
        addFilterBound(waypoints, "waypoint filter from distance", "waypointFilterFromDistanceField", false, 3, 0, 1.25,
                       [this] { return m_settings->waypointFilterFromDistance(); });
        addFilterBound(waypoints, "waypoint filter to distance", "waypointFilterToDistanceField", false, 3, 0, 7.5,
                       [this] { return m_settings->waypointFilterToDistance(); });
        addFilterBound(waypoints, "waypoint filter from altitude", "waypointFilterFromAltitudeField", false, 0, -100000,
                       250, [this] { return m_settings->waypointFilterFromAltitude(); });
        addFilterBound(waypoints, "waypoint filter to altitude", "waypointFilterToAltitudeField", false, 0, -100000,
                       1800, [this] { return m_settings->waypointFilterToAltitude(); });
    }

    void addRouteCyclingFactor()
    {
        MapQuestRoutingProvider *mapQuest = nullptr;
        for (AbstractRoutingProvider *provider : m_handler->getRoutingProviders()->toList()) {
            if (auto *found = qobject_cast<MapQuestRoutingProvider *>(provider))
                mapQuest = found;
        }
        QVERIFY(mapQuest);
        NumberInput input;
        input.name = QStringLiteral("route cycling factor");
        input.open = [this, mapQuest] {
            m_handler->setCurrentRoutingProvider(mapQuest);
            CHECKED(sideMenuClick(m_window, SideMenu::Left, shownText("MainLeftMenuEntries", "Search route")));
            QTRY_VERIFY(item("messageDialog")->isVisible());
            CHECKED(click(item("messageAcceptButton")));
            QTRY_VERIFY(!item("messageDialog")->isVisible());
            CHECKED(clickWindow(0.4, 0.4));
            CHECKED(clickWindow(0.6, 0.6));
            QTRY_COMPARE(m_handler->getDrawingTrackPoints()->count(), 2);
            CHECKED(click(item("drawingFinishButton")));
            QTRY_VERIFY(pageStackAt(m_window, 2));
        };
        input.afterClose = [this] {
            CHECKED(click(item("cancelDrawingButton")));
            QTRY_VERIFY(!m_window->property("routeDrawingEnabled").toBool());
        };
        input.field = "cyclingFactorBox";
        input.spinBox = true;
        input.takes(0.1, 100, 2, 2.25);
        input.landed = [mapQuest] { return double(mapQuest->cyclingFactor()); };
        input.kept = [](double value) { return double(float(value)); };
        input.reset = [mapQuest] { mapQuest->set_cyclingFactor(1); };
        m_inputs.append(input);
    }

    void addMapZoom(const char *name, const char *box, double sample, std::function<double()> landed)
    {
        NumberInput input;
        input.name = QString::fromLatin1(name);
        // Its Edit entry in the list.
        input.reopen = [this] {
            QVERIFY(shownItem("mapList"));
            QMetaObject::invokeMethod(currentPage(), "editMap", Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_map)),
                                      Q_ARG(QVariant, QStringLiteral("Edit")));
        };
        input.open = [this, reopen = input.reopen] {
            CHECKED(sideMenuClick(m_window, SideMenu::Left, shownText("MainLeftMenuEntries", "Maps")));
            QTRY_VERIFY(pageStackAt(m_window, 2));
            reopen();
        };
        input.field = box;
        input.spinBox = true;
        input.takes(0, 22, 0, sample);
        input.confirm = "mapSaveButton";
        input.landed = landed;
        // The other box at its end of the range: the editor stores the smaller of the two as the lowest.
        input.reset = [this] {
            m_map->set_minZoom(0);
            m_map->set_maxZoom(22);
            m_handler->saveMapObject(m_map);
        };
        m_inputs.append(input);
    }

    void addMapZooms()
    {
        m_map = new MapFileObject(-1, MapFileObject::MapType_Online);
        m_map->set_name(QStringLiteral("Zoomed tiles"));
        m_map->set_mapFilePath(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
        m_handler->saveMapObject(m_map);
        QVERIFY(m_map->dbRowId() > 0);
        const QString sql = QStringLiteral("SELECT %1 FROM MAPS WHERE map_id = %2");
        addMapZoom("map lowest zoom", "mapMinZoomBox", 5,
                   [this, sql] { return stored(sql.arg(QStringLiteral("map_minzoom")).arg(m_map->dbRowId())); });
        addMapZoom("map highest zoom", "mapMaxZoomBox", 18,
                   [this, sql] { return stored(sql.arg(QStringLiteral("map_maxzoom")).arg(m_map->dbRowId())); });
    }

    void addGotoCoordinate(const char *name, const char *field, double limit, double sample, bool latitude)
    {
        NumberInput input;
        input.name = QString::fromLatin1(name);
        input.open = [this] {
            CHECKED(sideMenuClick(m_window, SideMenu::Left, shownText("MainLeftMenuEntries", "Goto coordinate")));
            QTRY_VERIFY(item("coordinateDialog")->isVisible());
        };
        input.field = field;
        input.takes(-limit, limit, 9, sample);
        input.confirm = "coordinateOkButton";
        input.landed = [this, latitude] {
            const QGeoCoordinate centre = item("mapNormal")->property("center").value<QGeoCoordinate>();
            return latitude ? centre.latitude() : centre.longitude();
        };
        // Zoomed in: a pixel is a few metres.
        input.reset = [this] {
            item("mapNormal")->setProperty("zoomLevel", 15);
            item("mapNormal")->setProperty("center", QVariant::fromValue(QGeoCoordinate(46.5, 7.5)));
        };
        input.tolerance = 5e-5;
        m_inputs.append(input);
    }

    /// The texts typed into @p input in a language whose decimal separator is @p point.
    QVector<Attempt> attempts(const NumberInput &input, double untouched, QChar point) const
    {
        const QChar other = point == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        const double withFraction = input.decimals > 0 ? input.sample : input.sample + 0.5;
        const double finer = input.sample + 5 * std::pow(10.0, -(input.decimals + 1));
        return {
            {QStringLiteral("as shown"), written(input.displayed(untouched), input.decimals, point, input.spinBox), true,
             true, untouched},
            {QStringLiteral("its own notation"), written(input.sample, input.decimals, point), false, true, input.sample},
            {QStringLiteral("the other language's notation"), written(withFraction, qMax(1, input.decimals), other)},
            {QStringLiteral("finer than the field"), written(finer, input.decimals + 1, point)},
            {QStringLiteral("empty"), QString()},
            {QStringLiteral("letters"), QStringLiteral("abc")},
            {QStringLiteral("hexadecimal"), QStringLiteral("0x1F")},
            {QStringLiteral("exponent"), QStringLiteral("1e1")},
            {QStringLiteral("below the range"), written(input.from - 1, input.decimals, point), false, input.spinBox,
             input.from},
            {QStringLiteral("above the range"), written(input.to + 1, input.decimals, point), false, input.spinBox,
             input.to},
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareUserFolders());
        m_settings = GlobalSettings::getInstance();
        m_settings->set_lastMapId(-1);
        m_settings->set_showWaypointDialogOnAdd(false);
        QVERIFY(startMainWindow());
        QVERIFY(waitForMapLayers(m_window));

        addSettings();
        CHECKED(addLiveServices());
        CHECKED(addTrackAndWaypoint());
        addWaypointField("waypointLatitude", "poi_lat", -90, 90, 9, 47.25);
        addWaypointField("waypointLongitude", "poi_lon", -180, 180, 9, 9.95);
        addWaypointField("waypointAltitude", "poi_alt", -100000, 100000, 2, 1234.5);
        addAltitudeInFeet();
        addTrackWidths();
        addFilters();
        CHECKED(addRouteCyclingFactor());
        CHECKED(addMapZooms());
        addGotoCoordinate("goto latitude", "latitudeField", 90, 47.25, true);
        addGotoCoordinate("goto longitude", "longitudeField", 180, 9.95, false);
    }

    void cleanupTestCase() { m_app.reset(); }

    void init() { bringToKnownState(m_window); }

    void aTypedFilterDateLandsOrIsRefused_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("waypoints");
        QTest::addColumn<QString>("text");
        // The day taken, at the time typed; invalid when the text is refused.
        QTest::addColumn<QDateTime>("taken");
        const QDateTime day(QDate(2024, 5, 15), QTime(0, 0));
        const QDateTime morning(QDate(2024, 5, 15), QTime(8, 30));
        // Before 1970: a time below zero is a time all the same.
        const QDateTime moonDay(QDate(1969, 7, 20), QTime(0, 0));
        const QDateTime landing(QDate(1969, 7, 20), QTime(20, 17));
        const struct
        {
            const char *language;
            bool waypoints;
            const char *own;
            QDateTime ownTaken;
            const char *early;
            QDateTime earlyTaken;
            const char *other;
        } filters[] = {
            {"en", false, "2024-05-15", day, "1969-07-20", moonDay, "15.05.2024"},
            {"de", false, "15.05.2024", day, "20.07.1969", moonDay, "2024-05-15"},
            {"en", true, "5/15/2024 8:30 AM", morning, "7/20/1969 8:17 PM", landing, "15.05.2024 08:30"},
            {"de", true, "15.05.2024 08:30", morning, "20.07.1969 20:17", landing, "5/15/2024 8:30 AM"},
        };
        const QString only = qEnvironmentVariable("OMBRELIN_TYPED_LANGUAGE");
        for (const auto &filter : filters) {
            const QString language = QString::fromLatin1(filter.language);
            if (!only.isEmpty() && only != language)
                continue;
            const QString name = language + (filter.waypoints ? QStringLiteral(" waypoint filter, ") : QStringLiteral(" track filter, "));
            QTest::newRow(qPrintable(name + QStringLiteral("its own notation"))) << language << filter.waypoints
                                                                               << QString::fromLatin1(filter.own) << filter.ownTaken;
            QTest::newRow(qPrintable(name + QStringLiteral("before 1970"))) << language << filter.waypoints
                                                                          << QString::fromLatin1(filter.early) << filter.earlyTaken;
            QTest::newRow(qPrintable(name + QStringLiteral("the other language's"))) << language << filter.waypoints
                                                                                    << QString::fromLatin1(filter.other) << QDateTime();
            QTest::newRow(qPrintable(name + QStringLiteral("letters"))) << language << filter.waypoints << QStringLiteral("abc")
                                                                      << QDateTime();
            QTest::newRow(qPrintable(name + QStringLiteral("empty"))) << language << filter.waypoints << QString() << QDateTime();
        }
    }

    /// A date typed into a filter is read in the interface language, shown refused when it is no
    /// date there, and only then kept by Apply.
    void aTypedFilterDateLandsOrIsRefused()
    {
        QFETCH(QString, language);
        QFETCH(bool, waypoints);
        QFETCH(QString, text);
        QFETCH(QDateTime, taken);
        const QDateTime stored(QDate(2024, 5, 1), QTime(0, 0));
        const auto storedFrom = [&] {
            return waypoints ? m_settings->waypointFilterFromDate() : m_settings->trackFilterFromDate();
        };
        m_settings->selectLanguage(language);
        m_settings->set_waypointFilterFromDate(stored);
        m_settings->set_trackFilterFromDate(stored);
        m_settings->set_waypointFilterDateChecked(true);
        m_settings->set_trackFilterDateChecked(true);
        const auto restore = qScopeGuard([&] {
            CHECKED(toMap());
            m_settings->set_waypointFilterDateChecked(false);
            m_settings->set_trackFilterDateChecked(false);
            m_handler->removeWaypointFilter(m_track);
            m_handler->getTrackManager()->removeTrackFilter();
            m_settings->selectLanguage(QString());
        });
        if (waypoints) {
            CHECKED(openWaypointManager());
            CHECKED(pageMenuClick(shownText("WaypointManagerPage", "Filter and search")));
        } else {
            CHECKED(openTrackManager());
            CHECKED(pageMenuClick(shownText("TrackManagerPage", "Filter and search")));
        }
        QPointer<QQuickItem> field = shownItem(waypoints ? "waypointFilterFromDateField" : "filterFromDateField");
        QVERIFY(field);
        // The stored day, as the language writes it.
        const QString shown = field->property("text").toString();
        const bool german = language == QLatin1String("de");
        if (waypoints)
            QCOMPARE(shown, german ? QStringLiteral("01.05.2024 00:00") : QStringLiteral("5/1/2024 12:00 AM"));
        else
            QCOMPARE(shown, german ? QStringLiteral("01.05.2024") : QStringLiteral("2024-05-01"));

        CHECKED(typeInto(field, text));
        QQuickItem *apply = item(waypoints ? "waypointApplyFilterButton" : "applyFilterButton");
        QVERIFY(apply);
        QCOMPARE(marked(field), !taken.isValid());
        QCOMPARE(apply->isEnabled(), taken.isValid());
        if (taken.isValid()) {
            CHECKED(click(apply));
            QTRY_VERIFY(!field || !field->isVisible());
        } else {
            QTest::keyClick(m_window, Qt::Key_Tab);
        }
        QTRY_COMPARE(storedFrom(), taken.isValid() ? taken : stored);
    }

    /// Zoom levels typed the wrong way round are both kept, in their order.
    void aLowestZoomAboveTheHighestIsSwapped()
    {
        const auto input = std::find_if(m_inputs.begin(), m_inputs.end(),
                                        [](const NumberInput &candidate) { return candidate.field == "mapMinZoomBox"; });
        QVERIFY(input != m_inputs.end());
        input->reset();
        const auto restore = qScopeGuard([&] {
            CHECKED(toMap());
            input->reset();
        });
        input->open();
        QPointer<QQuickItem> lowest = shownItem("mapMinZoomBox");
        QVERIFY(lowest);
        CHECKED(typeInto(lowest, QStringLiteral("15")));
        CHECKED(typeInto(shownItem("mapMaxZoomBox"), QStringLiteral("3")));
        CHECKED(click(item("mapSaveButton")));
        QTRY_VERIFY(!lowest || !lowest->isVisible());
        const QString sql = QStringLiteral("SELECT %1 FROM MAPS WHERE map_id = %2");
        QCOMPARE(stored(sql.arg(QStringLiteral("map_minzoom")).arg(m_map->dbRowId())), 3.0);
        QCOMPARE(stored(sql.arg(QStringLiteral("map_maxzoom")).arg(m_map->dbRowId())), 15.0);
    }

    void aTypedNumberLandsOrIsRefused_data()
    {
        QTest::addColumn<QVector<NumberInput *>>("inputs");
        QTest::addColumn<QString>("language");
        // Both languages unless the run is given one or the other.
        const QString only = qEnvironmentVariable("OMBRELIN_TYPED_LANGUAGE");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("de")}) {
            if (!only.isEmpty() && only != language)
                continue;
            // The fields of one settings page in one row; every other field in a row of its own.
            QVector<QVector<NumberInput *>> rows;
            for (NumberInput &input : m_inputs) {
                if (input.page.isEmpty() || rows.isEmpty() || rows.last().first()->page != input.page)
                    rows.append({&input});
                else
                    rows.last().append(&input);
            }
            for (const QVector<NumberInput *> &row : rows) {
                const QString name = row.first()->page.isEmpty() ? row.first()->name : row.first()->page;
                QTest::newRow(qPrintable(language + QLatin1Char(' ') + name)) << row << language;
            }
        }
    }

    void aTypedNumberLandsOrIsRefused()
    {
        QFETCH(QVector<NumberInput *>, inputs);
        QFETCH(QString, language);
        m_settings->selectLanguage(language);
        for (NumberInput *input : inputs)
            input->reset();
        const auto restore = qScopeGuard([&] {
            CHECKED(toMap());
            for (NumberInput *input : inputs)
                input->reset();
            if (inputs.first()->afterClose)
                inputs.first()->afterClose();
            m_settings->selectLanguage(QString());
        });
        const QChar point = language == QLatin1String("de") ? QLatin1Char(',') : QLatin1Char('.');
        const QColor invalid = styleColour(m_window, "invalidColor");
        enum { Closed, Left, Open } shown = Closed;
        for (NumberInput *input : inputs) {
            const double untouched = input->untouched ? input->untouched() : input->landed();
            for (const Attempt &attempt : attempts(*input, untouched, point)) {
                const QString which = QStringLiteral("%1, %2 (\"%3\")").arg(input->name, attempt.what, attempt.text);
                if (shown == Left && input->reopen && pageStackAt(m_window, 2)) {
                    CHECKED(input->reopen());
                } else if (shown != Open) {
                    CHECKED(toMap());
                    CHECKED(input->open());
                }
                shown = Open;
                const QPointer<QQuickItem> field = shownItem(input->field.constData());
                QVERIFY2(field, qPrintable(which));
                const double before = input->landed();
                if (attempt.asShown)
                    QCOMPARE(editorOf(field)->property("text").toString(), attempt.text);
                else
                    CHECKED(typeInto(field, attempt.text));

                // Marked while it stands, when it is no number that the field takes.
                QVERIFY2(field->property("acceptable").toBool() == attempt.taken, qPrintable(which));
                QVERIFY2(marked(field) != attempt.taken, qPrintable(which));
                if (attempt.what == QLatin1String("letters")) {
                    const QString name = QStringLiteral("numbers-%1-%2").arg(language, input->name);
                    const QColor edge = screenshot(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')), field);
                    QVERIFY2(edge == invalid, qPrintable(which + QStringLiteral(": the field's edge shows ") + edge.name()));
                }

                if (!input->confirm.isEmpty()) {
                    QQuickItem *button = item(input->confirm.constData());
                    QVERIFY2(button && button->isEnabled() == attempt.taken, qPrintable(which));
                    if (attempt.taken) {
                        CHECKED(click(button));
                        // Save, Apply and Ok close the form.
                        QTRY_VERIFY2(!field || !field->isVisible(), qPrintable(which));
                        QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
                        shown = Left;
                    }
                } else if (!attempt.asShown) {
                    QTest::keyClick(m_window, Qt::Key_Return);
                }

                const double expected = attempt.asShown ? attempt.value : attempt.taken ? input->kept(attempt.value) : before;
                double landed = 0;
                QTRY_VERIFY2(sameValue(landed = input->landed(), expected, input->tolerance),
                             qPrintable(QStringLiteral("%1: %2 landed, not %3")
                                            .arg(which)
                                            .arg(landed, 0, 'g', 17)
                                            .arg(expected, 0, 'g', 17)));
                // A spin box that refused the text on Enter shows its value again.
                if (input->spinBox && input->confirm.isEmpty() && !attempt.taken)
                    QCOMPARE(editorOf(field)->property("text").toString(), written(before, input->decimals, point, true));
            }
        }
        // Leaving the page writes the store.
        CHECKED(toMap());
        if (inputs.first()->setting.isEmpty())
            return;
        const QJsonObject stored = storedSettingsIn(m_home);
        for (NumberInput *input : inputs)
            QCOMPARE(stored.value(QString::fromLatin1(input->setting)).toString().toDouble(), input->landed());
    }
};

QTEST_MAIN(TestMainWindowNumbers)
#include "tst_mainwindownumbers.moc"
