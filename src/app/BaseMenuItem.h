#pragma once

#include "MainMenuIds.h"

#include <QObject>
#include <QString>
#include <QVariant>

/**
 * One entry of a side menu: its label, its section heading, whether it is
 * shown and checked, and the signal `menuTriggered` that announces a click.
 *
 * Entries are declared in QML, which attaches the action to `menuTriggered`
 * and puts the entry into a BaseMenuItemListModel. The menu panel writes the
 * row of a click into `triggerMenu`; every write triggers, also a second
 * write of the same row, so that clicking an entry twice acts twice.
 */
class BaseMenuItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool checked READ checked WRITE set_checked NOTIFY checkedChanged)
    Q_PROPERTY(MainMenuIds::Type menuId READ menuId NOTIFY menuIdChanged)
    Q_PROPERTY(QString label READ label WRITE set_label NOTIFY labelChanged)
    Q_PROPERTY(QVariant payload READ payload WRITE set_payload NOTIFY payloadChanged)
    Q_PROPERTY(QString section READ section WRITE set_section NOTIFY sectionChanged)
    Q_PROPERTY(bool visible READ visible WRITE set_visible NOTIFY visibleChanged)
    Q_PROPERTY(BaseMenuItem::BaseMenuItemType itemType READ itemType NOTIFY itemTypeChanged)
    Q_PROPERTY(QString image READ image WRITE set_image NOTIFY imageChanged)
    Q_PROPERTY(bool closeOnTrigger READ closeOnTrigger WRITE set_closeOnTrigger NOTIFY closeOnTriggerChanged)
    Q_PROPERTY(int triggerMenu READ triggerMenuIndex WRITE setTriggerMenu NOTIFY menuTriggered)

public:
    /// Kind of entry.
    enum BaseMenuItemType : int {
        Unknown = 0,
        Label = 1,
    };
    Q_ENUM(BaseMenuItemType)

    explicit BaseMenuItem(MainMenuIds::Type menuId = MainMenuIds::Unkown, const QString &label = QString(),
                          const QString &section = QString(), bool visible = true,
                          BaseMenuItemType itemType = Label, QObject *parent = nullptr);

    bool checked() const { return m_checked; }
    MainMenuIds::Type menuId() const { return m_menuId; }
    QString label() const { return m_label; }
    /// A free value for the declaring code; the menus do not read it.
    QVariant payload() const { return m_payload; }
    QString section() const { return m_section; }
    bool visible() const { return m_visible; }
    BaseMenuItemType itemType() const { return m_itemType; }
    /// An image source; the menu panel does not show it.
    QString image() const { return m_image; }
    bool closeOnTrigger() const { return m_closeOnTrigger; }
    /// The row of the last click, -1 before the first.
    int triggerMenuIndex() const { return m_triggerMenu; }

public Q_SLOTS:
    bool set_checked(bool checked);
    bool set_label(const QString &label);
    bool set_payload(const QVariant &payload);
    bool set_section(const QString &section);
    bool set_visible(bool visible);
    bool set_image(const QString &image);
    bool set_closeOnTrigger(bool closeOnTrigger);
    /// Stores @p value and emits menuTriggered with it, every time.
    void setTriggerMenu(int value);

Q_SIGNALS:
    void checkedChanged(bool checked);
    /// Declared for the property; the id never changes.
    void menuIdChanged(MainMenuIds::Type menuId);
    void labelChanged(const QString &label);
    void payloadChanged(const QVariant &payload);
    void sectionChanged(const QString &section);
    void visibleChanged(bool visible);
    /// Declared for the property; the kind never changes.
    void itemTypeChanged(BaseMenuItem::BaseMenuItemType itemType);
    void imageChanged(const QString &image);
    void closeOnTriggerChanged(bool closeOnTrigger);
    /// The entry was clicked in row @p menuIndex.
    void menuTriggered(int menuIndex);

private:
    bool m_checked = false;
    MainMenuIds::Type m_menuId;
    QString m_label;
    QVariant m_payload;
    QString m_section;
    bool m_visible;
    BaseMenuItemType m_itemType;
    QString m_image;
    bool m_closeOnTrigger = true;
    int m_triggerMenu = -1;
};
