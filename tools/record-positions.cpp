// record-positions DATABASE_FOLDER SOURCE PORT: records the positions of a
// source into a new track of the database "maindb.sqlite" in DATABASE_FOLDER,
// without a window, the way the application records: every point is stored
// as it arrives, or, while another program holds the database, once it lets
// go; what it refuses is also kept beside it, and the next run stores it
// first. SOURCE is "webserver_source" (PORT: the TCP port),
// "serial_device" (PORT: the serial port) or the name of a Qt position
// plugin. Prints "Recording into track ID" once recording runs; SIGTERM or
// SIGINT stops it cleanly and stores the whole track once more. Exit code 0 after a
// clean stop, 1 when the source cannot be set up or fails or the totals
// cannot be stored, 2 on wrong usage.
// Settings come from the application's settings store; the options below
// override them for this run only, nothing is saved.

#include <DatabaseManager.h>
#include <GlobalMapHandler.h>
#include <GlobalSettings.h>
#include <GpsTrack.h>
#include <LocationManager.h>
#include <TerminationSignals.h>
#include <TrackSegment.h>
#include <UnstoredWork.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

/// Reads @p option into @p value when it is given; false when it is no integer.
bool intOption(const QCommandLineParser &parser, const QString &option, int &value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    value = parser.value(option).toInt(&ok);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application's settings scope, for the defaults of the filter and the port.
    QCoreApplication::setOrganizationName(QStringLiteral("eu.ombrelin.mac"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrelin"));
    QCoreApplication application(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Records the positions of a source into a new track."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("min-distance"), QStringLiteral("Metres between recorded points."),
                      QStringLiteral("metres")});
    parser.addOption({QStringLiteral("min-interval"), QStringLiteral("Seconds between recorded points."),
                      QStringLiteral("seconds")});
    parser.addOption({QStringLiteral("baud"), QStringLiteral("Baud rate of the serial port."),
                      QStringLiteral("rate")});
    parser.addOption({QStringLiteral("allow-remote"),
                      QStringLiteral("Let the position web server listen on every address, not only loopback.")});
    parser.addPositionalArgument(QStringLiteral("database-folder"), QStringLiteral("Folder of maindb.sqlite."));
    parser.addPositionalArgument(QStringLiteral("source"),
                                 QStringLiteral("webserver_source, serial_device or a Qt position plugin."));
    parser.addPositionalArgument(QStringLiteral("port"), QStringLiteral("TCP port or serial port."));
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();

    GlobalSettings *settings = GlobalSettings::getInstance();
    int minDistance = settings->minGpsDistance();
    int minInterval = settings->minGpsInterval();
    int baudRate = settings->gpsCOMBaudRate();
    if (arguments.size() != 3 || !intOption(parser, QStringLiteral("min-distance"), minDistance)
        || !intOption(parser, QStringLiteral("min-interval"), minInterval)
        || !intOption(parser, QStringLiteral("baud"), baudRate)) {
        err() << parser.helpText();
        return 2;
    }
    settings->set_minGpsDistance(minDistance);
    settings->set_minGpsInterval(minInterval);
    settings->set_gpsCOMBaudRate(baudRate);
    settings->set_gpsCOMPort(arguments.at(2));
    settings->set_gpsWebserverAllowRemote(parser.isSet(QStringLiteral("allow-remote")));

    const QString folder = arguments.at(0);
    if (!QDir().mkpath(folder)) {
        err() << "Cannot create the folder " << folder << Qt::endl;
        return 1;
    }
    DatabaseManager database(folder);
    // What an earlier run kept because the database refused it, stored first.
    const DatabaseManager::EarlierWork earlier = database.storeUnstoredWork();
    for (const QString &stored : earlier.stored)
        out() << "Stored from an earlier run: " << stored << Qt::endl;
    for (const QString &waiting : earlier.waiting)
        err() << "Kept from an earlier run, the database refuses it: " << waiting << Qt::endl;
    GpsTrack track(QDateTime::currentMSecsSinceEpoch(),
                   QStringLiteral("Recorded %1").arg(QDateTime::currentDateTime().toString(Qt::ISODate)));
    track.appendNewSegment();
    if (!database.fullAddTrack(&track)) {
        err() << "Cannot store a new track in " << database.databaseFilePath() << Qt::endl;
        return 1;
    }

    LocationManager manager(nullptr, settings, &database);
    QObject::connect(&manager, &AbstractLocationManager::locationError,
                     [](const QString &message) { err() << message << Qt::endl; });
    if (!manager.setGeoSource(arguments.at(1)))
        return 1;
    manager.startRecording(&track);
    if (!manager.isRecording())
        return 1;

    // A source that fails stops the recording: the program ends with it.
    int exitCode = 0;
    const QMetaObject::Connection stopped =
        QObject::connect(&manager, &AbstractLocationManager::isRecordingChanged, [&exitCode](bool recording) {
            if (!recording) {
                exitCode = 1;
                QCoreApplication::quit();
            }
        });
    TerminationSignals terminationSignals;
    out() << "Recording into track " << track.dbRowId() << Qt::endl;
    application.exec();

    QObject::disconnect(stopped);
    // The program ends: its last store waits for another program's lock as long as an end may.
    database.beginFinalWrites();
    manager.stopRecording();
    // The points and the totals are stored as they come, or by a retry once another program's lock
    // has ended; this stores what the database refused meanwhile.
    if (!database.fullAddTrack(&track)) {
        // The next run stores it.
        const bool kept = database.unstoredWork().keepTrack(track, GlobalMapHandler::recordedTrack(&track));
        err() << "Cannot store the totals of track " << track.dbRowId() << " in " << database.databaseFilePath()
              << (kept ? "; kept for the next run" : "") << Qt::endl;
        return 1;
    }
    out() << "Recorded " << track.segments.last()->points.size() << " points" << Qt::endl;
    return exitCode;
}
