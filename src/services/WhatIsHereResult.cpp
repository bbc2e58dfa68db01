/*
 * Keeps one description and signals real changes; Qt counts null and empty texts as equal.
 */
#include "WhatIsHereResult.h"

WhatIsHereResult::WhatIsHereResult(QObject *parent)
    : QObject(parent)
{
}

bool WhatIsHereResult::update_description(const QString &description)
{
    if (m_description == description)
        return false;
    m_description = description;
    Q_EMIT descriptionChanged(m_description);
    return true;
}
