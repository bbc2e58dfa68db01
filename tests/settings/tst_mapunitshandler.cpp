/*
 * Checks how distances, scale bars, temperatures and durations become text in metric, imperial and
 * nautical units. The adapter tests get their object from makeAdapter() and compare it with the
 * tables of scaleStepTable(). The handler tests write a unit to the shared settings, build a
 * MapUnitsHandler on them and read its strings and scale bar. Because the settings live on from
 * test to test, init() resets the units before each row, and cleanup() puts the process locales
 * back to C.
 */
#include "GlobalSettings.h"
#include "ImperialUnitAdapter.h"
#include "MapUnitsHandler.h"
#include "MetricUnitAdapter.h"
#include "NauticUnitAdapter.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Values outside the enumeration get the metric adapter, the same fallback
// unitSwitchMovesScaleBar() expects of the handler. The caller owns the result.
std::unique_ptr<DistanceUnitAdapter> makeAdapter(MapUnitTypes::Type unit)
{
    switch (unit) {
    case MapUnitTypes::Imperial:
        return std::make_unique<ImperialUnitAdapter>();
    case MapUnitTypes::Nautic:
        return std::make_unique<NauticUnitAdapter>();
    default:
        return std::make_unique<MetricUnitAdapter>();
    }
}

// Used for row names, so that a failing row reads like "imperial 5280".
const char *unitName(MapUnitTypes::Type unit)
{
    switch (unit) {
    case MapUnitTypes::Imperial:
        return "imperial";
    case MapUnitTypes::Nautic:
        return "nautical";
    default:
        return "metric";
    }
}

struct ScaleStep
{
    // Counted in the system's short unit, not in metres throughout: 5280 in the imperial table is
    // feet, which makes one mile.
    int step;
    // The text written with a default Notation, that is with a decimal point.
    const char *text;
};

/// The scale steps of each system with the texts written for them.
const QVector<ScaleStep> &scaleStepTable(MapUnitTypes::Type unit)
{
    // The order matters in all three tables: scaleSteps() compares entry i with entry i of the
    // adapter's own steps, so a step added there needs its line here at the same place.
    static const QVector<ScaleStep> metric{
        {1, "1 m"},           {2, "2 m"},           {5, "5 m"},
        {10, "10 m"},         {20, "20 m"},         {50, "50 m"},
        {100, "100 m"},       {200, "200 m"},       {500, "500 m"},
        {1000, "1.00 km"},    {2000, "2.00 km"},    {5000, "5.00 km"},
        {10000, "10.00 km"},  {20000, "20.00 km"},  {50000, "50.00 km"},
        {100000, "100.00 km"}, {200000, "200.00 km"}, {500000, "500.00 km"},
        {1000000, "1000.00 km"}, {2000000, "2000.00 km"}, {5000000, "5000.00 km"},
        {10000000, "10000.00 km"}};
    // Feet run up to 2000; from 5280 on, the steps are whole miles in feet, such as 26400 = 5 *
    // 5280.
    static const QVector<ScaleStep> imperial{
        {1, "1 ft"},          {2, "2 ft"},          {5, "5 ft"},
        {10, "10 ft"},        {20, "20 ft"},        {50, "50 ft"},
        {100, "100 ft"},      {200, "200 ft"},      {500, "500 ft"},
        {1000, "1000 ft"},    {2000, "2000 ft"},    {5280, "1.00 mi"},
        {10560, "2.00 mi"},   {26400, "5.00 mi"},   {52800, "10.00 mi"},
        {105600, "20.00 mi"}, {264000, "50.00 mi"}, {528000, "100.00 mi"},
        {1056000, "200.00 mi"}, {2640000, "500.00 mi"}, {5280000, "1000.00 mi"},
        {10560000, "2000.00 mi"}, {26400000, "5000.00 mi"}};
    // 926 is half of 1852, the metres in a nautical mile, and is the one step written with a
    // single decimal. Later steps are multiples of 1852, such as 18520 for ten miles.
    static const QVector<ScaleStep> nautical{
        {1, "1 m"},            {2, "2 m"},            {5, "5 m"},
        {10, "10 m"},          {20, "20 m"},          {50, "50 m"},
        {100, "100 m"},        {200, "200 m"},        {500, "500 m"},
        {926, "0.5 nmi"},      {1852, "1.00 nmi"},    {3704, "2.00 nmi"},
        {9260, "5.00 nmi"},    {18520, "10.00 nmi"},  {37040, "20.00 nmi"},
        {92600, "50.00 nmi"},  {185200, "100.00 nmi"}, {370400, "200.00 nmi"},
        {926000, "500.00 nmi"}, {1852000, "1000.00 nmi"}, {3704000, "2000.00 nmi"},
        {9260000, "5000.00 nmi"}};
    switch (unit) {
    case MapUnitTypes::Imperial:
        return imperial;
    case MapUnitTypes::Nautic:
        return nautical;
    default:
        return metric;
    }
}

