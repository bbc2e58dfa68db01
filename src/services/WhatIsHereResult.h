#pragma once

#include <QObject>
#include <QString>

/// The name of the place under a point, as a reverse lookup found it.
class WhatIsHereResult : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)

public:
    explicit WhatIsHereResult(QObject *parent = nullptr);

    QString description() const { return m_description; }
    /// Sets the description; emits descriptionChanged() only on a change.
    bool update_description(const QString &description);

Q_SIGNALS:
    void descriptionChanged(const QString &description);

private:
    QString m_description;
};
