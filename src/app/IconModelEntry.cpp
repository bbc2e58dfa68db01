/*
 * Each setter passes its field, the new value and the matching change signal to
 * PropertyAssign::assign and returns the bool that comes back.
 */
#include "IconModelEntry.h"

#include <PropertyAssign.h>

// A new entry starts unmarked, as m_checked takes its false from the header.
IconModelEntry::IconModelEntry(const QString &path, bool deleteable, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_deleteable(deleteable)
{
}

bool IconModelEntry::set_path(const QString &path)
{
    return PropertyAssign::assign(this, m_path, path, &IconModelEntry::pathChanged);
}

bool IconModelEntry::set_deleteable(bool deleteable)
{
    return PropertyAssign::assign(this, m_deleteable, deleteable, &IconModelEntry::deleteableChanged);
}

bool IconModelEntry::set_checked(bool checked)
{
    return PropertyAssign::assign(this, m_checked, checked, &IconModelEntry::checkedChanged);
}
