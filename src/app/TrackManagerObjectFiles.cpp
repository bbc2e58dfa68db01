// Importing, exporting, combining and cloning tracks.
//
// The three background jobs never touch the list or its tracks: they get the
// database, plain values and track copies that they own, and hand back row
// ids and messages. The finishing slots read the stored tracks anew and list
// them, so a result that is never taken in (the interface went first) leaves
// nothing behind but what is stored.

#include "TrackManagerObject.h"

#include "GlobalMapHandler.h"

#include <AbstractTrackReader.h>
#include <DatabaseManager.h>
#include <GlobalLanguageHandler.h>
#include <GlobalSettings.h>
#include <GlobalUtils.h>
#include <MFRegularFile.h>
#include <PendingFiles.h>
#include <TrackPoint.h>
#include <TrackSegment.h>
#include <TrackWaypoint.h>
#include <WholeFile.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString dateFileNameMarker = QStringLiteral("%%date%%");
const QString fileNameTimeFormat = QStringLiteral("yyyy-MM-dd hhmmss");

/// A new track with the header values of @p track and nothing else.
GpsTrack *headerCopy(const GpsTrack *track)
{
    return new GpsTrack(track->time(), track->name(), track->description(), track->duration(),
                        track->distance(), track->cat_activity_id(), track->color(),
                        track->line_width(), track->opacity(), track->texture(), track->dbRowId());
}

/// Gives @p track, with its children and its raw waypoints, to @p thread.
void moveTrack(GpsTrack *track, QThread *thread)
{
    track->moveToThread(thread);
    for (TrackWaypoint *waypoint : qAsConst(track->waypoints))
        waypoint->moveToThread(thread);
}

/// Lets the job that gets @p sources take them over on its own thread: until
/// then they belong to no thread.
void handOver(const QList<TrackManagerObject::JobSource> &sources)
{
    for (const TrackManagerObject::JobSource &source : sources)
        moveTrack(source.copy, nullptr);
}

/// Takes @p sources over on the calling thread; they are deleted when the
/// returned guard goes.
auto adopt(const QList<TrackManagerObject::JobSource> &sources)
{
    for (const TrackManagerObject::JobSource &source : sources)
        moveTrack(source.copy, QThread::currentThread());
    return qScopeGuard([sources] {
        for (const TrackManagerObject::JobSource &source : sources)
            delete source.copy;
    });
}

QString unreadableFileMessage(const QString &path, const QString &reason)
{
    return TrackManagerObject::tr("Error while opening file '%1' for reading. Make sure that the file "
                                  "format is supported (supported formats: %2)")
               .arg(path, AbstractTrackReader::getSupportedTrackFileTypes(false).join(QLatin1Char(',')))
        + QLatin1Char('\n') + reason;
}

QString unreadableTrackMessage(const QString &name)
{
    return TrackManagerObject::tr("Error while reading track '%1' from the database.").arg(name);
}

/// The track of the file at @p path, made and to be dropped on this thread;
/// null with @p error set when the file cannot be read as a track.
std::unique_ptr<GpsTrack> readTrackFile(const QString &path, QString *error)
{
    QFile file(path);
    QString reason;
    // A FIFO or a device named like a track file would be read for ever.
    if (!MFRegularFile::open(file, &reason)) {
        *error = unreadableFileMessage(path, reason);
        return nullptr;
    }
    const std::unique_ptr<AbstractTrackReader> reader(AbstractTrackReader::getReaderForFormat(path, true, true));
    std::unique_ptr<GpsTrack> track(reader->loadTrack(&file, true));
    if (!track)
        *error = unreadableFileMessage(path, reader->errorString());
    return track;
}

/**
 * The format of a file chosen in the export dialog: the suffix typed into the
 * name when it is a track format's, else the one of the filter chosen in the
 * dialog, else GPX.
 */
QString dialogExportFormat(const QString &path, const QString &filter)
{
    const QStringList formats = AbstractTrackReader::getSupportedTrackFileTypes(false);
    const QString typed = QFileInfo(path).suffix().toLower();
    if (formats.contains(typed))
        return typed;
    for (const QString &format : formats) {
        if (filter.contains(QStringLiteral("*.") + format, Qt::CaseInsensitive))
            return format;
    }
    return formats.first();
}

