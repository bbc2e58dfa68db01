#include "MapUnitsHandler.h"

#include "GlobalSettings.h"
#include "ImperialUnitAdapter.h"
#include "MetricUnitAdapter.h"
#include "NauticUnitAdapter.h"

#include <QDebug>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

/// A bar more than this many target widths long says nothing more; the cap
/// also keeps tiny distances from overflowing the width.
constexpr double MaxScaleBarWidthFactor = 10;

/// @p value truncated toward zero and held within the range of int.
int truncatedToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace

MapUnitsHandler::MapUnitsHandler(GlobalSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    m_unitAdapter = createAdapterForCurrentUnitSetting();
    if (settings) {
        connect(settings, &GlobalSettings::mapUnitChanged, this, &MapUnitsHandler::mapUnitTypeChanged);
        // The units' names are translated and the numbers written as the
        // language writes them: the scale bar shows both anew.
        connect(settings, &GlobalSettings::languageChanged, this, [this] { updateScaleBar(m_scaleBarDistance); });
    } else {
        qWarning() << "MapUnitsHandler: no settings object, showing metric units";
    }
}

MapUnitsHandler::~MapUnitsHandler() = default;

std::unique_ptr<DistanceUnitAdapter> MapUnitsHandler::createAdapterForCurrentUnitSetting() const
{
    switch (m_settings ? m_settings->mapUnit() : MapUnitTypes::Metric) {
    case MapUnitTypes::Nautic:
        return std::make_unique<NauticUnitAdapter>();
    case MapUnitTypes::Imperial:
        return std::make_unique<ImperialUnitAdapter>();
    default: // the setting is loaded without a range check
        return std::make_unique<MetricUnitAdapter>();
    }
}

void MapUnitsHandler::mapUnitTypeChanged(MapUnitTypes::Type)
{
    // The setting holds the new value already; the scale bar shows the
    // distance it last measured in the new units at once.
    m_unitAdapter = createAdapterForCurrentUnitSetting();
    updateScaleBar(m_scaleBarDistance);
}

bool MapUnitsHandler::set_scaleBarTargetWidth(int scaleBarTargetWidth)
{
    if (m_scaleBarTargetWidth == scaleBarTargetWidth)
        return false;
    m_scaleBarTargetWidth = scaleBarTargetWidth;
    Q_EMIT scaleBarTargetWidthChanged(m_scaleBarTargetWidth);
    return true;
}

void MapUnitsHandler::updateScaleBar(double dist)
{
    m_scaleBarDistance = dist;
    int step = 0;
    double ratio = 0;
    // A map that cannot measure its distance yet passes NaN, infinity or a
    // negative value: show an empty bar rather than a wild one.
    if (std::isfinite(dist) && dist > 0) {
        const double value = dist / m_unitAdapter->getMetersPerShortUnit();
        const QVector<int> &steps = m_unitAdapter->getScaleSteps();
        // A value on a midpoint takes the larger step; past the last
        // midpoint the last step stays.
        int chosen = steps.size() - 1;
        for (int i = 0; i + 1 < steps.size(); ++i) {
            if ((steps.at(i) + steps.at(i + 1)) / 2 > value) {
                chosen = i;
                break;
            }
        }
        step = steps.at(chosen);
        ratio = step / value;
    }

    const double width = m_scaleBarTargetWidth * ratio;
    const double maxWidth = MaxScaleBarWidthFactor * m_scaleBarTargetWidth;
    m_scaleBarWidth = width > 0 ? truncatedToInt(std::min(width, maxWidth)) : 0;
    m_scaleBarText = m_unitAdapter->getDistanceString(step, notation());
    Q_EMIT scaleBarTextChanged(m_scaleBarText);
    Q_EMIT scaleBarWidthChanged(m_scaleBarWidth);
}

Notation MapUnitsHandler::notation() const
{
    return m_settings ? m_settings->interfaceNotation() : Notation();
}

QString MapUnitsHandler::getStringForDistance(int meters) const
{
    return m_unitAdapter->getDistanceString(
        truncatedToInt(meters / m_unitAdapter->getMetersPerShortUnit()), notation());
}

QString MapUnitsHandler::getLongDistanceString() const
{
    return m_unitAdapter->getUnitName(1);
}

QString MapUnitsHandler::getShortDistanceString() const
{
    return m_unitAdapter->getUnitName(0);
}

double MapUnitsHandler::convertToMeters(double distance) const
{
    return m_unitAdapter->getMetersPerShortUnit() * distance;
}

double MapUnitsHandler::convertFromMeters(double m) const
{
    return m / m_unitAdapter->getMetersPerShortUnit();
}

double MapUnitsHandler::convertToKilometers(double distance) const
{
    return distance / m_unitAdapter->getLongUnitsPerKilometer();
}

double MapUnitsHandler::convertFromKilometers(double km) const
{
    return m_unitAdapter->getLongUnitsPerKilometer() * km;
}

QString MapUnitsHandler::getTemperatureStringFromCelsius(double celsius) const
{
    // The unit signs are untranslated.
    const Notation shown = notation();
    switch (m_settings ? m_settings->temperatureUnit() : TemperatureUnitTypes::Celsius) {
    case TemperatureUnitTypes::Fahrenheit:
        return shown.number(celsius * 9 / 5 + 32, 1) + QStringLiteral("\u00B0F");
    case TemperatureUnitTypes::Kelvin:
        return shown.number(celsius + 273.15, 1) + QLatin1Char('K');
    default: // the setting is loaded without a range check
        return shown.number(celsius, 1) + QStringLiteral("\u00B0C");
    }
}

QString MapUnitsHandler::getDurationAsString(qlonglong duration) const
{
    const qlonglong hours = duration / 3600000;
    const qlonglong totalSeconds = duration / 1000;
    const qlonglong minutes = (totalSeconds - hours * 3600) / 60;
    const qlonglong seconds = totalSeconds - hours * 3600 - minutes * 60;
    // Negative parts form no time of day: a minus second or less gives no text.
    if (hours < 0 || minutes < 0 || seconds < 0)
        return QString();
    if (hours <= 23)
        return QTime(int(hours), int(minutes), int(seconds)).toString(Qt::TextDate);
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}
