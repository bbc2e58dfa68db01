#pragma once

#include "BusyMachine.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>
#include <QtNumeric>

#include <cmath>

/**
 * NMEA test data from an independent writer: the test describes fixes, they
 * become a GPX file, and gpsbabel turns that into the sentences a receiver
 * sends (RMC, GGA, VTG and GSA per fix, RMC first). What the sentences say
 * is read back here without Qt's NMEA parser, as the reference.
 */
namespace NmeaFixtures {

/// One fix as the GPX file gives it.
struct Fix
{
    QDateTime time;
    double latitude;
    double longitude;
    double elevation;
};

/// One epoch as its sentences say it.
struct Epoch
{
    QDateTime time;
    double latitude = 0;
    double longitude = 0;
    double knots = 0;
    double course = 0;
    double altitude = 0;
};

/// @p count fixes, @p seconds apart, heading roughly north-east at varying speed.
inline QVector<Fix> walk(int count, int seconds = 5)
{
    QVector<Fix> fixes;
    const QDateTime start(QDate(2021, 6, 1), QTime(10, 0), Qt::UTC);
    double latitude = 48.2081;
    double longitude = 16.3738;
    for (int i = 0; i < count; ++i) {
        fixes.append({start.addSecs(qint64(i) * seconds), latitude, longitude, 170.0 + (i % 7) * 1.25});
        latitude += 0.0004 + (i % 3) * 0.0001;
        longitude += 0.0006 + (i % 4) * 0.0002;
    }
    return fixes;
}

/// Writes @p fixes as one GPX track segment; each point a 3D fix with 8 satellites,
/// without which gpsbabel writes void fixes.
inline bool writeGpx(const QString &path, const QVector<Fix> &fixes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<gpx version=\"1.1\" creator=\"ombrelin tests\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        << "<trk><name>replay</name><trkseg>\n";
    for (const Fix &fix : fixes) {
        out << "<trkpt lat=\"" << QString::number(fix.latitude, 'f', 7) << "\" lon=\""
            << QString::number(fix.longitude, 'f', 7) << "\"><ele>" << QString::number(fix.elevation, 'f', 2)
            << "</ele><time>" << fix.time.toString(Qt::ISODate) << "</time><fix>3d</fix><sat>8</sat></trkpt>\n";
    }
    out << "</trkseg></trk></gpx>\n";
    return true;
}

/// The sentences gpsbabel writes for the GPX file @p gpxPath, with course and speed
/// computed from the points; empty when gpsbabel fails.
inline QByteArray gpsbabelNmea(const QString &gpxPath, const QString &nmeaPath)
{
    QProcess gpsbabel;
    gpsbabel.start(QStringLiteral("gpsbabel"),
                   {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), gpxPath, QStringLiteral("-x"),
                    QStringLiteral("track,course,speed"), QStringLiteral("-o"), QStringLiteral("nmea"),
                    QStringLiteral("-F"), nmeaPath});
    if (!gpsbabel.waitForFinished(BusyMachine::TimeoutMs) || gpsbabel.exitCode() != 0)
        return QByteArray();
    QFile file(nmeaPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The lines of @p nmea, each with its line feed.
inline QList<QByteArray> lines(const QByteArray &nmea)
{
    QList<QByteArray> result;
    for (const QByteArray &line : nmea.split('\n')) {
        if (!line.isEmpty())
            result.append(line + '\n');
    }
    return result;
}

/// @p nmea with each epoch's GGA moved before its RMC.
inline QByteArray ggaFirst(const QByteArray &nmea)
{
    QList<QByteArray> all = lines(nmea);
    for (int i = 0; i + 1 < all.size(); ++i) {
        if (all.at(i).mid(3, 3) == "RMC" && all.at(i + 1).mid(3, 3) == "GGA")
            all.swapItemsAt(i, i + 1);
    }
    return all.join();
}

/// @p nmea without its GGA sentences.
inline QByteArray withoutGga(const QByteArray &nmea)
{
    QByteArray result;
    for (const QByteArray &line : lines(nmea)) {
        if (line.mid(3, 3) != "GGA")
            result += line;
    }
    return result;
}

/// Degrees of an NMEA "dddmm.mmmm" field with its hemisphere letter.
inline double degrees(const QByteArray &field, const QByteArray &hemisphere)
{
    const double value = field.toDouble();
    const double whole = std::floor(value / 100);
    const double result = whole + (value - whole * 100) / 60;
    return hemisphere == "S" || hemisphere == "W" ? -result : result;
}

/// The fields of @p line before its checksum.
inline QList<QByteArray> fields(const QByteArray &line)
{
    return line.left(line.indexOf('*')).split(',');
}

/// The epochs of @p nmea by their valid RMC, with the altitude of the GGA of the same time.
inline QVector<Epoch> readEpochs(const QByteArray &nmea)
{
    QHash<QByteArray, double> altitudes;
    for (const QByteArray &line : lines(nmea)) {
        const QList<QByteArray> gga = fields(line);
        if (gga.first().endsWith("GGA") && gga.size() > 9)
            altitudes.insert(gga.at(1), gga.at(9).toDouble());
    }
    QVector<Epoch> epochs;
    for (const QByteArray &line : lines(nmea)) {
        const QList<QByteArray> rmc = fields(line);
        if (!rmc.first().endsWith("RMC") || rmc.size() < 10 || rmc.at(2) != "A")
            continue;
        Epoch epoch;
        const QTime time = QTime::fromString(QString::fromLatin1(rmc.at(1)), QStringLiteral("hhmmss.zzz"));
        const QDate date = QDate::fromString(QString::fromLatin1(rmc.at(9)), QStringLiteral("ddMMyy")).addYears(100);
        epoch.time = QDateTime(date, time, Qt::UTC);
        epoch.latitude = degrees(rmc.at(3), rmc.at(4));
        epoch.longitude = degrees(rmc.at(5), rmc.at(6));
        epoch.knots = rmc.at(7).toDouble();
        epoch.course = rmc.at(8).toDouble();
        epoch.altitude = altitudes.value(rmc.at(1), qQNaN());
        epochs.append(epoch);
    }
    return epochs;
}

} // namespace NmeaFixtures
