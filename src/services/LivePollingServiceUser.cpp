/*
 * Holds what the map shows of one polled user and signals its changes. The set_ operations share
 * one assign helper, which gets the member, the new value and the signal; addTrackPoint() and
 * unload() emit signals of their own.
 */
#include "LivePollingServiceUser.h"

#include <PropertyAssign.h>
#include <TrackPoint.h>

LivePollingServiceUser::LivePollingServiceUser(QObject *parent)
    : QObject(parent)
{
}

LivePollingServiceUser::~LivePollingServiceUser()
{
    // Emitted here, while the members still exist; the QObject destructor would come too late.
    unload();
}

bool LivePollingServiceUser::set_userId(int userId)
{
    return PropertyAssign::assign(this, m_userId, userId, &LivePollingServiceUser::userIdChanged);
}

bool LivePollingServiceUser::set_name(const QString &name)
{
    return PropertyAssign::assign(this, m_name, name, &LivePollingServiceUser::nameChanged);
}

bool LivePollingServiceUser::set_shapeType(ShapeType shapeType)
{
    return PropertyAssign::assign(this, m_shapeType, shapeType, &LivePollingServiceUser::shapeTypeChanged);
}

bool LivePollingServiceUser::set_color(const QString &color)
{
    return PropertyAssign::assign(this, m_color, color, &LivePollingServiceUser::colorChanged);
}

bool LivePollingServiceUser::set_imageUrl(const QString &imageUrl)
{
    return PropertyAssign::assign(this, m_imageUrl, imageUrl, &LivePollingServiceUser::imageUrlChanged);
}

bool LivePollingServiceUser::set_drawTrack(bool drawTrack)
{
    return PropertyAssign::assign(this, m_drawTrack, drawTrack, &LivePollingServiceUser::drawTrackChanged);
}

void LivePollingServiceUser::addTrackPoint(TrackPoint *point)
{
    // The shared pointer deletes the point, so the caller must pass a non-null heap object and not
    // hand it over twice.
    m_trackPoints.append(QSharedPointer<TrackPoint>(point));
    const QGeoCoordinate position = point->getAsGeoCoordinate();
    // Updated before trackPointAdded(), so its slots already read the new lastPosition.
    PropertyAssign::assign(this, m_lastPosition, position, &LivePollingServiceUser::lastPositionChanged);
    Q_EMIT trackPointAdded(position);
}

void LivePollingServiceUser::unload()
{
    m_loaded = false;
    Q_EMIT loadedChanged(false);
}
