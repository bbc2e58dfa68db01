#pragma once

#include <QObject>
#include <QString>

/**
 * One category of waypoints or of tracks (activities): the in-memory form of
 * one GENERIC_CATEGORY row.
 *
 * The category does not know its kind; categories are loaded into separate
 * lists by kind. `dbRowId` -1 means not stored.
 */
class GenericDBCategory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE set_name NOTIFY nameChanged)
    Q_PROPERTY(QString defaultIcon READ defaultIcon WRITE set_defaultIcon NOTIFY defaultIconChanged)
    Q_PROPERTY(qlonglong dbRowId READ dbRowId WRITE set_dbRowId NOTIFY dbRowIdChanged)

public:
    explicit GenericDBCategory(const QString &name = QString(),
                               const QString &defaultIcon = QString(), qlonglong dbRowId = -1,
                               QObject *parent = nullptr);

    /// Shown name.
    QString name() const { return m_name; }
    /// A resource path of a built-in icon or a path relative to the icon folder.
    QString defaultIcon() const { return m_defaultIcon; }
    /// Row id; -1 while the category is not stored.
    qlonglong dbRowId() const { return m_dbRowId; }

public Q_SLOTS:
    bool set_name(const QString &name);
    bool set_defaultIcon(const QString &defaultIcon);
    bool set_dbRowId(qlonglong dbRowId);

Q_SIGNALS:
    void nameChanged(const QString &name);
    void defaultIconChanged(const QString &defaultIcon);
    void dbRowIdChanged(qlonglong dbRowId);

private:
    QString m_name;
    QString m_defaultIcon;
    qlonglong m_dbRowId;
};
