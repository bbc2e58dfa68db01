#pragma once

#include <QDateTime>
#include <QLocale>
#include <QMetaType>
#include <QString>

/**
 * How one locale writes numbers, positions, file sizes and dates as text.
 *
 * The window shows every such value in the notation of the language it is
 * shown in, GlobalSettings::interfaceNotation(): "2,50 km" among German
 * texts, "2.50 km" among English ones. Numbers carry no group separators,
 * so that a German reader never takes "1.500" for one and a half. What is
 * stored, sent or written to files keeps its own fixed notation and does not
 * come through here; names that the program makes from dates take the
 * system's notation, Notation(QLocale::system()).
 *
 * A value type. QML reads it as GlobalSettings.interfaceNotation and calls
 * its methods, so a binding that does is evaluated anew when the language
 * changes.
 */
class Notation
{
    Q_GADGET
    /// The locale with the options of the notation, for the controls that write numbers themselves (charts).
    Q_PROPERTY(QLocale locale READ locale CONSTANT)

public:
    /// The notation of @p locale, by default that of the C locale.
    explicit Notation(const QLocale &locale = QLocale::c());

    QLocale locale() const { return m_locale; }

    /// @p value with exactly @p decimals decimals ("2,50"), without group separators.
    Q_INVOKABLE QString number(double value, int decimals) const;
    /// @p value with at most @p digits significant digits and no trailing zeros ("1234,57", "2").
    Q_INVOKABLE QString significant(double value, int digits) const;
    /**
     * A position: the latitude, then the longitude, each with @p decimals
     * decimals, apart by ", "; by "; " where the comma is the decimal
     * separator ("50,125; 8,5").
     */
    Q_INVOKABLE QString coordinate(double latitude, double longitude, int decimals) const;
    /// @p bytes in MiB with two decimals and "MB" below 1024 MiB, else in GiB and "GB" ("1,50MB").
    Q_INVOKABLE QString fileSize(qint64 bytes) const;

    /**
     * The locale's short date and time format with every two-digit year
     * ("yy") widened to four digits: a two-digit year cannot be read back
     * without guessing the century.
     */
    QString dateTimeFormat() const;
    /// @p msecs since the epoch as local date and time in dateTimeFormat() ("01.05.2024 08:00").
    Q_INVOKABLE QString dateTime(qint64 msecs) const;
    /// The local date of @p msecs since the epoch, short and with a four-digit year ("02.05.2024").
    Q_INVOKABLE QString date(qint64 msecs) const;
    /// @p text read as a local date and time in dateTimeFormat(); invalid when it is no such
    /// date and time (QML: a Date that is not a number).
    Q_INVOKABLE QDateTime readDateTime(const QString &text) const;

private:
    QLocale m_locale;
};

Q_DECLARE_METATYPE(Notation)
