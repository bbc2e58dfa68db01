#pragma once

#include <DatabaseParameterInterface.h>

#include <QHash>
#include <QObject>
#include <QString>

/**
 * What the live-tracking and the live polling services share: the name
 * shown in their lists, whether the user enabled the service, its interval
 * and the options stored under hash().
 *
 * Writable properties follow the set_ rule: the slot assigns only a
 * different value, emits the change signal with it and returns whether it
 * changed.
 */
class AbstractLiveService : public QObject, public DatabaseParameterInterface
{
    Q_OBJECT
    Q_INTERFACES(DatabaseParameterInterface)
    Q_PROPERTY(QString name READ name WRITE set_name NOTIFY nameChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE set_isEnabled NOTIFY isEnabledChanged)
    /// Seconds: the least time between two uploads, or the poll interval.
    Q_PROPERTY(int minInterval READ minInterval WRITE set_minInterval NOTIFY minIntervalChanged)

public:
    QString name() const { return m_name; }
    bool isEnabled() const { return m_isEnabled; }
    int minInterval() const { return m_minInterval; }

    Q_INVOKABLE bool hasOptions() override { return true; }
    /// The low 32 bits of the string hash of the service's fixed identifier.
    unsigned int hash() const override;

    /**
     * After a language switch: the name given by setDefaultName() in the
     * language installed now, unless the service was named otherwise since
     * (by the user or by its stored options).
     */
    void retranslateDefaultName();

public Q_SLOTS:
    bool set_name(const QString &name);
    bool set_isEnabled(bool isEnabled);
    bool set_minInterval(int minInterval);

Q_SIGNALS:
    void nameChanged(const QString &name);
    void isEnabledChanged(bool isEnabled);
    void minIntervalChanged(int minInterval);

protected:
    /// @p serviceId is the fixed text hash() is computed from. Disabled, 60 s.
    explicit AbstractLiveService(const QString &serviceId, QObject *parent = nullptr);

    /// Names the service with the translation of @p source (marked with QT_TR_NOOP) in the context of its class.
    void setDefaultName(const char *source);

    /// Applies "name" and "minInterval" (a decimal number; other text gives 0) where present.
    void applyNameAndInterval(const QHash<QString, QString> &options);
    /// Applies "enabled" (true exactly for "true") where present.
    void applyEnabled(const QHash<QString, QString> &options);
    /// "name", "enabled" and "minInterval".
    QHash<QString, QString> sharedOptions() const;

private:
    QString m_name;
    /// The source and context of the default name, and the name they gave; no source once named otherwise.
    const char *m_defaultNameSource = nullptr;
    const char *m_defaultNameContext = nullptr;
    QString m_defaultName;
    bool m_isEnabled = false;
    int m_minInterval = 60;
    const QString m_serviceId;
};
