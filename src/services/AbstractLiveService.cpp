/*
 * Keeps the settings common to the services and converts them to and from the text map used for
 * storage. Each setter goes through PropertyAssign, so applying options raises the same change
 * signals as setting a property directly. The default name is remembered as source text, context
 * and last translation, which lets a later language switch tell it from a name set otherwise.
 */
#include "AbstractLiveService.h"

#include <PropertyAssign.h>

#include <QCoreApplication>

AbstractLiveService::AbstractLiveService(const QString &serviceId, QObject *parent)
    : QObject(parent)
    , m_serviceId(serviceId)
{
}

unsigned int AbstractLiveService::hash() const
{
    return identifierHash(m_serviceId);
}

void AbstractLiveService::setDefaultName(const char *source)
{
    // The pointer is kept, not the text, so it must stay valid as long as the service; a string
    // literal does.
    m_defaultNameSource = source;
    // Inside a constructor, metaObject() gives the class whose constructor is running, so the
    // class that owns the translation has to make this call.
    m_defaultNameContext = metaObject()->className();
    m_defaultName = QCoreApplication::translate(m_defaultNameContext, source);
    set_name(m_defaultName);
}

void AbstractLiveService::retranslateDefaultName()
{
    // A name that equals the last default translation counts as the default, even if it was set by
    // set_name().
    if (!m_defaultNameSource || m_name != m_defaultName)
        return;
    m_defaultName = QCoreApplication::translate(m_defaultNameContext, m_defaultNameSource);
    set_name(m_defaultName);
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
    if (options.contains(QStringLiteral("name"))) {
        // A stored name is the user's, in whatever language it was stored.
        m_defaultNameSource = nullptr;
        set_name(options.value(QStringLiteral("name")));
    }
    // A missing key leaves the current interval as it is.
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
