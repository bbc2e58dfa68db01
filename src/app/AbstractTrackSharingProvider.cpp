/*
 * Constructs the provider without assigning m_name, so name() returns a default-constructed, empty
 * string.
 */
#include "AbstractTrackSharingProvider.h"

AbstractTrackSharingProvider::AbstractTrackSharingProvider(QObject *parent)
    : QObject(parent)
{
}

QString AbstractTrackSharingProvider::name() const
{
    return m_name;
}
