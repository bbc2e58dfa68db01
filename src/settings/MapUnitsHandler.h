#pragma once

#include "DistanceUnitAdapter.h"
#include "Notation.h"
#include "UnitTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class GlobalSettings;

/**
 * Distances, temperatures and durations as numbers and texts of the unit
 * system that the settings select, and the size and label of the map's scale
 * bar. Published to QML as the context property "MapUnitsHandler".
 *
 * The distance unit system follows the setting mapUnit as soon as it changes,
 * the scale bar with it, and the scale bar's text follows a language switch;
 * the temperature unit is read from the settings on each call. Texts write
 * their numbers in the notation of the interface language ("2,50 km" in
 * German), as every number the window shows.
 */
class MapUnitsHandler : public QObject
{
    Q_OBJECT
    /// Pixel width of the scale bar, as last computed by updateScaleBar.
    Q_PROPERTY(int scaleBarWidth READ scaleBarWidth NOTIFY scaleBarWidthChanged)
    /// Label of the scale bar, as last computed by updateScaleBar.
    Q_PROPERTY(QString scaleBarText READ scaleBarText NOTIFY scaleBarTextChanged)
    /// Pixel width that the bar aims at; the map measures the distance that
    /// this many pixels span and passes it to updateScaleBar.
    Q_PROPERTY(int scaleBarTargetWidth READ scaleBarTargetWidth WRITE set_scaleBarTargetWidth
                   NOTIFY scaleBarTargetWidthChanged)

public:
    /// @p settings is not owned and must outlive the handler.
    explicit MapUnitsHandler(GlobalSettings *settings, QObject *parent = nullptr);
    ~MapUnitsHandler() override;

    int scaleBarWidth() const { return m_scaleBarWidth; }
    QString scaleBarText() const { return m_scaleBarText; }
    int scaleBarTargetWidth() const { return m_scaleBarTargetWidth; }

    /**
     * Chooses the scale step for @p dist, the map distance in metres that
     * scaleBarTargetWidth pixels span, and sets the bar's width and text.
     * A distance that is not a positive finite number gives a bar of width 0.
     * Emits both change signals on every call.
     */
    Q_INVOKABLE void updateScaleBar(double dist);
    /// How the texts of the handler write numbers: the settings' interface
    /// notation, the C locale's without settings.
    Notation notation() const;

    /// Text of @p meters in the current system ("1.00 km", "3280 ft").
    Q_INVOKABLE QString getStringForDistance(int meters) const;
    /// Abbreviation of the long unit: "km", "mi" or "nmi" (translated).
    Q_INVOKABLE QString getLongDistanceString() const;
    /// Abbreviation of the short unit: "m" or "ft" (translated).
    Q_INVOKABLE QString getShortDistanceString() const;
    /// Short units to metres.
    Q_INVOKABLE double convertToMeters(double distance) const;
    /// Metres to short units.
    Q_INVOKABLE double convertFromMeters(double m) const;
    /// Long units to kilometres.
    Q_INVOKABLE double convertToKilometers(double distance) const;
    /// Kilometres to long units.
    Q_INVOKABLE double convertFromKilometers(double km) const;
    /// "20.0°C", "68.0°F" or "293.1K", by the setting temperatureUnit.
    Q_INVOKABLE QString getTemperatureStringFromCelsius(double celsius) const;
    /// @p duration in milliseconds as "hh:mm:ss", or "h:mm:ss" from 24 hours
    /// on; empty for durations of minus one second or less.
    Q_INVOKABLE QString getDurationAsString(qlonglong duration) const;

Q_SIGNALS:
    void scaleBarWidthChanged(int scaleBarWidth);
    void scaleBarTextChanged(QString scaleBarText);
    void scaleBarTargetWidthChanged(int scaleBarTargetWidth);

public Q_SLOTS:
    bool set_scaleBarTargetWidth(int scaleBarTargetWidth);

private Q_SLOTS:
    void mapUnitTypeChanged(MapUnitTypes::Type type);

private:
    std::unique_ptr<DistanceUnitAdapter> createAdapterForCurrentUnitSetting() const;

    int m_scaleBarWidth = 0;
    QString m_scaleBarText;
    int m_scaleBarTargetWidth = 100;
    /// The distance of the last updateScaleBar(), for a change of units.
    double m_scaleBarDistance = 0;
    QPointer<GlobalSettings> m_settings;
    std::unique_ptr<DistanceUnitAdapter> m_unitAdapter;
};
