/*
 * Turns a search provider's stored name and identifier into a translated display name, a sort
 * order and a hash.
 */
#include "AbstractSearchProvider.h"

#include <QCoreApplication>

AbstractSearchProvider::AbstractSearchProvider(const QString &name, const QString &identifier,
                                               bool requiresOnlineAccess, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_identifier(identifier)
    , m_requiresOnlineAccess(requiresOnlineAccess)
{
}

unsigned int AbstractSearchProvider::hash() const
{
    return identifierHash(m_identifier);
}

bool AbstractSearchProvider::compare_name_asc(const AbstractSearchProvider *a, const AbstractSearchProvider *b)
{
    return a->getProviderName() < b->getProviderName();
}

QString AbstractSearchProvider::getProviderName() const
{
    // metaObject() is virtual, so the translation context is the concrete subclass, where the name
    // was marked.
    return QCoreApplication::translate(metaObject()->className(), m_name.toUtf8().constData());
}
