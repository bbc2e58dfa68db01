/*
 * Keeps a list of cells in step with the settings and the current track. A change of units,
 * language or a cell's figure runs the header pass, which reads each cell's type from
 * tripComputerValues and ends with the value pass; a change of the track's points runs the value
 * pass alone. The value pass does nothing while the panel is hidden, so showing the panel runs it
 * again to catch up. The constructor makes the cells, cell i for entry i of the setting.
 */
#include "TripComputerObject.h"

#include "TruncatedToInt.h"

#include <GlobalSettings.h>
#include <MapUnitsHandler.h>
#include <TrackPoint.h>
#include <TrackSegment.h>

#include <QtDebug>

namespace {

const QVector<int> defaultFields = {
    TripComputerField::ValueType_Duration, TripComputerField::ValueType_Distance,
    TripComputerField::ValueType_Altitude, TripComputerField::ValueType_Speed,
    TripComputerField::ValueType_Bearing,  TripComputerField::ValueType_HeartRate,
};

} // namespace

TripComputerObject::TripComputerObject(AbstractPositioningHost *host, GlobalSettings *settings,
                                       QObject *parent)
    : QQmlObjectListModel<TripComputerField>(parent)
    , m_host(host)
    , m_settings(settings)
{
    connect(m_settings, &GlobalSettings::mapUnitChanged, this,
            &TripComputerObject::updateTripComputerHeaderFields);
    connect(m_settings, &GlobalSettings::temperatureUnitChanged, this,
            &TripComputerObject::updateTripComputerHeaderFields);
    // The headers are translated texts: they follow a change of the interface language.
    connect(m_settings, &GlobalSettings::languageChanged, this,
            &TripComputerObject::updateTripComputerHeaderFields);
    connect(m_settings, &GlobalSettings::tripComputerVisibleChanged, this,
            &TripComputerObject::tripComputerVisibilityChanged);
    connect(m_settings, &GlobalSettings::currentTrackIdChanged, this,
            &TripComputerObject::currentTrackIdChanged);

    if (m_settings->tripComputerValues.isEmpty()) {
        m_settings->tripComputerValues = defaultFields;
        m_settings->saveSettings();
    }
    // The cells are made without a parent, so append() makes this model their owner, and the list
    // goes in as one block of rows.
    QList<TripComputerField *> fields;
    for (int i = 0; i < m_settings->tripComputerValues.size(); ++i)
        fields.append(new TripComputerField());
    append(fields);
    updateTripComputerHeaderFields();
}

void TripComputerObject::updateTripComputerHeaderFields()
{
    const QList<TripComputerField *> fields = toList();
    for (int i = 0; i < fields.size(); ++i) {
        TripComputerField *field = fields.at(i);
        // Should the setting have become shorter than the list of cells, value() gives 0 for the
        // cells past its end, which is the distance.
        field->setType(m_settings->tripComputerValues.value(i));
        const QString header = headerForType(field->type());
        if (!header.isNull())
            field->update_header(header);
    }
    // The values come last because they depend on the types just set; otherwise a cell could show
    // its old number under a new header.
    updateTripComputerValueFields();
}

void TripComputerObject::updateTripComputerValueFields()
{
    if (!m_settings->tripComputerVisible())
        return;
    // Only the last segment is looked at: while it has no points, speed, altitude, bearing, heart
    // rate and cadence show 0 even if earlier segments have points.
    const TrackPoint *lastPoint = nullptr;
    if (m_currentTrack && !m_currentTrack->segments.isEmpty()
        && !m_currentTrack->segments.last()->points.isEmpty())
        lastPoint = m_currentTrack->segments.last()->points.last();
    for (TripComputerField *field : toList())
        field->update_value(valueForType(field->type(), lastPoint));
}

QString TripComputerObject::headerForType(int type) const
{
    const MapUnitsHandler *units = m_host->getMapUnitsHandler();
    switch (type) {
    case TripComputerField::ValueType_Distance:
        return tr("Distance") + QStringLiteral(" (") + units->getLongDistanceString() + QLatin1Char(')');
    case TripComputerField::ValueType_Speed:
        // The speed unit is built from the distance unit: "km" gives "Speed (km/h)".
        return tr("Speed") + QStringLiteral(" (") + units->getLongDistanceString() + QStringLiteral("/h)");
    case TripComputerField::ValueType_Altitude:
        return tr("Altitude") + QStringLiteral(" (") + units->getShortDistanceString() + QLatin1Char(')');
    case TripComputerField::ValueType_Duration:
        return tr("Duration");
    case TripComputerField::ValueType_Bearing:
        return tr("Direction") + QStringLiteral(" (°)");
    case TripComputerField::ValueType_HeartRate:
        return tr("Heart rate (BPM)");
    case TripComputerField::ValueType_Cadence:
        return tr("Cadence (RPM)");
    default:
        // A stored figure this version does not know keeps its header.
        return QString();
    }
}

