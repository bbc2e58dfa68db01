/*
 * Common base of the elevation providers: it holds their name and identifier, and turns
 * single-point requests and errors into the list forms that subclasses and receivers handle.
 */
#include "AbstractAltitudeDataProvider.h"

#include <QCoreApplication>
#include <QMetaType>

AbstractAltitudeDataProvider::AbstractAltitudeDataProvider(const QString &name, const QString &identifier,
                                                           bool requiresOnlineAccess, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_identifier(identifier)
    , m_requiresOnlineAccess(requiresOnlineAccess)
{
    qRegisterMetaType<QVector<float>>("QVector<float>");
    qRegisterMetaType<QList<QGeoCoordinate>>("QList<QGeoCoordinate>");
}

void AbstractAltitudeDataProvider::getAltitude(const QGeoCoordinate &coordinate)
{
    getAltitude(QList<QGeoCoordinate>{coordinate});
}

unsigned int AbstractAltitudeDataProvider::hash() const
{
    // Taken from the identifier, not the translated name, so a language switch leaves it
    // unchanged.
    return identifierHash(m_identifier);
}

bool AbstractAltitudeDataProvider::compare_name_asc(const AbstractAltitudeDataProvider *a,
                                                    const AbstractAltitudeDataProvider *b)
{
    // Compares translated names, so a sorted list needs sorting again after a language switch.
    return a->getProviderName() < b->getProviderName();
}

QString AbstractAltitudeDataProvider::getProviderName() const
{
    // metaObject() is virtual, so the context is the subclass whose source marks the name.
    return QCoreApplication::translate(metaObject()->className(), m_name.toUtf8().constData());
}

void AbstractAltitudeDataProvider::answerError(const QString &error)
{
    Q_EMIT altitudeReady(QVector<float>(), QList<QGeoCoordinate>(), error);
}
