/*
 * QObject item classes whose properties the list model tests turn into roles. The tests expect
 * role numbers that follow the order of the Q_PROPERTY lines, so a property added in the middle
 * shifts those after it. Where a setter has a change signal, it stores the value first and then
 * emits, so a slot that reads the property sees the new value.
 */
#pragma once

#include <QObject>
#include <QString>

/// Item with notified, unnotified and read-only properties.
class Waypoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(double altitude READ altitude WRITE setAltitude NOTIFY altitudeChanged)
    Q_PROPERTY(int serial READ serial CONSTANT)
    Q_PROPERTY(QString note MEMBER m_note)

public:
    explicit Waypoint(const QString &name = QString(), QObject *parent = nullptr)
        : QObject(parent), m_name(name) {}

    QString name() const { return m_name; }
    void setName(const QString &name)
    {
        // An equal name returns early, so a repeated assignment reaches no listener.
        if (name == m_name)
            return;
        m_name = name;
        Q_EMIT nameChanged();
    }
    double altitude() const { return m_altitude; }
    void setAltitude(double altitude)
    {
        // The comparison is exact: the smallest difference emits, and NaN emits on each call
        // because it never equals itself.
        if (altitude == m_altitude)
            return;
        m_altitude = altitude;
        Q_EMIT altitudeChanged();
    }
    int serial() const { return 7; }

Q_SIGNALS:
    void nameChanged();
    void altitudeChanged();

private:
    QString m_name;
    double m_altitude = 0;
    // Written through the property system only, with no signal, so a change goes unannounced.
    QString m_note;
};

/// Subclass whose own property is no role of a Waypoint list.
class SummitWaypoint : public Waypoint
{
    Q_OBJECT
    Q_PROPERTY(int prominence MEMBER m_prominence NOTIFY prominenceChanged)

public:
    using Waypoint::Waypoint;

Q_SIGNALS:
    void prominenceChanged();

private:
    int m_prominence = 0;
};

/// Item with a property name that QML delegates reserve.
class IndexedItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int first MEMBER m_first)
    Q_PROPERTY(int second MEMBER m_second)
    Q_PROPERTY(int index MEMBER m_index)
    Q_PROPERTY(int after MEMBER m_after)

private:
    int m_first = 0;
    int m_second = 0;
    // Declared between two ordinary properties so that the gap it leaves in the role numbers can
    // be seen from both sides.
    int m_index = 0;
    int m_after = 0;
};

/// Item class without properties of its own.
class BareItem : public QObject
{
    Q_OBJECT
};

/// Item that a filter shows or hides.
class FilteredItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER m_name CONSTANT)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    explicit FilteredItem(const QString &name = QString(), bool shown = true, QObject *parent = nullptr)
        : QObject(parent), m_name(name), m_shown(shown) {}

    bool shown() const { return m_shown; }
    void setShown(bool shown)
    {
        if (shown == m_shown)
            return;
        m_shown = shown;
        Q_EMIT shownChanged();
    }

Q_SIGNALS:
    void shownChanged();

private:
    QString m_name;
    bool m_shown = true;
};