const QVector<MapUnitTypes::Type> allUnits{MapUnitTypes::Metric, MapUnitTypes::Imperial,
                                           MapUnitTypes::Nautic};

} // namespace

/**
 * Unit adapters and the units handler. Every test runs twice: in the C locale
 * and under a German system locale, whose decimal comma must not reach the
 * texts: they follow the interface language, English here but in
 * interfaceLanguageNotation().
 */
class TestMapUnitsHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void scaleSteps_data();
    void scaleSteps();
    void adapterFactorsAndNames();
    void distanceString_data();
    void distanceString();
    void scaleBar_data();
    void scaleBar();
    void scaleBarSignalsAndState();
    void unitSwitchMovesScaleBar();
    void scaleBarTargetWidth();
    void distancesAndConversions_data();
    void distancesAndConversions();
    void temperature_data();
    void temperature();
    void duration_data();
    void duration();
    void withoutSettings();
    void interfaceLanguageNotation_data();
    void interfaceLanguageNotation();

private:
    static GlobalSettings *settings() { return GlobalSettings::getInstance(); }
};

// Global data: Qt Test runs the test functions once for each of these rows, and init() reads the
// row to set up the locale.
void TestMapUnitsHandler::initTestCase_data()
{
    QTest::addColumn<bool>("german");
    QTest::newRow("C locale") << false;
    QTest::newRow("German locale") << true;
}

// Runs before each row of each test. The locale is set first, so whatever a test builds afterwards
// meets it.
void TestMapUnitsHandler::init()
{
    QFETCH_GLOBAL(bool, german);
    if (german) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The C library's numeric locale too: printf-style formatting must not pick up its comma.
        QVERIFY2(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"),
                 "the de_DE.UTF-8 locale is missing: run scripts/install-deps.sh");
    }
    // The settings object is shared, so a unit chosen by an earlier test would still be in force.
    // Tests that don't name a unit count on metric and Celsius.
    settings()->set_mapUnit(MapUnitTypes::Metric);
    settings()->set_temperatureUnit(TemperatureUnitTypes::Celsius);
}

// Qt Test calls this after failing tests too, so a German row cannot leave its comma to the next
// one.
void TestMapUnitsHandler::cleanup()
{
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "C");
}

void TestMapUnitsHandler::scaleSteps_data()
{
    QTest::addColumn<MapUnitTypes::Type>("unit");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");
    // Gives 22 + 23 + 22 = 67 rows, each run under both locales.
    for (MapUnitTypes::Type unit : allUnits) {
        const QVector<ScaleStep> &table = scaleStepTable(unit);
        for (int i = 0; i < table.size(); ++i) {
            QTest::addRow("%s %d", unitName(unit), table.at(i).step)
                << unit << i << table.at(i).step << QString::fromUtf8(table.at(i).text);
        }
    }
}

