#pragma once

#include "AbstractPositioningHost.h"
#include "TripComputerField.h"

#include <GpsTrack.h>
#include <QQmlObjectListModel.h>

#include <QPointer>
#include <QStringList>

class GlobalSettings;

/**
 * The trip computer, published as "TripComputerObject": one cell
 * (TripComputerField) per entry of the setting tripComputerValues, each
 * showing one figure of the current track, which it holds weakly.
 *
 * The headers follow the unit settings; the values are recomputed whenever
 * the current track gains, loses or moves a point, while the panel is shown
 * (setting tripComputerVisible). Units and number texts come from the
 * host's units handler. Everything runs on the GUI thread.
 */
class TripComputerObject : public QQmlObjectListModel<TripComputerField>
{
    Q_OBJECT

public:
    /**
     * One cell per entry of tripComputerValues; an empty setting first
     * becomes 3, 0, 2, 1, 4, 5 (duration, distance, altitude, speed,
     * direction, heart rate), saved at once. @p host (in the program the map
     * handler) and @p settings are not owned.
     */
    TripComputerObject(AbstractPositioningHost *host, GlobalSettings *settings, QObject *parent = nullptr);

public Q_SLOTS:
    /// Sets each cell's figure from the setting, its header from the units, then its value.
    void updateTripComputerHeaderFields();
    /// Recomputes the values while the panel is shown.
    void updateTripComputerValueFields();
    /// Shows the figures of @p track (null for none) and follows its points
    /// instead of those of the track shown so far.
    void setCurrentTrack(GpsTrack *track);
    /// The translated name of a figure; empty for an unknown one.
    QString getTripFieldName(TripComputerField::ValueType type) const;
    /// The names of every figure, indexed by their type.
    QStringList getSupportedTripFields() const;
    /// The figure of cell @p index; 0 outside the cells.
    int getFieldTypeForFieldIndex(int index) const;
    /// Lets cell @p index show the figure @p type and saves the settings.
    void setFieldTypeForFieldIndex(int type, int index);

private Q_SLOTS:
    /// Releases the current track when another one became current.
    void currentTrackIdChanged(qlonglong trackId);
    void tripComputerVisibilityChanged(bool visible);

private:
    /// Recomputes the values whenever @p track gains, loses or moves a point.
    void followTrack(GpsTrack *track);
    /// Stops following the track followed so far.
    void releaseTrack();
    QString headerForType(int type) const;
    QString valueForType(int type, const TrackPoint *lastPoint) const;

    AbstractPositioningHost *m_host;
    GlobalSettings *m_settings;
    QPointer<GpsTrack> m_currentTrack;
    QVector<QMetaObject::Connection> m_trackConnections;
};
