/*
 * Holds the state of one menu entry and tells listeners when it changes. The plain setters hand
 * the member, the new value and the change signal to PropertyAssign::assign() and return its
 * result, while setTriggerMenu() bypasses that helper and signals on every call. The id and the
 * kind have no setter and stay as the constructor received them.
 */
#include "BaseMenuItem.h"

#include <PropertyAssign.h>

BaseMenuItem::BaseMenuItem(MainMenuIds::Type menuId, const QString &label, const QString &section, bool visible,
                           BaseMenuItemType itemType, QObject *parent)
    : QObject(parent)
    , m_menuId(menuId)
    , m_label(label)
    , m_section(section)
    , m_visible(visible)
    , m_itemType(itemType)
{
}

bool BaseMenuItem::set_checked(bool checked)
{
    return PropertyAssign::assign(this, m_checked, checked, &BaseMenuItem::checkedChanged);
}

bool BaseMenuItem::set_label(const QString &label)
{
    return PropertyAssign::assign(this, m_label, label, &BaseMenuItem::labelChanged);
}

bool BaseMenuItem::set_payload(const QVariant &payload)
{
    return PropertyAssign::assign(this, m_payload, payload, &BaseMenuItem::payloadChanged);
}

bool BaseMenuItem::set_section(const QString &section)
{
    return PropertyAssign::assign(this, m_section, section, &BaseMenuItem::sectionChanged);
}

bool BaseMenuItem::set_visible(bool visible)
{
    return PropertyAssign::assign(this, m_visible, visible, &BaseMenuItem::visibleChanged);
}

bool BaseMenuItem::set_image(const QString &image)
{
    return PropertyAssign::assign(this, m_image, image, &BaseMenuItem::imageChanged);
}

bool BaseMenuItem::set_closeOnTrigger(bool closeOnTrigger)
{
    return PropertyAssign::assign(this, m_closeOnTrigger, closeOnTrigger, &BaseMenuItem::closeOnTriggerChanged);
}

void BaseMenuItem::setTriggerMenu(int value)
{
    // The row is stored before the signal goes out, so a slot that reads triggerMenu while
    // handling menuTriggered finds the new row: with -1 stored and 2 written, it reads 2.
    m_triggerMenu = value;
    Q_EMIT menuTriggered(value);
}