// Checks a step twice: directly on the adapter, then through a handler that must pick the same
// step from a distance in metres.
void TestMapUnitsHandler::scaleSteps()
{
    QFETCH(MapUnitTypes::Type, unit);
    QFETCH(int, position);
    QFETCH(int, step);
    QFETCH(QString, text);

    const auto adapter = makeAdapter(unit);
    QCOMPARE(adapter->getScaleSteps().size(), scaleStepTable(unit).size());
    QCOMPARE(adapter->getScaleSteps().at(position), step);
    // A default Notation must write a decimal point even while the process locale is German.
    QCOMPARE(adapter->getDistanceString(step, Notation()), text);

    // The bar shows each step for a distance of 0.9 steps, 111 pixels wide.
    settings()->set_mapUnit(unit);
    MapUnitsHandler handler(settings());
    // The factor turns short units into metres, which updateScaleBar() takes. 0.9 steps lies above
    // the midpoint to the next lower step, also for the closest pair: between 500 and 926 the
    // midpoint is 713, and 0.9 * 926 is 833.4. The width is 100 / 0.9 = 111.1, cut to 111.
    handler.updateScaleBar(0.9 * step * adapter->getMetersPerShortUnit());
    QCOMPARE(handler.scaleBarText(), text);
    QCOMPARE(handler.scaleBarWidth(), 111);
}

void TestMapUnitsHandler::adapterFactorsAndNames()
{
    const MetricUnitAdapter metric;
    const ImperialUnitAdapter imperial;
    const NauticUnitAdapter nautical;

    QCOMPARE(metric.getScaleSteps().size(), 22);
    QCOMPARE(imperial.getScaleSteps().size(), 23);
    QCOMPARE(nautical.getScaleSteps().size(), 22);
    // The casts give the list one element type; three different pointer types could not be deduced
    // to one.
    for (const DistanceUnitAdapter *adapter : {static_cast<const DistanceUnitAdapter *>(&metric),
                                               static_cast<const DistanceUnitAdapter *>(&imperial),
                                               static_cast<const DistanceUnitAdapter *>(&nautical)}) {
        const QVector<int> &steps = adapter->getScaleSteps();
        // Sorting alone would let equal neighbours pass; the values themselves are settled by
        // scaleSteps().
        QVERIFY(std::is_sorted(steps.cbegin(), steps.cend()));
        QCOMPARE(steps.first(), 1);
    }

    QCOMPARE(metric.getMetersPerShortUnit(), 1.0);
    QCOMPARE(imperial.getMetersPerShortUnit(), 0.3048);
    QCOMPARE(nautical.getMetersPerShortUnit(), 1.0);
    // Exact values: miles per kilometre use 1.60934 km to the mile.
    QVERIFY(metric.getLongUnitsPerKilometer() == 1.0);
    // Compared with == because QCOMPARE on doubles allows a small difference. This is 1 / 1.60934;
    // a mile of 1.609344 km would give about 0.621371 and fail.
    QVERIFY(imperial.getLongUnitsPerKilometer() == 0.6213727366498067);
    QVERIFY(nautical.getLongUnitsPerKilometer() == 1000.0 / 1852);

    // The index selects the form: 0 and 1 are the short and long unit's abbreviations, 2 and 3
    // their names.
    const QStringList metricNames{"m", "km", "meter", "kilometer"};
    const QStringList imperialNames{"ft", "mi", "foot", "miles"};
    const QStringList nauticalNames{"m", "nmi", "meter", "nautic miles"};
    for (int kind = 0; kind < 4; ++kind) {
        QCOMPARE(metric.getUnitName(kind), metricNames.at(kind));
        QCOMPARE(imperial.getUnitName(kind), imperialNames.at(kind));
        QCOMPARE(nautical.getUnitName(kind), nauticalNames.at(kind));
    }
    // One below and one above the valid range: both give a null string, with no clamping to the
    // nearest name.
    for (int kind : {-1, 4}) {
        QVERIFY(metric.getUnitName(kind).isNull());
        QVERIFY(imperial.getUnitName(kind).isNull());
        QVERIFY(nautical.getUnitName(kind).isNull());
    }
}

