#pragma once

#include <QObject>
#include <QString>

/**
 * One icon of the icon picker's list "iconsModel": the icon's name (a bare
 * file name in the icon folder, or "qrc" and the resource path of a built-in
 * icon), whether it is a user icon, and the picker's mark for deletion.
 */
class IconModelEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE set_path NOTIFY pathChanged)
    /// True for a user icon, whose file can be deleted.
    Q_PROPERTY(bool deleteable READ deleteable WRITE set_deleteable NOTIFY deleteableChanged)
    /// Marked in the picker for "Delete selected".
    Q_PROPERTY(bool checked READ checked WRITE set_checked NOTIFY checkedChanged)

public:
    explicit IconModelEntry(const QString &path = QString(), bool deleteable = false, QObject *parent = nullptr);

    QString path() const { return m_path; }
    bool deleteable() const { return m_deleteable; }
    bool checked() const { return m_checked; }

public Q_SLOTS:
    bool set_path(const QString &path);
    bool set_deleteable(bool deleteable);
    bool set_checked(bool checked);

Q_SIGNALS:
    void pathChanged(const QString &path);
    void deleteableChanged(bool deleteable);
    void checkedChanged(bool checked);

private:
    QString m_path;
    bool m_deleteable;
    bool m_checked = false;
};
