#include "AbstractLiveService.h"

#include <PropertyAssign.h>

AbstractLiveService::AbstractLiveService(const QString &serviceId, QObject *parent)
    : QObject(parent)
    , m_serviceId(serviceId)
{
}

unsigned int AbstractLiveService::hash() const
{
    return identifierHash(m_serviceId);
}

bool AbstractLiveService::set_name(const QString &name)
{
    return PropertyAssign::assign(this, m_name, name, &AbstractLiveService::nameChanged);
}

bool AbstractLiveService::set_isEnabled(bool isEnabled)
{
    return PropertyAssign::assign(this, m_isEnabled, isEnabled, &AbstractLiveService::isEnabledChanged);
}

bool AbstractLiveService::set_minInterval(int minInterval)
{
    return PropertyAssign::assign(this, m_minInterval, minInterval, &AbstractLiveService::minIntervalChanged);
}

void AbstractLiveService::applyNameAndInterval(const QHash<QString, QString> &options)
{
    if (options.contains(QStringLiteral("name")))
        set_name(options.value(QStringLiteral("name")));
    if (options.contains(QStringLiteral("minInterval")))
        set_minInterval(options.value(QStringLiteral("minInterval")).toInt());
}

void AbstractLiveService::applyEnabled(const QHash<QString, QString> &options)
{
    if (options.contains(QStringLiteral("enabled")))
        set_isEnabled(convertToBool(options.value(QStringLiteral("enabled"))));
}

QHash<QString, QString> AbstractLiveService::sharedOptions() const
{
    return {
        {QStringLiteral("name"), m_name},
        {QStringLiteral("enabled"), convertToString(m_isEnabled)},
        {QStringLiteral("minInterval"), QString::number(m_minInterval)},
    };
}