// Values are in the unit's short unit, so the imperial ones are feet. Each system is tested on
// both sides of the point where its long unit takes over.
void TestMapUnitsHandler::distanceString_data()
{
    QTest::addColumn<MapUnitTypes::Type>("unit");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    const auto row = [](MapUnitTypes::Type unit, int value, const char *text) {
        QTest::addRow("%s %d", unitName(unit), value) << unit << value << QString::fromUtf8(text);
    };
    row(MapUnitTypes::Metric, 999, "999 m");
    row(MapUnitTypes::Metric, 1234, "1.23 km");
    // 1.999 km is rounded to two decimals, not cut, and so reads 2.00.
    row(MapUnitTypes::Metric, 1999, "2.00 km");
    row(MapUnitTypes::Metric, std::numeric_limits<int>::max(), "2147483.75 km");
    // A negative value stays in the short unit and keeps its sign.
    row(MapUnitTypes::Metric, -5, "-5 m");
    row(MapUnitTypes::Metric, 0, "0 m");
    row(MapUnitTypes::Imperial, 5279, "5279 ft");
    // 7920 / 5280 = 1.5 miles; one foot short of a mile, in the row above, is still written in
    // feet.
    row(MapUnitTypes::Imperial, 7920, "1.50 mi");
    row(MapUnitTypes::Imperial, 0, "0 ft");
    row(MapUnitTypes::Nautic, 925, "925 m");
    // 927 / 1852 is about 0.5005 and gets the usual two decimals. The single decimal of "0.5 nmi"
    // belongs to exactly 926.
    row(MapUnitTypes::Nautic, 927, "0.50 nmi");
    row(MapUnitTypes::Nautic, 1000, "0.54 nmi");
}

void TestMapUnitsHandler::distanceString()
{
    QFETCH(MapUnitTypes::Type, unit);
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(makeAdapter(unit)->getDistanceString(value, Notation()), text);
}

// The bar takes the step nearest to the distance, and its width is target * step / distance, cut
// to whole pixels. For 123 m that is the 100 m step and 100 * 100 / 123 = 81.3, so 81.
void TestMapUnitsHandler::scaleBar_data()
{
    QTest::addColumn<MapUnitTypes::Type>("unit");
    QTest::addColumn<int>("target");
    QTest::addColumn<double>("dist");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    const auto metric = MapUnitTypes::Metric;
    QTest::newRow("metric 123") << metric << 100 << 123.0 << 81 << "100 m";
    // 150 lies exactly between 100 and 200, and the larger step wins: 100 * 200 / 150 = 133.3, so
    // 133.
    QTest::newRow("metric midpoint 150") << metric << 100 << 150.0 << 133 << "200 m";
    // Beyond the last step the bar shrinks instead: 100 * 10 / 15 = 66.7. The expected 66 shows
    // that the width is cut, not rounded.
    QTest::newRow("metric past last midpoint") << metric << 100 << 15e6 << 66 << "10000.00 km";
    QTest::newRow("metric on last midpoint") << metric << 100 << 7.5e6 << 133 << "10000.00 km";
    QTest::newRow("metric far out") << metric << 100 << 1e9 << 1 << "10000.00 km";
    // Below the first step the bar grows past its target: 100 * 1 / 0.4 = 250.
    QTest::newRow("metric below one metre") << metric << 100 << 0.4 << 250 << "1 m";
    QTest::newRow("metric zero") << metric << 100 << 0.0 << 0 << "0 m";
    QTest::newRow("metric target 250") << metric << 250 << 123.0 << 203 << "100 m";
    // 1000 m are about 3281 ft, below 3640, the midpoint of 2000 and 5280. So the 2000 ft step is
    // taken, with 100 * 2000 / 3281 = 60.9, cut to 60.
    QTest::newRow("imperial 1000") << MapUnitTypes::Imperial << 100 << 1000.0 << 60 << "2000 ft";
    QTest::newRow("imperial zero") << MapUnitTypes::Imperial << 100 << 0.0 << 0 << "0 ft";
    QTest::newRow("imperial far out") << MapUnitTypes::Imperial << 100 << 1e8 << 8
                                      << "5000.00 mi";
    // 900 is above 713, the midpoint of 500 and 926, so the half mile is shown: 100 * 926 / 900 =
    // 102.9, cut to 102.
    QTest::newRow("nautical 900") << MapUnitTypes::Nautic << 100 << 900.0 << 102 << "0.5 nmi";
    QTest::newRow("nautical zero") << MapUnitTypes::Nautic << 100 << 0.0 << 0 << "0 m";
    QTest::newRow("nautical far out") << MapUnitTypes::Nautic << 100 << 1e8 << 9
                                      << "5000.00 nmi";
    // Distances a map cannot have: an empty bar, never a negative or huge one.
    QTest::newRow("NaN") << metric << 100 << nan << 0 << "0 m";
    QTest::newRow("infinity") << metric << 100 << inf << 0 << "0 m";
    QTest::newRow("minus infinity") << metric << 100 << -inf << 0 << "0 m";
    QTest::newRow("negative") << metric << 100 << -123.0 << 0 << "0 m";
    // The quotient would be far too large for an int; the width stops at 1000 here and in the next
    // row.
    QTest::newRow("tiny") << metric << 100 << 1e-300 << 1000 << "1 m";
    QTest::newRow("smallest denormal") << metric << 100 << 5e-324 << 1000 << "1 m";
    // A negative target empties the bar but leaves the text, unlike a negative distance, which
    // also gives "0 m".
    QTest::newRow("negative target") << metric << -100 << 123.0 << 0 << "100 m";
}

