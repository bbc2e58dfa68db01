// track-export-runner: the export of tracks as the program runs it, in a
// program of its own, for the test that kills it while it writes and starts
// it again. It works on the data folders of the user it runs for (HOME,
// XDG_*).
//
//   track-export-runner store POINTS NAME...
//     stores one generated track per NAME, of POINTS points a second apart;
//   track-export-runner export FOLDER
//     ticks every stored track and exports them all as GPX into FOLDER, as
//     the export page does; prints "exporting" once the export runs and, when
//     it has ended, "ok" or "error: " and the message.

#include <DatabaseManager.h>
#include <GlobalMapHandler.h>
#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <MapUnitsHandler.h>
#include <TrackManagerObject.h>
#include <TrackPoint.h>
#include <TrackSegment.h>

#include <QApplication>
#include <QQmlApplicationEngine>

#include <cstdio>
#include <memory>

namespace {

int store(const QStringList &arguments)
{
    const int points = arguments.value(0).toInt();
    DatabaseManager database(GlobalSettings::getInstance()->mainDatabasePath());
    for (const QString &name : arguments.mid(1)) {
        const qint64 start = 1700000000000;
        GpsTrack track(start, name);
        auto *segment = new TrackSegment();
        for (int i = 0; i < points; ++i) {
            segment->points.append(new TrackPoint(46.0 + i * 1e-6, 7.0 + i * 1e-6, float(500 + i % 100),
                                                  start + i * 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1));
        }
        track.segments.append(segment);
        track.fixTrackDistance();
        track.updateTrackStats(true);
        if (!database.fullAddTrack(&track))
            return 3;
    }
    return 0;
}

int exportAll(const QString &folder)
{
    QQmlApplicationEngine engine;
    MapUnitsHandler units(GlobalSettings::getInstance());
    GlobalMapHandler handler(GlobalSettings::getInstance(), &units, &engine);
    TrackManagerObject *tracks = handler.getTrackManager();
    QObject::connect(tracks, &TrackManagerObject::trackExportFinished, [](bool error, const QString &message) {
        std::printf("%s\n", qPrintable(error ? QStringLiteral("error: ") + message : message));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    for (GpsTrack *track : tracks->toList())
        track->set_checked(true);
    tracks->exportTracks(nullptr, folder + QStringLiteral("/tracks"), QStringLiteral("gpx"));
    std::printf("exporting\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QApplication::setApplicationName(QStringLiteral("Ombrelin"));
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() >= 3 && arguments.first() == QLatin1String("store"))
        return store(arguments.mid(1));
    if (arguments.size() == 2 && arguments.first() == QLatin1String("export"))
        return exportAll(arguments.at(1));
    std::fprintf(stderr, "usage: track-export-runner store POINTS NAME... | export FOLDER\n");
    return 2;
}
