/*
 * Stores the fields of one category and announces their changes. The constructor fills them
 * without a signal; each setter passes field, new value and change signal to
 * PropertyAssign::assign() and returns its result, so the three share one change rule.
 */
#include "GenericDBCategory.h"

#include "PropertyAssign.h"

using PropertyAssign::assign;

GenericDBCategory::GenericDBCategory(const QString &name, const QString &defaultIcon,
                                     qlonglong dbRowId, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_defaultIcon(defaultIcon)
    , m_dbRowId(dbRowId)
{
}

bool GenericDBCategory::set_name(const QString &name)
{
    return assign(this, m_name, name, &GenericDBCategory::nameChanged);
}

bool GenericDBCategory::set_defaultIcon(const QString &defaultIcon)
{
    return assign(this, m_defaultIcon, defaultIcon, &GenericDBCategory::defaultIconChanged);
}

bool GenericDBCategory::set_dbRowId(qlonglong dbRowId)
{
    return assign(this, m_dbRowId, dbRowId, &GenericDBCategory::dbRowIdChanged);
}