void TestMapUnitsHandler::scaleBar()
{
    QFETCH(MapUnitTypes::Type, unit);
    QFETCH(int, target);
    QFETCH(double, dist);
    QFETCH(int, width);
    QFETCH(QString, text);

    settings()->set_mapUnit(unit);
    MapUnitsHandler handler(settings());
    // Set before the update, because a new target alone does not recompute the width, as
    // scaleBarTargetWidth() checks.
    handler.set_scaleBarTargetWidth(target);
    handler.updateScaleBar(dist);
    QCOMPARE(handler.scaleBarWidth(), width);
    QCOMPARE(handler.scaleBarText(), text);
}

void TestMapUnitsHandler::scaleBarSignalsAndState()
{
    MapUnitsHandler handler(settings());
    // Before the first update the text is empty, not "0 m"; that text comes with a measured
    // distance of zero.
    QCOMPARE(handler.scaleBarWidth(), 0);
    QVERIFY(handler.scaleBarText().isEmpty());
    QCOMPARE(handler.scaleBarTargetWidth(), 100);

    QStringList order;
    connect(&handler, &MapUnitsHandler::scaleBarTextChanged, this,
            [&](const QString &text) { order << QStringLiteral("text ") + text; });
    connect(&handler, &MapUnitsHandler::scaleBarWidthChanged, this,
            [&](int width) { order << QStringLiteral("width %1").arg(width); });

    handler.updateScaleBar(123);
    handler.updateScaleBar(123);
    handler.updateScaleBar(0);
    // The text signal comes before the width signal, and both come again for a repeated distance.
    // A listener must not take them as proof that something changed.
    QCOMPARE(order, (QStringList{"text 100 m", "width 81", "text 100 m", "width 81", "text 0 m",
                                 "width 0"}));
}

