#pragma once

#include <QObject>
#include <QString>

/**
 * One overlay of a render theme's style menu as the style editor shows it:
 * its id, its title and whether it is switched on.
 */
class MapsforgeStyleSettingsEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString key READ key NOTIFY keyChanged)
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool checked READ checked WRITE set_checked NOTIFY checkedChanged)

public:
    explicit MapsforgeStyleSettingsEntry(const QString &key = QString(),
                                         const QString &value = QString(), bool checked = false,
                                         QObject *parent = nullptr);

    /// Id of the overlay, fixed at construction.
    QString key() const { return m_key; }
    /// Title of the overlay in the language asked for, fixed at construction.
    QString value() const { return m_value; }
    /// Whether the overlay is enabled.
    bool checked() const { return m_checked; }

public Q_SLOTS:
    bool set_checked(bool checked);

Q_SIGNALS:
    void keyChanged(const QString &key);
    void valueChanged(const QString &value);
    void checkedChanged(bool checked);

private:
    QString m_key;
    QString m_value;
    bool m_checked;
};