/// "gpx" or "kml": anything but "kml" (in any case) is written as GPX.
QString exportFormat(const QString &format)
{
    return format.compare(QLatin1String("kml"), Qt::CaseInsensitive) == 0 ? QStringLiteral("kml")
                                                                          : QStringLiteral("gpx");
}

/**
 * @p name made a base name that shows in the export folder: made valid and
 * trimmed until that changes nothing, as trimming can bare a dot that would
 * hide the file (". ." becomes "."). Empty when nothing of it is usable.
 */
QString visibleBaseName(const QString &name)
{
    QString result = name.trimmed();
    for (QString previous; result != previous;) {
        previous = result;
        result = GlobalUtils::makeFilenameValid(previous).trimmed();
    }
    return result;
}

/**
 * The base name of the file of @p track among @p trackCount written for
 * @p target: a single track's file takes the name of @p target, and every
 * file without a usable name of its own the track's name, else its time.
 */
QString exportBaseName(const QFileInfo &target, const GpsTrack *track, int trackCount)
{
    const QString time = QDateTime::fromMSecsSinceEpoch(track->time()).toString(fileNameTimeFormat);
    const bool byDate = target.baseName() == dateFileNameMarker;
    // A track without recorded times has no date: it is named after itself.
    if (byDate && track->hasRecordedTimes())
        return time;
    if (!byDate && trackCount == 1) {
        const QString typed = visibleBaseName(target.completeBaseName());
        if (!typed.isEmpty())
            return typed;
    }
    const QString name = visibleBaseName(track->name());
    return name.isEmpty() ? time : name;
}

QString unwritableFileMessage(const QString &path, const QString &reason)
{
    return TrackManagerObject::tr("Error while writing file '%1': %2").arg(path, reason);
}

/**
 * Writes @p track as stored in the database to a new file @p baseName.@p suffix
 * (or the next free name) in @p folder; returns its path, or an empty string
 * with @p error set. The file appears under its name only once it is whole
 * (WholeFile): a failed write, and a program killed while writing, leave no
 * file of it.
 */
QString writeTrackFile(DatabaseManager *database, AbstractTrackReader *writer, GpsTrack *track,
                       const QString &folder, const QString &baseName, const QString &suffix,
                       QString *error)
{
    // The name the file would take now, for the messages.
    const QString path = GlobalUtils::getNextValidFilename(folder, baseName, suffix);
    if (!database->fillTrack(track, true)) {
        *error = unwritableFileMessage(path, unreadableTrackMessage(track->name()));
        return QString();
    }
    track->finializeTrack();

    WholeFile file(folder);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = TrackManagerObject::tr("Error opening file '%1' for writing.").arg(path) + QLatin1Char('\n')
            + file.errorString();
        return QString();
    }
    if (!writer->saveTrack(&file, track)) {
        // Read before discard(), which closes the file.
        const QString reason = writer->errorString();
        file.discard();
        *error = unwritableFileMessage(path, reason);
        return QString();
    }
    const QString written = file.commitToFreeName(baseName, suffix);
    if (written.isEmpty())
        *error = unwritableFileMessage(path, file.errorString());
    return written;
}

} // namespace

// --- Import ------------------------------------------------------------------

void TrackManagerObject::importTrack(const QString &filepath)
{
    importTracks({filepath});
}

void TrackManagerObject::importTracks(const QStringList &paths)
{
    QStringList files = paths;
    if (files.isEmpty()) {
        files = QFileDialog::getOpenFileNames(nullptr, tr("Import tracks"), m_settings->lastTrackImportPath(),
                                              AbstractTrackReader::getValidImportFormats());
    }
    if (files.isEmpty())
        return;
    m_settings->set_lastTrackImportPath(QFileInfo(files.first()).absolutePath());
    m_imports.request(importWork(), [this, files] { startImport(files); });
}

NamedWork TrackManagerObject::importWork()
{
    return {"TrackManagerObject", QT_TRANSLATE_NOOP("TrackManagerObject", "Importing tracks...")};
}

void TrackManagerObject::startImport(const QStringList &paths)
{
    DatabaseManager *database = m_database;
    const qlonglong categoryId = m_settings->defaultTrackCategoryId();
    m_handler->longOperations().run(
        importWork(), [database, paths, categoryId] { return importTrackInternal(database, paths, categoryId); },
        [self = QPointer<TrackManagerObject>(this)](const ImportResult &result) {
            if (self)
                self->takeInImport(result);
        });
}