void TestMapUnitsHandler::unitSwitchMovesScaleBar()
{
    // The map last measured 800 m: each unit system shows its own step for
    // them at once, without waiting for the map's next update.
    MapUnitsHandler handler(settings());
    // 800 is above 750, the midpoint of 500 and 1000, so the bar shows 1 km: 100 * 1000 / 800 =
    // 125.
    handler.updateScaleBar(800);
    QCOMPARE(handler.scaleBarText(), QStringLiteral("1.00 km"));
    QCOMPARE(handler.scaleBarWidth(), 125);

    QSignalSpy textSpy(&handler, &MapUnitsHandler::scaleBarTextChanged);
    settings()->set_mapUnit(MapUnitTypes::Imperial);
    // 1000 / 0.3048 is 3280.8, and the feet are cut to a whole number.
    QCOMPARE(handler.getStringForDistance(1000), QStringLiteral("3280 ft"));
    QCOMPARE(handler.getLongDistanceString(), QStringLiteral("mi"));
    // The 800 m are kept and measured again in feet: about 2625, nearest to the 2000 step, with a
    // width of 100 * 2000 / 2625 = 76.2, cut to 76.
    QCOMPARE(handler.scaleBarText(), QStringLiteral("2000 ft"));
    QCOMPARE(handler.scaleBarWidth(), 76);
    QCOMPARE(textSpy.count(), 1);

    // Below one nautical mile the step is the half mile, not the kilometre.
    settings()->set_mapUnit(MapUnitTypes::Nautic);
    QCOMPARE(handler.scaleBarText(), QStringLiteral("0.5 nmi"));
    // 100 * 926 / 800 = 115.75, cut to 115.
    QCOMPARE(handler.scaleBarWidth(), 115);
    QCOMPARE(textSpy.count(), 2);

    // A value outside the enumeration selects the metric system.
    settings()->set_mapUnit(static_cast<MapUnitTypes::Type>(7));
    QCOMPARE(handler.getShortDistanceString(), QStringLiteral("m"));
    QCOMPARE(handler.getStringForDistance(1000), QStringLiteral("1.00 km"));
    QCOMPARE(handler.scaleBarText(), QStringLiteral("1.00 km"));
    settings()->set_mapUnit(MapUnitTypes::Metric);
}

void TestMapUnitsHandler::scaleBarTargetWidth()
{
    MapUnitsHandler handler(settings());
    QSignalSpy spy(&handler, &MapUnitsHandler::scaleBarTargetWidthChanged);
    // 100 is already the target, so the setter returns false and sends no signal; the spy below
    // counts the two real changes.
    QVERIFY(!handler.set_scaleBarTargetWidth(100));
    QVERIFY(handler.set_scaleBarTargetWidth(200));
    // Written by property name, as a binding would do it; this too must end in the setter and its
    // signal.
    QVERIFY(handler.setProperty("scaleBarTargetWidth", 300));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 200);
    QCOMPARE(spy.at(1).at(0).toInt(), 300);
    QCOMPARE(handler.scaleBarWidth(), 0); // not recomputed
}

void TestMapUnitsHandler::distancesAndConversions_data()
{
    QTest::addColumn<MapUnitTypes::Type>("unit");
    QTest::addColumn<int>("meters");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortUnit");
    QTest::addColumn<QString>("longUnit");
    QTest::addColumn<double>("kmPerLongUnit");
    QTest::addColumn<double>("metersPerShortUnit");

    QTest::newRow("metric 1000") << MapUnitTypes::Metric << 1000 << "1.00 km" << "m" << "km" << 1.0
                                 << 1.0;
    // 3280 ft are less than a mile, so feet are kept; 2000 m in the next row are 6561 ft, or 1.24
    // miles.
    QTest::newRow("imperial 1000") << MapUnitTypes::Imperial << 1000 << "3280 ft" << "ft" << "mi"
                                   << 1.60934 << 0.3048;
    QTest::newRow("imperial 2000") << MapUnitTypes::Imperial << 2000 << "1.24 mi" << "ft" << "mi"
                                   << 1.60934 << 0.3048;
    // This many metres are about 7 billion feet, more than an int holds. The expected text
    // corresponds to the largest int taken as feet: 2147483647 / 5280 is about 406720 miles.
    QTest::newRow("imperial largest int") << MapUnitTypes::Imperial
                                          << std::numeric_limits<int>::max() << "406720.38 mi"
                                          << "ft" << "mi" << 1.60934 << 0.3048;
    QTest::newRow("nautical 1000") << MapUnitTypes::Nautic << 1000 << "0.54 nmi" << "m" << "nmi"
                                   << 1.852 << 1.0;
}

