#pragma once

#include <QObject>
#include <QString>

/**
 * The base of a service that would share tracks. It carries only its name;
 * no service of this platform derives from it, and QML may use it but not
 * create it.
 */
class AbstractTrackSharingProvider : public QObject
{
    Q_OBJECT
    /// The service's name; empty here.
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)

public:
    explicit AbstractTrackSharingProvider(QObject *parent = nullptr);

    QString name() const;

Q_SIGNALS:
    void nameChanged(const QString &name);

private:
    QString m_name;
};