TrackManagerObject::ImportResult TrackManagerObject::importTrackInternal(DatabaseManager *database,
                                                                         const QStringList &paths,
                                                                         qlonglong categoryId)
{
    // Every file is read first; the tracks of those that could be read are
    // then stored in one transaction, so that the database holds all of them
    // or none, and each file that is not imported is named.
    std::vector<std::unique_ptr<GpsTrack>> read;
    QList<GpsTrack *> tracks;
    QStringList readFiles;
    QStringList errors;
    for (const QString &path : paths) {
        QString error;
        std::unique_ptr<GpsTrack> track = readTrackFile(path, &error);
        if (!track) {
            errors << error;
            continue;
        }
        track->set_cat_activity_id(categoryId);
        tracks << track.get();
        readFiles << path;
        read.push_back(std::move(track));
    }
    ImportResult result;
    if (!tracks.isEmpty()) {
        if (database->fullAddTracks(tracks)) {
            for (const GpsTrack *track : qAsConst(tracks))
                result.trackIds << track->dbRowId();
        } else {
            errors << GlobalLanguageHandler::refusedWriteMessage(
                readFiles.size() == 1
                    ? tr("The track of the file \"%1\" was not imported.").arg(readFiles.first())
                    : tr("These track files were not imported: %1.").arg(GlobalLanguageHandler::quotedNames(readFiles)));
        }
    }
    result.error = errors.join(QStringLiteral("\n\n"));
    return result;
}

void TrackManagerObject::takeInImport(const ImportResult &result)
{
    removeTrackFilter();
    const QList<GpsTrack *> imported = appendStoredTracks(result.trackIds);
    QString error = result.error;
    if (imported.size() != result.trackIds.size() && error.isEmpty())
        error = tr("The imported tracks are stored but could not be read back; they show after a restart.");
    sortTracks();
    if (imported.size() == 1) {
        reselect(imported.first());
        if (m_settings->openTrackAfterLoading())
            openGpsTrackInMap(imported.first(), false, false);
    }
    Q_EMIT trackImportFinished(!error.isEmpty(), error.isEmpty() ? QStringLiteral("ok") : error);
    m_imports.finished();
}

QList<GpsTrack *> TrackManagerObject::appendStoredTracks(const QVector<qlonglong> &ids)
{
    // No ids would read every track.
    if (ids.isEmpty())
        return {};
    QList<GpsTrack *> tracks;
    if (!m_database->getTracks(tracks, ids, false)) {
        qDeleteAll(tracks);
        return {};
    }
    append(tracks);
    return tracks;
}

// --- Combination -------------------------------------------------------------

QList<TrackWaypoint *> TrackManagerObject::waypointsOf(GpsTrack *track)
{
    QList<TrackWaypoint *> waypoints;
    for (TrackWaypoint *waypoint : track->getWaypoints(false)->toList() + track->waypoints) {
        if (waypoint)
            waypoints << waypoint;
    }
    return waypoints;
}

void TrackManagerObject::combineTracks(qlonglong newCategoryId, bool createSegments, const QString &trackName)
{
    m_combinations.request(combinationWork(), [this, newCategoryId, createSegments, trackName] {
        startCombination(newCategoryId, createSegments, trackName);
    });
}

void TrackManagerObject::startCombination(qlonglong newCategoryId, bool createSegments,
                                          const QString &trackName)
{
    // A loaded track counts as it is in memory, with changes not stored yet;
    // the others are read by the job.
    QList<JobSource> sources;
    for (const GpsTrack *track : toList()) {
        if (track->checked() && track->visible())
            sources << (track->loaded() ? JobSource{track->clone(true), false} : JobSource{headerCopy(track), true});
    }
    handOver(sources);

    DatabaseManager *database = m_database;
    const DataFolders folders = m_settings->dataFolders();
    m_handler->longOperations().run(
        combinationWork(),
        [=] { return combineTracksInternal(database, sources, newCategoryId, createSegments, trackName, folders); },
        [self = QPointer<TrackManagerObject>(this)](const CombineResult &result) {
            if (self)
                self->takeInCombination(result);
        });
}

NamedWork TrackManagerObject::combinationWork()
{
    return {"TrackManagerObject", QT_TRANSLATE_NOOP("TrackManagerObject", "Merging tracks...")};
}