void TestMapUnitsHandler::distancesAndConversions()
{
    QFETCH(MapUnitTypes::Type, unit);
    QFETCH(int, meters);
    QFETCH(QString, text);
    QFETCH(QString, shortUnit);
    QFETCH(QString, longUnit);
    QFETCH(double, kmPerLongUnit);
    QFETCH(double, metersPerShortUnit);

    settings()->set_mapUnit(unit);
    const MapUnitsHandler handler(settings());
    QCOMPARE(handler.getStringForDistance(meters), text);
    QCOMPARE(handler.getShortDistanceString(), shortUnit);
    QCOMPARE(handler.getLongDistanceString(), longUnit);
    // The distance strings take whole metres, while these four conversions work on doubles. Each
    // is checked in both directions: one mile gives 1.60934 km and comes back as 1, and 10 ft give
    // 3.048 m and come back as 10.
    QCOMPARE(handler.convertToKilometers(1), kmPerLongUnit);
    QCOMPARE(handler.convertFromKilometers(kmPerLongUnit), 1.0);
    QCOMPARE(handler.convertToMeters(10), 10 * metersPerShortUnit);
    QCOMPARE(handler.convertFromMeters(10 * metersPerShortUnit), 10.0);
}

void TestMapUnitsHandler::temperature_data()
{
    QTest::addColumn<TemperatureUnitTypes::Type>("unit");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QString>("text");

    QTest::newRow("Celsius") << TemperatureUnitTypes::Celsius << 20.0 << QStringLiteral("20.0°C");
    // 20 * 1.8 + 32 = 68.
    QTest::newRow("Fahrenheit") << TemperatureUnitTypes::Fahrenheit << 20.0
                                << QStringLiteral("68.0°F");
    // 20 + 273.15 = 293.15, but the nearest binary value lies slightly below that, so one decimal
    // gives 293.1 and not 293.2.
    QTest::newRow("Kelvin") << TemperatureUnitTypes::Kelvin << 20.0 << QStringLiteral("293.1K");
    // At -40 both scales agree: -72 + 32 = -40. It also covers the sign.
    QTest::newRow("Fahrenheit -40") << TemperatureUnitTypes::Fahrenheit << -40.0
                                    << QStringLiteral("-40.0°F");
    QTest::newRow("Celsius one decimal") << TemperatureUnitTypes::Celsius << -3.14159
                                         << QStringLiteral("-3.1°C");
    QTest::newRow("out of range is Celsius") << static_cast<TemperatureUnitTypes::Type>(5) << 21.5
                                             << QStringLiteral("21.5°C");
}

void TestMapUnitsHandler::temperature()
{
    QFETCH(TemperatureUnitTypes::Type, unit);
    QFETCH(double, celsius);
    QFETCH(QString, text);

    const MapUnitsHandler handler(settings());
    settings()->set_temperatureUnit(unit); // read on every call, not cached
    QCOMPARE(handler.getTemperatureStringFromCelsius(celsius), text);
}

// Durations are milliseconds. Hours have at least two digits and do not wrap into days, so 24
// hours read "24:00:00".
void TestMapUnitsHandler::duration_data()
{
    QTest::addColumn<qlonglong>("duration");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0LL << "00:00:00";
    QTest::newRow("1h 2m 3s") << 3723000LL << "01:02:03";
    QTest::newRow("last ms of a day") << 86399999LL << "23:59:59";
    QTest::newRow("24 hours") << 86400000LL << "24:00:00";
    QTest::newRow("25h 1m 1s") << 90061000LL << "25:01:01";
    QTest::newRow("1000 hours") << 3600000000LL << "1000:00:00";
    QTest::newRow("999 ms") << 999LL << "00:00:00";
    // Division to whole seconds cuts towards zero, so -999 ms still counts as zero seconds. From
    // -1000 ms on the duration is negative and the text empty.
    QTest::newRow("-999 ms") << -999LL << "00:00:00";
    QTest::newRow("-1000 ms") << -1000LL << "";
    QTest::newRow("minus one day") << -86400000LL << "";
    // 9223372036854775 whole seconds are 2562047788015 hours and 775 seconds, that is 12:55. The
    // hours need 64 bits.
    QTest::newRow("largest") << std::numeric_limits<qlonglong>::max() << "2562047788015:12:55";
    QTest::newRow("smallest") << std::numeric_limits<qlonglong>::min() << "";
}