QString TripComputerObject::valueForType(int type, const TrackPoint *lastPoint) const
{
    const MapUnitsHandler *units = m_host->getMapUnitsHandler();
    const QString zero = QStringLiteral("0");
    const Notation shown = units->notation();
    const auto oneDecimal = [&shown](double value) { return shown.number(value, 1); };
    switch (type) {
    case TripComputerField::ValueType_Distance:
        // The track's distance is divided down to kilometres before the unit conversion: 12345
        // becomes 12.345, shown as 12.3 when the unit is the kilometre.
        return m_currentTrack ? oneDecimal(units->convertFromKilometers(m_currentTrack->distance() / 1000.0))
                              : zero;
    case TripComputerField::ValueType_Speed:
        // Converting the distance part is enough for a speed, since the hour is the same in either
        // unit.
        return lastPoint ? oneDecimal(units->convertFromKilometers(lastPoint->speed)) : zero;
    case TripComputerField::ValueType_Altitude:
        return lastPoint ? oneDecimal(units->convertFromMeters(lastPoint->altitude)) : zero;
    case TripComputerField::ValueType_Duration:
        // The stand-in times of a track from a file without times make no duration.
        if (m_currentTrack && !m_currentTrack->hasRecordedTimes())
            return QStringLiteral("-");
        // Having no track counts as a duration of 0; the dash above is kept for a track whose
        // times were not recorded.
        return units->getDurationAsString(m_currentTrack ? m_currentTrack->duration() : 0);
    case TripComputerField::ValueType_Bearing:
        // A track read from a file may hold any course.
        return lastPoint ? QString::number(truncatedToInt(lastPoint->course).value_or(0)) : zero;
    case TripComputerField::ValueType_HeartRate:
        return lastPoint ? QString::number(lastPoint->bpm) : zero;
    case TripComputerField::ValueType_Cadence:
        return lastPoint ? QString::number(lastPoint->cadence) : zero;
    // Unlike the header, the value of an unknown figure is not kept: the cell goes blank.
    default:
        return QString();
    }
}

// This overwrites the stored connections, so releaseTrack() has to run first; otherwise the old
// track would stay connected with no handle left to cut it.
void TripComputerObject::followTrack(GpsTrack *track)
{
    const auto update = &TripComputerObject::updateTripComputerValueFields;
    m_trackConnections = {
        connect(track, &GpsTrack::trackPointAdded, this, update),
        connect(track, &GpsTrack::trackPointRemoved, this, update),
        connect(track, &GpsTrack::trackPointUpdated, this, update),
        connect(track, &GpsTrack::trackSetPath, this, update),
    };
}

void TripComputerObject::releaseTrack()
{
    // Disconnecting by handle needs no pointer to the track, so it also works after the track was
    // destroyed and m_currentTrack became null.
    for (const QMetaObject::Connection &connection : qAsConst(m_trackConnections))
        disconnect(connection);
    m_trackConnections.clear();
}

void TripComputerObject::setCurrentTrack(GpsTrack *track)
{
    // Releasing first also keeps a track that is set twice from being connected twice, which would
    // run each update twice.
    releaseTrack();
    m_currentTrack = track;
    if (m_currentTrack) {
        followTrack(track);
        updateTripComputerValueFields();
    }
}

void TripComputerObject::currentTrackIdChanged(qlonglong trackId)
{
    // A track that already has the new id stays, so setCurrentTrack() may come before the id
    // changes.
    if (!m_currentTrack || m_currentTrack->dbRowId() == trackId)
        return;
    releaseTrack();
    m_currentTrack.clear();
    // Without a track the cells fall back to their zero values until setCurrentTrack() brings the
    // next one.
    updateTripComputerValueFields();
}

void TripComputerObject::tripComputerVisibilityChanged(bool visible)
{
    if (visible)
        updateTripComputerValueFields();
}

QString TripComputerObject::getTripFieldName(TripComputerField::ValueType type) const
{
    // These names carry no unit and need not match the headers: type 4 is "Bearing" here but
    // "Direction (°)" there.
    switch (type) {
    case TripComputerField::ValueType_Distance:
        return tr("Distance");
    case TripComputerField::ValueType_Speed:
        return tr("Speed");
    case TripComputerField::ValueType_Altitude:
        return tr("Altitude");
    case TripComputerField::ValueType_Duration:
        return tr("Duration");
    case TripComputerField::ValueType_Bearing:
        return tr("Bearing");
    case TripComputerField::ValueType_HeartRate:
        return tr("Heart rate");
    case TripComputerField::ValueType_Cadence:
        return tr("Cadence");
    }
    return QString();
}

QStringList TripComputerObject::getSupportedTripFields() const
{
    QStringList names;
    // This relies on the enumeration running without gaps from distance (0) to cadence (6), so
    // that a name's index is its type; a figure added after cadence needs a new upper bound here.
    for (int type = TripComputerField::ValueType_Distance; type <= TripComputerField::ValueType_Cadence; ++type)
        names << getTripFieldName(static_cast<TripComputerField::ValueType>(type));
    return names;
}

int TripComputerObject::getFieldTypeForFieldIndex(int index) const
{
    return m_settings->tripComputerValues.value(index, 0);
}

void TripComputerObject::setFieldTypeForFieldIndex(int type, int index)
{
    if (index < 0 || index >= m_settings->tripComputerValues.size()) {
        qWarning().noquote() << "TripComputerObject::setFieldTypeForFieldIndex index error:" << index;
        return;
    }
    m_settings->tripComputerValues[index] = type;
    m_settings->saveSettings();
    // The setting must be written before this call, which reads the cells' types back from it.
    updateTripComputerHeaderFields();
}