TrackManagerObject::CombineResult
TrackManagerObject::combineTracksInternal(DatabaseManager *database, const QList<JobSource> &sources,
                                          qlonglong newCategoryId, bool createSegments,
                                          const QString &trackName, const DataFolders &folders)
{
    const auto ownSources = adopt(sources);
    const auto combined = std::make_unique<GpsTrack>(0, trackName, QString(), 0, 0, 0, -1, -1, 1.0f,
                                                     QString(), -1);
    combined->set_cat_activity_id(newCategoryId);
    // Of tracks without recorded times comes one without them: dated today it
    // would show their stand-in times as its duration.
    const bool recorded = std::any_of(sources.cbegin(), sources.cend(),
                                      [](const JobSource &source) { return source.copy->hasRecordedTimes(); });
    if (recorded)
        combined->set_time(QDateTime::currentMSecsSinceEpoch());

    CombineResult result;
    QStringList mediaCopies;
    for (const JobSource &source : sources) {
        GpsTrack *track = source.copy;
        if (source.fromDatabase && !database->fillTrack(track, true)) {
            result.error = unreadableTrackMessage(track->name());
            break;
        }
        for (const TrackWaypoint *waypoint : waypointsOf(track)) {
            TrackWaypoint *copy = waypoint->clone(false);
            mediaCopies << createMediaCopyForWaypoint(copy, folders);
            combined->waypoints.append(copy);
        }
        if (createSegments) {
            for (const TrackSegment *segment : qAsConst(track->segments))
                combined->segments.append(segment->clone(false));
            continue;
        }
        if (combined->segments.isEmpty())
            combined->appendNewSegment();
        QList<TrackPoint *> &points = combined->segments.first()->points;
        for (const TrackSegment *segment : qAsConst(track->segments)) {
            for (const TrackPoint *point : segment->points)
                points.append(point->clone(false));
        }
    }

    if (result.error.isEmpty()) {
        // The waypoints stay in the raw list, which is stored as well: no
        // model item is made on this thread.
        combined->updateTrackStats(true);
        if (database->fullAddTrack(combined.get()))
            result.trackId = combined->dbRowId();
        else
            result.error = GlobalLanguageHandler::refusedWriteMessage(
                tr("The combined track \"%1\" was not saved.").arg(trackName));
    }
    PendingFiles::settleOrRemove(mediaCopies, result.trackId > 0);
    return result;
}

void TrackManagerObject::takeInCombination(const CombineResult &result)
{
    const QList<GpsTrack *> combined =
        result.trackId > 0 ? appendStoredTracks({result.trackId}) : QList<GpsTrack *>();
    if (!combined.isEmpty())
        sortTracks();
    if (!combined.isEmpty()) {
        reselect(combined.first());
        Q_EMIT trackCombined();
    } else {
        showError(result.error.isEmpty() ? unreadableTrackMessage(QString()) : result.error);
    }
    m_combinations.finished();
}

// --- Export ------------------------------------------------------------------

void TrackManagerObject::exportTracks(GpsTrack *track, const QString &filename, const QString &format)
{
    QList<QPointer<GpsTrack>> tracks;
    if (!track) {
        for (GpsTrack *entry : toList()) {
            if (entry->checked() && entry->visible())
                tracks << entry;
        }
    } else if (filename.isEmpty()) {
        // The dialog waits for its answer in an event loop of its own, in
        // which the list goes on changing: opened right here, it would hold
        // the caller (a row's menu entry, which the list may destroy
        // meanwhile) in the middle of its handler.
        QMetaObject::invokeMethod(
            this, [this, chosen = QPointer<GpsTrack>(track), name = track->name()] { exportIntoChosenFile(chosen, name); },
            Qt::QueuedConnection);
        return;
    } else {
        tracks << track;
    }
    if (tracks.isEmpty())
        return;
    m_settings->set_lastTrackExportPath(QFileInfo(filename).absolutePath());
    m_exports.request(exportWork(), [this, tracks, filename, format] { startExport(tracks, filename, format); });
}

void TrackManagerObject::exportIntoChosenFile(const QPointer<GpsTrack> &track, const QString &name)
{
    // The track may leave the list before the dialog opens or while it waits, which is told.
    const auto listed = [this, &track] { return track && toList().contains(track.data()); };
    if (listed()) {
        QString chosenFilter;
        const QString target = QFileDialog::getSaveFileName(
            nullptr, tr("Export track"),
            m_settings->lastTrackExportPath() + QLatin1Char('/') + GlobalUtils::makeFilenameValid(name),
            AbstractTrackReader::getValidExportFormats(), &chosenFilter, QFileDialog::DontConfirmOverwrite);
        if (target.isEmpty())
            return;
        if (listed()) {
            exportTracks(track, target, dialogExportFormat(target, chosenFilter));
            return;
        }
    }
    showError(tr("The track \"%1\" is gone meanwhile: nothing was exported.").arg(name));
}