void TestMapUnitsHandler::duration()
{
    QFETCH(qlonglong, duration);
    QFETCH(QString, text);
    QCOMPARE(MapUnitsHandler(settings()).getDurationAsString(duration), text);
}

void TestMapUnitsHandler::withoutSettings()
{
    // Announced before the handler is built, since the warning comes from its constructor. The
    // test also fails if the message does not appear.
    QTest::ignoreMessage(QtWarningMsg, "MapUnitsHandler: no settings object, showing metric units");
    MapUnitsHandler handler(nullptr);
    QCOMPARE(handler.getStringForDistance(1000), QStringLiteral("1.00 km"));
    QCOMPARE(handler.getTemperatureStringFromCelsius(20), QStringLiteral("20.0°C"));
}

void TestMapUnitsHandler::interfaceLanguageNotation_data()
{
    QTest::addColumn<MapUnitTypes::Type>("unit");
    QTest::addColumn<int>("metres");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("metres") << MapUnitTypes::Metric << 999 << "999 m" << "999 m";
    QTest::newRow("kilometres") << MapUnitTypes::Metric << 1234 << "1.23 km" << "1,23 km";
    // Distances have no thousands separator in either language, unlike the counts in plural texts.
    QTest::newRow("no group separator") << MapUnitTypes::Metric << 10000000 << "10000.00 km" << "10000,00 km";
    QTest::newRow("miles") << MapUnitTypes::Imperial << 12070 << "7.50 mi" << "7,50 mi";
    // The abbreviation is translated as well as the decimal sign: "nmi" becomes "sm" in German.
    QTest::newRow("half a nautical mile") << MapUnitTypes::Nautic << 926 << "0.5 nmi" << "0,5 sm";
    QTest::newRow("nautical miles") << MapUnitTypes::Nautic << 1000 << "0.54 nmi" << "0,54 sm";
}

void TestMapUnitsHandler::interfaceLanguageNotation()
{
    QFETCH(MapUnitTypes::Type, unit);
    QFETCH(int, metres);
    QFETCH(QString, english);
    QFETCH(QString, german);

    settings()->set_mapUnit(unit);
    MapUnitsHandler handler(settings());
    handler.set_scaleBarTargetWidth(1);
    settings()->selectLanguage(QStringLiteral("en"));
    handler.updateScaleBar(metres);
    QCOMPARE(handler.getStringForDistance(metres), english);
    // Kept apart from the row's text, because the bar shows a step and not the distance: for 1234
    // m it reads "1.00 km" where the string says "1.23 km".
    const QString englishBar = handler.scaleBarText();

    // Among German texts, German numbers: the scale bar follows the switch at once.
    settings()->selectLanguage(QStringLiteral("de"));
    QCOMPARE(handler.getStringForDistance(metres), german);
    // No updateScaleBar() since the switch: the handler has to rewrite the text by itself. The
    // expected German is made from the English one by changing the decimal sign and the mile's
    // abbreviation.
    QCOMPARE(handler.scaleBarText(), QString(englishBar).replace(QLatin1Char('.'), QLatin1Char(','))
                                         .replace(QLatin1String("nmi"), QLatin1String("sm")));
    QCOMPARE(handler.getTemperatureStringFromCelsius(-3.14159), QStringLiteral("-3,1°C"));
    // Back to automatic, because init() resets the units but not the language, and the shared
    // settings would carry German into later tests.
    settings()->selectLanguage(QString());
}

QTEST_GUILESS_MAIN(TestMapUnitsHandler)
#include "tst_mapunitshandler.moc"
