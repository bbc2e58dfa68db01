#pragma once

#include <QObject>
#include <QString>

/**
 * One cell of the trip computer: the name and unit of a figure (`header`)
 * and its current value as text. Which figure a cell shows is its type.
 */
class TripComputerField : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString header READ header NOTIFY headerChanged)
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    /// Always true: every cell is shown.
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)

public:
    /// The figures a cell can show; the values are stored in the settings.
    enum ValueType {
        ValueType_Distance = 0,
        ValueType_Speed = 1,
        ValueType_Altitude = 2,
        ValueType_Duration = 3,
        ValueType_Bearing = 4,
        ValueType_HeartRate = 5,
        ValueType_Cadence = 6,
    };

    explicit TripComputerField(QObject *parent = nullptr);

    QString header() const { return m_header; }
    QString value() const { return m_value; }
    bool visible() const { return m_visible; }
    /// The figure the cell shows; may hold a stored number outside the enumeration.
    int type() const { return m_type; }

    void setType(int type) { m_type = type; }
    bool update_header(const QString &header);
    bool update_value(const QString &value);

Q_SIGNALS:
    void headerChanged(const QString &header);
    void valueChanged(const QString &value);
    void visibleChanged(bool visible);

private:
    QString m_header;
    QString m_value;
    bool m_visible = true;
    int m_type = ValueType_Distance;
};
