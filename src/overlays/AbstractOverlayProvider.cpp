#include "AbstractOverlayProvider.h"

#include <PropertyAssign.h>

using PropertyAssign::assign;

AbstractOverlayProvider::AbstractOverlayProvider(GlobalSettings *settings,
                                                 GlobalImageProvider *imageProvider,
                                                 const QString &name, const QString &providerId,
                                                 bool isOnline, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_imageProvider(imageProvider)
    , m_name(name)
    , m_providerId(providerId)
    , m_isOnline(isOnline)
{
}

bool AbstractOverlayProvider::update_dbRowId(qlonglong dbRowId)
{
    return assign(this, m_dbRowId, dbRowId, &AbstractOverlayProvider::dbRowIdChanged);
}

bool AbstractOverlayProvider::update_name(const QString &name)
{
    return assign(this, m_name, name, &AbstractOverlayProvider::nameChanged);
}

bool AbstractOverlayProvider::update_providerId(const QString &providerId)
{
    return assign(this, m_providerId, providerId, &AbstractOverlayProvider::providerIdChanged);
}

bool AbstractOverlayProvider::update_version(const QString &version)
{
    return assign(this, m_version, version, &AbstractOverlayProvider::versionChanged);
}

bool AbstractOverlayProvider::update_time(qlonglong time)
{
    return assign(this, m_time, time, &AbstractOverlayProvider::timeChanged);
}

bool AbstractOverlayProvider::update_overlayType(AbstractOverlayProvider::OverlayType overlayType)
{
    return assign(this, m_overlayType, overlayType, &AbstractOverlayProvider::overlayTypeChanged);
}

bool AbstractOverlayProvider::update_description(const QString &description)
{
    return assign(this, m_description, description, &AbstractOverlayProvider::descriptionChanged);
}

bool AbstractOverlayProvider::set_loaded(bool loaded)
{
    return assign(this, m_loaded, loaded, &AbstractOverlayProvider::loadedChanged);
}

bool AbstractOverlayProvider::hasOptions()
{
    return false;
}

void AbstractOverlayProvider::setOptions(const QHash<QString, QString> &)
{
}

QHash<QString, QString> AbstractOverlayProvider::getOptions()
{
    return {};
}

QString AbstractOverlayProvider::getQmlOptionsPageUrl()
{
    return QString();
}

unsigned int AbstractOverlayProvider::hash() const
{
    return identifierHash(QStringLiteral("overlay_%1").arg(m_providerId));
}

QString AbstractOverlayProvider::getStringForOverlayType() const
{
    return m_overlayType == OverlayType_OmbrelinDatabase ? tr("Overlay database") : QString();
}

void AbstractOverlayProvider::removeGlobalImageProvider()
{
    m_imageProvider = nullptr;
}

bool AbstractOverlayProvider::compare_name_asc(const AbstractOverlayProvider *left,
                                               const AbstractOverlayProvider *right)
{
    return QString::compare(left->name(), right->name(), Qt::CaseInsensitive) < 0;
}
