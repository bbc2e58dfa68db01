#include "WaypointFiles.h"

#include <DataFolders.h>
#include <DatabaseManager.h>
#include <PendingFiles.h>
#include <TrackWaypoint.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QtDebug>

namespace WaypointFiles {

namespace {

/// Whether @p path is a plain file (no link, no folder) inside the folder of @p kind.
bool isFileIn(const DataFolders &folders, DataFolders::Kind kind, const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && folders.contains(kind, path);
}

} // namespace

QStringList placed(const TrackWaypoint &waypoint, const DataFolders &folders)
{
    QStringList files;
    if (!waypoint.attachment2().isEmpty()) {
        const QString picture = folders.toFullPath(DataFolders::Icons, waypoint.attachment2(), false);
        if (isFileIn(folders, DataFolders::Icons, picture))
            files << picture;
    }
    if (isFileIn(folders, DataFolders::MediaCache, waypoint.attachment()))
        files << waypoint.attachment();
    return files;
}

bool placedForStoredRow(const TrackWaypoint &waypoint, DatabaseManager &database, const DataFolders &folders,
                        QStringList *files)
{
    files->clear();
    QList<TrackWaypoint *> stored;
    const auto freeRead = qScopeGuard([&stored] { qDeleteAll(stored); });
    if (!database.getTrackWaypoints(waypoint.track_id(), stored))
        return false;
    for (const TrackWaypoint *row : qAsConst(stored)) {
        if (row->dbRowId() == waypoint.dbRowId())
            *files = placed(*row, folders);
    }
    return true;
}

void removeUnnamed(const QStringList &files, DatabaseManager &database, const DataFolders &folders)
{
    if (files.isEmpty())
        return;
    // A photo the user chose is named as a medium and may well be a file the
    // program placed: a waypoint's picture, say. One reading of the rows for
    // each kind answers for thousands of files of deleted waypoints.
    QSet<QString> named;
    for (const DataFolders::Kind kind : {DataFolders::Icons, DataFolders::MediaCache}) {
        const std::optional<QSet<QString>> answer = database.rowsNameFiles(kind, files, folders);
        if (!answer)
            return;
        named.unite(*answer);
    }
    for (const QString &file : files) {
        if (named.contains(file))
            continue;
        if (QFile::remove(file))
            PendingFiles::settle(file);
        else if (QFileInfo::exists(file))
            qWarning().noquote() << "Error deleting " + file;
    }
}

} // namespace WaypointFiles