void TrackManagerObject::startExport(const QList<QPointer<GpsTrack>> &tracks, const QString &filename,
                                     const QString &format)
{
    // The job writes what the database holds, so it needs the headers only.
    QList<JobSource> sources;
    for (const GpsTrack *track : tracks) {
        if (track)
            sources << JobSource{headerCopy(track), true};
    }
    if (sources.isEmpty()) {
        m_exports.finished();
        return;
    }
    handOver(sources);

    DatabaseManager *database = m_database;
    m_handler->longOperations().run(
        exportWork(), [=] { return exportTracksInternal(database, sources, filename, format); },
        [self = QPointer<TrackManagerObject>(this)](const ExportResult &result) {
            if (self)
                self->takeInExport(result);
        });
}

NamedWork TrackManagerObject::exportWork()
{
    return {"TrackManagerObject", QT_TRANSLATE_NOOP("TrackManagerObject", "Exporting tracks...")};
}

TrackManagerObject::ExportResult TrackManagerObject::exportTracksInternal(DatabaseManager *database,
                                                                         const QList<JobSource> &sources,
                                                                         const QString &filename,
                                                                         const QString &format)
{
    const auto ownSources = adopt(sources);
    const QString suffix = exportFormat(format);
    const std::unique_ptr<AbstractTrackReader> writer(AbstractTrackReader::getReaderForFormat(suffix, false, true));
    const QFileInfo target(filename);
    const QString folder = target.path();
    if (!QDir().mkpath(folder))
        qWarning().noquote() << QStringLiteral("Error creating path: ") + folder;

    ExportResult result;
    for (const JobSource &source : sources) {
        const QString path = writeTrackFile(database, writer.get(), source.copy, folder,
                                            exportBaseName(target, source.copy, sources.size()), suffix,
                                            &result.error);
        if (path.isEmpty())
            break;
        result.files << path;
    }
    return result;
}

void TrackManagerObject::takeInExport(const ExportResult &result)
{
    if (result.error.isEmpty())
        Q_EMIT trackExportFinished(false, QStringLiteral("ok"));
    else
        Q_EMIT trackExportFinished(true, result.error);
    m_exports.finished();
}

QString TrackManagerObject::getDefaultMultiTrackExportPath() const
{
    return m_settings->lastTrackExportPath();
}

QString TrackManagerObject::selectTrackExportPath()
{
    const QString folder = QFileDialog::getExistingDirectory(nullptr, tr("Please choose a target folder"),
                                                             m_settings->lastTrackExportPath(),
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        m_settings->set_lastTrackExportPath(folder);
    return folder;
}

// --- Cloning -----------------------------------------------------------------

void TrackManagerObject::cloneTrack(GpsTrack *track)
{
    if (!track) {
        qWarning("TrackManagerObject::cloneTrack: no track given");
        return;
    }
    const bool readForCopy = !track->loaded();
    const auto leaveAsFound = qScopeGuard([track, readForCopy] {
        if (readForCopy)
            track->unload();
    });
    if (readForCopy && !m_database->fillTrack(track, true)) {
        showError(unreadableTrackMessage(track->name()));
        return;
    }

    std::unique_ptr<GpsTrack> copy(track->clone(false));
    copy->finializeTrack();
    copy->set_name(track->name() + QLatin1Char(' ') + tr("(Clone)"));
    QStringList mediaCopies;
    for (TrackWaypoint *waypoint : copy->getWaypoints(true)->toList())
        mediaCopies << createMediaCopyForWaypoint(waypoint);
    const bool stored = m_database->fullAddTrack(copy.get());
    PendingFiles::settleOrRemove(mediaCopies, stored);
    if (!stored) {
        showError(GlobalLanguageHandler::refusedWriteMessage(
            tr("Error while storing the clone of track '%1' in the database.").arg(track->name())));
        return;
    }
    copy->unload();
    GpsTrack *clone = copy.release();
    append(clone);
    sortTracks();
    reselect(clone);
}
