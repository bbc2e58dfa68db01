#pragma once

#include "TrackFileTestSupport.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// What gpsbabel, an independent reader, lists of a track file. The including
// target defines GPSBABEL_PROGRAM.
namespace GpsbabelListing {

/// One listed item: its fields by the names of the header line.
using Row = QHash<QString, QString>;

/// gpsbabel's unicsv: a header line, then one line per item; texts in double
/// quotes, with inner quotes doubled.
inline QVector<Row> parseCsv(const QByteArray &csv)
{
    QVector<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(csv);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields += field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            fields += field;
            field.clear();
            lines += fields;
            fields.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    QVector<Row> rows;
    for (int l = 1; l < lines.size(); ++l) {
        Row row;
        for (int f = 0; f < lines.first().size() && f < lines.at(l).size(); ++f)
            row.insert(lines.first().at(f), lines.at(l).at(f));
        rows += row;
    }
    return rows;
}

/// What gpsbabel lists of @p path (read as @p format) for @p kind ("-t", "-r", "-w"),
/// after its @p filters ("-x" and their options).
inline QVector<Row> listing(const QString &format, const QString &path, const QString &kind,
                            const QStringList &filters = {})
{
    const TrackFileTestSupport::Run result =
        TrackFileTestSupport::run(QStringLiteral(GPSBABEL_PROGRAM),
                                  QStringList{kind, QStringLiteral("-i"), format, QStringLiteral("-f"), path}
                                      + filters
                                      + QStringList{QStringLiteral("-o"), QStringLiteral("unicsv,utc=0"),
                                                    QStringLiteral("-F"), QStringLiteral("-")});
    if (!result.finished || result.exitCode != 0)
        qWarning("gpsbabel failed: %s", result.errors.constData());
    return parseCsv(result.output);
}

/// The UTC time of a listed item; 0 when it has none.
inline qint64 listedTime(const Row &row)
{
    const QString date = row.value(QStringLiteral("Date"));
    const QString time = row.value(QStringLiteral("Time"));
    if (date.isEmpty() || time.isEmpty())
        return 0;
    const QTime clock = QTime::fromString(time, time.contains(QLatin1Char('.'))
                                                    ? QStringLiteral("HH:mm:ss.zzz")
                                                    : QStringLiteral("HH:mm:ss"));
    return QDateTime(QDate::fromString(date, QStringLiteral("yyyy/MM/dd")), clock, Qt::UTC)
        .toMSecsSinceEpoch();
}

} // namespace GpsbabelListing
